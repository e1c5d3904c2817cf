#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace chess::console {

namespace {

// Palette index -> SGR foreground code. The palette's order is not ANSI's.
constexpr std::array<int, 16> kSgrForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kSgrStartingColour = 39;  // the terminal's own foreground
// A terminal colour nobody knows (at the start, after a stop): the next cell
// that needs a colour sends it.
constexpr int kUnknownColour = -2;
// A shadow cell whose content on the terminal is not known: it never equals
// a model cell, so the next Present rewrites it.
constexpr Cell kUnknownCell{'\0', kUnknownColour};
constexpr Cell kBlank{' ', kStartingColour};

bool IsPrintable(char ch) { return ch >= 0x20 && ch <= 0x7e; }

// What a model cell looks like on the terminal: control and non-ASCII bytes
// are never sent raw.
Cell Rendered(Cell cell) {
  if (!IsPrintable(cell.ch)) cell.ch = '?';
  return cell;
}

// Whether the terminal, showing `shown`, already shows `wanted`. Blanks look
// alike whatever their colour.
bool Shows(const Cell& shown, const Cell& wanted) {
  if (shown.colour == kUnknownColour) return false;
  if (shown.ch == ' ' && wanted.ch == ' ') return true;
  return shown == wanted;
}

int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

// Bytes of the shortest cursor position sequence for (row, column).
int CupLength(int row, int column) {
  if (column == 1) return row == 1 ? 3 : 3 + Digits(row);
  return 4 + Digits(row) + Digits(column);
}

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---- What the signal handlers share with the back end ----------------------

constexpr std::array<int, 4> kTerminationSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 8> kHandledSignals = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT,
                                                SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH};

struct SignalShared {
  int input_fd = -1;
  int output_fd = -1;
  // Set once the termios below are filled in; the handlers touch the terminal
  // modes only then.
  volatile std::sig_atomic_t have_termios = 0;
  termios original{};   // as Start found the input terminal
  termios echo_off{};   // the game's mode outside line reads
  termios echo_on{};    // the game's mode while a line is read
  volatile std::sig_atomic_t echo = 0;        // which of the two is in force
  volatile std::sig_atomic_t repaint = 0;     // the screen must be drawn anew
  volatile std::sig_atomic_t terminations = 0;  // termination signals caught
  struct sigaction stop_action {};
  std::array<struct sigaction, kHandledSignals.size()> previous{};
  bool active = false;  // a started back end owns the handlers
};
SignalShared shared;


void ApplyGameTermios() {
  if (shared.have_termios == 0) return;
  tcsetattr(shared.input_fd, TCSANOW, shared.echo != 0 ? &shared.echo_on : &shared.echo_off);
}

void OnTermination(int signal_number) {
  shared.terminations = shared.terminations + 1;
  RequestTermination(signal_number);
}

// Ctrl-Z: hand the terminal back in a usable state, stop for real, and on
// return take it over again and have the whole screen drawn anew.
void OnStop(int) {
  const int saved_errno = errno;
  if (shared.have_termios != 0) tcsetattr(shared.input_fd, TCSANOW, &shared.original);
  static constexpr char kReset[] = "\x1b[0m\x1b[?25h\x1b[20;1H";
  WriteQuietly(shared.output_fd, kReset, sizeof kReset - 1);

  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, nullptr);
  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigaction(SIGTSTP, &shared.stop_action, nullptr);

  ApplyGameTermios();
  shared.repaint = 1;
  errno = saved_errno;
}

// Also after a stop that was not ours (SIGSTOP): the shell may have changed
// the terminal modes, and the screen may have been overwritten.
void OnContinue(int) {
  const int saved_errno = errno;
  ApplyGameTermios();
  shared.repaint = 1;
  errno = saved_errno;
}

void OnResize(int) { shared.repaint = 1; }

void InstallHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    const int signal_number = kHandledSignals[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read() must return EINTR
    switch (signal_number) {
      case SIGPIPE:
        action.sa_handler = SIG_IGN;  // a closed output shows as EPIPE instead
        break;
      case SIGTSTP:
        action.sa_handler = OnStop;
        shared.stop_action = action;
        break;
      case SIGCONT:
        action.sa_handler = OnContinue;
        break;
      case SIGWINCH:
        action.sa_handler = OnResize;
        break;
      default:
        action.sa_handler = OnTermination;
        for (int other : kTerminationSignals) sigaddset(&action.sa_mask, other);
        break;
    }
    sigaction(signal_number, nullptr, &shared.previous[i]);
    // A termination signal ignored at start (nohup, a background job) stays ignored.
    const bool keep_ignored =
        signal_number != SIGPIPE && shared.previous[i].sa_handler == SIG_IGN &&
        std::find(kTerminationSignals.begin(), kTerminationSignals.end(), signal_number) !=
            kTerminationSignals.end();
    if (!keep_ignored) sigaction(signal_number, &action, nullptr);
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i)
    sigaction(kHandledSignals[i], &shared.previous[i], nullptr);
}

