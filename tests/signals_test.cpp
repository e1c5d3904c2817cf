// The signal handlers: what installing them replaced is put back exactly.
#include "console/signals.h"

#include <signal.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

using chess::console::InstallSignalHandlers;
using chess::console::RestoreSignalHandlers;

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

}  // namespace
