// The signal handlers and the events they record, the termination request among them.
#include "console/signals.h"

#include "console/backend.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "console/sandbox.h"
#include "console/write_loop.h"

namespace chess::console {

namespace {

// The program's only state at namespace scope, everything else being handed
// down from main: a signal handler is called with nothing but the signal's
// number, so what it records and what it gives back must be reachable from
// here, and with it what installing the handlers replaced, to be put back.
//
// The handlers' only data: lock-free atomics, safe to touch from a handler
// and ordered with the code it interrupts without any fence.
std::atomic<int> pending_events{0};
std::atomic<int> termination_signal{0};
std::atomic<unsigned> continues{0};  // SIGCONTs handled since the start
static_assert(std::atomic<int>::is_always_lock_free);

// What installing a handler replaced, to be put back. The game replaces
// the action of nearly every signal, and a whole struct sigaction is 152
// bytes here, most of them a mask of 1024 signals: kept whole, the saved
// actions filled three pages of memory that every game holds. The mask is
// kept as one bit per signal instead, which is all the kernel keeps of it.
struct SavedAction {
  void (*handler)(int) = nullptr;                                 // without SA_SIGINFO
  void (*information_handler)(int, siginfo_t*, void*) = nullptr;  // with SA_SIGINFO
  std::uint64_t mask = 0;                                         // bit n - 1: signal n
  int flags = 0;
  bool replaced = false;
};
static_assert(NSIG - 1 <= 64, "a saved mask holds signals 1 to 64");
std::array<SavedAction, NSIG> replaced;
sigset_t waited_signals = [] {  // the handled signals a wait must not miss
  sigset_t none;
  sigemptyset(&none);
  return none;
}();
sigset_t mask_found;      // the mask as the game found it
bool handlers_installed = false;
bool ending_decided = false;  // FinalTerminationSignal was called: the handled signals stay blocked

// What a fault's handler gives back. A field is written before the fd that
// makes it count, and the fd cleared before the field changes.
struct FaultRestore {
  std::atomic<int> modes_fd{-1};
  termios modes{};
  std::atomic<int> output_fd{-1};
  std::atomic<int> job_fd{-1};
  std::array<char, 32> reset{};
  std::atomic<int> reset_size{0};
};
FaultRestore fault_restore;
std::atomic<bool> sigsys_ignored{false};  // the parent left SIGSYS ignored: only the sandbox's SIGSYS counts

void OnTermination(int signal_number) { RequestTermination(signal_number); }

void OnEvent(int signal_number) {
  const int event = signal_number == SIGTSTP   ? kEventStop
                    : signal_number == SIGCONT ? kEventContinue
                                               : kEventResize;
  if (event == kEventContinue) continues.fetch_add(1);
  pending_events.fetch_or(event);
}

// Writes `bytes` once if `fd` takes them within the closing wait; no more
// is tried. Async-signal-safe.
void WriteWithin(int fd, const char* bytes, std::size_t size) {
  if (WaitReady(fd, true, static_cast<int>(kClosingWaitNanoseconds / 1'000'000)) != 1) return;
  if (write(fd, bytes, size) < 0) return;  // nothing left to try
}

// Appends the decimal digits of `value` (not negative) at line[size]; returns the new size.
std::size_t AppendNumber(char* line, std::size_t size, long value) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 20);
  while (count > 0) line[size++] = digits[--count];
  return size;
}

std::size_t AppendText(char* line, std::size_t size, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(line + size, text, length);
  return size + length;
}

// "chess: ended by signal N" on standard error. Async-signal-safe.
void WriteReason(int signal_number) {
  char line[40];
  std::size_t size = AppendText(line, 0, "chess: ended by signal ");
  size = AppendNumber(line, size, signal_number);
  line[size++] = '\n';
  WriteWithin(STDERR_FILENO, line, size);
}

