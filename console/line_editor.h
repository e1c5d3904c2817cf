// Owns line editing at the prompt: keys to the line, its cursor and history, drawn into the screen model.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "console/keys.h"
#include "console/line_limit.h"
#include "console/screen.h"

namespace chess::console {

// Lines kept for Up and Down, the oldest forgotten first.
inline constexpr std::size_t kHistoryLines = 100;

// The line is drawn into the screen model's input row (the rest of the
// prompt's row); keys come as bytes through a KeyDecoder, and each key does
// what its binding says.
class LineEditor {
 public:
  enum class Outcome {
    kEditing,     // the line goes on
    kSubmitted,   // Enter: TakeLine() gives the line
    kEndOfInput,  // Ctrl-D on an empty line
    kRepaint,     // Ctrl-L: the whole screen is to be drawn anew
  };
  // What a key does.
  enum class Command : unsigned char {
    kNone, kInsert, kLeft, kRight, kHome, kEnd, kUp, kDown, kDelete, kBackspace,
    kEraseLine, kEraseWord, kEraseToEnd, kRepaint, kSubmit, kEndOrDelete,
  };

  // A prompt has been written: the line starts empty at the screen's cursor,
  // and the rest of that row, the input area, is cleared.
  void Begin(Screen& screen);
  // One byte as the terminal sends it. Edits show on the screen at once.
  Outcome Key(char byte, Screen& screen) { return Press(decoder_.Decode(static_cast<unsigned char>(byte)), screen); }
  // Whether the bytes so far began an escape sequence that has not ended.
  bool InSequence() const { return decoder_.InSequence(); }
  // No byte came for that sequence for kEscapeTimeoutMilliseconds: it ends,
  // and what comes next is typed as usual.
  void EndSequence() { decoder_.EndSequence(); }
  // One decoded key.
  Outcome Press(chess::console::Key key, Screen& screen);
  // The submitted line; the screen then shows it from its start, as typed,
  // with the cursor on the next row.
  std::string TakeLine() { return std::move(line_); }

  const std::string& Line() const { return line_; }
  std::size_t Cursor() const { return cursor_; }  // 0 .. Line().size()
  int InputColumn() const { return column_; }     // where the line's window starts on its row

 private:
  using Handler = Outcome (LineEditor::*)(char typed, Screen& screen);
  static const Handler kHandlers[static_cast<int>(Command::kEndOrDelete) + 1];  // in the order of Command

  Outcome None(char, Screen&) { return Outcome::kEditing; }
  Outcome Insert(char typed, Screen& screen);
  Outcome Left(char, Screen& screen);
  Outcome Right(char, Screen& screen);
  Outcome Home(char, Screen& screen);
  Outcome End(char, Screen& screen);
  Outcome Up(char, Screen& screen);
  Outcome Down(char, Screen& screen);
  Outcome Delete(char, Screen& screen);
  Outcome Backspace(char, Screen& screen);
  Outcome EraseLine(char, Screen& screen);
  Outcome EraseWord(char, Screen& screen);
  Outcome EraseToEnd(char, Screen& screen);
  Outcome Repaint(char, Screen&) { return Outcome::kRepaint; }
  Outcome Submit(char, Screen& screen);
  Outcome EndOrDelete(char, Screen& screen);

  Outcome Erase(std::size_t from, std::size_t to, Screen& screen);
  Outcome MoveTo(std::size_t cursor, Screen& screen);
  void Recall(std::size_t index);
  Outcome Show(Screen& screen);

  KeyDecoder decoder_;
  std::string line_;
  std::size_t cursor_ = 0;
  std::size_t scroll_ = 0;  // the first character shown
  int row_ = 1;             // the input area: from (row_, column_) to the row's end
  int column_ = 1;
  int width_ = kColumns;

  std::deque<std::string> history_;
  std::size_t history_index_ = 0;  // history_.size(): the line being typed
  std::string draft_;              // the line being typed, while an earlier one is shown
};

// Blanks the rest of the cursor's row and leaves the cursor where it was:
// the input area before a line is read.
void ClearInputArea(Screen& screen);

}  // namespace chess::console
