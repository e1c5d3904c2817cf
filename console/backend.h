// Owns the back end interface (what shows the model, reads lines, tells the time) and the exit statuses.
#pragma once

#include <string>

#include "console/screen.h"

namespace chess::console {

// How the program ends; README.md documents these statuses.
enum ExitStatus : int {
  kExitGameOver = 0,        // a result line ended the game
  kExitEndOfInput = 2,      // no more input at Black's prompt
  kExitTerminalTooSmall = 3,
  kExitOutputClosed = 4,    // the terminal or standard output went away, or a standard stream failed
  kExitNoSandbox = 5,       // a layer of the sandbox the kernel has could not be entered
  kExitSignalBase = 128,    // 128 + the signal's number (130 for Ctrl-C)
};

// Thrown to end the program from wherever the game notices end of input, a
// termination signal or a closed output; caught by ContinueGame
// (game/cycle.cpp), which hands it to main, and by main itself for an exit
// before the game starts. A result line ends the game by a return instead.
struct ProgramExit {
  int status = kExitGameOver;
  std::string message;  // one line for standard error; empty when the game ended normally
};

// What shows the screen model and supplies input and time.
class Backend {
 public:
  virtual ~Backend() = default;
  // Bring the display up to date with the screen, beeps included.
  virtual void Present(const Screen& screen) = 0;
  // Called for every step of long work (each leaf of White's search):
  // whether the display should be brought up to date now, once the work has
  // lasted long enough to be seen and then at a limited rate. The caller
  // then finishes the screen and hands it to ShowFrame.
  virtual bool FrameDue() { return false; }
  // Brings the display up to date during long work, when FrameDue said so.
  virtual void ShowFrame(const Screen& screen) { (void)screen; }
  // Bring the display up to date, read one line (without its line end) and
  // leave its echo on the screen: the line after the prompt, the cursor on
  // the next row. Returns false at end of input.
  virtual bool ReadLine(Screen& screen, std::string& line) = 0;
  // Seconds since midnight (UTC for the terminal back end).
  virtual float SecondsSinceMidnight() = 0;
};

}  // namespace chess::console
