// Owns the signal events, all in one place: the termination request, stops, continues, resizes, and how the process waits, stops and dies by them.
#pragma once

#include <termios.h>

#include <string_view>

namespace chess::console {

// A termination signal asks the program to end. Safe to call from a signal
// handler.
void RequestTermination(int signal_number);
void ClearTerminationRequest();
// The signal whose termination was requested, or 0.
int TerminationSignal();

// What the handlers record besides a termination request; bits of
// TakeSignalEvents().
inline constexpr int kEventStop = 1;      // Ctrl-Z: the game is to stop
inline constexpr int kEventContinue = 2;  // back from a stop: modes and screen to be set again
inline constexpr int kEventResize = 4;    // the terminal's size may have changed

// How the game takes each signal while its handlers are installed.
enum class SignalRole {
  kTermination,  // its default action ends the process: the game ends, gives the terminal back, says why and dies by it
  kFault,        // SEGV, BUS, FPE, ILL, ABRT: the handler itself gives back the modes and the short reset, says why and re-raises
  kEvent,        // Ctrl-Z, SIGCONT, SIGWINCH: recorded for the back end
  kIgnored,      // SIGPIPE: a closed output shows as EPIPE
  kDefault,      // left as found (KILL, STOP, CHLD, the job-control stops TTIN and TTOU...)
};
SignalRole RoleOf(int signal_number);

// The handlers only record what came (a termination request, a stop, a
// return from one, a resize); the back end acts on it at its next step, so
// no handler writes, blocks or touches the terminal, but a fault's, which
// cannot return to the game.
//
// Installs the handlers by RoleOf for every signal up to the last real-time
// one. A disposition the parent set to ignore stays ignored (nohup, a
// background job, a parent that ignores Ctrl-Z). Every signal the game
// relies on (those it handles, and TTIN and TTOU, which stop a background
// game) is unblocked: a parent's mask is not the game's. None restarts an
// interrupted call: a blocked read(), write() or tcsetattr() returns, and
// its caller looks at the events. The game sets no timer: SIGALRM is a
// termination signal like the others.
void InstallSignalHandlers();
// Puts back every disposition InstallSignalHandlers replaced, and the mask
// (the handled signals kept blocked after FinalTerminationSignal).
void RestoreSignalHandlers();
// How the program ends, decided once: from here on every handled signal
// stays blocked for the rest of the process, so one that comes later (the
// SIGHUP that follows a hang-up already seen) changes neither the status
// nor the reason. Returns the signal whose termination was requested, or 0.
int FinalTerminationSignal();
// Whether the handlers are installed: a terminal back end has started.
bool SignalHandlersInstalled();

// What a fault's handler gives back, set by the back end as it goes: the
// terminal whose modes to put back and those modes (nullptr: none to put
// back now)...
void SetModesForFault(int fd, const termios* found);
// ...and the output that the short reset's bytes `reset` (Renderer::FaultReset,
// at most 32 bytes) go to while the game's terminal `job_fd` has the game in
// its foreground (output_fd -1: nothing drawn, nothing to tidy).
void SetResetForFault(int output_fd, int job_fd, std::string_view reset);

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
// Stops the process group as the kernel stops a background job that touches
// its terminal (SIGTTOU), and returns once it is continued. When the stop is
// discarded (an orphaned job) or SIGTTOU is ignored, waits a second or until
// a signal comes instead, so that a caller's loop never spins.
void StopForTerminal();

// Ends the process by `signal_number` with its default action, as a shell
// expects of a program interrupted by it (SIGQUIT without a core file).
[[noreturn]] void DieBySignal(int signal_number);

}  // namespace chess::console
