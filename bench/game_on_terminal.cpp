#include "bench/game_on_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/clock.h"
#include "game/screen.h"

namespace chess::bench {

namespace {

// Writes the program's file back to the disk first: the pages of a program
// just built are still dirty in the page cache, and smaps counts a dirty
// page of a private file mapping as private dirty memory of the process.
void WriteBack(const char* program) {
  const int file = open(program, O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  (void)fsync(file);
  close(file);
}

}  // namespace

GameOnTerminal::GameOnTerminal(const char* program) : GameOnTerminal(std::vector<std::string>{program}) {}

GameOnTerminal::GameOnTerminal(const std::vector<std::string>& command) {
  const char* program = command.front().c_str();
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  WriteBack(program);
  user_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (user_ < 0 || grantpt(user_) != 0 || unlockpt(user_) != 0) return;
  const char* terminal_name = ptsname(user_);
  if (terminal_name == nullptr) return;
  started_at_ = console::MonotonicNanoseconds();
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    const int terminal = open(terminal_name, O_RDWR);
    if (terminal < 0) _exit(126);
    ioctl(terminal, TIOCSCTTY, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(terminal, TIOCSWINSZ, &size);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    dup2(terminal, STDERR_FILENO);
    if (terminal > STDERR_FILENO) close(terminal);
    close(user_);
    // The emulator here draws what an xterm draws, whatever TERM the
    // benchmark was started with (the game refuses TERM=dumb).
    setenv("TERM", "xterm", 1);
    execvp(program, arguments.data());
    _exit(127);
  }
}

GameOnTerminal::~GameOnTerminal() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (user_ >= 0) close(user_);
}

std::int64_t GameOnTerminal::ReadUntilQuiet(std::int64_t first_byte, bool to_screen) {
  std::int64_t last = 0;
  char buffer[65536];
  for (;;) {
    pollfd output{user_, POLLIN, 0};
    const std::int64_t wait = last == 0 ? first_byte : kQuietNanoseconds;
    if (poll(&output, 1, static_cast<int>(wait / 1'000'000)) <= 0) return last;
    const ssize_t n = read(user_, buffer, sizeof buffer);
    if (n <= 0) return last;  // the game has closed its terminal
    last = console::MonotonicNanoseconds();
    bytes_read_ += static_cast<std::uint64_t>(n);
    if (to_screen) screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

bool GameOnTerminal::ReadUntil(const std::function<bool()>& done, std::int64_t timeout) {
  const std::int64_t deadline = console::MonotonicNanoseconds() + timeout;
  char buffer[65536];
  while (!done()) {
    const std::int64_t left = deadline - console::MonotonicNanoseconds();
    if (left <= 0) return false;
    pollfd output{user_, POLLIN, 0};
    if (poll(&output, 1, static_cast<int>(left / 1'000'000 + 1)) <= 0) continue;
    const ssize_t n = read(user_, buffer, sizeof buffer);
    if (n <= 0) return done();
    bytes_read_ += static_cast<std::uint64_t>(n);
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return true;
}

bool GameOnTerminal::TypeKeys(std::string_view keys) {
  return write(user_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

std::int64_t GameOnTerminal::Type(std::string_view line) {
  std::string text(line);
  text += '\r';  // the Enter key
  // Timed from before the write: on a core that also runs the terminal's
  // work, the game may answer before write() returns.
  const std::int64_t start = console::MonotonicNanoseconds();
  const bool written = write(user_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return written ? start : 0;
}

std::string GameOnTerminal::WhiteMove(int number) const {
  // The move line begins with the number in the integer form and a full stop: " 2 .F3E5".
  const std::string row = screen_.RowText(kMoveLineRow);
  char head[16];
  const int length = std::snprintf(head, sizeof head, " %d .", number);
  // For move 12 the head is " 12 .", five characters, and the move is the four after it.
  if (length <= 0 || row.compare(0, static_cast<std::size_t>(length), head) != 0) return {};
  std::string move = row.substr(static_cast<std::size_t>(length), 4);
  for (char& ch : move) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return move;
}

std::string GameOnTerminal::ResultLine() const { return screen_.RowText(kResultRow); }

long GameOnTerminal::PrivateDirtyKiB() const {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", static_cast<int>(pid_));
  std::FILE* rollup = std::fopen(path, "re");
  if (rollup == nullptr) return -1;
  long kib = -1;
  char line[256];
  while (kib < 0 && std::fgets(line, sizeof line, rollup) != nullptr)
    if (std::strncmp(line, "Private_Dirty:", 14) == 0) kib = std::strtol(line + 14, nullptr, 10);
  std::fclose(rollup);
  return kib;
}

long GameOnTerminal::Finish(int milliseconds) {
  const char end_of_input = '\x04';
  (void)!write(user_, &end_of_input, 1);
  int status = 0;
  rusage usage{};
  for (int tries = 0; tries < milliseconds; ++tries) {
    char buffer[4096];
    pollfd output{user_, POLLIN, 0};
    if (poll(&output, 1, 0) > 0) (void)!read(user_, buffer, sizeof buffer);
    const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) {
      reaped_ = true;
      return usage.ru_maxrss;
    }
    usleep(1000);
  }
  return -1;
}

}  // namespace chess::bench