// "chess: a forbidden system call (execve) was refused", with the ABI
// before the name for a call of another ("(i386 execve)"), or the call's
// number when it has no name here. Async-signal-safe.
[[maybe_unused]] void WriteRefusal(std::uint32_t architecture, long number) {
  char line[128];  // the longest call name has 28 characters
  std::size_t size = AppendText(line, 0, "chess: a forbidden system call (");
  const char* abi = nullptr;
  const char* name = EndingCallName(architecture, number, abi);
  if (abi != nullptr) {
    size = AppendText(line, size, abi);
    line[size++] = ' ';
  }
  size = name != nullptr ? AppendText(line, size, name) : AppendNumber(line, AppendText(line, size, "number "), number < 0 ? 0 : number);
  size = AppendText(line, size, ") was refused\n");
  WriteWithin(STDERR_FILENO, line, size);
}

// What a fault's handler safely gives back: the modes, and the short reset
// while the game is in its terminal's foreground. Async-signal-safe.
void GiveBackForFault() {
  const int modes_fd = fault_restore.modes_fd.load();
  if (modes_fd >= 0) tcsetattr(modes_fd, TCSANOW, &fault_restore.modes);
  const int output_fd = fault_restore.output_fd.load();
  const int job_fd = fault_restore.job_fd.load();
  const pid_t foreground = job_fd >= 0 ? tcgetpgrp(job_fd) : -1;
  if (output_fd >= 0 && (foreground < 0 || foreground == getpgrp()))
    WriteWithin(output_fd, fault_restore.reset.data(), static_cast<std::size_t>(fault_restore.reset_size.load()));
}

// A fault cannot return to the game: the handler gives back what it safely
// can (the modes, the short reset), says why, and the signal comes again
// with its default action (SA_RESETHAND) once the handler returns.
void OnFault(int signal_number) {
  GiveBackForFault();
  WriteReason(signal_number);
  raise(signal_number);
}

// SIGSYS from the sandbox (a call only an attacker would make) ends the game
// at once, as a fault does, and never returns to the code that made the
// call; SIGSYS sent by kill is a termination request like the others, or
// nothing when the parent left it ignored.
void OnSystemCall(int signal_number, siginfo_t* info, void*) {
#ifdef si_syscall
  // SYS_SECCOMP of the kernel's headers, which the C library's lack.
  constexpr int kFromSeccomp = 1;
  if (info != nullptr && info->si_code == kFromSeccomp) {
    GiveBackForFault();
    WriteRefusal(info->si_arch, info->si_syscall);
    DieBySignal(signal_number);
  }
#else
  (void)info;
#endif
  if (!sigsys_ignored.load()) RequestTermination(signal_number);
}

void SetDefaultAction(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void Unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Sets the game's disposition of `signal_number`; none restarts a call.
bool InstallOurs(int signal_number, SignalRole role) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read() or write() must return
  if (role == SignalRole::kIgnored) {
    action.sa_handler = SIG_IGN;
  } else if (signal_number == SIGSYS) {
    action.sa_sigaction = OnSystemCall;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
  } else if (role == SignalRole::kTermination) {
    action.sa_handler = OnTermination;
  } else if (role == SignalRole::kEvent) {
    action.sa_handler = OnEvent;
  } else {
    // Nothing else runs meanwhile, SIGTTOU included: the modes go back even
    // from the background.
    action.sa_handler = OnFault;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask);
  }
  return sigaction(signal_number, &action, nullptr) == 0;
}

