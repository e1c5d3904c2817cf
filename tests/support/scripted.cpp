/*
 * Answers the game's prompts from queued lines and runs on made-up time, so a test can repeat a
 * run exactly. ReadLine brings the display up to date before it asks for a line.
 */
#include "tests/support/scripted.h"

namespace chess::testing {

bool PlayerBackend::ReadLine(console::Screen& screen, std::string& line) {
  Present(screen);
  // Without a line nothing is echoed.
  if (!NextLine(line)) return false;
  screen.RecordEcho(line);
  return true;
}

void ScriptedBackend::Present(const console::Screen& screen) {
  pacer_.Reset();
  ++presents_;
  beeps_shown_ = screen.Beeps();
}

bool ScriptedBackend::FrameDue() {
  // Time passes only by these calls, by a fixed amount each.
  now_ns_ += idle_ns_;
  return pacer_.Due(now_ns_);
}

void ScriptedBackend::ShowFrame(const console::Screen& screen) {
  ++presents_;
  beeps_shown_ = screen.Beeps();
}

bool ScriptedBackend::NextLine(std::string& line) {
  if (lines_.empty()) return false;
  ++reads_;
  line = std::move(lines_.front());
  lines_.pop_front();
  return true;
}

float ScriptedBackend::SecondsSinceMidnight() {
  // Returns the value before the step: SetClock(10, 2) reads 10, 12, 14.
  const float now = clock_;
  clock_ += step_;
  return now;
}

}  // namespace chess::testing
