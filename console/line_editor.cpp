// The line editor of Black's prompt: a table of key bindings, and one short handler per command.
#include "console/line_editor.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace chess::console {

namespace {

using Command = LineEditor::Command;

constexpr std::string_view kBlankRow(
    "                                                                                ");
static_assert(kBlankRow.size() == kColumns);

bool IsBlankByte(char byte) { return byte == ' ' || byte == '\t'; }

struct Binding {
  char byte;
  Command command;
};

// The control keys the editor knows; every other control byte does nothing.
constexpr Binding kControlBindings[] = {
    {'\r', Command::kSubmit},     {'\n', Command::kSubmit},      {'\x01', Command::kHome},  // Ctrl-A
    {'\x02', Command::kLeft},     {'\x05', Command::kEnd},       {'\x06', Command::kRight},  // B, E, F
    {'\x0e', Command::kDown},     {'\x10', Command::kUp},        {'\x04', Command::kEndOrDelete},  // N, P, D
    {'\x08', Command::kBackspace}, {'\x7f', Command::kBackspace}, {'\x0b', Command::kEraseToEnd},  // H, DEL, K
    {'\x15', Command::kEraseLine}, {'\x17', Command::kEraseWord}, {'\x0c', Command::kRepaint},  // U, W, L
};

// The named keys, in the order of KeyName.
constexpr std::array<Command, 11> kNamedBindings = {
    Command::kNone,  Command::kInsert, Command::kNone /* control: the table above */,
    Command::kUp,    Command::kDown,   Command::kRight,
    Command::kLeft,  Command::kHome,   Command::kEnd,
    Command::kDelete, Command::kSubmit,
};
static_assert(static_cast<std::size_t>(KeyName::kEnter) + 1 == kNamedBindings.size());

Command CommandFor(Key key) {
  if (key.name != KeyName::kControl) return kNamedBindings[static_cast<std::size_t>(key.name)];
  for (const Binding& binding : kControlBindings)
    if (binding.byte == key.byte) return binding.command;
  return Command::kNone;
}

}  // namespace

// In the order of Command.
const LineEditor::Handler LineEditor::kHandlers[] = {
    &LineEditor::None,      &LineEditor::Insert,     &LineEditor::Left,       &LineEditor::Right,
    &LineEditor::Home,      &LineEditor::End,        &LineEditor::Up,         &LineEditor::Down,
    &LineEditor::Delete,    &LineEditor::Backspace,  &LineEditor::EraseLine,  &LineEditor::EraseWord,
    &LineEditor::EraseToEnd, &LineEditor::Repaint,   &LineEditor::Submit,     &LineEditor::EndOrDelete,
};

void ClearInputArea(Screen& screen) {
  const int row = screen.CursorRow();
  const int column = screen.CursorColumn();
  screen.Print(kBlankRow.substr(0, static_cast<std::size_t>(kColumns - column + 1)));
  screen.Locate(row, column);
}

void LineEditor::Begin(Screen& screen) {
  row_ = screen.CursorRow();
  column_ = screen.CursorColumn();
  width_ = kColumns - column_ + 1;
  line_.clear();
  cursor_ = 0;
  scroll_ = 0;
  history_index_ = history_.size();
  draft_.clear();
  Show(screen);
}

LineEditor::Outcome LineEditor::Press(chess::console::Key key, Screen& screen) {
  const Command command = CommandFor(key);
  return (this->*kHandlers[static_cast<std::size_t>(command)])(key.byte, screen);
}

LineEditor::Outcome LineEditor::Insert(char typed, Screen& screen) {
  if (cursor_ == line_.size()) {
    KeepByte(line_, typed);
    cursor_ = line_.size();
  } else if (FitsWithin(line_, typed)) {
    line_.insert(cursor_, 1, typed);
    ++cursor_;
  }
  return Show(screen);
}

LineEditor::Outcome LineEditor::MoveTo(std::size_t cursor, Screen& screen) {
  cursor_ = cursor;
  return Show(screen);
}

