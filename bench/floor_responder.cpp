// The floor under a reply's round trip: a program that does no work, only
// reads each typed line and answers with as many bytes as one of White's
// replies takes (60). On a terminal it takes the modes the game takes (no
// line editing, no echo, signals on). The side-by-side benchmark times it on
// a pseudo-terminal like the game's and on pipes like Stockfish's.
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

int main() {
  termios modes{};
  const bool terminal = tcgetattr(STDIN_FILENO, &modes) == 0;
  if (terminal) {
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    modes.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) return 1;
  }
  // The first screen, so that the driver knows it runs.
  static const char kReady[] = "\x1b[H\x1b[2Jready";
  if (write(STDOUT_FILENO, kReady, sizeof kReady - 1) < 0) return 1;
  char reply[60];
  std::memset(reply, 'x', sizeof reply);
  char input[4096];
  for (;;) {
    // The game waits the same way: pselect with its signals let through.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    sigset_t none;
    sigemptyset(&none);
    if (pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr, &none) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    const ssize_t n = read(STDIN_FILENO, input, sizeof input);
    if (n <= 0) return 0;
    if (std::memchr(input, terminal ? '\r' : '\n', static_cast<std::size_t>(n)) == nullptr) continue;
    if (write(STDOUT_FILENO, reply, sizeof reply) < 0) return 0;
  }
}
