// The sandbox on Linux: no new privileges, a Landlock ruleset without file access, a seccomp allowlist.
#include "console/sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/landlock.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <initializer_list>
#include <string_view>

namespace chess::console {

namespace {

// ---- Landlock ---------------------------------------------------------------

// Landlock's rights by the ABI that brought them; the system's headers may
// be older than its kernel, so they are spelt out here.
constexpr std::uint64_t kFileRightsAbi1 = (std::uint64_t{1} << 13) - 1;  // execute ... make a symlink
constexpr std::uint64_t kFileRefer = std::uint64_t{1} << 13;              // ABI 2: link or rename across folders
constexpr std::uint64_t kFileTruncate = std::uint64_t{1} << 14;           // ABI 3
constexpr std::uint64_t kFileIoctlDevice = std::uint64_t{1} << 15;        // ABI 5: ioctl on devices opened later
constexpr std::uint64_t kNetBindTcp = std::uint64_t{1} << 0;              // ABI 4
constexpr std::uint64_t kNetConnectTcp = std::uint64_t{1} << 1;           // ABI 4
constexpr std::uint64_t kScopeAbstractUnixSocket = std::uint64_t{1} << 0;  // ABI 6
constexpr unsigned kAskVersion = 1U << 0;                                 // LANDLOCK_CREATE_RULESET_VERSION

// struct landlock_ruleset_attr as of ABI 6. An older kernel takes it whole
// as long as the fields it does not know are zero.
struct RulesetAttributes {
  std::uint64_t handled_access_fs = 0;
  std::uint64_t handled_access_net = 0;
  std::uint64_t scoped = 0;
};

// Everything the kernel's ABI can forbid, with no rule that allows any of
// it. Signals are not scoped: the game stops its whole job with
// kill(0, SIGTTOU), and a scope would keep that stop from the job's other
// processes (`chess | tee game.log`).
RulesetAttributes RulesetFor(long abi) {
  RulesetAttributes attributes;
  attributes.handled_access_fs = kFileRightsAbi1 | (abi >= 2 ? kFileRefer : 0) | (abi >= 3 ? kFileTruncate : 0) |
                                 (abi >= 5 ? kFileIoctlDevice : 0);
  attributes.handled_access_net = abi >= 4 ? kNetBindTcp | kNetConnectTcp : 0;
  attributes.scoped = abi >= 6 ? kScopeAbstractUnixSocket : 0;
  return attributes;
}

// ---- The calls that end the game ----------------------------------------------

struct EndingCall {
  long number;  // on this architecture
  const char* name;
};

#define CHESS_ENDING_CALL(call) EndingCall{SYS_##call, #call}
constexpr EndingCall kEndingCalls[] = {
    CHESS_ENDING_CALL(execve),  CHESS_ENDING_CALL(execveat), CHESS_ENDING_CALL(openat),
    CHESS_ENDING_CALL(openat2), CHESS_ENDING_CALL(socket),   CHESS_ENDING_CALL(connect),
    CHESS_ENDING_CALL(bind),    CHESS_ENDING_CALL(clone),    CHESS_ENDING_CALL(clone3),
    CHESS_ENDING_CALL(ptrace),  CHESS_ENDING_CALL(process_vm_readv), CHESS_ENDING_CALL(process_vm_writev),
#ifdef SYS_open
    CHESS_ENDING_CALL(open),
#endif
#ifdef SYS_creat
    CHESS_ENDING_CALL(creat),
#endif
#ifdef SYS_fork
    CHESS_ENDING_CALL(fork),
#endif
#ifdef SYS_vfork
    CHESS_ENDING_CALL(vfork),
#endif
};
#undef CHESS_ENDING_CALL

// The architecture whose numbers kEndingCalls holds, as SIGSYS reports it.
#if defined(__x86_64__) && !defined(__ILP32__)
constexpr std::uint32_t kNativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t kNativeArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr std::uint32_t kNativeArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kNativeArchitecture = 0;  // calls are named by number only
#endif

// ---- The allowlist ----------------------------------------------------------------

// Calls allowed whatever their arguments; names a kernel or an architecture
// lacks are left out.
constexpr const char* kAllowedCalls[] = {
    // Keys, the screen, and waiting for either or for a signal.
    "read", "write", "pselect6", "pselect6_time64", "poll", "ppoll", "ppoll_time64",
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

// Adds one rule for `name`; returns whether it is a call of this
// architecture's own. A name libseccomp knows only as another's (a negative
// number) is still given to it: on 32-bit x86 it turns socket, connect and
// bind into their socketcall forms too.
bool AddRule(scmp_filter_ctx filter, std::uint32_t action, const char* name,
             std::initializer_list<scmp_arg_cmp> conditions = {}) {
  const int number = seccomp_syscall_resolve_name(name);
  if (number == __NR_SCMP_ERROR) return false;
  const bool added = seccomp_rule_add_array(filter, action, number, static_cast<unsigned>(conditions.size()),
                                            conditions.begin()) == 0;
  return added && number >= 0;
}

// The calls allowed only with some arguments: signals to the game itself
// and its job, the core file limit (set to 0 before dying by SIGQUIT), a
// descriptor's flags read, the terminal's ioctls, memory that can never be
// executed.
int AddConditionalRules(scmp_filter_ctx filter, pid_t game) {
  const auto self = static_cast<scmp_datum_t>(game);
  int added = 0;
  added += AddRule(filter, SCMP_ACT_ALLOW, "kill", {Equals32(0, 0)});
  AddRule(filter, SCMP_ACT_ALLOW, "kill", {Equals32(0, self)});
  added += AddRule(filter, SCMP_ACT_ALLOW, "tgkill", {Equals32(0, self)});
  added += AddRule(filter, SCMP_ACT_ALLOW, "prlimit64", {Equals32(0, 0), Equals32(1, RLIMIT_CORE)});
  // Whether an output is non-blocking, asked when it has no room.
  for (const char* name : {"fcntl", "fcntl64"}) added += AddRule(filter, SCMP_ACT_ALLOW, name, {Equals32(1, F_GETFL)});
  for (const char* name : {"getrlimit", "ugetrlimit", "setrlimit"})
    added += AddRule(filter, SCMP_ACT_ALLOW, name, {Equals32(0, RLIMIT_CORE)});
  bool ioctl_added = false;
  for (const unsigned long request : kTerminalRequests)
    ioctl_added = AddRule(filter, SCMP_ACT_ALLOW, "ioctl", {Equals32(1, request)}) || ioctl_added;
  added += ioctl_added;
  // On 32-bit x86 "mmap" takes its arguments in memory, where no rule can
  // see them; the C library uses mmap2 there.
  const bool old_mmap = seccomp_arch_native() == SCMP_ARCH_X86;
  for (const char* name : {"mmap", "mmap2", "mprotect"})
    if (!old_mmap || std::string_view(name) != "mmap") added += AddRule(filter, SCMP_ACT_ALLOW, name, {HasNoBits(2, PROT_EXEC)});
  return added;
}

// Builds the allowlist for the game `game` and writes on `fd` the number
// of calls it allows, then its program as the kernel takes it.
bool WriteFilter(int fd, pid_t game) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(ENOSYS));
  if (filter == nullptr) return false;
  // Calls of another architecture (int 0x80 on x86-64) end the game too.
  seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_TRAP);
  int allowed = 0;
  for (const char* name : kAllowedCalls) allowed += AddRule(filter, SCMP_ACT_ALLOW, name);
  allowed += AddConditionalRules(filter, game);
  for (const EndingCall& call : kEndingCalls) AddRule(filter, SCMP_ACT_TRAP, call.name);
  const bool written = write(fd, &allowed, sizeof allowed) == static_cast<ssize_t>(sizeof allowed) &&
                       seccomp_export_bpf(filter, fd) == 0;
  seccomp_release(filter);
  return written;
}