LineEditor::Outcome LineEditor::Left(char, Screen& screen) { return MoveTo(cursor_ > 0 ? cursor_ - 1 : 0, screen); }

LineEditor::Outcome LineEditor::Right(char, Screen& screen) {
  return MoveTo(std::min(cursor_ + 1, line_.size()), screen);
}

LineEditor::Outcome LineEditor::Home(char, Screen& screen) { return MoveTo(0, screen); }

LineEditor::Outcome LineEditor::End(char, Screen& screen) { return MoveTo(line_.size(), screen); }

LineEditor::Outcome LineEditor::Up(char, Screen& screen) {
  if (history_index_ > 0) Recall(history_index_ - 1);
  return Show(screen);
}

LineEditor::Outcome LineEditor::Down(char, Screen& screen) {
  if (history_index_ < history_.size()) Recall(history_index_ + 1);
  return Show(screen);
}

LineEditor::Outcome LineEditor::Delete(char, Screen& screen) {
  return cursor_ < line_.size() ? Erase(cursor_, cursor_ + 1, screen) : Show(screen);
}

LineEditor::Outcome LineEditor::Backspace(char, Screen& screen) {
  return cursor_ > 0 ? Erase(cursor_ - 1, cursor_, screen) : Show(screen);
}

LineEditor::Outcome LineEditor::EraseLine(char, Screen& screen) { return Erase(0, line_.size(), screen); }

// The word before the cursor, and the blanks after it.
LineEditor::Outcome LineEditor::EraseWord(char, Screen& screen) {
  std::size_t from = cursor_;
  while (from > 0 && IsBlankByte(line_[from - 1])) --from;
  while (from > 0 && !IsBlankByte(line_[from - 1])) --from;
  return Erase(from, cursor_, screen);
}

LineEditor::Outcome LineEditor::EraseToEnd(char, Screen& screen) { return Erase(cursor_, line_.size(), screen); }

// Ctrl-D: end of input on an empty line, else Delete.
LineEditor::Outcome LineEditor::EndOrDelete(char typed, Screen& screen) {
  return line_.empty() ? Outcome::kEndOfInput : Delete(typed, screen);
}

LineEditor::Outcome LineEditor::Erase(std::size_t from, std::size_t to, Screen& screen) {
  line_.erase(from, to - from);
  cursor_ = from;
  return Show(screen);
}

void LineEditor::Recall(std::size_t index) {
  if (history_index_ == history_.size()) draft_ = line_;
  history_index_ = index;
  line_ = index == history_.size() ? draft_ : history_[index];
  cursor_ = line_.size();
}

LineEditor::Outcome LineEditor::Submit(char, Screen& screen) {
  if (!line_.empty() && (history_.empty() || history_.back() != line_)) {
    history_.push_back(line_);
    if (history_.size() > kHistoryLines) history_.pop_front();
  }
  history_index_ = history_.size();
  draft_.clear();
  // The row as the line was typed, from its start, and the cursor on the next
  // row: what a terminal shows after a line is entered.
  screen.Locate(row_, column_);
  ClearInputArea(screen);
  screen.RecordEcho(line_);
  return Outcome::kSubmitted;
}

// Draws the part of the line around the cursor into the input area, blanks
// after it, and puts the screen's cursor in its place. A line longer than
// the area scrolls sideways; no room is left empty while text is hidden on
// the left.
LineEditor::Outcome LineEditor::Show(Screen& screen) {
  const auto width = static_cast<std::size_t>(width_);
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + width) scroll_ = cursor_ - width + 1;
  const std::size_t most = line_.size() + 1 > width ? line_.size() + 1 - width : 0;
  scroll_ = std::min(scroll_, most);
  const std::string_view shown = std::string_view(line_).substr(scroll_, width);
  screen.Locate(row_, column_);
  screen.Print(shown);
  screen.Print(kBlankRow.substr(0, width - shown.size()));
  screen.Locate(row_, column_ + static_cast<int>(cursor_ - scroll_));
  return Outcome::kEditing;
}

}  // namespace chess::console
