// The write loop of the screen and of the closing message.
#include "console/write_loop.h"

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/clock.h"
#include "console/modes.h"
#include "console/signals.h"

namespace chess::console {

namespace {

constexpr int kWritePollMilliseconds = 50;
// The most bytes one write() is given. A terminal or a pipe that reports room
// for output has at least this much (a pipe a page, a pseudo-terminal its
// buffer's unit of 256 bytes), so a write after the wait for room does not
// block: no timer is needed to free a blocked write once the game is to end.
constexpr std::size_t kWriteChunk = 256;

bool NonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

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

// Output that a Ctrl-S stopped while flow control is off, which nothing at
// the keyboard can start again. Linux looks ahead for Ctrl-S and Ctrl-Q in
// keys the terminal has no room for yet, and may still act on one just
// after the game turned flow control off and output was started again: keys
// typed from the instant the game starts, with the input queue full, left
// the screen stopped for good. Turning flow control on and off again starts
// output stopped so; output suspended on purpose (tcflow) stays suspended.
// Only in the foreground, where changing the modes stops nobody.
void RestartOutputStoppedByKey(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0 || (modes.c_iflag & IXON) != 0 || !InForeground(fd)) return;
  termios flow_control = modes;
  flow_control.c_iflag |= IXON;
  if (tcsetattr(fd, TCSANOW, &flow_control) == 0) tcsetattr(fd, TCSANOW, &modes);
}

}  // namespace

int WaitReady(int fd, bool writing, int milliseconds) noexcept {
  if (fd < 0 || fd >= FD_SETSIZE) return 1;  // let the read or the write tell
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  const timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
  return pselect(fd + 1, writing ? nullptr : &set, writing ? &set : nullptr, nullptr, &wait, nullptr);
}

WriteResult WriteAll(int fd, std::string_view bytes, WritePolicy policy) {
  WriteResult result;
  const std::int64_t deadline =
      policy == WritePolicy::kClosing ? MonotonicNanoseconds() + kClosingWaitNanoseconds : 0;
  int wait_ms = 0;
  while (result.written < bytes.size()) {
    if (GivesUp(policy, deadline, wait_ms)) {
      result.outcome = WriteOutcome::kDropped;
      return result;
    }
    // Room first, a while at a time: a terminal nobody reads, or whose output
    // is suspended, has none. An error or a hang-up shows at the write. A
    // non-blocking output is tried all the same (a small pipe that holds
    // anything reports no room, yet takes more).
    const int ready = WaitReady(fd, true, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) RestartOutputStoppedByKey(fd);
    if (ready == 0 && !NonBlocking(fd)) continue;
    const std::size_t size = std::min(bytes.size() - result.written, kWriteChunk);
    const ssize_t n = write(fd, bytes.data() + result.written, size);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : EIO;
    if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) continue;
    result.outcome = WriteOutcome::kFailed;
    result.error = error;
    return result;
  }
  return result;
}

}  // namespace chess::console
