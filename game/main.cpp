// The program's entry: the game on the terminal (standard input and output,
// which may also be pipes or files), then the terminal given back, the reason
// for ending on standard error and a status that tells it (see README.md);
// a game ended by a signal ends the process by that signal.
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/sandbox.h"
#include "console/terminal.h"
#include "game/cycle.h"

int main() {
  namespace console = chess::console;
  console::TerminalBackend terminal(STDIN_FILENO, STDOUT_FILENO);
  console::Console game_console(terminal);
  console::ProgramExit result;
  try {
    terminal.Start();
    // From the first key on, the game holds only the powers it uses in play;
    // it never plays with less of the sandbox than the kernel offers.
    if constexpr (console::kGameEntersSandbox) {
      const console::SandboxEntered entered = console::EnterSandbox();
      if (entered.failed_layer != nullptr)
        throw console::ProgramExit{console::kExitNoSandbox, std::string("chess: cannot enter the sandbox: ") +
                                                                entered.failed_layer + ": " +
                                                                std::strerror(entered.error)};
    }
    result = chess::RunGame(game_console);
  } catch (const console::ProgramExit& exit) {
    result = exit;
  } catch (...) {
    terminal.Finish(game_console.screen);
    throw;
  }
  terminal.Finish(game_console.screen);
  return terminal.EndProgram(result);
}
