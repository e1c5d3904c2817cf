// Owns the sandbox: the powers the game gives up once its terminal is set up (Linux; other systems enter none).
#pragma once

#include <cstdint>

namespace chess::console {

// What EnterSandbox entered: the kernel, or a container, may lack a layer.
struct SandboxEntered {
  bool no_new_privileges = false;  // no exec could ever gain privileges (setuid, file capabilities)
  int landlock_abi = 0;            // the Landlock ABI of the ruleset entered; 0 for none
  bool call_filter = false;        // the seccomp allowlist is loaded
  int allowed_calls = 0;           // system calls the allowlist lets through (with or without conditions)
  // The step that failed for another reason than the kernel lacking its
  // layer, such as "loading the system call filter", and the error; nullptr
  // when every layer the kernel has was entered. The game must not start
  // then: the layers after it were not tried.
  const char* failed_layer = nullptr;
  int error = 0;
};

// Builds with LeakSanitizer enter no sandbox: its check at exit stops the
// program's threads by ptrace from a thread of its own and reads /proc, all
// of which the sandbox forbids. Every other build does, the tests' included.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kGameEntersSandbox = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
inline constexpr bool kGameEntersSandbox = false;
#else
inline constexpr bool kGameEntersSandbox = true;
#endif
#else
inline constexpr bool kGameEntersSandbox = true;
#endif

#ifdef __linux__

// Gives up, for the rest of the process, every power the game does not use
// in play. First the layer that needs no kernel feature of its own: every
// inherited descriptor above standard error closed, the process made not
// dumpable (no core file, no ptrace or /proc/PID/mem by the same account),
// no new privileges. Then a Landlock ruleset that allows no file system
// access (and, where the kernel's Landlock has them, no TCP bind or connect
// and no abstract Unix socket outside the game), the limits on processes
// and open descriptors lowered to 0, and a seccomp allowlist of the calls
// the game makes: reading keys, writing the screen, waiting, the terminal's
// own ioctls, the clock, signals to itself and its job, memory without
// execution, the end. Any other call fails with ENOSYS, so that a newer C
// library falls back; the calls only an attacker would make (running a
// program, opening a file, a socket, a new process, ptrace, another
// process's memory) and every call of another ABI raise SIGSYS, which ends
// the game (see signals.h); no resource limit can be changed. What the
// kernel lacks is left out; any other failure stops at that layer and is
// reported. On valgrind's synthetic processor, known by valgrind's own
// client request (nothing a player can set), Landlock, the descriptor limit
// and the filter are left out: valgrind cannot run under them. The filter was made at build time: entering needs no
// allocation, no child process and no descriptor. Called once, after the
// terminal's modes and the signal handlers are set and before the first key
// is read.
SandboxEntered EnterSandbox() noexcept;

// Landlock's part alone: returns the ABI of the ruleset entered, 0 when the
// kernel has no Landlock (or it is turned off), or -errno when it has and
// the ruleset could not be entered. EnterSandbox calls it; tests call it to
// see Landlock hold without seccomp.
int EnterLandlock() noexcept;

// The name of a call that ends the game, from the architecture and number
// the kernel reports with SIGSYS, for the reason on standard error: one of
// the calls only an attacker would make, or any call of another ABI, whose
// name `abi` is then set to (such as "i386"; nullptr for the game's own).
// nullptr when the call has no name here. Async-signal-safe.
const char* EndingCallName(std::uint32_t architecture, long number, const char*& abi) noexcept;

#else

inline SandboxEntered EnterSandbox() noexcept { return {}; }
inline int EnterLandlock() noexcept { return 0; }
inline const char* EndingCallName(std::uint32_t, long, const char*& abi) noexcept {
  abi = nullptr;
  return nullptr;
}

#endif

}  // namespace chess::console
