/*
 * Runs a child program on a pseudo-terminal and gathers its output by polling. Pump is the centre:
 * it waits on the open sources and hands each ready one to Read, which appends to that source's
 * log and, if marked for the screen, feeds the emulator. WaitUntil, Watch and WaitForExit are
 * loops around Pump, so output is read only while one of them runs.
 */
#include "tests/support/pty_session.h"

#include <cstdlib>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace chess::testing {
namespace {

using Clock = std::chrono::steady_clock;

winsize SizeOf(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return size;
}

// One write only: a short write counts as failure, just as an error does.
bool WriteAll(int fd, std::string_view bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

PtyPair::PtyPair(int rows, int columns) {
  winsize size = SizeOf(rows, columns);
  // With both ends at -1 the destructor has nothing to close.
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
}

PtyPair::~PtyPair() {
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
}

bool PtyPair::Type(std::string_view keys) const { return WriteAll(master, keys); }

PtySession::PtySession(int rows, int columns, const std::function<void()>& child, int screen_rows,
                       int screen_columns)
    : sources_(1), vt_(screen_rows, screen_columns) {
  // Source 0 exists before the fork, so Master() can be called even when the fork fails; it then
  // gives -1.
  sources_[0].to_screen = true;
  winsize size = SizeOf(rows, columns);
  int master = -1;
  pid_ = forkpty(&master, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // The emulator on the other side understands what xterm's description
    // says: the caller's TERM (dumb, under an editor) is not the test's.
    setenv("TERM", "xterm", 1);
    child();
    // _exit skips the exit handlers and stdio buffers that the child copied from the test process.
    _exit(127);
  }
  if (pid_ > 0) sources_[0].fd = master;
}

PtySession::~PtySession() {
  // Once reaped, the pid may belong to another process, so it must not be signalled again.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (Source& source : sources_)
    if (source.fd >= 0) close(source.fd);
}

int PtySession::AddSource(int fd, bool to_screen) {
  // Growing the vector can move the logs, so a reference from Bytes must not be kept across this
  // call.
  sources_.push_back(Source{fd, to_screen, {}});
  return static_cast<int>(sources_.size()) - 1;
}

void PtySession::Close(int source) {
  Source& closing = sources_[static_cast<std::size_t>(source)];
  if (closing.fd >= 0) close(closing.fd);
  // The entry stays with its log, so the indices of the other sources do not shift.
  closing.fd = -1;
}

bool PtySession::Type(std::string_view keys) { return WriteAll(Master(), keys); }

bool PtySession::Resize(int rows, int columns) {
  const winsize size = SizeOf(rows, columns);
  const bool taken = ioctl(Master(), TIOCSWINSZ, &size) == 0;
  vt_.Resize(rows, columns);
  return taken;
}

bool PtySession::Pump(int timeout_ms) {
  std::vector<pollfd> fds;
  std::vector<Source*> polled;
  for (Source& source : sources_) {
    if (source.fd < 0) continue;
    fds.push_back(pollfd{source.fd, POLLIN, 0});
    polled.push_back(&source);
  }
  if (poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout_ms) <= 0) return false;
  std::size_t logged = 0;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // A hangup is read too: it may have bytes left before it, and the read that fails closes the
    // source.
    if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
    const std::size_t had = polled[i]->bytes.size();
    Read(*polled[i]);
    // Counting bytes rather than reads makes a round that only met the end of a source return
    // false.
    logged += polled[i]->bytes.size() - had;
  }
  return logged > 0;
}

// One read from a source into its log (and the emulator); a source that
// has ended or failed is closed.
void PtySession::Read(Source& source) {
  char buffer[8192];
  const ssize_t n = read(source.fd, buffer, sizeof buffer);
  // On Linux a terminal whose other side is closed gives an error here, not 0, so both count as
  // the end.
  if (n <= 0) {
    close(source.fd);
    source.fd = -1;
    return;
  }
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  source.bytes += bytes;
  if (source.to_screen) {
    screen_bytes_ += bytes;
    vt_.Feed(bytes);
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // timeout.
  while (!done()) {
    if (Clock::now() > deadline) return false;
    Pump(20);
  }
  return true;
}

void PtySession::Watch(std::chrono::milliseconds time) {
  const auto end = Clock::now() + time;
  while (Clock::now() < end) Pump(10);
}

int PtySession::WaitForExit(std::chrono::milliseconds timeout, bool read_output) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    // The program is left running and unreaped here, so a later call or the destructor can still
    // deal with it.
    if (Clock::now() > deadline) return -1;
    // Without reading, a program that sends much can block on a full terminal and never exit.
    if (read_output)
      Pump(5);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reaped_ = true;
  // What the program sent just before its end is still on its way.
  for (int i = 0; i < 20 && Pump(20); ++i) {
  }
  signaled_ = WIFSIGNALED(status);
  core_dumped_ = signaled_ && WCOREDUMP(status);
  // A program killed by SIGKILL, signal 9, gives 137.
  if (signaled_) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PtySession::Transcript() const { return "what the terminal got:\n" + Bytes(0) + "\n"; }

}  // namespace chess::testing
