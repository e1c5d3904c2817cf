// Owns plain line input: bytes from a pipe or a file split into lines, each kept by the 4 KiB rule.
#pragma once

#include <string>

namespace chess::console {

// Splits bytes from a pipe or a file into lines: '\r', '\n' or "\r\n" ends
// one, bytes are kept as they come, within the 4 KiB rule (line_limit.h).
class LineSplitter {
 public:
  // Takes one byte; returns true when it ended a line, now in Line().
  bool Take(char byte);
  // At the end of the input: whether a last line without its line end is
  // waiting in Line().
  bool EndOfInput();
  std::string TakeLine();

 private:
  std::string line_;
  bool taken_ = false;     // a byte of this line was taken, and no line end since
  bool after_cr_ = false;  // the last byte was '\r': a '\n' now ends nothing more
};

}  // namespace chess::console
