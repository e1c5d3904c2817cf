// The line editor of Black's prompt, and the plain line reader.
#include "console/line_editor.h"

#include <algorithm>
#include <string_view>

namespace chess::console {

namespace {

constexpr std::size_t kLeadingBlanksKept = 64;
constexpr std::string_view kBlankRow(
    "                                                                                ");
static_assert(kBlankRow.size() == kColumns);

constexpr unsigned char kEscapeByte = 0x1b;

bool IsBlankByte(char byte) { return byte == ' ' || byte == '\t'; }
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

bool AllBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Whether `byte` is a leading blank beyond the first kLeadingBlanksKept, which
// no line keeps.
bool DropsLeadingBlank(const std::string& line, char byte) {
  return IsBlankByte(byte) && line.size() >= kLeadingBlanksKept && AllBlank(line);
}

// The keypad's keys in the terminal's application mode, SS3 'j' to 'y'.
constexpr std::string_view kApplicationKeypad = "*+,-./0123456789";

}  // namespace

void KeepByte(std::string& line, char byte) {
  if (DropsLeadingBlank(line, byte)) return;
  if (line.size() < kMaxLineBytes - 1) {
    line.push_back(byte);
  } else if (!IsBlankByte(byte)) {
    if (line.size() == kMaxLineBytes - 1)
      line.push_back(byte);
    else
      line.back() = byte;
  }
}

// ---- The editor --------------------------------------------------------------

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

LineEditor::Outcome LineEditor::Key(char byte, Screen& screen) {
  const auto b = static_cast<unsigned char>(byte);
  const bool second_half_of_crlf = after_cr_ && b == '\n';
  after_cr_ = false;
  if (second_half_of_crlf) return Outcome::kEditing;

  char typed = 0;
  switch (sequence_) {
    case Sequence::kNone:
      return Ground(b, screen);
    case Sequence::kEscape:
      if (b == kEscapeByte) return Outcome::kEditing;  // Alt and a key that sends a sequence
      if (b == '[') {
        sequence_ = Sequence::kCsi;
        parameters_.clear();
        csi_started_ = false;
        csi_plain_ = true;
        return Outcome::kEditing;
      }
      if (b == 'O') {
        sequence_ = Sequence::kSs3;
        return Outcome::kEditing;
      }
      sequence_ = Sequence::kNone;
      // A control key after ESC acts as itself; Alt and any other key does nothing.
      return IsControl(b) ? Ground(b, screen) : Outcome::kEditing;
    case Sequence::kSs3:
      sequence_ = Sequence::kNone;
      if (IsControl(b)) return Ground(b, screen);
      {
        const Action action = Ss3Action(b, typed);
        return Apply(action, typed, screen);
      }
    case Sequence::kCsiLinux:  // the Linux console's F1 to F5: ESC [ [ and one byte
      sequence_ = Sequence::kNone;
      return IsControl(b) ? Ground(b, screen) : Outcome::kEditing;
    case Sequence::kCsi:
      if (!csi_started_ && b == '[') {
        sequence_ = Sequence::kCsiLinux;
        return Outcome::kEditing;
      }
      csi_started_ = true;
      if (b >= 0x30 && b <= 0x3f) {  // parameter bytes; '<' to '?' mark a private sequence
        if (b >= 0x3c) csi_plain_ = false;
        if (parameters_.size() < 16) parameters_ += static_cast<char>(b);
        return Outcome::kEditing;
      }
      if (b >= 0x20 && b <= 0x2f) {  // intermediate bytes: no key this editor knows
        csi_plain_ = false;
        return Outcome::kEditing;
      }
      if (b >= 0x40 && b <= 0x7e) {
        sequence_ = Sequence::kNone;
        return Apply(CsiAction(b), 0, screen);
      }
      // Anything else breaks the sequence off: ESC starts a new one, a control
      // key acts as itself, other bytes are dropped.
      sequence_ = Sequence::kNone;
      if (b == kEscapeByte) {
        sequence_ = Sequence::kEscape;
        return Outcome::kEditing;
      }
      return b < 0x20 ? Ground(b, screen) : Outcome::kEditing;
  }
  return Outcome::kEditing;
}

LineEditor::Outcome LineEditor::Ground(unsigned char byte, Screen& screen) {
  switch (byte) {
    case '\r':
      after_cr_ = true;
      return Submit(screen);
    case '\n':
      return Submit(screen);
    case kEscapeByte:
      sequence_ = Sequence::kEscape;
      return Outcome::kEditing;
    case 0x01:  // Ctrl-A
      return Apply(Action::kHome, 0, screen);
    case 0x02:  // Ctrl-B
      return Apply(Action::kLeft, 0, screen);
    case 0x05:  // Ctrl-E
      return Apply(Action::kEnd, 0, screen);
    case 0x06:  // Ctrl-F
      return Apply(Action::kRight, 0, screen);
    case 0x0e:  // Ctrl-N
      return Apply(Action::kDown, 0, screen);
    case 0x10:  // Ctrl-P
      return Apply(Action::kUp, 0, screen);
    case 0x04:  // Ctrl-D: end of input on an empty line, else Delete
      if (line_.empty()) return Outcome::kEndOfInput;
      return Apply(Action::kDelete, 0, screen);
    case 0x08:  // Ctrl-H and Backspace
    case 0x7f:
      if (cursor_ > 0) Erase(cursor_ - 1, cursor_);
      break;
    case 0x0b:  // Ctrl-K: to the end of the line
      Erase(cursor_, line_.size());
      break;
    case 0x15:  // Ctrl-U: the whole line
      Erase(0, line_.size());
      break;
    case 0x17: {  // Ctrl-W: the word before the cursor, and the blanks after it
      std::size_t from = cursor_;
      while (from > 0 && IsBlankByte(line_[from - 1])) --from;
      while (from > 0 && !IsBlankByte(line_[from - 1])) --from;
      Erase(from, cursor_);
      break;
    }
    case 0x0c:  // Ctrl-L
      return Outcome::kRepaint;
    default:
      if (byte < 0x20 || byte > 0x7e) return Outcome::kEditing;  // other bytes are ignored
      return Apply(Action::kInsert, static_cast<char>(byte), screen);
  }
  Show(screen);
  return Outcome::kEditing;
}

// The final byte of a cursor key, the same after CSI and after SS3.
LineEditor::Action LineEditor::CursorKey(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return Action::kUp;
    case 'B':
      return Action::kDown;
    case 'C':
      return Action::kRight;
    case 'D':
      return Action::kLeft;
    case 'H':
      return Action::kHome;
    case 'F':
      return Action::kEnd;
    default:
      return Action::kNone;
  }
}

