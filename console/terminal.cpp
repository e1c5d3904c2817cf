// The terminal back end: when to show the model, line input, resizes, stops and the ways out.
#include "console/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace chess::console {

namespace {

constexpr int kTooSmallRecheckMilliseconds = 1000;

bool IsRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool IsDevice(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

// Whether two descriptors are the same terminal (or other device).
bool SameDevice(int fd, int other) {
  struct stat first {};
  struct stat second {};
  return fstat(fd, &first) == 0 && fstat(other, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

std::string Count(int value, const char* unit) {
  return std::to_string(value) + " " + unit + (value == 1 ? "" : "s");
}

}  // namespace

bool TerminalCannotDraw() {
  const char* name = std::getenv("TERM");
  return name != nullptr && std::string_view(name) == "dumb";
}

std::string TooSmallMessage(int columns, int rows) {
  const std::string size = rows == 0      ? Count(columns, "column") + " wide"
                           : columns == 0 ? Count(rows, "row") + " high"
                                          : Count(columns, "column") + " by " + Count(rows, "row");
  return "chess: the terminal is " + size + "; the game needs at least 80 by 20";
}

TerminalBackend::TerminalBackend(int input_fd, int output_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      output_is_device_(IsDevice(output_fd)),
      errors_on_screen_(SameDevice(STDERR_FILENO, output_fd)) {
  // The size that counts is the output terminal's; with the output through a
  // pipe (`chess | tee game.log`) the input terminal's, where the pipe's
  // reader most likely shows it; for a file there is nothing to fit.
  if (isatty(output_fd_) == 1)
    size_fd_ = output_fd_;
  else if (isatty(input_fd_) == 1 && !IsRegularFile(output_fd_))
    size_fd_ = input_fd_;
  // The foreground that counts is that of the terminal keys come from, else
  // of the one the screen goes to.
  if (isatty(input_fd_) == 1)
    job_fd_ = input_fd_;
  else if (isatty(output_fd_) == 1)
    job_fd_ = output_fd_;
  QuerySize();
  out_.reserve(16384);
  fault_reset_.reserve(64);
}

TerminalBackend::~TerminalBackend() { RestoreTerminal(); }

// ---- Taking over and giving back the terminal ------------------------------

void TerminalBackend::Start() {
  // A started back end owns the signals and the terminal's modes: the
  // handlers it installed tell that one is started.
  if (SignalHandlersInstalled()) throw std::logic_error("a terminal back end is already started");
  QuerySize();
  // The screen would show there as text: refused as a terminal too small is.
  if (size_fd_ >= 0 && TerminalCannotDraw()) throw ProgramExit{kExitTerminalTooSmall, std::string(kCannotDrawMessage)};
  if (!renderer_.Fits())
    throw ProgramExit{kExitTerminalTooSmall, TooSmallMessage(reported_columns_, reported_rows_)};
  started_ = true;
  InstallSignalHandlers();
  // Started in the background (`chess &`), the game waits here, stopped,
  // until `fg`; a termination meanwhile ends it.
  AwaitForeground(job_fd_);
  CheckTermination();
  QuerySize();
  // When the input is a terminal, the line editor reads it.
  edits_lines_ = modes_.Open(input_fd_) && modes_.SetGameModes();
}

void TerminalBackend::RestoreTerminal() noexcept {
  modes_.Release();
  if (!started_) return;
  SetResetForFault(-1, -1, {});
  fault_reset_row_ = 0;
  RestoreSignalHandlers();
  started_ = false;
}

void TerminalBackend::Finish(const Screen& screen) noexcept {
  try {
    if (renderer_.EverDrew() && InForeground(job_fd_)) {
      const bool closing = TerminationSignal() != 0 || !SendLastFrame(screen);
      // A game stopped at its end and then killed (`kill %1`) is in the
      // background by now: it draws nothing.
      if (closing && InForeground(job_fd_)) {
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

// The last screen and the short reset, as a frame: a stop that comes first
// (Ctrl-Z as the game ends) is honoured, and the frame is drawn again whole
// after `fg`, so the result line always reaches the terminal. Returns false
// at a termination request.
bool TerminalBackend::SendLastFrame(const Screen& screen) {
  for (;;) {
    if (started_ && SignalEventsPending()) HandleEvents();
    if (TerminationSignal() != 0) return false;
    out_.clear();
    renderer_.FinalFrame(screen, out_);
    renderer_.ShortReset(out_);
    const WriteOutcome outcome = Send(WritePolicy::kFrame);
    if (outcome != WriteOutcome::kDropped && outcome != WriteOutcome::kSuperseded) return true;
  }
}

int TerminalBackend::EndProgram(const ProgramExit& exit) noexcept {
  // A game that dies by a signal says so, whatever else it had noticed
  // first (a hang-up's failed read, then its SIGHUP).
  const int signal_number = FinalTerminationSignal();
  try {
    std::string line = signal_number != 0 ? "chess: ended by signal " + std::to_string(signal_number) : exit.message;
    if (!line.empty()) {
      // A closed standard error must not end the program by SIGPIPE, nor a
      // terminal that stops background output end it late.
      struct sigaction ignore {};
      struct sigaction previous {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGPIPE, &ignore, &previous);
      const TtouBlocked blocked;
      MakeRoomForClosingLine();
      line += '\n';
      WriteAll(STDERR_FILENO, line, signal_number != 0 ? WritePolicy::kClosing : WritePolicy::kMessage);
      sigaction(SIGPIPE, &previous, nullptr);
    }
  } catch (...) {
    // No memory for the message: the status still tells.
  }
  const bool had_handlers = started_;
  RestoreTerminal();
  if (had_handlers && signal_number != 0) DieBySignal(signal_number);
  return exit.status;
}

// The closing line goes where the last frame left the cursor, on the game's
// last row; on a terminal no higher than the game its line end would scroll
// the game's first row away (and the shell's prompt after it a second one).
// There it takes the prompt's row instead, of no use once the game has
// ended, and the cursor goes on to the last row: every row of the game but
// the prompt stays in view, as on a taller terminal.
void TerminalBackend::MakeRoomForClosingLine() {
  if (!errors_on_screen_ || !renderer_.EverDrew() || renderer_.Rows() != kGameRows || !InForeground(job_fd_)) return;
  // A terminal that takes nothing now (stalled) is not waited for again.
  if (WaitReady(output_fd_, true, 0) != 1) return;
  out_.clear();
  out_sent_ = 0;
  AppendCursorPosition(out_, kGameRows - 1, 1);
  out_ += "\x1b[2K";  // in the terminal's own colours, which the short reset set
  Send(WritePolicy::kClosing);
}

// Each side on its own: a side the terminal reports as 0 (a serial line, a
// terminal that knows only its width) is taken to be the model's, large
// enough, while the other is still checked.
void TerminalBackend::QuerySize() {
  winsize size{};
  if (size_fd_ < 0 || ioctl(size_fd_, TIOCGWINSZ, &size) != 0) size = winsize{};
  reported_rows_ = size.ws_row;
  reported_columns_ = size.ws_col;
  renderer_.SetSize(reported_rows_ > 0 ? reported_rows_ : kRows, reported_columns_ > 0 ? reported_columns_ : kColumns);
}

// ---- Signals' events ----------------------------------------------------------

void TerminalBackend::HandleEvents() {
  int events = TakeSignalEvents();
  while ((events & kEventStop) != 0) {
    Stop();
    events = (events & ~kEventStop) | kEventContinue | TakeSignalEvents();
  }
  if ((events & kEventContinue) != 0) Regain();
  if ((events & (kEventContinue | kEventResize)) != 0) {
    QuerySize();
    renderer_.Invalidate();
  }
}

// Ctrl-Z: keys still waiting in the terminal are kept, the terminal is given
// back as it was found, with the short reset, and the game stops.
void TerminalBackend::Stop() {
  DrainInput();
  modes_.SetFoundModes();
  if (renderer_.EverDrew() && InForeground(job_fd_)) {
    out_.clear();
    renderer_.ShortReset(out_);
    Send(WritePolicy::kClosing);
  }
  StopAsAsked();
  renderer_.Invalidate();
}

// Continued: once in the foreground (`fg`; after `bg` the game stops again
// until then) the game takes its modes again and the next frame draws the
// whole screen. A termination request leaves the terminal alone.
void TerminalBackend::Regain() {
  if (!AwaitForeground(job_fd_)) return;
  if (edits_lines_) modes_.SetGameModes();
  renderer_.Invalidate();
}

// Reads what the input terminal holds, without waiting, after what input_
// holds: keys pasted or typed just before Ctrl-Z are the game's, not the shell's.
void TerminalBackend::DrainInput() {
  if (!edits_lines_) return;
  std::copy(input_.begin() + static_cast<std::ptrdiff_t>(input_begin_),
            input_.begin() + static_cast<std::ptrdiff_t>(input_end_), input_.begin());
  input_end_ -= input_begin_;
  input_begin_ = 0;
  while (input_end_ < input_.size() && WaitReady(input_fd_, false, 0) == 1) {
    const ssize_t n = read(input_fd_, input_.data() + input_end_, input_.size() - input_end_);
    if (n <= 0) return;
    input_end_ += static_cast<std::size_t>(n);
  }
}

// ---- Frames -------------------------------------------------------------------

// Sends what is left of out_. Given way to input (kInput), it keeps the rest
// for the next call; otherwise out_ is done with, sent or not.
WriteOutcome TerminalBackend::Send(WritePolicy policy, int input_fd) {
  if (out_.empty()) return WriteOutcome::kWritten;
  if (out_sent_ == 0) ++frames_;
  const WriteResult result = WriteAll(output_fd_, std::string_view(out_).substr(out_sent_), policy, input_fd);
  bytes_sent_ += result.written;
  out_sent_ += result.written;
  if (result.outcome == WriteOutcome::kInput) return result.outcome;
  const bool whole = out_sent_ == out_.size();
  const bool partly = !whole && out_sent_ > 0;
  out_.clear();
  out_sent_ = 0;
  if (result.outcome == WriteOutcome::kWritten) return result.outcome;
  renderer_.FrameCut(partly);
  // The terminal or the pipe's reader went away: end, never retry.
  if (result.outcome == WriteOutcome::kFailed && policy == WritePolicy::kFrame) OutputFailed(result.error);
  return result.outcome;
}

void TerminalBackend::OutputFailed(int error) const {
  // A hung-up terminal is no longer one to isatty(), but still a device.
  const bool device = output_is_device_;
  // EBADF on a descriptor that is not open: there was no standard output at
  // all (chess >&-). One open for reading only gives EBADF too, and ends as
  // any other write error.
  const bool not_open = error == EBADF && fcntl(output_fd_, F_GETFL) == -1;
  if (error == EPIPE || not_open || ((error == EIO || error == ENXIO) && !device))
    throw ProgramExit{kExitOutputClosed, "chess: standard output closed"};
  if (error == EIO || error == ENXIO) throw ProgramExit{kExitOutputClosed, "chess: the terminal hung up"};
  throw ProgramExit{kExitOutputClosed, std::string("chess: cannot write the screen: ") + std::strerror(error)};
}

void TerminalBackend::ShowFrame(const Screen& screen) {
  if (started_ && !InForeground(job_fd_)) {
    Regain();
    QuerySize();
    if (TerminationSignal() != 0) return;
  }
  // A resize while the frame waits for the terminal replaces what is left of
  // it with the full repaint of the new size.
  for (;;) {
    RenderFrame(screen);
    if (Send(WritePolicy::kFrame) != WriteOutcome::kSuperseded) return;
    HandleEvents();
  }
}

void TerminalBackend::RenderFrame(const Screen& screen) {
  out_.clear();
  out_sent_ = 0;
  renderer_.Frame(screen, out_);
  NoteResetForFault();  // before the frame goes: a fault may come as soon as it shows
}

// The frame of the line being edited. While it waits for a slow or stalled
// terminal, keys are read and edited, in order, into the model; what they
// change goes with the next frame, unless they ask for a repaint (Ctrl-L),
// which replaces the rest of this one, as a resize does. So however many
// repaints are asked for during a stall, one full screen follows it. Returns
// true when keys read meanwhile ended the line.
bool TerminalBackend::ShowEditedFrame(Screen& screen, std::string& line) {
  bool ended = false;
  bool edited = false;  // keys changed the model since this frame was made
  repaint_asked_ = false;
  RenderFrame(screen);
  for (;;) {
    const bool take_keys = !ended && input_begin_ == input_end_ && TerminationSignal() == 0;
    const WriteOutcome outcome = Send(WritePolicy::kFrame, take_keys ? input_fd_ : -1);
    if (outcome == WriteOutcome::kSuperseded) {
      HandleEvents();
    } else if (outcome == WriteOutcome::kInput) {
      if (ReadSome(0) == Input::kBytes) {
        last_key_ns_ = MonotonicNanoseconds();
        ended = TakeTypedKeys(screen, line);
        edited = true;
        if (!repaint_asked_) continue;  // the rest of the frame goes on
      } else if (SignalEventsPending()) {
        HandleEvents();  // a stop, a return from one or a resize came first: each asks for a repaint
      } else {
        continue;  // nothing to read after all, or a termination the write sees
      }
      // What is left of the frame is replaced by a full repaint.
      repaint_asked_ = false;
      renderer_.FrameCut(out_sent_ > 0);
      out_.clear();
      out_sent_ = 0;
    } else if (outcome != WriteOutcome::kWritten || ended || !edited) {
      return ended;
    }
    // A new frame: the full repaint, or what the keys changed.
    edited = false;
    RenderFrame(screen);
  }
}

// Keeps what a fault's handler sends to tidy the terminal up to date: the
// short reset to the game's last row, once something was drawn.
void TerminalBackend::NoteResetForFault() {
  const int row = std::min(kGameRows, renderer_.Rows());
  if (!started_ || !renderer_.EverDrew() || row == fault_reset_row_) return;
  fault_reset_.clear();
  renderer_.FaultReset(fault_reset_);
  SetResetForFault(output_fd_, job_fd_, fault_reset_);
  fault_reset_row_ = row;
}

void TerminalBackend::Present(const Screen& screen) {
  pacer_.Reset();
  if (started_ && SignalEventsPending()) HandleEvents();
  ShowFrame(screen);
}

bool TerminalBackend::FrameDue() {
  if (started_ && SignalEventsPending()) HandleEvents();
  if (!pacer_.Started()) {
    pacer_.Due(MonotonicNanoseconds());  // long work starts here
    idle_calls_ = 0;
    return false;
  }
  if (++idle_calls_ % kIdleCallsPerClockCheck != 0) return false;
  return pacer_.Due(MonotonicNanoseconds());
}

// ---- Line input -------------------------------------------------------------

// Before input is used: follows stops and resizes, and while the terminal is
// too small shows the notice alone and reads nothing until it is large
// enough again. Returns false at a termination request.
bool TerminalBackend::FollowTerminal(const Screen& screen) {
  for (;;) {
    if (TerminationSignal() != 0) return false;
    if (!started_) return true;  // only a started back end follows the terminal
    if (SignalEventsPending()) HandleEvents();
    if (renderer_.Fits()) return TerminationSignal() == 0;
    ShowFrame(screen);
    // SIGWINCH tells of a resize; the size is also looked at again now and
    // then, for an output terminal that is not the one that sends it.
    WaitForInputOrSignal(-1, kTooSmallRecheckMilliseconds);
    QuerySize();
  }
}

// Waits for input, or for a signal, at most `timeout_ms` when that is not
// negative, and reads what is there.
TerminalBackend::Input TerminalBackend::ReadSome(int timeout_ms) {
  if (!WaitForInputOrSignal(input_fd_, timeout_ms)) return Input::kSignal;
  const ssize_t n = read(input_fd_, input_.data(), input_.size());
  if (n > 0) {
    input_begin_ = 0;
    input_end_ = static_cast<std::size_t>(n);
    return Input::kBytes;
  }
  // A terminal in the editor's mode never reads as ended (Ctrl-D is a key):
  // no bytes there mean it hung up.
  if (n == 0 && edits_lines_) throw ProgramExit{kExitOutputClosed, "chess: the terminal hung up"};
  if (n == 0) return Input::kEnd;
  const int error = errno;
  if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) return Input::kSignal;
  // The terminal hung up without a SIGHUP (or it was ignored): as a closed terminal.
  if (error == EIO || error == ENXIO) throw ProgramExit{kExitOutputClosed, "chess: the terminal hung up"};
  // Any other failure (a directory, a terminal opened for writing only) is
  // not the end of input: it says what failed.
  throw ProgramExit{kExitOutputClosed, std::string("chess: cannot read standard input: ") + std::strerror(error)};
}

bool TerminalBackend::ReadLine(Screen& screen, std::string& line) {
  line.clear();
  pacer_.Reset();
  if (TerminationSignal() != 0 || end_of_input_) return false;
  return edits_lines_ ? EditLine(screen, line) : PlainLine(screen, line);
}

// Keys typed ahead (during White's search, or pasted) wait in the terminal or
// in input_ and are edited here in order, each line as its own entry.
bool TerminalBackend::EditLine(Screen& screen, std::string& line) {
  editor_.Begin(screen);
  for (;;) {
    if (!FollowTerminal(screen)) return false;
    // The prompt, then the line as edited so far.
    if (ShowEditedFrame(screen, line)) return !end_of_input_;
    if (input_begin_ == input_end_) {
      if (ReadKeys() == Input::kEnd) {
        end_of_input_ = true;
        return false;
      }
      // Keys read are edited before the next frame, which shows them: a
      // frame that then waits for a stalled terminal reads the keys that
      // come meanwhile, none being left over.
      if (!FollowTerminal(screen)) return false;
    }
    if (TakeTypedKeys(screen, line)) return !end_of_input_;
  }
}

// Reads keys; an escape sequence begun that no byte came for in
// kEscapeTimeoutMilliseconds (by the game's clock, however the reads fall)
// ends before what came after it is decoded. Bytes already waiting are read
// first, however long ago the last ones were: a game held up by a slow
// screen between two reads still gets a key's rest, which came in time.
TerminalBackend::Input TerminalBackend::ReadKeys() {
  constexpr std::int64_t kTimeoutNs = std::int64_t{kEscapeTimeoutMilliseconds} * 1'000'000;
  if (!editor_.InSequence()) {
    const Input input = ReadSome();
    last_key_ns_ = MonotonicNanoseconds();
    return input;
  }
  const std::int64_t left = last_key_ns_ + kTimeoutNs - MonotonicNanoseconds();
  const Input input = ReadSome(left > 0 ? static_cast<int>(left / 1'000'000 + 1) : 0);
  const std::int64_t now = MonotonicNanoseconds();
  // A signal that cut the wait short (a resize) is handled first, and the
  // terminal looked at again before the sequence may end.
  if (input == Input::kBytes)
    last_key_ns_ = now;
  else if (now - last_key_ns_ >= kTimeoutNs && !SignalEventsPending())
    editor_.EndSequence();
  return input;
}

// Edits with the keys read so far; returns true when they ended the line
// (entered, or the end of input).
bool TerminalBackend::TakeTypedKeys(Screen& screen, std::string& line) {
  while (input_begin_ < input_end_) {
    const char key = input_[input_begin_++];
    // Ctrl-C and Ctrl-\ on a terminal that sends no signals end the game as
    // their signals do.
    if (const int signal_number = modes_.SignalOfKey(key); signal_number != 0) {
      RequestTermination(signal_number);
      return false;
    }
    switch (editor_.Key(key, screen)) {
      case LineEditor::Outcome::kSubmitted:
        line = editor_.TakeLine();
        return true;
      case LineEditor::Outcome::kEndOfInput:
        end_of_input_ = true;
        return true;
      case LineEditor::Outcome::kRepaint:
        renderer_.Invalidate();
        repaint_asked_ = true;
        break;
      case LineEditor::Outcome::kEditing:
        break;
    }
  }
  return false;
}

// Lines from a pipe or a file: nothing is echoed, the line reaches the
// screen through the model, and what an earlier line left after the prompt
// is cleared first.
bool TerminalBackend::PlainLine(Screen& screen, std::string& line) {
  ClearInputArea(screen);
  for (;;) {
    if (!FollowTerminal(screen)) return false;
    ShowFrame(screen);
    if (input_begin_ == input_end_) {
      if (ReadSome() == Input::kEnd) return EndPlainInput(screen, line);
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

// A last line without its line end still counts.
bool TerminalBackend::EndPlainInput(Screen& screen, std::string& line) {
  end_of_input_ = true;
  if (!splitter_.EndOfInput()) return false;
  line = splitter_.TakeLine();
  screen.RecordEcho(line);
  return true;
}

}  // namespace chess::console
