// The terminal's modes, taken only in the foreground and given back as they were found.
#include "console/modes.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "console/signals.h"

namespace chess::console {

namespace {

// The game's modes made from those found; the keyboard's signals only on
// the controlling terminal.
termios GameModes(const termios& found, bool controlling) {
  termios game = found;
  game.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  game.c_lflag |= NOFLSH;
  if (controlling)
    game.c_lflag |= ISIG;
  else
    game.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  game.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  game.c_cc[VMIN] = 1;
  game.c_cc[VTIME] = 0;
  return game;
}

// tcsetattr, again while a signal interrupts it (a stop and its continue
// among them); false on any other failure. With SIGTTOU free to stop the
// process, no retry once a termination is asked for: in the background it
// could stop the process once more.
bool SetModes(int fd, const termios& modes, bool ttou_blocked = false) {
  for (;;) {
    if (tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR || (!ttou_blocked && TerminationSignal() != 0)) return false;
  }
}

}  // namespace

TtouBlocked::TtouBlocked() {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &previous_);
}

TtouBlocked::~TtouBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool InForeground(int fd) {
  if (fd < 0) return true;
  const pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

bool AwaitForeground(int fd) {
  while (TerminationSignal() == 0 && !InForeground(fd)) StopForTerminal();
  return TerminationSignal() == 0;
}

bool TerminalModes::Open(int fd) {
  if (isatty(fd) != 1) return false;
  fd_ = fd;
  // Only the controlling terminal tells its foreground process group (as
  // its session). Asked by that, not by tcgetsid: valgrind knows the
  // request, and would otherwise take the answer for memory never written.
  controlling_ = tcgetpgrp(fd) >= 0;
  return true;
}

int TerminalModes::SignalOfKey(char key) const {
  if (controlling_ || !applied_) return 0;
  const auto byte = static_cast<cc_t>(key);
  if (byte == _POSIX_VDISABLE) return 0;
  if (byte == found_.c_cc[VINTR]) return SIGINT;
  if (byte == found_.c_cc[VQUIT]) return SIGQUIT;
  return 0;
}

bool TerminalModes::SetGameModes() {
  if (fd_ < 0 || !InForeground(fd_)) return false;
  if (!applied_) {
    // The modes as they are now: a shell or the user may have changed them
    // while the game was stopped.
    termios found{};
    if (tcgetattr(fd_, &found) != 0) return false;
    found_ = found;
    game_ = GameModes(found, controlling_);
  }
  applied_ = SetModes(fd_, game_);
  SetModesForFault(fd_, applied_ ? &found_ : nullptr);
  return applied_;
}

void TerminalModes::SetFoundModes() {
  if (!applied_ || !InForeground(fd_)) return;
  if (!SetModes(fd_, found_)) return;
  applied_ = false;
  SetModesForFault(-1, nullptr);
}

void TerminalModes::Release() {
  if (!applied_) return;
  // Keys typed ahead for the game and never read are dropped, so that lines
  // pasted past the end of the game do not run as the shell's commands.
  if (InForeground(fd_)) tcflush(fd_, TCIFLUSH);
  const TtouBlocked blocked;
  SetModes(fd_, found_, true);
  applied_ = false;
  SetModesForFault(-1, nullptr);
}

}  // namespace chess::console