// Holds back Ctrl-Z while a frame is written, so the reset that the stop
// handler writes never lands inside an escape sequence.
class StopSignalBlock {
 public:
  explicit StopSignalBlock(bool active) : active_(active) {
    if (!active_) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~StopSignalBlock() {
    if (active_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  StopSignalBlock(const StopSignalBlock&) = delete;
  StopSignalBlock& operator=(const StopSignalBlock&) = delete;

 private:
  bool active_;
  sigset_t previous_{};
};

bool TerminationRequested() {
  try {
    CheckTermination();
    return false;
  } catch (const ProgramExit&) {
    return true;
  }
}

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_rdev == sb.st_rdev;
}

}  // namespace

TerminalBackend::TerminalBackend(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), terminal_colour_(kUnknownColour) {
  input_is_terminal_ = isatty(input_fd_) == 1;
  output_is_terminal_ = isatty(output_fd_) == 1;
  input_echoes_on_output_ =
      input_is_terminal_ && output_is_terminal_ && SameTerminal(input_fd_, output_fd_);
  QuerySize();
  out_.reserve(16384);
}

TerminalBackend::~TerminalBackend() { RestoreTerminal(); }

// ---- Taking over and giving back the terminal ------------------------------

void TerminalBackend::Start() {
  if (shared.active) throw std::logic_error("a terminal back end is already started");
  QuerySize();
  if (terminal_columns_ < kColumns || terminal_rows_ < kGameRows) {
    throw ProgramExit{kExitTerminalTooSmall,
                      "chess: the terminal is " + std::to_string(terminal_columns_) +
                          " columns by " + std::to_string(terminal_rows_) +
                          " rows; the game needs at least 80 by 20"};
  }
  shared.active = true;
  started_ = true;
  shared.input_fd = input_fd_;
  shared.output_fd = output_fd_;
  shared.repaint = 0;
  InstallHandlers();

  termios original{};
  if (input_is_terminal_ && tcgetattr(input_fd_, &original) == 0) {
    // Canonical mode with echo, so the terminal's own line editing works and
    // control keys echo visibly. Echo is on only while a line is read: keys
    // typed during White's search would otherwise land wherever the cursor is.
    termios game = original;
    game.c_lflag |= ICANON | ECHOE | ECHOK | ECHOKE | ISIG | ECHOCTL;
    game.c_lflag &= ~static_cast<tcflag_t>(ECHOPRT | ECHONL);
    game.c_iflag |= ICRNL;
    game.c_iflag &= ~static_cast<tcflag_t>(IGNCR | INLCR);
    // The reprint key would echo the line again on a new row, unseen by the
    // screen model.
    game.c_cc[VREPRINT] = _POSIX_VDISABLE;
    shared.original = original;
    shared.echo_off = game;
    shared.echo_off.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    shared.echo_on = game;
    shared.echo_on.c_lflag |= ECHO;
    shared.echo = 0;
    shared.have_termios = 1;
    ApplyGameTermios();
  }
}

void TerminalBackend::RestoreTerminal() noexcept {
  if (!started_) return;
  if (shared.have_termios != 0) {
    shared.have_termios = 0;
    tcsetattr(input_fd_, TCSANOW, &shared.original);
  }
  RestoreHandlers();
  shared.active = false;
  started_ = false;
}

void TerminalBackend::Finish(const Screen& screen) noexcept {
  try {
    if (frames_ > 0) {
      Render(screen, false);
      out_ += "\x1b[0m\x1b[?25h";
      terminal_colour_ = kStartingColour;
      MoveTo(std::min(kGameRows, terminal_rows_), 1);
      Send();
    }
  } catch (...) {
    // The output is gone; there is nothing left to tidy on it.
  }
  RestoreTerminal();
}

void TerminalBackend::QuerySize() {
  terminal_rows_ = kRows;
  terminal_columns_ = kColumns;
  if (!output_is_terminal_) return;
  winsize size{};
  // A terminal that reports no size (0 by 0) is taken to be the model's size.
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminal_rows_ = size.ws_row;
    terminal_columns_ = size.ws_col;
  }
}

// A signal asked for the whole screen; only the started back end owns the signals.
bool TerminalBackend::RepaintRequested() const { return started_ && shared.repaint != 0; }