// Cursor keys as xterm, VT220 and the Linux console send them; modifiers
// (as in ESC [ 1 ; 5 C) are ignored. Of the "ESC [ number ~" keys, Home, End
// and Delete; Insert, Page Up/Down, function keys and paste markers do nothing.
LineEditor::Action LineEditor::CsiAction(unsigned char final_byte) const {
  if (!csi_plain_) return Action::kNone;
  if (final_byte != '~') return CursorKey(final_byte);
  int first = 0;  // the first parameter: the key's number
  for (char ch : parameters_) {
    if (ch < '0' || ch > '9') break;
    first = first * 10 + (ch - '0');
  }
  switch (first) {
    case 1:
    case 7:
      return Action::kHome;
    case 4:
    case 8:
      return Action::kEnd;
    case 3:
      return Action::kDelete;
    default:
      return Action::kNone;
  }
}

// Cursor keys in the terminal's application mode, the keypad's Enter, and
// its digits and signs ('j' to 'y'); F1 to F4 and the rest do nothing.
LineEditor::Action LineEditor::Ss3Action(unsigned char final_byte, char& typed) {
  if (final_byte == 'M') return Action::kEnter;
  if (final_byte >= 'j' && final_byte <= 'y') {
    typed = kApplicationKeypad[final_byte - 'j'];
    return Action::kInsert;
  }
  return CursorKey(final_byte);
}

LineEditor::Outcome LineEditor::Apply(Action action, char typed, Screen& screen) {
  switch (action) {
    case Action::kNone:
      return Outcome::kEditing;
    case Action::kEnter:
      return Submit(screen);
    case Action::kInsert:
      Insert(typed);
      break;
    case Action::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case Action::kRight:
      if (cursor_ < line_.size()) ++cursor_;
      break;
    case Action::kHome:
      cursor_ = 0;
      break;
    case Action::kEnd:
      cursor_ = line_.size();
      break;
    case Action::kUp:
      if (history_index_ > 0) Recall(history_index_ - 1);
      break;
    case Action::kDown:
      if (history_index_ < history_.size()) Recall(history_index_ + 1);
      break;
    case Action::kDelete:
      if (cursor_ < line_.size()) Erase(cursor_, cursor_ + 1);
      break;
  }
  Show(screen);
  return Outcome::kEditing;
}

void LineEditor::Insert(char ch) {
  if (cursor_ == line_.size()) {
    KeepByte(line_, ch);
    cursor_ = line_.size();
    return;
  }
  // Within the line, only while there is room: a full line grows only at its end.
  if (line_.size() >= kMaxLineBytes - 1) return;
  if (DropsLeadingBlank(line_, ch)) return;
  line_.insert(cursor_, 1, ch);
  ++cursor_;
}

void LineEditor::Erase(std::size_t from, std::size_t to) {
  line_.erase(from, to - from);
  cursor_ = from;
}

void LineEditor::Recall(std::size_t index) {
  if (history_index_ == history_.size()) draft_ = line_;
  history_index_ = index;
  line_ = index == history_.size() ? draft_ : history_[index];
  cursor_ = line_.size();
}

LineEditor::Outcome LineEditor::Submit(Screen& screen) {
  if (!line_.empty() && (history_.empty() || history_.back() != line_)) {
    history_.push_back(line_);
    if (history_.size() > kHistoryLines) history_.pop_front();
  }
  history_index_ = history_.size();
  draft_.clear();
  // The row as the line was typed, from its start, and the cursor on the next
  // row: what a terminal shows after a line is entered.
  screen.Locate(row_, column_);
  screen.Print(kBlankRow.substr(0, static_cast<std::size_t>(width_)));
  screen.Locate(row_, column_);
  screen.RecordEcho(line_);
  return Outcome::kSubmitted;
}

// Draws the part of the line around the cursor into the input area, blanks
// after it, and puts the screen's cursor in its place. A line longer than
// the area scrolls sideways; no room is left empty while text is hidden on
// the left.
void LineEditor::Show(Screen& screen) {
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
}

// ---- Lines from a pipe or a file ----------------------------------------------

bool LineSplitter::Take(char byte) {
  taken_ = true;
  if (pending_cr_) {
    pending_cr_ = false;
    if (byte == '\n') return true;
    KeepByte(line_, '\r');
  }
  if (byte == '\r') {
    pending_cr_ = true;
    return false;
  }
  if (byte == '\n') return true;
  KeepByte(line_, byte);
  return false;
}

bool LineSplitter::Finish() {
  pending_cr_ = false;
  return taken_;
}

std::string LineSplitter::TakeLine() {
  std::string line = std::move(line_);
  line_.clear();
  taken_ = false;
  return line;
}

}  // namespace chess::console
