// The platform operations the game calls, on the one screen model and the installed back end.
#include "console/console.h"

#include <string>

namespace chess::console {

namespace {

// Not owned, and null until the first UseBackend.
Backend* current_backend = nullptr;
Screen screen;

// Used until a real back end is installed: shows nothing, reads nothing.
class NullBackend final : public Backend {
 public:
  void Present(const Screen&) override {}
  bool ReadLine(Screen&, std::string&) override { return false; }
  float SecondsSinceMidnight() override { return 0.0F; }
};
NullBackend null_backend;

}  // namespace

Screen& TheScreen() { return screen; }

// Only the address is stored, so the back end must outlive its installation; install another
// before destroying it.
void UseBackend(Backend& backend) {
  current_backend = &backend;
  screen = Screen{};
}

Backend& TheBackend() { return current_backend != nullptr ? *current_backend : null_backend; }

// Turns a pending signal into an exception on the game's own call path; signal 15, for instance,
// ends with status 128 + 15 = 143.
void CheckTermination() {
  const int signal_number = TerminationSignal();
  if (signal_number == 0) return;
  throw ProgramExit{kExitSignalBase + signal_number,
                    std::string("chess: ended by signal ") + std::to_string(signal_number)};
}

void ClearScreen() { screen.Clear(); }
void Locate(int row, int column) { screen.Locate(row, column); }
void SetColour(int index) { screen.SetColour(index); }
void Print(std::string_view text) { screen.Print(text); }
void PrintLine(std::string_view text) { screen.PrintLine(text); }
void PrintInteger(int value) { screen.PrintInteger(value); }
void NextZone() { screen.NextZone(); }
void Beep() { screen.Beep(); }

void InputLine(std::string_view prompt, std::string& line) {
  CheckTermination();
  screen.Print(prompt);
  screen.Print("? ");
  if (!TheBackend().ReadLine(screen, line)) {
    // A read that fails while a signal is pending must end with the signal's status, not as end of
    // input.
    CheckTermination();
    throw ProgramExit{kExitEndOfInput, "chess: end of input at Black's prompt; game abandoned"};
  }
  // A line that arrived together with a termination request is not handed to the game.
  CheckTermination();
}

float Clock() { return TheBackend().SecondsSinceMidnight(); }

// A pending signal answers true without asking the back end, whatever its pacing, so that the
// caller goes on to ShowFrame, which throws.
bool FrameDue() { return TerminationSignal() != 0 || TheBackend().FrameDue(); }

void ShowFrame() {
  // Checked first, so no further frame goes out once termination is requested.
  CheckTermination();
  TheBackend().ShowFrame(screen);
}

}  // namespace chess::console
