// The sandbox on Linux: inherited descriptors closed, not dumpable, no new privileges, a Landlock ruleset without file access, no processes or descriptors, a seccomp allowlist.
#include "console/sandbox.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "console/call_filter_made.h"
#include "console/ending_calls.h"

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

// ---- The layer under the others ---------------------------------------------

// Closes every descriptor above standard error: whatever the game's parent
// left open (a file, a socket) is out of its reach. Kernels before 5.9 lack
// close_range; each descriptor up to the limit is closed there.
bool CloseInheritedDescriptors() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return true;
  if (errno != ENOSYS) return false;
#endif
  rlimit open_files{};
  if (getrlimit(RLIMIT_NOFILE, &open_files) != 0) return false;
  const rlim_t last = open_files.rlim_cur == RLIM_INFINITY ? 1U << 20 : open_files.rlim_cur;
  for (rlim_t fd = 3; fd < last; ++fd) close(static_cast<int>(fd));
  return true;
}

// No new process and no new descriptor, whatever the filter allows: both
// limits at 0, soft and hard, so that nothing can raise them again (the
// process limit alone with `processes_only`). The
// game waits with pselect, which (unlike poll) does not compare its count
// of descriptors with this limit.
bool LowerLimits(bool processes_only) {
  const rlimit none{0, 0};
  return setrlimit(RLIMIT_NPROC, &none) == 0 && (processes_only || setrlimit(RLIMIT_NOFILE, &none) == 0);
}

// ---- The call filter --------------------------------------------------------

// Loads the filter made at build time, with the game's process ID written
// into the places that name it. Returns 0, or the error of prctl (EINVAL:
// the kernel has no seccomp filters).
int LoadCallFilter() {
  // The program on the stack, sized at build time: nothing to allocate and
  // no room to run out of.
  std::array<sock_filter, std::size(made::kCallFilter)> code{};
  static_assert(code.size() <= BPF_MAXINSNS, "the kernel takes at most BPF_MAXINSNS instructions");
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = made::kCallFilter[i];
  const auto game = static_cast<std::uint32_t>(getpid());
  for (const std::uint16_t place : made::kGamePlaces) {
    static_assert(std::size(made::kCallFilter) <= 0xffff, "the places are 16-bit");
    if (place >= code.size() || code[place].k != made::kPlaceholder) return EFAULT;
    code[place].k = game;
  }
  const sock_fprog loaded{static_cast<unsigned short>(code.size()), code.data()};
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &loaded) == 0 ? 0 : errno;
}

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

// ---- Under valgrind ---------------------------------------------------------

// Whether the game runs on valgrind's synthetic processor, asked the way
// valgrind's client requests ask it: a sequence of rotations that leaves the
// register as it was, then an exchange of a register with itself, which a
// real processor runs as nothing (the answer stays 0) and valgrind reads as
// a request (here "are you running?", number 0x1001). Nothing outside the
// program can make a real processor answer otherwise. Where the sequence
// is not known, the answer is no.
bool RunningOnValgrind() {
  [[maybe_unused]] const unsigned long request[6] = {0x1001, 0, 0, 0, 0, 0};
  unsigned long answer = 0;
#if defined(__x86_64__)
  __asm__ volatile("rolq $3, %%rdi ; rolq $13, %%rdi\n\trolq $61, %%rdi ; rolq $51, %%rdi\n\txchgq %%rbx, %%rbx"
                   : "=d"(answer)
                   : "a"(&request[0]), "0"(answer)
                   : "cc", "memory");
#elif defined(__i386__)
  __asm__ volatile("roll $3, %%edi ; roll $13, %%edi\n\troll $29, %%edi ; roll $19, %%edi\n\txchgl %%ebx, %%ebx"
                   : "=d"(answer)
                   : "a"(&request[0]), "0"(answer)
                   : "cc", "memory");
#elif defined(__aarch64__)
  __asm__ volatile(
      "mov x3, %1\n\tmov x4, %2\n\tror x12, x12, #3 ; ror x12, x12, #13\n\t"
      "ror x12, x12, #51 ; ror x12, x12, #61\n\torr x10, x10, x10\n\tmov %0, x3"
      : "=r"(answer)
      : "r"(answer), "r"(&request[0])
      : "cc", "memory", "x3", "x4");
#endif
  return answer != 0;
}

SandboxEntered& Failed(SandboxEntered& entered, const char* layer, int error) {
  entered.failed_layer = layer;
  entered.error = error;
  return entered;
}

}  // namespace

int EnterLandlock() noexcept {
#ifdef SYS_landlock_create_ruleset
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kAskVersion);
  // Not built into this kernel, or turned off at its start.
  if (abi < 0 && (errno == ENOSYS || errno == EOPNOTSUPP)) return 0;
  if (abi < 1) return abi < 0 ? -errno : -EINVAL;
  const RulesetAttributes attributes = RulesetFor(abi);
  const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
  if (ruleset < 0) return -errno;
  const long restricted = syscall(SYS_landlock_restrict_self, ruleset, 0);
  const int error = errno;
  close(static_cast<int>(ruleset));
  return restricted == 0 ? static_cast<int>(abi) : -error;
#else
  return 0;
#endif
}

SandboxEntered EnterSandbox() noexcept {
  SandboxEntered entered;
  // valgrind runs the game on a processor of its own, translating its code
  // into memory it maps executable and making calls of its own for it, and
  // it keeps descriptors above the game's limit: a filter or a limit of
  // descriptors would end valgrind, and it does not know Landlock's calls.
  // The game enters the rest.
  const bool under_valgrind = RunningOnValgrind();
  if (!CloseInheritedDescriptors()) return Failed(entered, "closing the inherited descriptors", errno);
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return Failed(entered, "making the game not dumpable", errno);
  // Without it neither Landlock nor seccomp can be entered by a user; a
  // kernel before 3.5 answers EINVAL and has neither.
  entered.no_new_privileges = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
  if (!entered.no_new_privileges) {
    if (errno != EINVAL) return Failed(entered, "setting no-new-privileges", errno);
  } else if (!under_valgrind) {
    // Landlock makes a descriptor for its ruleset: before the limits.
    const int landlock = EnterLandlock();
    if (landlock < 0) return Failed(entered, "entering Landlock", -landlock);
    entered.landlock_abi = landlock;
  }
  if (!LowerLimits(under_valgrind)) return Failed(entered, "lowering the process and descriptor limits", errno);
  if (!entered.no_new_privileges || under_valgrind) return entered;
  const int error = LoadCallFilter();
  if (error == EINVAL) return entered;  // a kernel without seccomp filters
  if (error != 0) return Failed(entered, "loading the system call filter", error);
  entered.call_filter = true;
  entered.allowed_calls = made::kAllowedCalls;
  return entered;
}

const char* EndingCallName(std::uint32_t architecture, long number, const char*& abi) noexcept {
  abi = nullptr;
  if (const char* name = made::OtherAbiCall(architecture, number, abi)) return name;
  if (abi != nullptr) return nullptr;  // another ABI's number without a name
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