void TerminalBackend::SetInputEcho(bool on) {
  if (!started_ || shared.have_termios == 0) return;
  shared.echo = on ? 1 : 0;  // first, so a stop handler in between applies the new mode
  ApplyGameTermios();
}

// ---- Rendering --------------------------------------------------------------

void TerminalBackend::BeginFullRepaint() {
  QuerySize();
  out_ += "\x1b[H\x1b[2J";
  for (auto& row : shown_) row.fill(kBlank);
  cursor_ = {1, 1};
  terminal_colour_ = kUnknownColour;
  full_repaint_ = false;
}

void TerminalBackend::Present(const Screen& screen) {
  Render(screen, false);
  if (!out_.empty()) Send();
}

// Builds in out_ the frame that brings the terminal up to date. Before a line
// read the colour is set to the game's, since the terminal echoes the typed
// line in the colour last set.
void TerminalBackend::Render(const Screen& screen, bool before_input) {
  if (RepaintRequested()) {
    shared.repaint = 0;
    full_repaint_ = true;
  }
  out_.clear();
  if (full_repaint_) BeginFullRepaint();
  const int rows = std::min(kRows, terminal_rows_);
  for (int row = 1; row <= rows; ++row) RenderRow(screen, row);

  MoveTo(std::min(screen.CursorRow(), rows),
         std::min(screen.CursorColumn(), std::min(kColumns, terminal_columns_)));

  // One BEL per beep, never merged. A fresh model counts from 0 again.
  if (screen.Beeps() < beeps_sent_) beeps_sent_ = screen.Beeps();
  out_.append(screen.Beeps() - beeps_sent_, '\a');
  beeps_sent_ = screen.Beeps();
  if (before_input) SetTerminalColour(screen.Colour());
}

void TerminalBackend::RenderRow(const Screen& screen, int row) {
  int last = std::min(kColumns, terminal_columns_);
  // Writing the terminal's bottom-right cell can scroll the whole screen.
  if (row == terminal_rows_ && last == terminal_columns_) --last;

  int last_ink = 0;  // the last column that shows a character
  for (int column = last; column >= 1; --column) {
    if (Rendered(screen.At(row, column)).ch != ' ') {
      last_ink = column;
      break;
    }
  }
  for (int column = 1; column <= last_ink; ++column) {
    const Cell wanted = Rendered(screen.At(row, column));
    if (!Shows(shown_[row][column], wanted)) Emit(row, column, wanted);
  }

  // Beyond the last character the row must be blank: erase to its end when
  // that is shorter than writing blanks.
  int first_stale = 0;
  int last_stale = 0;
  for (int column = last_ink + 1; column <= last; ++column) {
    if (Shows(shown_[row][column], kBlank)) continue;
    if (first_stale == 0) first_stale = column;
    last_stale = column;
  }
  if (first_stale == 0) return;
  if (last_stale - first_stale + 1 > 3) {
    MoveTo(row, first_stale);
    out_ += "\x1b[K";
    std::fill(shown_[row].begin() + first_stale, shown_[row].end(), kBlank);
    return;
  }
  for (int column = first_stale; column <= last_stale; ++column) {
    if (!Shows(shown_[row][column], kBlank)) Emit(row, column, kBlank);
  }
}

void TerminalBackend::Emit(int row, int column, Cell cell) {
  MoveTo(row, column);
  if (cell.ch != ' ') SetTerminalColour(cell.colour);
  out_ += cell.ch;
  shown_[row][column] = cell;
  // After the terminal's last column the cursor waits to wrap: its place is
  // then better set anew.
  if (column < terminal_columns_)
    cursor_ = {row, column + 1};
  else
    cursor_ = {};
}

void TerminalBackend::SetTerminalColour(int colour) {
  if (colour == terminal_colour_) return;
  out_ += "\x1b[";
  AppendNumber(out_, colour == kStartingColour ? kSgrStartingColour : kSgrForeground[colour & 15]);
  out_ += 'm';
  terminal_colour_ = colour;
}

