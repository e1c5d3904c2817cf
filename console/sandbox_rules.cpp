// The rules of the game's system call filter, built with libseccomp.
#include "console/sandbox_rules.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <termios.h>

#include <cerrno>
#include <initializer_list>
#include <string_view>

#include "console/ending_calls.h"

namespace chess::console {

namespace {

// Calls allowed whatever their arguments; names a kernel or an architecture
// lacks are left out.
constexpr const char* kAllowedCalls[] = {
    // Keys, the screen, and waiting for either or for a signal.
    "read", "write", "pselect6", "pselect6_time64",
    // Signal handlers and masks, the return from a handler, a wait restarted after a stop.
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigreturn", "restart_syscall",
    // Who the game is, for job control and for signals to itself.
    "getpid", "gettid", "getpgrp",
    // The clock, where the vDSO does not answer.
    "clock_gettime", "clock_gettime64", "gettimeofday",
    // Memory given back, and the C library's one-time locks.
    "brk", "munmap", "mremap", "madvise", "futex", "futex_time64",
    // The end.
    "exit", "exit_group"};

// The terminal's ioctls: its modes, its size, its foreground, a flush.
constexpr unsigned long kTerminalRequests[] = {TCGETS, TCSETS, TIOCGWINSZ, TIOCGPGRP, TCFLSH};

// Compares an argument the kernel reads as 32 bits (an int, a pid).
scmp_arg_cmp Equals32(unsigned argument, scmp_datum_t value) {
  return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, 0xffffffffU, value};
}

scmp_arg_cmp HasNoBits(unsigned argument, scmp_datum_t bits) {
  return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, bits, 0};
}

// Compares a pointer argument with null, in its whole width.
scmp_arg_cmp IsNull(unsigned argument) { return scmp_arg_cmp{argument, SCMP_CMP_EQ, 0, 0}; }

// Adds one rule for `name`: true when it is a call of this architecture's
// own that libseccomp took. A name libseccomp knows only as another's (a
// negative number) is still given to it: on 32-bit x86 it turns socket,
// connect and bind into their socketcall forms too. `refused` is set when
// libseccomp refused a call it knows.
bool AddRule(scmp_filter_ctx filter, std::uint32_t action, const char* name, bool& refused,
             std::initializer_list<scmp_arg_cmp> conditions = {}) {
  const int number = seccomp_syscall_resolve_name(name);
  if (number == __NR_SCMP_ERROR) return false;
  const bool added = seccomp_rule_add_array(filter, action, number, static_cast<unsigned>(conditions.size()),
                                            conditions.begin()) == 0;
  if (!added && number >= 0) refused = true;
  return added && number >= 0;
}

// The calls allowed only with some arguments: signals to the game itself
// and its job, a look at the core file limit (never a change of any
// limit), a descriptor's flags read, the terminal's ioctls, memory that can
// never be executed.
int AddConditionalRules(scmp_filter_ctx filter, std::uint32_t game, bool& refused) {
  int added = 0;
  added += AddRule(filter, SCMP_ACT_ALLOW, "kill", refused, {Equals32(0, 0)});
  AddRule(filter, SCMP_ACT_ALLOW, "kill", refused, {Equals32(0, game)});
  added += AddRule(filter, SCMP_ACT_ALLOW, "tgkill", refused, {Equals32(0, game)});
  // getrlimit's form: no new limit given.
  added += AddRule(filter, SCMP_ACT_ALLOW, "prlimit64", refused, {Equals32(0, 0), Equals32(1, RLIMIT_CORE), IsNull(2)});
  for (const char* name : {"getrlimit", "ugetrlimit"})
    added += AddRule(filter, SCMP_ACT_ALLOW, name, refused, {Equals32(0, RLIMIT_CORE)});
  // Whether an output is non-blocking, asked when it has no room.
  for (const char* name : {"fcntl", "fcntl64"})
    added += AddRule(filter, SCMP_ACT_ALLOW, name, refused, {Equals32(1, F_GETFL)});
  bool ioctl_added = false;
  for (const unsigned long request : kTerminalRequests)
    ioctl_added = AddRule(filter, SCMP_ACT_ALLOW, "ioctl", refused, {Equals32(1, request)}) || ioctl_added;
  added += ioctl_added;
  // On 32-bit x86 "mmap" takes its arguments in memory, where no rule can
  // see them; the C library uses mmap2 there.
  const bool old_mmap = seccomp_arch_native() == SCMP_ARCH_X86;
  for (const char* name : {"mmap", "mmap2", "mprotect"})
    if (!old_mmap || std::string_view(name) != "mmap")
      added += AddRule(filter, SCMP_ACT_ALLOW, name, refused, {HasNoBits(2, PROT_EXEC)});
  return added;
}

}  // namespace

CallFilter MakeCallFilter(std::uint32_t game) {
  CallFilter made{seccomp_init(SCMP_ACT_ERRNO(ENOSYS)), 0};
  if (made.context == nullptr) return made;
  // Calls of another architecture (int 0x80 on x86-64) end the game too.
  bool refused = seccomp_attr_set(made.context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_TRAP) != 0;
  // The calls sorted into a binary tree rather than one long chain: the
  // kernel tries the filter on every call number as it loads it (to know
  // which it may let through without running it), which takes half the
  // time on a tree, some 100 microseconds less of the game's start.
  refused = seccomp_attr_set(made.context, SCMP_FLTATR_CTL_OPTIMIZE, 2) != 0 || refused;
  for (const char* name : kAllowedCalls) made.allowed_calls += AddRule(made.context, SCMP_ACT_ALLOW, name, refused);
  made.allowed_calls += AddConditionalRules(made.context, game, refused);
  for (const EndingCall& call : kEndingCalls) AddRule(made.context, SCMP_ACT_TRAP, call.name, refused);
  if (refused) {
    seccomp_release(made.context);
    made.context = nullptr;
  }
  return made;
}

}  // namespace chess::console
