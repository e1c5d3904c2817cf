// Owns the platform operations as the game calls them, on the one screen model and the installed back end.
#pragma once

#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"
#include "console/signals.h"

namespace chess::console {

// The one screen model the game writes to.
Screen& TheScreen();
// Installs the back end that shows the model and reads lines; also resets the model.
void UseBackend(Backend& backend);
// The installed back end, or one that shows and reads nothing.
Backend& TheBackend();

// Throws ProgramExit when a termination has been requested (signals.h): the
// game notices one at its next step of long work (FrameDue, ShowFrame) or line read.
void CheckTermination();

// The platform operations, as the game calls them.
void ClearScreen();
void Locate(int row, int column);
void SetColour(int index);
void Print(std::string_view text);
void PrintLine(std::string_view text = {});
void PrintInteger(int value);
void NextZone();
void Beep();
// Writes the prompt, a question mark and a blank, and reads one line. Throws
// ProgramExit at end of input.
void InputLine(std::string_view prompt, std::string& line);
float Clock();  // seconds since midnight
// A step of long work: whether a frame is due (the back end's pacing) or a
// termination has been requested. When it returns true the caller brings
// the screen up to date and calls ShowFrame.
bool FrameDue();
// Shows the screen during long work; throws ProgramExit when a termination
// has been requested, after the screen was brought up to date.
void ShowFrame();

}  // namespace chess::console