void TerminalBackend::MoveTo(int row, int column) {
  if (cursor_.row == row && cursor_.column == column) return;
  if (cursor_.row == row && cursor_.column > 0 && cursor_.column < column &&
      column - cursor_.column <= CupLength(row, column)) {
    // A short run of unchanged cells: writing them again is shorter than a
    // cursor sequence, if they need no colour change.
    bool rewritable = true;
    for (int c = cursor_.column; c < column && rewritable; ++c) {
      const Cell& shown = shown_[row][c];
      rewritable = shown.colour != kUnknownColour &&
                   (shown.ch == ' ' || shown.colour == terminal_colour_);
    }
    if (rewritable) {
      for (int c = cursor_.column; c < column; ++c) out_ += shown_[row][c].ch;
      cursor_.column = column;
      return;
    }
  }
  if (cursor_.row == row && column == 1) {
    out_ += '\r';
  } else {
    out_ += "\x1b[";
    if (row != 1 || column != 1) AppendNumber(out_, row);
    if (column != 1) {
      out_ += ';';
      AppendNumber(out_, column);
    }
    out_ += 'H';
  }
  cursor_ = {row, column};
}

// Writes the frame in as few write() calls as the output takes.
void TerminalBackend::Send() {
  StopSignalBlock hold_stop(started_);
  const int terminations_before = shared.terminations;
  const char* data = out_.data();
  std::size_t left = out_.size();
  ++frames_;
  while (left > 0) {
    const ssize_t n = write(output_fd_, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<std::size_t>(n);
      bytes_sent_ += static_cast<std::uint64_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : EIO;
    if (error == EINTR) {
      // A termination signal ends a write that may never finish (a terminal
      // stopped with Ctrl-S); the rest of the frame is dropped.
      if (shared.terminations != terminations_before) {
        full_repaint_ = true;
        return;
      }
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd wait_for{output_fd_, POLLOUT, 0};
      poll(&wait_for, 1, 1000);
      continue;
    }
    // The terminal or the pipe reader went away: end quietly, never retry.
    full_repaint_ = true;
    const bool closed = error == EPIPE || error == EIO || error == ENXIO;
    throw ProgramExit{kExitOutputClosed,
                      closed ? std::string()
                             : std::string("chess: cannot write the screen: ") + std::strerror(error)};
  }
}

void TerminalBackend::Idle(const Screen& screen) {
  if (++idle_calls_ % kIdleCallsPerClockCheck != 0) return;
  const std::int64_t now = MonotonicNanoseconds();
  if (now - last_frame_ns_ < kFrameIntervalNanoseconds) return;
  last_frame_ns_ = now;
  Present(screen);
}

// ---- Line input -------------------------------------------------------------

namespace {

bool IsBlankByte(char byte) { return byte == ' ' || byte == '\t'; }

// Adds one byte of a line, keeping at most kMaxLineBytes: past the first
// kMaxLineBytes - 1, only the latest byte that is not a blank or tab is kept,
// in the last place. Leading blanks beyond the first few are dropped, so that
// a long run of them cannot push the move's letters out of the kept part.
void TakeByte(std::string& line, char byte) {
  constexpr std::size_t kLeadingBlanksKept = 64;
  if (IsBlankByte(byte) && line.size() >= kLeadingBlanksKept &&
      line.find_first_not_of(" \t") == std::string::npos)
    return;
  if (line.size() < kMaxLineBytes - 1) {
    line.push_back(byte);
  } else if (!IsBlankByte(byte)) {
    if (line.size() == kMaxLineBytes - 1)
      line.push_back(byte);
    else
      line.back() = byte;
  }
}

}  // namespace

bool TerminalBackend::ReadLine(Screen& screen, std::string& line) {
  line.clear();
  if (TerminationRequested() || end_of_input_) return false;
  Render(screen, true);
  if (!out_.empty()) Send();

  // A whole line that was typed ahead, while echo was off, was never shown;
  // canonical mode reports only whole lines as readable.
  int waiting = 0;
  const bool typed_ahead =
      input_is_terminal_ && ioctl(input_fd_, FIONREAD, &waiting) == 0 && waiting > 0;
  SetInputEcho(true);
  termios modes{};
  const bool echoed = input_echoes_on_output_ && !typed_ahead &&
                      tcgetattr(input_fd_, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
  const int echo_row = screen.CursorRow();
  const int echo_column = screen.CursorColumn();

  bool damaged = false;
  const bool got_line = LineFromInput(screen, line, damaged);
  SetInputEcho(false);
  if (!got_line) {
    if (echoed) MarkUnknown(echo_row, echo_column);  // a partial line, "^C"
    return false;
  }
  const bool fits = screen.RecordEcho(line);
  if (echoed) AfterEcho(echo_row, echo_column, line, fits);
  if (damaged) full_repaint_ = true;
  return true;
}

// Waits until the input has bytes (or its end) to read. Returns false when a
// termination or a repaint was requested first. The signals stay blocked
// until ppoll() waits, so one that comes just before the wait is not missed.
bool TerminalBackend::WaitForInput() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number : kHandledSignals) sigaddset(&blocked, signal_number);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  bool ready = false;
  if (!TerminationRequested() && !RepaintRequested()) {
    pollfd wait_for{input_fd_, POLLIN, 0};
    ready = ppoll(&wait_for, 1, nullptr, &previous) > 0 || errno != EINTR;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  // A signal left pending by the block has run now; look again.
  return ready && !TerminationRequested() && !RepaintRequested();
}

// Reads bytes up to a line end into `line`. Returns false at end of input,
// on a read error and when a termination is requested. `damaged` tells that
// the screen was drawn anew while part of the line had already been read.
bool TerminalBackend::LineFromInput(Screen& screen, std::string& line, bool& damaged) {
  bool taken = false;       // a byte of this line was taken
  bool pending_cr = false;  // a '\r' that is dropped if '\n' follows it
  for (;;) {
    while (input_begin_ < input_end_) {
      const char byte = input_[input_begin_++];
      taken = true;
      if (pending_cr) {
        pending_cr = false;
        if (byte == '\n') return true;
        TakeByte(line, '\r');
      }
      if (byte == '\r') {
        pending_cr = true;
      } else if (byte == '\n') {
        return true;
      } else {
        TakeByte(line, byte);
      }
    }
    if (!WaitForInput()) {
      if (TerminationRequested()) return false;
      // A resize or a return from Ctrl-Z: draw the screen anew, then go on
      // reading. Bytes already taken were echoed before the repaint.
      if (taken) damaged = true;
      Render(screen, true);
      if (!out_.empty()) Send();
      continue;
    }
    const ssize_t n = read(input_fd_, input_.data(), input_.size());
    if (n > 0) {
      input_begin_ = 0;
      input_end_ = static_cast<std::size_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : 0;
    if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) continue;
    // End of input, or an error such as EIO when the terminal hung up. A last
    // line without a line end still counts (a '\r' before the end is dropped).
    end_of_input_ = true;
    return error == 0 && taken;
  }
}

// The terminal echoed the typed line at (row, column). An echo that wrapped,
// maybe scrolled, or showed control keys as "^X" leaves the screen unlike the
// model: draw all of it anew. Otherwise the echo row is rewritten from the
// model from the echo on, since erase keys and keys typed ahead (while echo
// was off) can make the echo differ from the line.
void TerminalBackend::AfterEcho(int row, int column, std::string_view line, bool fits) {
  const bool printable = std::all_of(line.begin(), line.end(), IsPrintable);
  if (!fits || !printable) {
    full_repaint_ = true;
    return;
  }
  MarkUnknown(row, column);
}

void TerminalBackend::MarkUnknown(int row, int from_column) {
  std::fill(shown_[row].begin() + from_column, shown_[row].end(), kUnknownCell);
  // The line end of the echo moved the cursor to the next row.
  if (row < kRows) shown_[row + 1].fill(kUnknownCell);
  cursor_ = {};
}

// ---- Clock ------------------------------------------------------------------

void TerminalBackend::NewDay(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  const long wall_seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  std::tm midnight = local;
  midnight.tm_hour = 0;
  midnight.tm_min = 0;
  midnight.tm_sec = 0;
  midnight.tm_isdst = -1;
  std::tm next = midnight;
  next.tm_mday += 1;
  day_start_ = std::mktime(&midnight);
  next_day_start_ = std::mktime(&next);
  // A zone where midnight does not exist on some day: fall back to the wall clock.
  if (day_start_ == -1 || next_day_start_ == -1 || day_start_ > now || next_day_start_ <= now) {
    day_start_ = now - wall_seconds;
    next_day_start_ = day_start_ + 86400;
  }
}

// White's search reads the clock at every leaf, so a coarse clock is used
// where there is one: it costs a few nanoseconds instead of some twenty, and
// its resolution (a few milliseconds) is far below the whole seconds shown.
#ifdef CLOCK_REALTIME_COARSE
constexpr clockid_t kPanelClock = CLOCK_REALTIME_COARSE;
#else
constexpr clockid_t kPanelClock = CLOCK_REALTIME;
#endif

float TerminalBackend::SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(kPanelClock, &now);
  if (now.tv_sec < day_start_ || now.tv_sec >= next_day_start_) NewDay(now.tv_sec);
  const double seconds = static_cast<double>(now.tv_sec - day_start_) + static_cast<double>(now.tv_nsec) * 1e-9;
  const auto day_length = static_cast<float>(next_day_start_ - day_start_);
  const auto reading = static_cast<float>(seconds);
  // Rounding to float must not reach the next midnight.
  return reading < day_length ? reading : std::nextafter(day_length, 0.0F);
}

void WriteQuietly(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace chess::console
