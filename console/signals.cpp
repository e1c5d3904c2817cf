// The signal handlers and the events they record, the termination request among them.
#include "console/signals.h"

#include "console/backend.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>


namespace chess::console {

namespace {

// Every signal whose disposition is replaced while the game runs.
constexpr std::array<int, 9> kReplacedSignals = {SIGINT,  SIGTERM,  SIGHUP,  SIGQUIT, SIGTSTP,
                                                 SIGCONT, SIGWINCH, SIGALRM, SIGPIPE};

// The handlers' only data: lock-free atomics, safe to touch from a handler
// and ordered with the code it interrupts without any fence.
std::atomic<int> pending_events{0};
std::atomic<int> termination_signal{0};
std::atomic<unsigned> continues{0};  // SIGCONTs handled since the start
static_assert(std::atomic<int>::is_always_lock_free);

struct Replaced {
  struct sigaction previous {};
  bool replaced = false;
};
std::array<Replaced, kReplacedSignals.size()> replaced;
bool handlers_installed = false;

void OnTermination(int signal_number) { RequestTermination(signal_number); }

void OnEvent(int signal_number) {
  const int event = signal_number == SIGTSTP   ? kEventStop
                    : signal_number == SIGCONT ? kEventContinue
                                               : kEventResize;
  if (event == kEventContinue) continues.fetch_add(1);
  pending_events.fetch_or(event);
}

sigset_t WaitedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGTSTP, SIGCONT, SIGWINCH})
    sigaddset(&set, signal_number);
  return set;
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

bool IsTermination(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP || signal_number == SIGQUIT ||
         signal_number == SIGALRM;
}

// Sets the game's disposition of `signal_number`; none restarts a call.
bool InstallOurs(int signal_number) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read() or write() must return
  if (signal_number == SIGPIPE)
    action.sa_handler = SIG_IGN;
  else if (IsTermination(signal_number))
    action.sa_handler = OnTermination;
  else
    action.sa_handler = OnEvent;
  return sigaction(signal_number, &action, nullptr) == 0;
}

bool KeepsInheritedIgnore(int signal_number) { return IsTermination(signal_number) || signal_number == SIGTSTP; }

void SetCoreLimit(rlim_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_CORE, &limit) != 0) return;
  limit.rlim_cur = size;
  setrlimit(RLIMIT_CORE, &limit);
}

}  // namespace

void RequestTermination(int signal_number) { termination_signal.store(signal_number); }

void ClearTerminationRequest() { termination_signal.store(0); }

int TerminationSignal() { return termination_signal.load(std::memory_order_relaxed); }

// ---- Handlers ---------------------------------------------------------------

void InstallSignalHandlers() {
  if (handlers_installed) return;
  pending_events.store(0);
  for (std::size_t i = 0; i < kReplacedSignals.size(); ++i) {
    const int signal_number = kReplacedSignals[i];
    Replaced& slot = replaced[i];
    slot.replaced = false;
    if (sigaction(signal_number, nullptr, &slot.previous) != 0) continue;
    // nohup, a background job, a parent that ignores Ctrl-Z: left as they are.
    if (KeepsInheritedIgnore(signal_number) && slot.previous.sa_handler == SIG_IGN) continue;
    slot.replaced = InstallOurs(signal_number);
  }
  handlers_installed = true;
}

void RestoreSignalHandlers() {
  if (!handlers_installed) return;
  for (std::size_t i = 0; i < kReplacedSignals.size(); ++i)
    if (replaced[i].replaced) sigaction(kReplacedSignals[i], &replaced[i].previous, nullptr);
  handlers_installed = false;
}

bool SignalHandlersInstalled() { return handlers_installed; }

int TakeSignalEvents() { return pending_events.exchange(0); }

int PeekSignalEvents() { return pending_events.load(); }

bool SignalEventsPending() { return pending_events.load(std::memory_order_relaxed) != 0; }

// The signals stay blocked from the last look at the flags until pselect()
// waits, and pselect() unblocks them atomically: one that comes in between
// ends the wait at once instead of being missed.
bool WaitForInputOrSignal(int fd, int timeout_ms) {
  if (fd >= FD_SETSIZE) return true;  // read() blocks instead, and a signal ends it
  const sigset_t waited = WaitedSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &waited, &previous);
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
