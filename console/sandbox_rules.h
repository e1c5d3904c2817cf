// Owns the rules of the game's system call filter, as libseccomp builds them: for the build's filter maker and the tests, never linked into the game.
#pragma once

#include <seccomp.h>

#include <cstdint>

namespace chess::console {

// A filter made by MakeCallFilter, released with it.
struct CallFilter {
  scmp_filter_ctx context = nullptr;
  int allowed_calls = 0;  // system calls it lets through, with or without conditions
};

// The allowlist for the game whose process ID is `game` (signals go to it
// and to its job only), for the architecture this is built for. Every call
// not named fails with ENOSYS, so that a newer C library falls back; the
// calls only an attacker would make (console/ending_calls.h) and every call
// of another architecture's numbers raise SIGSYS. The context is nullptr
// when libseccomp refused a rule.
CallFilter MakeCallFilter(std::uint32_t game);

}  // namespace chess::console
