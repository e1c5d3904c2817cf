// The signal handlers: what installing them replaced is put back exactly,
// none restarts an interrupted call, a parent's blocked mask is not the
// game's, a timed wait lasts its time, and a stop for the terminal returns
// as soon as the game is continued.
#include "console/signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using chess::console::InstallSignalHandlers;
using chess::console::RestoreSignalHandlers;
using chess::console::RoleOf;
using chess::console::SignalRole;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void SomeHandler(int) {}
void SomeInformationHandler(int, siginfo_t*, void*) {}

// An action a parent or a library may have set before the game started.
struct FoundAction {
  int signal_number;
  bool with_information;  // an SA_SIGINFO handler, else a plain one
  int flags;              // beyond SA_SIGINFO
  std::vector<int> mask;
};

struct sigaction Make(const FoundAction& found) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int blocked : found.mask) sigaddset(&action.sa_mask, blocked);
  action.sa_flags = found.flags;
  if (found.with_information) {
    action.sa_flags |= SA_SIGINFO;
    action.sa_sigaction = SomeInformationHandler;
  } else {
    action.sa_handler = SomeHandler;
  }
  return action;
}

TEST(SignalHandlers, RestorePutsBackEveryReplacedActionWithItsFlagsAndMask) {
  const std::vector<FoundAction> cases = {
      {SIGINT, false, 0, {}},
      {SIGTERM, false, SA_RESTART, {SIGINT, SIGUSR1, SIGRTMIN, SIGRTMAX}},
      {SIGWINCH, true, SA_RESTART | SA_NODEFER, {SIGHUP, SIGCONT}},
      {SIGUSR2, true, 0, {1, 31, 34, 64}},
      {SIGSEGV, false, SA_ONSTACK, {SIGBUS, SIGRTMIN + 1}},
      {SIGRTMAX, true, SA_NODEFER | SA_ONSTACK, {SIGQUIT, SIGTSTP, SIGRTMAX - 1}},
  };
  std::vector<struct sigaction> before(cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const struct sigaction set = Make(cases[k]);
    ASSERT_EQ(sigaction(cases[k].signal_number, &set, nullptr), 0) << cases[k].signal_number;
    sigaction(cases[k].signal_number, nullptr, &before[k]);
  }
  InstallSignalHandlers();
  struct sigaction ours {};
  sigaction(SIGINT, nullptr, &ours);
  EXPECT_NE(ours.sa_handler, SomeHandler) << "the game's handler replaced the one found";
  RestoreSignalHandlers();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const int number = cases[k].signal_number;
    struct sigaction after {};
    sigaction(number, nullptr, &after);
    EXPECT_EQ(after.sa_flags, before[k].sa_flags) << number;
    if (cases[k].with_information)
      EXPECT_EQ(after.sa_sigaction, SomeInformationHandler) << number;
    else
      EXPECT_EQ(after.sa_handler, SomeHandler) << number;
    for (int in_mask = 1; in_mask < NSIG; ++in_mask)
      EXPECT_EQ(sigismember(&after.sa_mask, in_mask), sigismember(&before[k].sa_mask, in_mask))
          << "signal " << number << ", masked signal " << in_mask;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(number, &fallback, nullptr);
  }
}

// Every disposition and the mask as the test found them, put back after it:
// the cases below set the test process's own signals as a parent would.
class InstalledHandlers : public ::testing::Test {
 protected:
  InstalledHandlers() {
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_before_);
    for (int number = 1; number < NSIG; ++number) {
      sigaction(number, nullptr, &before_[number]);
      // None ignored as found, so that the game replaces every one it handles.
      if (RoleOf(number) != SignalRole::kDefault) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(number, &fallback, nullptr);
      }
    }
  }
  ~InstalledHandlers() override {
    RestoreSignalHandlers();
    for (int number = 1; number < NSIG; ++number)
      if (number != SIGKILL && number != SIGSTOP) sigaction(number, &before_[number], nullptr);
    pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
  }

  static std::vector<int> HandledSignals() {
    std::vector<int> handled;
    for (int number = 1; number < NSIG; ++number)
      if (RoleOf(number) != SignalRole::kDefault) handled.push_back(number);
    return handled;
  }

 private:
  sigset_t mask_before_;
  struct sigaction before_[NSIG] {};
};

