// The write loop of the screen and of the closing message.
#include "console/write_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/clock.h"
#include "console/signals.h"

namespace chess::console {

namespace {

constexpr int kWritePollMilliseconds = 50;

// Whether the policy gives up now, and how long a wait for room may last.
bool GivesUp(WritePolicy policy, std::int64_t deadline, int& wait_ms) {
  wait_ms = kWritePollMilliseconds;
  if (policy != WritePolicy::kClosing) {
    if (TerminationSignal() != 0) return true;
    return policy == WritePolicy::kFrame && (PeekSignalEvents() & kEventStop) != 0;
  }
  const std::int64_t left = deadline - MonotonicNanoseconds();
  if (left <= 0) return true;
  wait_ms = static_cast<int>(std::min<std::int64_t>(kWritePollMilliseconds, left / 1'000'000 + 1));
  return false;
}

}  // namespace

WriteResult WriteAll(int fd, std::string_view bytes, WritePolicy policy) {
  WriteResult result;
  const std::int64_t deadline =
      policy == WritePolicy::kClosing ? MonotonicNanoseconds() + kClosingWaitNanoseconds : 0;
  const WriteWatchdog watchdog;
  int wait_ms = 0;
  while (result.written < bytes.size()) {
    if (GivesUp(policy, deadline, wait_ms)) {
      result.outcome = WriteOutcome::kDropped;
      return result;
    }
    const ssize_t n = write(fd, bytes.data() + result.written, bytes.size() - result.written);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : EIO;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Someone made the output non-blocking: wait for room, a while at a time.
      pollfd room{fd, POLLOUT, 0};
      poll(&room, 1, wait_ms);
      continue;
    }
    result.outcome = WriteOutcome::kFailed;
    result.error = error;
    return result;
  }
  return result;
}

}  // namespace chess::console