// A signal the parent ignores stays ignored (nohup, a background job, a
// parent that ignores Ctrl-Z), but for those the game needs for itself.
// SIGSYS is always the game's, for the sandbox's; one the parent ignores is
// ignored by the handler.
bool IgnoredByParent(const struct sigaction& found) {
  return (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
}

bool KeepsInheritedIgnore(int signal_number, const struct sigaction& found) {
  if (signal_number == SIGCONT || signal_number == SIGWINCH || signal_number == SIGPIPE) return false;
  if (signal_number == SIGSYS) {
    sigsys_ignored.store(IgnoredByParent(found));
    return false;
  }
  return IgnoredByParent(found);
}

// The action `found`, as kept to be put back.
SavedAction Saved(const struct sigaction& found) {
  SavedAction saved;
  saved.flags = found.sa_flags;
  if ((found.sa_flags & SA_SIGINFO) != 0)
    saved.information_handler = found.sa_sigaction;
  else
    saved.handler = found.sa_handler;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    if (sigismember(&found.sa_mask, signal_number) == 1) saved.mask |= std::uint64_t{1} << (signal_number - 1);
  return saved;
}

// Puts back the action `saved` holds for `signal_number`.
void PutBack(int signal_number, const SavedAction& saved) {
  struct sigaction action {};
  action.sa_flags = saved.flags;
  if ((saved.flags & SA_SIGINFO) != 0)
    action.sa_sigaction = saved.information_handler;
  else
    action.sa_handler = saved.handler;
  sigemptyset(&action.sa_mask);
  for (int signal_number_in_mask = 1; signal_number_in_mask < NSIG; ++signal_number_in_mask)
    if ((saved.mask >> (signal_number_in_mask - 1) & 1) != 0) sigaddset(&action.sa_mask, signal_number_in_mask);
  sigaction(signal_number, &action, nullptr);
}

void SetCoreLimit(rlim_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_CORE, &limit) != 0) return;
  limit.rlim_cur = size;
  setrlimit(RLIMIT_CORE, &limit);
}

}  // namespace

SignalRole RoleOf(int signal_number) {
  switch (signal_number) {
    case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGABRT:
      return SignalRole::kFault;
    case SIGTSTP: case SIGCONT: case SIGWINCH:
      return SignalRole::kEvent;
    case SIGPIPE:
      return SignalRole::kIgnored;
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGTERM: case SIGALRM: case SIGUSR1: case SIGUSR2:
    case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGSYS: case SIGTRAP:
#ifdef SIGIO
    case SIGIO:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
      return SignalRole::kTermination;
    default:
      break;
  }
#ifdef SIGRTMIN
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) return SignalRole::kTermination;
#endif
  return SignalRole::kDefault;
}

void RequestTermination(int signal_number) { termination_signal.store(signal_number); }

void ClearTerminationRequest() { termination_signal.store(0); }

int TerminationSignal() { return termination_signal.load(std::memory_order_relaxed); }

// ---- Handlers ---------------------------------------------------------------

void InstallSignalHandlers() {
  if (handlers_installed) return;
  pending_events.store(0);
  ending_decided = false;
  sigemptyset(&waited_signals);
  sigset_t relied;  // unblocked: the handled signals, and the stops of a background game
  sigemptyset(&relied);
  sigaddset(&relied, SIGTTOU);
  sigaddset(&relied, SIGTTIN);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    SavedAction& slot = replaced[static_cast<std::size_t>(signal_number)];
    slot.replaced = false;
    const SignalRole role = RoleOf(signal_number);
    struct sigaction found {};
    if (role == SignalRole::kDefault || sigaction(signal_number, nullptr, &found) != 0) continue;
    if (KeepsInheritedIgnore(signal_number, found)) continue;
    slot = Saved(found);
    slot.replaced = InstallOurs(signal_number, role);
    if (!slot.replaced) continue;
    sigaddset(&relied, signal_number);
    // SIGSYS is never blocked, not even around a wait: the kernel ends a
    // process whose sandbox SIGSYS is blocked without running the handler
    // that gives the terminal back. A SIGSYS sent by kill just before a wait
    // is then seen at the next key.
    if (signal_number == SIGSYS) continue;
    if (role == SignalRole::kTermination || role == SignalRole::kEvent) sigaddset(&waited_signals, signal_number);
  }
  pthread_sigmask(SIG_UNBLOCK, &relied, &mask_found);
  handlers_installed = true;
}

