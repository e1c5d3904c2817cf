// The console as the game calls it: line input on the screen model, and the termination a signal asked for.
#include "console/console.h"

#include <string>

namespace chess::console {

// Turns a pending signal into an exception on the game's own call path; signal 15, for instance,
// ends with status 128 + 15 = 143.
void CheckTermination() {
  const int signal_number = TerminationSignal();
  if (signal_number == 0) return;
  throw ProgramExit{kExitSignalBase + signal_number,
                    std::string("chess: ended by signal ") + std::to_string(signal_number)};
}

void Console::InputLine(std::string_view prompt, std::string& line) {
  CheckTermination();
  screen.Print(prompt);
  screen.Print("? ");
  if (!backend.ReadLine(screen, line)) {
    CheckTermination();
    throw ProgramExit{kExitEndOfInput, "chess: end of input at Black's prompt; game abandoned"};
  }
  CheckTermination();
}

}  // namespace chess::console
