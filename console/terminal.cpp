// The real-terminal back end: when to show the model, line input, resizes, stops, ways out, the write loop.
#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace chess::console {

namespace {

bool active = false;  // a started back end owns the signals and the terminal's modes

constexpr int kWritePollMilliseconds = 50;
constexpr int kTooSmallRecheckMilliseconds = 1000;

bool IsRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

WriteResult WriteAll(int fd, std::string_view bytes, WritePolicy policy) {
  WriteResult result;
  const std::int64_t deadline =
      policy == WritePolicy::kClosing ? MonotonicNanoseconds() + kClosingWaitNanoseconds : 0;
  const WriteWatchdog watchdog;
  while (result.written < bytes.size()) {
    if (policy != WritePolicy::kClosing && TerminationSignal() != 0) {
      result.outcome = WriteOutcome::kDropped;
      return result;
    }
    if (policy == WritePolicy::kFrame && (PeekSignalEvents() & kEventStop) != 0) {
      result.outcome = WriteOutcome::kDropped;
      return result;
    }
    int wait_ms = kWritePollMilliseconds;
    if (policy == WritePolicy::kClosing) {
      const std::int64_t left = deadline - MonotonicNanoseconds();
      if (left <= 0) {
        result.outcome = WriteOutcome::kDropped;
        return result;
      }
      wait_ms = static_cast<int>(std::min<std::int64_t>(kWritePollMilliseconds, left / 1'000'000 + 1));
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

TerminalBackend::TerminalBackend(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  // The size that counts is the output terminal's; with the output through a
  // pipe (`chess | tee game.log`) the input terminal's, where the pipe's
  // reader most likely shows it; for a file there is nothing to fit.
  if (isatty(output_fd_) == 1)
    size_fd_ = output_fd_;
  else if (isatty(input_fd_) == 1 && !IsRegularFile(output_fd_))
    size_fd_ = input_fd_;
  QuerySize();
  out_.reserve(16384);
}

TerminalBackend::~TerminalBackend() { RestoreTerminal(); }

// ---- Taking over and giving back the terminal ------------------------------

void TerminalBackend::Start() {
  if (active) throw std::logic_error("a terminal back end is already started");
  QuerySize();
  if (!renderer_.Fits()) {
    throw ProgramExit{kExitTerminalTooSmall,
                      "chess: the terminal is " + std::to_string(renderer_.Columns()) + " columns by " +
                          std::to_string(renderer_.Rows()) + " rows; the game needs at least 80 by 20"};
  }
  active = true;
  started_ = true;
  InstallSignalHandlers();
  modes_.Take(input_fd_);  // when the input is a terminal: the line editor reads it
}

void TerminalBackend::RestoreTerminal() noexcept {
  modes_.Release();
  if (!started_) return;
  RestoreSignalHandlers();
  active = false;
  started_ = false;
}

void TerminalBackend::Finish(const Screen& screen) noexcept {
  try {
    if (renderer_.EverDrew()) {
      bool closing = TerminationSignal() != 0;
      if (!closing) {
        out_.clear();
        renderer_.FinalFrame(screen, out_);
        renderer_.ShortReset(out_);
        closing = Send(WritePolicy::kFrame) == WriteOutcome::kDropped;
      }
      if (closing) {
        // Only the short reset, and only as long as the terminal takes it.
        out_.clear();
        renderer_.ShortReset(out_);
        Send(WritePolicy::kClosing);
      }
    }
  } catch (...) {
    // The output is gone; there is nothing left to tidy on it.
  }
  modes_.Release();
}

int TerminalBackend::EndProgram(const ProgramExit& exit) noexcept {
  if (!exit.message.empty()) {
    // A closed standard error must not end the program by SIGPIPE.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    try {
      const std::string line = exit.message + '\n';
      WriteAll(STDERR_FILENO, line, TerminationSignal() != 0 ? WritePolicy::kClosing : WritePolicy::kMessage);
    } catch (...) {
      // No memory for the message: the status still tells.
    }
    sigaction(SIGPIPE, &previous, nullptr);
  }
  const bool had_handlers = started_;
  RestoreTerminal();
  const int signal_number = TerminationSignal();
  if (had_handlers && signal_number != 0) DieBySignal(signal_number);
  return exit.status;
}

void TerminalBackend::QuerySize() {
  int rows = kRows;
  int columns = kColumns;
  winsize size{};
  // A terminal that reports no size (0 by 0) is taken to be the model's size.
  if (size_fd_ >= 0 && ioctl(size_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  renderer_.SetSize(rows, columns);
}

// ---- Signals' events ----------------------------------------------------------

void TerminalBackend::HandleEvents() {
  int events = TakeSignalEvents();
  while ((events & kEventStop) != 0) {
    Stop();
    events = (events & ~kEventStop) | kEventContinue | TakeSignalEvents();
  }
  if ((events & kEventContinue) != 0) modes_.Apply();  // the shell may have set its own
  if ((events & (kEventContinue | kEventResize)) != 0) {
    QuerySize();
    renderer_.Invalidate();
  }
}

// Ctrl-Z: the terminal is given back as it was found, with the short reset,
// the game stops, and when it goes on it takes the terminal again and has the
// whole screen drawn anew.
void TerminalBackend::Stop() {
  modes_.Restore();
  if (renderer_.EverDrew()) {
    out_.clear();
    renderer_.ShortReset(out_);
    Send(WritePolicy::kClosing);
  }
  StopAsAsked();
  modes_.Apply();
  renderer_.Invalidate();
}

// ---- Frames -------------------------------------------------------------------

WriteOutcome TerminalBackend::Send(WritePolicy policy) {
  if (out_.empty()) return WriteOutcome::kWritten;
  ++frames_;
  const WriteResult result = WriteAll(output_fd_, out_, policy);
  bytes_sent_ += result.written;
  const bool whole = result.written == out_.size();
  out_.clear();
  if (result.outcome == WriteOutcome::kWritten) return result.outcome;
  renderer_.FrameCut(!whole && result.written > 0);
  if (result.outcome == WriteOutcome::kFailed && policy == WritePolicy::kFrame) {
    // The terminal or the pipe's reader went away: end quietly, never retry.
    const int error = result.error;
    const bool closed = error == EPIPE || error == EIO || error == ENXIO;
    throw ProgramExit{kExitOutputClosed,
                      closed ? std::string() : std::string("chess: cannot write the screen: ") + std::strerror(error)};
  }
  return result.outcome;
}

void TerminalBackend::ShowFrame(const Screen& screen) {
  out_.clear();
  renderer_.Frame(screen, out_);
  Send(WritePolicy::kFrame);
}

void TerminalBackend::Present(const Screen& screen) {
  pacer_.Reset();
  if (started_ && SignalEventsPending()) HandleEvents();
  ShowFrame(screen);
}

void TerminalBackend::Idle(const Screen& screen) {
  if (started_ && SignalEventsPending()) HandleEvents();
  if (!pacer_.Started()) {
    pacer_.Due(MonotonicNanoseconds());  // long work starts here
    idle_calls_ = 0;
    return;
  }
  if (++idle_calls_ % kIdleCallsPerClockCheck != 0) return;
  if (pacer_.Due(MonotonicNanoseconds())) ShowFrame(screen);
}

// ---- Line input -------------------------------------------------------------

// Before input is used: follows stops and resizes, and while the terminal is
// too small shows the notice alone and reads nothing until it is large
// enough again. Returns false at a termination request.
bool TerminalBackend::Settle(const Screen& screen) {
  for (;;) {
    if (TerminationSignal() != 0) return false;
    if (!started_) return true;  // only a started back end follows the terminal
    if (SignalEventsPending()) HandleEvents();
    if (renderer_.Fits()) return true;
    ShowFrame(screen);
    // SIGWINCH tells of a resize; the size is also looked at again now and
    // then, for an output terminal that is not the one that sends it.
    WaitForInputOrSignal(-1, kTooSmallRecheckMilliseconds);
    QuerySize();
  }
}

// Waits for input, or for a signal, and reads what is there.
TerminalBackend::Input TerminalBackend::ReadSome() {
  if (!WaitForInputOrSignal(input_fd_)) return Input::kSignal;
  const ssize_t n = read(input_fd_, input_.data(), input_.size());
  if (n > 0) {
    input_begin_ = 0;
    input_end_ = static_cast<std::size_t>(n);
    return Input::kBytes;
  }
  // A terminal in the editor's mode never reads as ended (Ctrl-D is a key):
  // no bytes there mean it hung up.
  if (n == 0 && modes_.Taken()) throw ProgramExit{kExitOutputClosed, ""};
  if (n == 0) return Input::kEnd;
  const int error = errno;
  if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) return Input::kSignal;
  // The terminal hung up without a SIGHUP (or it was ignored): as a closed terminal.
  if (error == EIO || error == ENXIO) throw ProgramExit{kExitOutputClosed, ""};
  return Input::kEnd;
}

bool TerminalBackend::ReadLine(Screen& screen, std::string& line) {
  line.clear();
  pacer_.Reset();
  if (TerminationSignal() != 0 || end_of_input_) return false;
  return modes_.Taken() ? EditLine(screen, line) : PlainLine(screen, line);
}

// Keys typed ahead (during White's search, or pasted) wait in the terminal or
// in input_ and are edited here in order, each line as its own entry.
bool TerminalBackend::EditLine(Screen& screen, std::string& line) {
  editor_.Begin(screen);
  for (;;) {
    if (!Settle(screen)) return false;
    ShowFrame(screen);  // the prompt, then the line as edited so far
    if (input_begin_ == input_end_) {
      if (ReadSome() == Input::kEnd) {
        end_of_input_ = true;
        return false;
      }
      continue;
    }
    while (input_begin_ < input_end_) {
      switch (editor_.Key(input_[input_begin_++], screen)) {
        case LineEditor::Outcome::kSubmitted:
          line = editor_.TakeLine();
          return true;
        case LineEditor::Outcome::kEndOfInput:
          end_of_input_ = true;
          return false;
        case LineEditor::Outcome::kRepaint:
          renderer_.Invalidate();
          break;
        case LineEditor::Outcome::kEditing:
          break;
      }
    }
  }
}

// Lines from a pipe or a file: nothing is echoed, the line reaches the
// screen through the model.
bool TerminalBackend::PlainLine(Screen& screen, std::string& line) {
  for (;;) {
    if (!Settle(screen)) return false;
    ShowFrame(screen);
    if (input_begin_ == input_end_) {
      if (ReadSome() == Input::kEnd) {
        // A last line without its line end still counts.
        end_of_input_ = true;
        if (!splitter_.Finish()) return false;
        line = splitter_.TakeLine();
        screen.RecordEcho(line);
        return true;
      }
      continue;
    }
    while (input_begin_ < input_end_) {
      if (splitter_.Take(input_[input_begin_++])) {
        line = splitter_.TakeLine();
        screen.RecordEcho(line);
        return true;
      }
    }
  }
}

}  // namespace chess::console