void RestoreSignalHandlers() {
  if (!handlers_installed) return;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    const SavedAction& slot = replaced[static_cast<std::size_t>(signal_number)];
    if (slot.replaced) PutBack(signal_number, slot);
  }
  sigset_t mask = mask_found;
  for (int signal_number = 1; ending_decided && signal_number < NSIG; ++signal_number)
    if (sigismember(&waited_signals, signal_number) == 1) sigaddset(&mask, signal_number);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  handlers_installed = false;
}

int FinalTerminationSignal() {
  if (handlers_installed) {
    pthread_sigmask(SIG_BLOCK, &waited_signals, nullptr);
    ending_decided = true;
  }
  return TerminationSignal();
}

bool SignalHandlersInstalled() { return handlers_installed; }

void SetModesForFault(int fd, const termios* found) {
  fault_restore.modes_fd.store(-1);
  if (found == nullptr) return;
  fault_restore.modes = *found;
  fault_restore.modes_fd.store(fd);
}

void SetResetForFault(int output_fd, int job_fd, std::string_view reset) {
  fault_restore.output_fd.store(-1);
  if (output_fd < 0) return;
  const std::size_t size = std::min(reset.size(), fault_restore.reset.size());
  std::memcpy(fault_restore.reset.data(), reset.data(), size);
  fault_restore.reset_size.store(static_cast<int>(size));
  fault_restore.job_fd.store(job_fd);
  fault_restore.output_fd.store(output_fd);
}

int TakeSignalEvents() { return pending_events.exchange(0); }

int PeekSignalEvents() { return pending_events.load(); }

bool SignalEventsPending() { return pending_events.load(std::memory_order_relaxed) != 0; }

// The signals stay blocked from the last look at the flags until pselect()
// waits, and pselect() unblocks them atomically: one that comes in between
// ends the wait at once instead of being missed.
bool WaitForInputOrSignal(int fd, int timeout_ms) {
  if (fd >= FD_SETSIZE) return true;  // read() blocks instead, and a signal ends it
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &waited_signals, &previous);
  bool ready = false;
  if (TerminationSignal() == 0 && pending_events.load() == 0) {
    fd_set readable;
    FD_ZERO(&readable);
    if (fd >= 0) FD_SET(fd, &readable);
    timespec timeout{};
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1'000'000;
    const int result = pselect(fd >= 0 ? fd + 1 : 0, fd >= 0 ? &readable : nullptr, nullptr, nullptr,
                               timeout_ms >= 0 ? &timeout : nullptr, &previous);
    // Any error but an interruption shows at the read that follows.
    ready = result > 0 || (result < 0 && errno != EINTR && fd >= 0);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

void StopAsAsked() {
  if (TerminationSignal() != 0) return;
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  SetDefaultAction(SIGTSTP);
  Unblock(SIGTSTP);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
}

void StopForTerminal() {
  if (TerminationSignal() != 0) return;
  const unsigned before = continues.load();
  kill(0, SIGTTOU);  // stopped here, with the whole job, until SIGCONT
  if (continues.load() != before || TerminationSignal() != 0) return;
  // Not stopped (an orphaned job, or SIGTTOU ignored): a while, or until a signal.
  timespec pause{};
  pause.tv_sec = 1;
  sigset_t unblocked;
  pthread_sigmask(SIG_SETMASK, nullptr, &unblocked);
  pselect(0, nullptr, nullptr, nullptr, &pause, &unblocked);
}

void DieBySignal(int signal_number) {
  // Dies by SIGQUIT as the shell expects, but leaves no core file behind.
  if (signal_number == SIGQUIT) SetCoreLimit(0);
  SetDefaultAction(signal_number);
  Unblock(signal_number);
  raise(signal_number);
  _exit(kExitSignalBase + signal_number);  // only if the signal could not end the process
}

}  // namespace chess::console
