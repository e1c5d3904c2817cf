// Owns the terminal's modes and the job-control rules for them: set only in the foreground, put back as found.
#pragma once

#include <signal.h>
#include <termios.h>

namespace chess::console {

// Whether the game's process group is the foreground group of terminal
// `fd`; true for -1 and for a terminal that is not the game's controlling
// one (no job control applies). A game in the background never writes to
// its terminal nor changes its modes.
bool InForeground(int fd);

// Waits, stopped as a background job is, until the game is in the
// foreground of terminal `fd`. Returns false, at once, on a termination
// request, also one that came while it was stopped.
bool AwaitForeground(int fd);

// Holds SIGTTOU blocked while it exists, for one call on the terminal: a
// process in the background may then set modes or write without being stopped.
class TtouBlocked {
 public:
  TtouBlocked();
  ~TtouBlocked();
  TtouBlocked(const TtouBlocked&) = delete;
  TtouBlocked& operator=(const TtouBlocked&) = delete;

 private:
  sigset_t previous_{};
};

// The input terminal's modes: the game's (non-canonical, the terminal's echo
// off, CR and LF passed as typed, no flow control so that Ctrl-S and Ctrl-Q
// are plain keys, no flush of type-ahead on a signal key) while the game owns
// the terminal; the modes found otherwise. Signals from the keyboard are on
// when the terminal is the game's controlling terminal; on any other (`setsid
// chess`, some services) the kernel would send them to another process group
// or to none, so they are off and the game reads those keys itself.
class TerminalModes {
 public:
  // The game reads terminal `fd`; returns false (and keeps nothing) when fd
  // is not a terminal.
  bool Open(int fd);
  // The signal a key read from the terminal stands for (SIGINT for the
  // interrupt key, SIGQUIT for the quit key) when the game reads those keys
  // itself, or 0.
  int SignalOfKey(char key) const;
  // In the foreground only: reads the modes found (unless the game's are set
  // already) and sets the game's, retrying a call a signal interrupted.
  // Returns whether the game's modes are set.
  bool SetGameModes();
  // The modes found, for a stop, in the foreground; SetGameModes sets the game's again.
  void SetFoundModes();
  // The modes found, for good, if the game's are set: keys typed ahead and
  // never read are dropped (in the foreground only, where they are the
  // game's), and the modes are put back with SIGTTOU blocked for that one
  // call, so that even a game in the background is not stopped by it.
  void Release();
  bool Opened() const { return fd_ >= 0; }  // the line editor reads this terminal

 private:
  int fd_ = -1;
  bool controlling_ = true;  // fd_ is the game's controlling terminal
  bool applied_ = false;
  termios found_{};
  termios game_{};
};

}  // namespace chess::console