// The filter's program, as read from the process that built it.
struct FilterProgram {
  // Room for the program, not zeroed: only what is read is touched. It is
  // some 100 instructions; more room would only take the program's stack
  // deeper than the game ever goes, which stays memory of the game's.
  std::array<sock_filter, 256> code;
  unsigned short length = 0;
  int allowed = 0;  // calls the allowlist lets through
};

// Reads from `fd` into `bytes` until `room` bytes came or the writer closed,
// retrying a read a signal interrupted: the game's handlers are installed
// and take no SA_RESTART, so a resize or a stop while the filter is being
// built must not leave the game without it. `size` is what came; returns
// false on a failed read.
bool ReadUpTo(int fd, void* bytes, std::size_t room, std::size_t& size) {
  size = 0;
  for (ssize_t n = 0; size < room && (n = read(fd, static_cast<char*>(bytes) + size, room - size)) != 0;) {
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) size += static_cast<std::size_t>(n);
  }
  return true;
}

// Builds the filter in a short-lived child: libseccomp's work then leaves no
// memory behind in the game, whose memory a host counts once per player.
bool BuildFilter(FilterProgram& program) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  const pid_t game = getpid();
  const pid_t builder = fork();
  if (builder == 0) {
    close(pipe_fds[0]);
    _exit(WriteFilter(pipe_fds[1], game) ? 0 : 1);
  }
  close(pipe_fds[1]);
  const std::size_t room = sizeof program.code;
  std::size_t size = 0;
  bool read_all = builder > 0 && ReadUpTo(pipe_fds[0], &program.allowed, sizeof program.allowed, size) &&
                  size == sizeof program.allowed;
  read_all = read_all && ReadUpTo(pipe_fds[0], program.code.data(), room, size);
  close(pipe_fds[0]);
  int status = 0;
  while (builder > 0 && waitpid(builder, &status, 0) < 0 && errno == EINTR) {
  }
  program.length = static_cast<unsigned short>(size / sizeof(sock_filter));
  return read_all && size < room && size % sizeof(sock_filter) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Loads the filter; returns the number of calls it allows, or -1 when it
