// Owns line input: the prompt's line editor (line, cursor, history, key sequences), plain lines, the 4 KiB rule.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "console/console.h"

namespace chess::console {

// The most bytes of one input line that are kept: the first 4095 and, in the
// last place, the latest byte after them that is not a blank or tab, since
// Black's entry looks only at characters 1 to 3 and the last non-blank one.
inline constexpr std::size_t kMaxLineBytes = 4096;
// Lines kept for Up and Down, the oldest forgotten first.
inline constexpr std::size_t kHistoryLines = 100;

// Adds `byte` at the end of `line` by the 4 KiB rule above. Leading blanks
// beyond the first 64 are dropped, so that a long run of them cannot push
// the move's letters out of the kept part.
void KeepByte(std::string& line, char byte);

// Keys come in as bytes (escape sequences consumed whole, split across reads
// too), and the line is drawn into the screen model's input row: the rest of
// the prompt's row.
class LineEditor {
 public:
  enum class Outcome {
    kEditing,     // the line goes on
    kSubmitted,   // Enter: TakeLine() gives the line
    kEndOfInput,  // Ctrl-D on an empty line
    kRepaint,     // Ctrl-L: the whole screen is to be drawn anew
  };

  // A prompt has been written: the line starts empty at the screen's cursor,
  // and the rest of that row, the input area, is cleared.
  void Begin(Screen& screen);
  // One byte as the terminal sends it. Edits show on the screen at once.
  Outcome Key(char byte, Screen& screen);
  // The submitted line; the screen then shows it from its start, as typed,
  // with the cursor on the next row.
  std::string TakeLine() { return std::move(line_); }

  const std::string& Line() const { return line_; }
  std::size_t Cursor() const { return cursor_; }  // 0 .. Line().size()

 private:
  enum class Sequence { kNone, kEscape, kCsi, kCsiLinux, kSs3 };
  // What a key sequence asks for.
  enum class Action : unsigned char { kNone, kLeft, kRight, kHome, kEnd, kUp, kDown, kDelete, kEnter, kInsert };

  Outcome Ground(unsigned char byte, Screen& screen);
  static Action CursorKey(unsigned char final_byte);
  Action CsiAction(unsigned char final_byte) const;
  static Action Ss3Action(unsigned char final_byte, char& typed);
  Outcome Apply(Action action, char typed, Screen& screen);
  Outcome Submit(Screen& screen);
  void Insert(char ch);
  void Erase(std::size_t from, std::size_t to);
  void Recall(std::size_t index);
  void Show(Screen& screen);

  std::string line_;
  std::size_t cursor_ = 0;
  std::size_t scroll_ = 0;  // the first character shown
  int row_ = 1;             // the input area: from (row_, column_) to the row's end
  int column_ = 1;
  int width_ = kColumns;

  std::deque<std::string> history_;
  std::size_t history_index_ = 0;  // history_.size(): the line being typed
  std::string draft_;              // the line being typed, while an earlier one is shown

  Sequence sequence_ = Sequence::kNone;
  std::string parameters_;     // of the CSI being read (kept short)
  bool csi_started_ = false;   // a byte after "ESC [" was read
  bool csi_plain_ = true;      // no private marker or intermediate byte
  bool after_cr_ = false;      // a '\n' right after a '\r' ends no second line
};

// Splits bytes from a pipe or a file into lines: '\n' or "\r\n" ends one,
// bytes are kept as they come, within the 4 KiB rule.
class LineSplitter {
 public:
  // Takes one byte; returns true when it ended a line, now in Line().
  bool Take(char byte);
  // At the end of the input: whether a last line without its line end is
  // waiting in Line() (a '\r' just before the end is dropped).
  bool Finish();
  std::string TakeLine();

 private:
  std::string line_;
  bool taken_ = false;      // a byte of this line was taken
  bool pending_cr_ = false;  // a '\r' that is dropped if '\n' follows it
};

}  // namespace chess::console
