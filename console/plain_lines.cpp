// Plain lines from a pipe or a file.
#include "console/plain_lines.h"

#include <utility>

#include "console/line_limit.h"

namespace chess::console {

bool LineSplitter::Take(char byte) {
  taken_ = true;
  if (pending_cr_) {
    pending_cr_ = false;
    if (byte == '\n') return true;
    KeepByte(line_, '\r');
  }
  if (byte == '\r') {
    pending_cr_ = true;
    return false;
  }
  if (byte == '\n') return true;
  KeepByte(line_, byte);
  return false;
}

bool LineSplitter::EndOfInput() {
  pending_cr_ = false;
  return taken_;
}

std::string LineSplitter::TakeLine() {
  std::string line = std::move(line_);
  line_.clear();
  taken_ = false;
  return line;
}

}  // namespace chess::console
