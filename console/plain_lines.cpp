// Plain lines from a pipe or a file.
#include "console/plain_lines.h"

#include <utility>

#include "console/line_limit.h"

namespace chess::console {

// CR, LF and CR LF each end a line, as Enter does on a terminal: a lone CR
// never joins two lines into one.
bool LineSplitter::Take(char byte) {
  const bool second_half_of_crlf = after_cr_ && byte == '\n';
  after_cr_ = byte == '\r';
  if (second_half_of_crlf) return false;
  if (byte == '\r' || byte == '\n') {
    taken_ = false;
    return true;
  }
  taken_ = true;
  KeepByte(line_, byte);
  return false;
}

bool LineSplitter::EndOfInput() { return taken_; }

std::string LineSplitter::TakeLine() {
  std::string line = std::move(line_);
  line_.clear();
  return line;
}

}  // namespace chess::console
