#include "console/scripted.h"

namespace chess::console {

bool ScriptedBackend::ReadLine(Screen& screen, std::string& line) {
  Present(screen);
  if (lines_.empty()) return false;
  ++reads_;
  line = std::move(lines_.front());
  lines_.pop_front();
  screen.RecordEcho(line);
  return true;
}

float ScriptedBackend::SecondsSinceMidnight() {
  const float now = clock_;
  clock_ += step_;
  return now;
}

}  // namespace chess::console
