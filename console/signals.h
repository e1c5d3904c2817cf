// Owns the input terminal's modes and the signal handlers, which only record what came for the back end.
#pragma once

#include <termios.h>

namespace chess::console {

// What the handlers record besides a termination request (which console.h
// keeps); bits of TakeSignalEvents().
inline constexpr int kEventStop = 1;      // Ctrl-Z: the game is to stop
inline constexpr int kEventContinue = 2;  // back from a stop: modes and screen to be set again
inline constexpr int kEventResize = 4;    // the terminal's size may have changed

// The input terminal's modes.
class TerminalModes {
 public:
  // Saves the modes of terminal `fd` and sets the game's: non-canonical, the
  // terminal's echo off, signals from the keyboard on, CR and LF passed as
  // typed. Returns false (and changes nothing) when fd is not a terminal or
  // its modes cannot be set.
  bool Take(int fd);
  // The game's modes again, after something else set others (a shell, after a stop).
  void Apply() const;
  // The modes as Take found them, for a stop; Apply sets the game's again.
  void Restore() const;
  // The modes as Take found them, for good; input not read by then is dropped.
  void Release();
  bool Taken() const { return taken_; }

 private:
  int fd_ = -1;
  bool taken_ = false;
  termios original_{};
  termios game_{};
};

// The handlers only record what came (a termination request, a stop, a
// return from one, a resize); the back end acts on it at its next step, so
// no handler writes, blocks or touches the terminal.
//
// Installs the handlers for the termination signals (INT, TERM, HUP, QUIT),
// Ctrl-Z, SIGCONT and SIGWINCH, ignores SIGPIPE (a closed output then shows
// as EPIPE) and catches SIGALRM for WriteWatchdog. A termination signal or
// Ctrl-Z that the parent left ignored stays ignored.
void InstallSignalHandlers();
// Puts back every disposition InstallSignalHandlers replaced.
void RestoreSignalHandlers();
bool SignalHandlersInstalled();

// The events recorded since the last call, cleared.
int TakeSignalEvents();
// The events waiting, left in place.
int PeekSignalEvents();
// Whether any event waits; cheap enough for every step of long work.
bool SignalEventsPending();

// Waits until `fd` has input, or without an fd (-1) only for a signal, at
// most `timeout_ms` when that is not negative. Returns whether fd is
// readable; false when a handled signal came first or had come already
// (nothing is missed between the last look and the wait), or at the timeout.
bool WaitForInputOrSignal(int fd, int timeout_ms = -1);

// Stops the process as Ctrl-Z asks, with the default action, and returns
// once it is continued (at once when the kernel discards the stop, as for an
// orphaned process group).
void StopAsAsked();

// Ends the process by `signal_number` with its default action, as a shell
// expects of a program interrupted by it (SIGQUIT without a core file).
[[noreturn]] void DieBySignal(int signal_number);

// While one exists (and the handlers are installed), SIGALRM comes every
// 50 ms, so that a write() that blocks returns and its loop can look at the
// termination flag: no write blocks for long after a termination request.
class WriteWatchdog {
 public:
  WriteWatchdog();
  ~WriteWatchdog();
  WriteWatchdog(const WriteWatchdog&) = delete;
  WriteWatchdog& operator=(const WriteWatchdog&) = delete;

 private:
  bool armed_ = false;
};

}  // namespace chess::console
