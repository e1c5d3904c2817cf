// Owns the real terminal's back end: its descriptors and size, when to present, input bytes, the one write loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/console.h"
#include "console/frames.h"
#include "console/line_editor.h"
#include "console/renderer.h"
#include "console/signals.h"

namespace chess::console {

// The fewest Idle calls between two looks at the clock during long work.
inline constexpr unsigned kIdleCallsPerClockCheck = 256;
// After a termination request, the longest wait for the closing bytes of the
// screen, and again for the message on standard error.
inline constexpr std::int64_t kClosingWaitNanoseconds = 250'000'000;

// How a write goes on when something asks the program to stop or end.
enum class WritePolicy {
  kFrame,    // a frame: dropped at a termination request or a stop
  kMessage,  // the closing message: dropped at a termination request
  kClosing,  // after a termination request: tried until a short deadline
};
enum class WriteOutcome { kWritten, kDropped, kFailed };
struct WriteResult {
  WriteOutcome outcome = WriteOutcome::kWritten;
  int error = 0;  // errno, for kFailed
  std::size_t written = 0;
};

// The one write loop: writes all of `bytes` to `fd`, going on after
// interruptions and partial writes, waiting for room on a non-blocking
// output. On every pass it looks at the termination flag (and, for a frame,
// at a pending stop) and at the deadline, so that once a termination is
// requested no write waits more than kClosingWaitNanoseconds.
WriteResult WriteAll(int fd, std::string_view bytes, WritePolicy policy);

class TerminalBackend final : public Backend {
 public:
  // Reads lines from input_fd and writes the screen to output_fd; either may
  // be a terminal, a pipe or a file. Nothing is written until the first frame.
  TerminalBackend(int input_fd, int output_fd);
  ~TerminalBackend() override;  // undoes Start when Finish and EndProgram were not called
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes over the terminal: refuses one smaller than 80x20 (throws
  // ProgramExit kExitTerminalTooSmall), installs the signal handlers and,
  // when the input is a terminal, sets its modes for the line editor. One
  // back end at a time may be started.
  void Start();
  // Shows the last screen, resets colours, shows the cursor and leaves it on
  // column 1 of the game's last row, and gives the input terminal its modes
  // back. After a termination request only the short reset is sent, within
  // a bounded wait. Writes nothing when nothing was ever shown. Never throws.
  void Finish(const Screen& screen) noexcept;
  // The program's last step after Finish: writes the exit's message on
  // standard error (a closed one changes nothing), puts the signal handlers
  // back, and dies by the termination signal if one was requested; otherwise
  // returns the exit's status.
  int EndProgram(const ProgramExit& exit) noexcept;

  void Present(const Screen& screen) override;
  void Idle(const Screen& screen) override;
  bool ReadLine(Screen& screen, std::string& line) override;
  float SecondsSinceMidnight() override { return clock_.Now(); }

  std::uint64_t BytesSent() const { return bytes_sent_; }
  std::uint64_t Frames() const { return frames_; }  // frames that sent something
  int TerminalRows() const { return renderer_.Rows(); }
  int TerminalColumns() const { return renderer_.Columns(); }
  bool EditsLines() const { return modes_.Taken(); }  // the line editor reads the input

 private:
  enum class Input { kBytes, kSignal, kEnd };

  void QuerySize();
  void ShowFrame(const Screen& screen);
  WriteOutcome Send(WritePolicy policy);
  void HandleEvents();
  void Stop();
  bool Settle(const Screen& screen);
  Input ReadSome();
  bool EditLine(Screen& screen, std::string& line);
  bool PlainLine(Screen& screen, std::string& line);
  void RestoreTerminal() noexcept;

  int input_fd_;
  int output_fd_;
  int size_fd_ = -1;  // the terminal whose size counts, or -1 (the model's size is taken)
  bool started_ = false;
  bool finished_ = false;

  Renderer renderer_;
  TerminalModes modes_;
  LineEditor editor_;
  LineSplitter splitter_;
  FramePacer pacer_;
  DayClock clock_;
  std::string out_;  // the bytes being sent

  std::uint64_t bytes_sent_ = 0;
  std::uint64_t frames_ = 0;
  unsigned idle_calls_ = 0;

  std::array<char, 4096> input_{};  // bytes read but not yet used
  std::size_t input_begin_ = 0;
  std::size_t input_end_ = 0;
  bool end_of_input_ = false;
};

}  // namespace chess::console
