// Owns the console as the game calls it: the screen model and the back end that shows it, one value handed down from the program's entry.
#pragma once

#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"
#include "console/signals.h"

namespace chess::console {

// Throws ProgramExit when a termination has been requested (signals.h): the
// game notices one at its next step of long work (ShowFrame) or line read.
void CheckTermination();

// The screen model the game writes to and the back end that shows it, reads
// lines and tells the time. The program's entry makes one for the terminal,
// a test one for its scripted back end; the game cycle hands it down.
struct Console {
  explicit Console(Backend& shown_by) : backend(shown_by) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes the prompt, a question mark and a blank, and reads one line.
  // Throws ProgramExit at end of input or at a termination request.
  void InputLine(std::string_view prompt, std::string& line);
  float Clock() { return backend.SecondsSinceMidnight(); }  // seconds since midnight
  // A step of long work: whether a frame is due (the back end's pacing) or a
  // termination has been requested. When it returns true the caller brings
  // the screen up to date and calls ShowFrame. The back end is asked at every
  // step; the request is looked at on the first step and then on every
  // kStepsPerTerminationLook-th, which is still well within a millisecond.
  bool FrameDue() {
    if (--steps_to_look_ == 0) {
      steps_to_look_ = kStepsPerTerminationLook;
      if (TerminationSignal() != 0) return true;
    }
    return backend.FrameDue();
  }
  // Shows the screen during long work; throws ProgramExit when a termination
  // has been requested, after the screen was brought up to date.
  void ShowFrame() {
    CheckTermination();
    backend.ShowFrame(screen);
  }

  Screen screen;
  Backend& backend;

 private:
  static constexpr unsigned kStepsPerTerminationLook = 64;
  unsigned steps_to_look_ = 1;  // steps of long work until the next look
};

}  // namespace chess::console
