// Owns a back end for tests: queued input lines, a clock and frame time the test sets, no terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "console/frames.h"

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
  // Every Idle call takes `nanoseconds` of the frames' own time (0 at the
  // start: long work never lasts long enough to send a frame).
  void SetIdleTime(std::int64_t nanoseconds) { idle_ns_ = nanoseconds; }
  int LinesLeft() const { return static_cast<int>(lines_.size()); }
  int Presents() const { return presents_; }  // line reads and frames of long work
  int Reads() const { return reads_; }
  std::uint64_t BeepsShown() const { return beeps_shown_; }  // the model's beeps at the last present

  void Present(const Screen& screen) override;
  void Idle(const Screen& screen) override;
  bool ReadLine(Screen& screen, std::string& line) override;
  float SecondsSinceMidnight() override;

 private:
  std::deque<std::string> lines_;
  float clock_ = 0.0F;
  float step_ = 0.0F;
  int presents_ = 0;
  int reads_ = 0;
  std::uint64_t beeps_shown_ = 0;
  FramePacer pacer_;
  std::int64_t idle_ns_ = 0;
  std::int64_t now_ns_ = 0;  // the frames' time
};

}  // namespace chess::console
