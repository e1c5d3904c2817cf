// The scripted back end for tests.
#include "console/scripted.h"

namespace chess::console {

void ScriptedBackend::Present(const Screen& screen) {
  pacer_.Reset();
  ++presents_;
  beeps_shown_ = screen.Beeps();
}

void ScriptedBackend::Idle(const Screen& screen) {
  now_ns_ += idle_ns_;
  if (!pacer_.Due(now_ns_)) return;
  ++presents_;
  beeps_shown_ = screen.Beeps();
}

bool ScriptedBackend::ReadLine(Screen& screen, std::string& line) {
  // Comes before the queue check, so a read that finds no line still counts as a present, but not
  // in reads_.
  Present(screen);
  if (lines_.empty()) return false;
  ++reads_;
  line = std::move(lines_.front());
  lines_.pop_front();
  screen.RecordEcho(line);
  return true;
}

float ScriptedBackend::SecondsSinceMidnight() {
  // The step applies after the reading: SetClock(10, 2) gives 10, then 12, with no wrap at
  // midnight.
  const float now = clock_;
  clock_ += step_;
  return now;
}

}  // namespace chess::console