// With SA_RESTART a game blocked in read() (a descriptor pselect cannot
// watch, or a terminal a second reader shares) let SIGTERM wait for the next
// key: the interrupted call went on. No installed handler restarts a call.
TEST_F(InstalledHandlers, NoHandlerRestartsAnInterruptedCall) {
  InstallSignalHandlers();
  for (int number : HandledSignals()) {
    struct sigaction now {};
    ASSERT_EQ(sigaction(number, nullptr, &now), 0) << number;
    const bool ignored = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
    if (RoleOf(number) == SignalRole::kIgnored) {
      EXPECT_TRUE(ignored) << "signal " << number;
      continue;
    }
    EXPECT_FALSE(ignored || ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL))
        << "signal " << number << " has no handler of the game's";
    EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << "signal " << number << " restarts an interrupted call";
  }
}

// A parent that blocked every signal it could (SIGTTOU among them, as a
// shell's child may inherit it) left a background game deaf to its own
// stop: it ran on and looked at its terminal once a second instead of being
// stopped until `fg`. Every signal the game handles, and the two stops of a
// background job, are unblocked; the parent's mask comes back at the end.
TEST_F(InstalledHandlers, EverySignalTheGameReliesOnIsUnblockedAndTheMaskPutBack) {
  sigset_t all;
  sigfillset(&all);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &all, nullptr), 0);
  sigset_t found;
  pthread_sigmask(SIG_SETMASK, nullptr, &found);
  InstallSignalHandlers();
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  std::vector<int> relied = HandledSignals();
  relied.push_back(SIGTTOU);
  relied.push_back(SIGTTIN);
  for (int number : relied) EXPECT_EQ(sigismember(&now, number), 0) << "signal " << number << " still blocked";
  RestoreSignalHandlers();
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  for (int number = 1; number < NSIG; ++number)
    EXPECT_EQ(sigismember(&now, number), sigismember(&found, number)) << "signal " << number;
}

// The wait's sub-second part was taken as microseconds: a wait of 150 ms
// returned after 150 us, and each lone ESC at the prompt spun on the CPU
// until its timeout. A wait with no input and no signal lasts its time.
TEST_F(InstalledHandlers, ATimedWaitWithNothingToReadLastsItsTime) {
  struct Case {
    const char* name;
    bool with_pipe;  // an empty pipe to watch, else no descriptor at all
    std::chrono::milliseconds timeout;
  };
  const Case cases[] = {
      {"no descriptor, under a second", false, 150ms},
      {"an empty pipe, under a second", true, 150ms},
      {"an empty pipe, a second and a part", true, 1100ms},
  };
  InstallSignalHandlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2] = {-1, -1};
    if (c.with_pipe) {
      ASSERT_EQ(pipe(ends), 0);
    }
    const auto start = Clock::now();
    const bool ready = chess::console::WaitForInputOrSignal(ends[0], static_cast<int>(c.timeout.count()));
    const auto waited = Clock::now() - start;
    EXPECT_FALSE(ready);
    // The kernel never ends a timed wait early; the margin is the two clocks' rounding.
    EXPECT_GE(waited, c.timeout - 2ms) << std::chrono::duration_cast<std::chrono::microseconds>(waited).count()
                                       << " us";
    if (c.with_pipe) {
      close(ends[0]);
      close(ends[1]);
    }
  }
}

// A game started in the background stops itself until `fg`; the SIGCONT
// that continued it went uncounted, so the stop looked discarded and the
// game waited a further second before drawing. A child stopped this way is
// continued: it returns at once. That further wait lasts a whole second
// every time, so a machine busy enough to delay one try past half a second
// is given three.
TEST(StopForTerminal, ReturnsAsSoonAsTheGameIsContinued) {
  std::chrono::milliseconds fastest = 1h;
  for (int attempt = 0; attempt < 3 && fastest >= 500ms; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A process group of its own, not orphaned (this process is in another
      // of the same session), so that the kernel really stops it.
      setpgid(0, 0);
      signal(SIGTTOU, SIG_DFL);
      InstallSignalHandlers();
      chess::console::StopForTerminal();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (!WIFSTOPPED(status)) {
      ADD_FAILURE() << "not stopped, status " << status;
      return;
    }
    const auto continued = Clock::now();
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fastest = std::min(fastest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - continued));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_LT(fastest, 500ms) << "returned " << fastest.count() << " ms after SIGCONT";
}

}  // namespace
