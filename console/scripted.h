// A back end for tests: input lines queued in advance, a clock the test sets,
// and no terminal. Tests read the screen model itself.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>

#include "console/console.h"

namespace chess::console {

class ScriptedBackend final : public Backend {
 public:
  void QueueLine(std::string line) { lines_.push_back(std::move(line)); }
  void QueueLines(std::initializer_list<std::string> lines) {
    for (const auto& line : lines) lines_.push_back(line);
  }
  // The clock reads `seconds`, and advances by `step` after every reading.
  void SetClock(float seconds, float step = 0.0F) {
    clock_ = seconds;
    step_ = step;
  }
  int LinesLeft() const { return static_cast<int>(lines_.size()); }
  int Presents() const { return presents_; }
  int Reads() const { return reads_; }

  void Present(const Screen&) override { ++presents_; }
  bool ReadLine(Screen& screen, std::string& line) override;
  float SecondsSinceMidnight() override;

 private:
  std::deque<std::string> lines_;
  float clock_ = 0.0F;
  float step_ = 0.0F;
  int presents_ = 0;
  int reads_ = 0;
};

}  // namespace chess::console
