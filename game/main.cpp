// The program's entry: the game on the terminal (standard input and output,
// which may also be pipes or files), then the terminal given back, the reason
// for ending on standard error and a status that tells it (see README.md).
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "game/cycle.h"

namespace {

void WriteError(std::string text) {
  text += '\n';
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

int main() {
  namespace console = chess::console;
  console::TerminalBackend terminal(STDIN_FILENO, STDOUT_FILENO);
  console::ProgramExit result;
  try {
    terminal.Start();
    console::UseBackend(terminal);
    result = chess::RunGame();
  } catch (const console::ProgramExit& exit) {
    result = exit;
  } catch (...) {
    terminal.Finish(console::TheScreen());
    throw;
  }
  terminal.Finish(console::TheScreen());
  if (!result.message.empty()) WriteError(result.message);
  return result.status;
}
