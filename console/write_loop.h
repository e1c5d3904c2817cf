// Owns the one write loop: all bytes out to a descriptor, never blocking for long once the program is to end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace chess::console {

// After a termination request, the longest wait for the closing bytes of the
// screen, and again for the message on standard error.
inline constexpr std::int64_t kClosingWaitNanoseconds = 250'000'000;

// Waits up to `milliseconds` (0: only looks) for `fd` to take a write
// (`writing`) or to hold bytes to read, an error or a hang-up counting as
// ready: 1 when ready, 0 when not in time, -1 when the wait failed (errno,
// EINTR for a signal). It waits with pselect, never poll: poll refuses to
// wait once the sandbox has lowered the limit of open descriptors to 0.
// Async-signal-safe.
int WaitReady(int fd, bool writing, int milliseconds) noexcept;

// How a write goes on when something asks the program to stop or end.
enum class WritePolicy {
  kFrame,    // a frame: dropped at a termination request or a stop
  kMessage,  // the closing message: dropped at a termination request
  kClosing,  // after a termination request: tried until a short deadline
};
enum class WriteOutcome {
  kWritten,
  kDropped,
  kFailed,
  kSuperseded,  // a frame: a resize came, so a full repaint replaces what is left of it
  kInput,       // a frame: the descriptor to watch has input (keys to read before the rest)
};
struct WriteResult {
  WriteOutcome outcome = WriteOutcome::kWritten;
  int error = 0;  // errno, for kFailed
  std::size_t written = 0;
};

// Writes all of `bytes` to `fd`, going on after interruptions and partial
// writes, each write once the output has room (blocking or not), a few
// hundred bytes at a time. On every pass it looks at the termination flag
// (and, for a frame, at a pending stop) and at the deadline, so that once a
// termination is requested no write waits more than kClosingWaitNanoseconds,
// with no timer or signal of its own.
//
// A frame also gives way, with what it has written so far: to a resize
// (kSuperseded), since the full repaint the new size needs replaces what is
// left of it, and, when `input_fd` is not -1, to input waiting there
// (kInput), so that keys typed while the output is slow or stalled are read
// (a Ctrl-L among them also asks for a repaint that replaces the rest).
// What the kernel already holds is sent all the same; only what was not yet
// written is replaced.
WriteResult WriteAll(int fd, std::string_view bytes, WritePolicy policy, int input_fd = -1);

}  // namespace chess::console
