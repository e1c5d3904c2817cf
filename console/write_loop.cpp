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

// Whether the policy stops the write now (kDropped, or kSuperseded for a
// frame a resize replaces; kWritten to go on), and how long a wait for room
// may last.
WriteOutcome GivesUp(WritePolicy policy, std::int64_t deadline, int& wait_ms) {
  wait_ms = kWritePollMilliseconds;
  if (policy != WritePolicy::kClosing) {
    if (TerminationSignal() != 0) return WriteOutcome::kDropped;
    if (policy != WritePolicy::kFrame) return WriteOutcome::kWritten;
    const int events = PeekSignalEvents();
    if ((events & kEventStop) != 0) return WriteOutcome::kDropped;
    return (events & kEventResize) != 0 ? WriteOutcome::kSuperseded : WriteOutcome::kWritten;
  }
  const std::int64_t left = deadline - MonotonicNanoseconds();
  if (left <= 0) return WriteOutcome::kDropped;
  wait_ms = static_cast<int>(std::min<std::int64_t>(kWritePollMilliseconds, left / 1'000'000 + 1));
  return WriteOutcome::kWritten;
}

// One pselect of up to `milliseconds` on `read_fd` for input and `write_fd`
// for room (-1: not waited for; both below FD_SETSIZE); its result, and in
// `input` whether `read_fd` is ready. Async-signal-safe.
int Select(int read_fd, int write_fd, int milliseconds, bool& input) noexcept {
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  if (read_fd >= 0) FD_SET(read_fd, &readable);
  if (write_fd >= 0) FD_SET(write_fd, &writable);
  const timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
  const int ready = pselect(std::max(read_fd, write_fd) + 1, read_fd >= 0 ? &readable : nullptr,
                            write_fd >= 0 ? &writable : nullptr, nullptr, &wait, nullptr);
  input = ready > 0 && read_fd >= 0 && FD_ISSET(read_fd, &readable);
  return ready;
}

// Waits up to `milliseconds` for `fd` to take a write or `input_fd` to hold
// input: kRoom, kInput (input first: keys are read before more is written),
// kNone at the timeout, kInterrupted for a signal.
enum class Ready { kNone, kRoom, kInput, kInterrupted };
Ready WaitRoomOrInput(int fd, int input_fd, int milliseconds) {
  if (fd < 0 || fd >= FD_SETSIZE) return Ready::kRoom;
  bool input = false;
  const int ready = Select(input_fd >= 0 && input_fd < FD_SETSIZE ? input_fd : -1, fd, milliseconds, input);
  if (ready < 0) return errno == EINTR ? Ready::kInterrupted : Ready::kRoom;  // the write tells
  if (ready == 0) return Ready::kNone;
  return input ? Ready::kInput : Ready::kRoom;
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
  bool input = false;
  return Select(writing ? -1 : fd, writing ? fd : -1, milliseconds, input);
}

WriteResult WriteAll(int fd, std::string_view bytes, WritePolicy policy, int input_fd) {
  WriteResult result;
  const std::int64_t deadline =
      policy == WritePolicy::kClosing ? MonotonicNanoseconds() + kClosingWaitNanoseconds : 0;
  if (policy != WritePolicy::kFrame) input_fd = -1;
  int wait_ms = 0;
  while (result.written < bytes.size()) {
    result.outcome = GivesUp(policy, deadline, wait_ms);
    if (result.outcome != WriteOutcome::kWritten) return result;
    // Room first, a while at a time: a terminal nobody reads, or whose output
    // is suspended, has none. An error or a hang-up shows at the write. A
    // non-blocking output is tried all the same (a small pipe that holds
    // anything reports no room, yet takes more).
    const Ready ready = WaitRoomOrInput(fd, input_fd, wait_ms);
    if (ready == Ready::kInterrupted) continue;
    if (ready == Ready::kInput) {
      result.outcome = WriteOutcome::kInput;
      return result;
    }
    if (ready == Ready::kNone) RestartOutputStoppedByKey(fd);
    if (ready == Ready::kNone && !NonBlocking(fd)) continue;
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
