// Owns the thin terminal back end: the model shown on a real terminal, lines read from it, its stops, resizes and ways out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/frames.h"
#include "console/line_editor.h"
#include "console/modes.h"
#include "console/plain_lines.h"
#include "console/renderer.h"
#include "console/signals.h"
#include "console/write_loop.h"

namespace chess::console {

// The fewest steps of long work (FrameDue calls) between two looks at the clock.
inline constexpr unsigned kIdleCallsPerClockCheck = 256;

// The text of a terminal too small for the game: "the terminal is 70
// columns by 18 rows; ...", in the singular for 1. A side the terminal did
// not report is 0 and left out ("the terminal is 60 columns wide; ...").
std::string TooSmallMessage(int columns, int rows);

// Whether the terminal says it cannot draw: TERM is "dumb" (Emacs' M-x shell,
// some editors' and IDEs' consoles), where the screen's escape sequences
// would show as text and its rows run together. Any other TERM, or none, is
// taken to understand the ANSI sequences the game sends; no terminal
// description is looked up. Reading the variable opens no file.
bool TerminalCannotDraw();
inline constexpr std::string_view kCannotDrawMessage = "chess: the terminal cannot draw the board (TERM=dumb)";

class TerminalBackend final : public Backend {
 public:
  // Reads lines from input_fd and writes the screen to output_fd; either may
  // be a terminal, a pipe or a file. Nothing is written until the first frame.
  TerminalBackend(int input_fd, int output_fd);
  ~TerminalBackend() override;  // undoes Start when Finish and EndProgram were not called
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes over the terminal: refuses one smaller than 80x20, or one that
  // cannot draw where the screen is shown on a terminal (throws ProgramExit
  // kExitTerminalTooSmall), installs the signal handlers, waits
  // (stopped, as a background job) until the game is in the terminal's
  // foreground, and when the input is a terminal sets its modes for the line
  // editor. One back end at a time may be started.
  void Start();
  // Shows the last screen, resets colours, shows the cursor and leaves it on
  // column 1 of the game's last row, and gives the input terminal its modes
  // back. After a termination request only the short reset is sent, within
  // a bounded wait; in the background nothing. Writes nothing when nothing
  // was ever shown. Never throws.
  void Finish(const Screen& screen) noexcept;
  // The program's last step after Finish: writes the exit's message (or the
  // termination's) on standard error, where a closed one changes nothing,
  // puts the signal handlers back, and dies by the termination signal if one
  // was requested; otherwise returns the exit's status.
  int EndProgram(const ProgramExit& exit) noexcept;

  void Present(const Screen& screen) override;
  bool FrameDue() override;
  // A game in the background draws nothing: it waits, stopped, for `fg`.
  void ShowFrame(const Screen& screen) override;
  bool ReadLine(Screen& screen, std::string& line) override;
  float SecondsSinceMidnight() override { return clock_.Now(); }

  std::uint64_t BytesSent() const { return bytes_sent_; }
  std::uint64_t Frames() const { return frames_; }  // frames that sent something
  int TerminalRows() const { return renderer_.Rows(); }
  int TerminalColumns() const { return renderer_.Columns(); }
  bool EditsLines() const { return edits_lines_; }  // the line editor reads the input

 private:
  enum class Input { kBytes, kSignal, kEnd };

  void QuerySize();
  bool SendLastFrame(const Screen& screen);
  void NoteResetForFault();
  void MakeRoomForClosingLine();
  WriteOutcome Send(WritePolicy policy, int input_fd = -1);
  void RenderFrame(const Screen& screen);
  bool ShowEditedFrame(Screen& screen, std::string& line);
  [[noreturn]] void OutputFailed(int error) const;
  void HandleEvents();
  void Stop();
  void Regain();
  void DrainInput();
  bool FollowTerminal(const Screen& screen);
  Input ReadSome(int timeout_ms = -1);
  Input ReadKeys();
  bool EditLine(Screen& screen, std::string& line);
  bool PlainLine(Screen& screen, std::string& line);
  bool TakeTypedKeys(Screen& screen, std::string& line);
  bool EndPlainInput(Screen& screen, std::string& line);
  void RestoreTerminal() noexcept;

  // Bytes read but not yet used; twice the terminal's own input buffer, so
  // that what waits there at a stop fits after what is left here. Not
  // zeroed, since only bytes read() has written are used, and first, so that
  // the pages it leaves untouched lie together: no memory of the game's.
  std::array<char, 8192> input_;
  int input_fd_;
  int output_fd_;
  bool output_is_device_;  // found at the start: a terminal that hangs up is still one
  bool errors_on_screen_;  // standard error is the terminal the screen goes to
  int size_fd_ = -1;  // the terminal whose size counts, or -1 (the model's size is taken)
  int job_fd_ = -1;   // the terminal whose foreground the game needs, or -1
  bool started_ = false;
  bool edits_lines_ = false;

  Renderer renderer_;
  TerminalModes modes_;
  LineEditor editor_;
  LineSplitter splitter_;
  FramePacer pacer_;
  DayClock clock_;
  std::string out_;  // the bytes being sent
  std::size_t out_sent_ = 0;  // how many of them went out
  bool repaint_asked_ = false;  // a key read while a frame was sent asked for a repaint
  std::string fault_reset_;  // what a fault's handler sends, made by the renderer

  std::uint64_t bytes_sent_ = 0;
  std::uint64_t frames_ = 0;
  unsigned idle_calls_ = 0;
  std::int64_t last_key_ns_ = 0;  // when keys were last read (monotonic)
  int fault_reset_row_ = 0;       // the row a fault's short reset leaves the cursor on, or 0
  int reported_rows_ = 0;         // the size the terminal last reported; 0: a side it did not report
  int reported_columns_ = 0;

  std::size_t input_begin_ = 0;
  std::size_t input_end_ = 0;
  bool end_of_input_ = false;
};

}  // namespace chess::console
