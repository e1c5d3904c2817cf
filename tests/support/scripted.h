// Back ends for tests and benchmarks: the base of every back end that plays
// Black, and the scripted one (queued input lines, a clock and frame time the
// test sets, no terminal).
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>

#include "console/console.h"
#include "console/frames.h"

namespace chess::testing {

// A back end that plays Black: at every prompt it brings the display up to
// date (Present), takes the line its player types and echoes it as the
// terminal shows it. Shows nothing and reads the clock as 0 unless a player
// says otherwise.
class PlayerBackend : public console::Backend {
 public:
  void Present(const console::Screen&) override {}
  float SecondsSinceMidnight() override { return 0.0F; }
  bool ReadLine(console::Screen& screen, std::string& line) final;

 protected:
  // The line Black types at this prompt; false ends the input.
  virtual bool NextLine(std::string& line) = 0;
};

class ScriptedBackend final : public PlayerBackend {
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
  // Every step of long work takes `nanoseconds` of the frames' own time (0 at the
  // start: long work never lasts long enough to send a frame).
  void SetIdleTime(std::int64_t nanoseconds) { idle_ns_ = nanoseconds; }
  int LinesLeft() const { return static_cast<int>(lines_.size()); }
  int Presents() const { return presents_; }  // line reads and frames of long work
  int Reads() const { return reads_; }
  std::uint64_t BeepsShown() const { return beeps_shown_; }  // the model's beeps at the last present

  void Present(const console::Screen& screen) override;
  bool FrameDue() override;
  void ShowFrame(const console::Screen& screen) override;
  float SecondsSinceMidnight() override;

 protected:
  bool NextLine(std::string& line) override;

 private:
  std::deque<std::string> lines_;
  float clock_ = 0.0F;
  float step_ = 0.0F;
  int presents_ = 0;
  int reads_ = 0;
  std::uint64_t beeps_shown_ = 0;
  console::FramePacer pacer_;
  std::int64_t idle_ns_ = 0;
  std::int64_t now_ns_ = 0;  // the frames' time
};

}  // namespace chess::testing