// could not be loaded.
int LoadCallFilter() {
  FilterProgram program;  // NOLINT: filled by BuildFilter
  if (!BuildFilter(program)) return -1;
  const sock_fprog loaded{program.length, program.code.data()};
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &loaded) == 0 ? program.allowed : -1;
}

}  // namespace

int EnterLandlock() noexcept {
#ifdef SYS_landlock_create_ruleset
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kAskVersion);
  if (abi < 1) return 0;  // no Landlock in this kernel, or it is turned off
  const RulesetAttributes attributes = RulesetFor(abi);
  const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
  if (ruleset < 0) return 0;
  const long restricted = syscall(SYS_landlock_restrict_self, ruleset, 0);
  close(static_cast<int>(ruleset));
  return restricted == 0 ? static_cast<int>(abi) : 0;
#else
  return 0;
#endif
}

SandboxEntered EnterSandbox() noexcept {
  SandboxEntered entered;
  // Without it neither Landlock nor seccomp can be entered by a user.
  entered.no_new_privileges = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
  if (!entered.no_new_privileges) return entered;
  entered.landlock_abi = EnterLandlock();
  const int allowed = LoadCallFilter();
  entered.call_filter = allowed >= 0;
  entered.allowed_calls = allowed > 0 ? allowed : 0;
  return entered;
}

const char* EndingCallName(std::uint32_t architecture, long number) noexcept {
  if (architecture != kNativeArchitecture || kNativeArchitecture == 0) return nullptr;
  for (const EndingCall& call : kEndingCalls)
    if (call.number == number) return call.name;
#ifdef SYS_socketcall
  // 32-bit x86 makes socket, connect and bind through socketcall.
  if (number == SYS_socketcall) return "socketcall";
#endif
  return nullptr;
}

}  // namespace chess::console
