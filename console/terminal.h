// The real-terminal back end: shows the screen model on a terminal (or any
// output: a pipe, a file) with ANSI escape sequences, reads Black's lines with
// the terminal's own line editing, and reads the local clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "console/console.h"

namespace chess::console {

// The most bytes of one input line that are kept: the first 4095 and, in the
// last place, the latest byte after them that is not a blank or tab, since
// Black's entry looks only at characters 1 to 3 and the last non-blank one.
inline constexpr std::size_t kMaxLineBytes = 4096;
// Rows the game writes; the terminal must have at least these.
inline constexpr int kGameRows = 20;
// The fewest Idle calls between two frames during long work, and the least time.
inline constexpr unsigned kIdleCallsPerClockCheck = 256;
inline constexpr std::int64_t kFrameIntervalNanoseconds = 40'000'000;  // 25 frames a second

class TerminalBackend final : public Backend {
 public:
  // Reads lines from input_fd and writes the screen to output_fd; either may
  // be a terminal, a pipe or a file. Nothing is written until the first Present.
  TerminalBackend(int input_fd, int output_fd);
  ~TerminalBackend() override;  // undoes Start when Finish was not called
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes over the terminal: refuses one smaller than 80x20 (throws
  // ProgramExit kExitTerminalTooSmall), puts the input terminal in canonical
  // mode, installs the signal handlers. One backend at a time may be started.
  void Start();
  // Shows what the screen holds, resets colours, shows the cursor, leaves it
  // on row 20, column 1 and gives the terminal back as Start found it.
  // Writes nothing when nothing was ever shown. Never throws.
  void Finish(const Screen& screen) noexcept;

  void Present(const Screen& screen) override;
  void Idle(const Screen& screen) override;
  bool ReadLine(Screen& screen, std::string& line) override;
  float SecondsSinceMidnight() override;

  std::uint64_t BytesSent() const { return bytes_sent_; }
  std::uint64_t Frames() const { return frames_; }  // Presents that wrote something
  int TerminalRows() const { return terminal_rows_; }
  int TerminalColumns() const { return terminal_columns_; }

 private:
  struct Position {
    int row = 0;  // 0: the terminal's cursor position is not known
    int column = 0;
  };

  void QuerySize();
  void Render(const Screen& screen, bool before_input);
  void BeginFullRepaint();
  void RenderRow(const Screen& screen, int row);
  void Emit(int row, int column, Cell cell);
  void MoveTo(int row, int column);
  void SetTerminalColour(int colour);
  void Send();
  bool WaitForInput();
  bool LineFromInput(Screen& screen, std::string& line, bool& echo_damaged);
  void AfterEcho(int row, int column, std::string_view line, bool fits);
  void MarkUnknown(int row, int from_column);
  void SetInputEcho(bool on);
  bool RepaintRequested() const;
  void RestoreTerminal() noexcept;
  void NewDay(std::time_t now);

  int input_fd_;
  int output_fd_;
  bool input_is_terminal_ = false;
  bool output_is_terminal_ = false;
  bool input_echoes_on_output_ = false;  // the input terminal is the output terminal
  bool started_ = false;

  // What the terminal shows, as far as this back end knows: [row][column], 1-based.
  std::array<std::array<Cell, kColumns + 1>, kRows + 1> shown_{};
  Position cursor_;
  int terminal_colour_;  // the SGR foreground last sent, or unknown
  bool full_repaint_ = true;
  std::uint64_t beeps_sent_ = 0;
  int terminal_rows_ = kRows;
  int terminal_columns_ = kColumns;
  std::string out_;  // the frame being built

  std::uint64_t bytes_sent_ = 0;
  std::uint64_t frames_ = 0;
  unsigned idle_calls_ = 0;
  std::int64_t last_frame_ns_ = 0;

  std::array<char, 4096> input_{};  // bytes read but not yet taken into a line
  std::size_t input_begin_ = 0;
  std::size_t input_end_ = 0;
  bool end_of_input_ = false;

  std::time_t day_start_ = 0;  // epoch second of the last local midnight
  std::time_t next_day_start_ = 0;
};

// Writes all of `text` to `fd`, going on after interruptions and giving up
// silently on any other error. Safe to call from a signal handler.
void WriteQuietly(int fd, const char* text, std::size_t length);

}  // namespace chess::console
