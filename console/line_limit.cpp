// The 4 KiB rule of an input line.
#include "console/line_limit.h"

namespace chess::console {

namespace {

constexpr std::size_t kLeadingBlanksKept = 64;

bool IsBlankByte(char byte) { return byte == ' ' || byte == '\t'; }

bool AllBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Whether `byte` is a leading blank beyond the first kLeadingBlanksKept.
bool DropsLeadingBlank(const std::string& line, char byte) {
  return IsBlankByte(byte) && line.size() >= kLeadingBlanksKept && AllBlank(line);
}

}  // namespace

void KeepByte(std::string& line, char byte) {
  if (DropsLeadingBlank(line, byte)) return;
  if (line.size() < kMaxLineBytes - 1) {
    line.push_back(byte);
  } else if (!IsBlankByte(byte)) {
    if (line.size() == kMaxLineBytes - 1)
      line.push_back(byte);
    else
      line.back() = byte;
  }
}

bool FitsWithin(const std::string& line, char byte) {
  return line.size() < kMaxLineBytes - 1 && !DropsLeadingBlank(line, byte);
}

}  // namespace chess::console
