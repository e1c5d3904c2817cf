// The screen model: cells, cursor, colour, print zones and beeps.
#include "console/screen.h"

#include <algorithm>

namespace chess::console {

Screen::Screen() { Clear(); }

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
  row_ = 1;
  column_ = 1;
  pending_wrap_ = false;
}

void Screen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  pending_wrap_ = false;
}

void Screen::SetColour(int index) {
  colour_ = static_cast<std::int8_t>(index & 15);
}

void Screen::ScrollUp() {
  std::copy(cells_.begin() + 2, cells_.end(), cells_.begin() + 1);
  cells_[kRows].fill(Cell{});
}

void Screen::LineEnd() {
  pending_wrap_ = false;
  column_ = 1;
  if (row_ == kRows)
    ScrollUp();
  else
    ++row_;
}

void Screen::Put(char ch) {
  if (pending_wrap_) LineEnd();
  cells_[row_][column_] = Cell{ch, colour_};
  if (column_ == kColumns)
    pending_wrap_ = true;
  else
    ++column_;
}

void Screen::Print(std::string_view text) {
  // Text that fits in the rest of the row is copied in one pass; the cursor
  // lands after it, or stays on column 80 with the wrap pending. Longer text
  // (or text after a pending wrap) goes character by character.
  const int n = static_cast<int>(text.size());
  const int column = column_;
  if (pending_wrap_ || n > kColumns - column + 1) {
    for (char ch : text) Put(ch);
    return;
  }
  if (n == 0) return;
  Cell* cells = &cells_[row_][column];
  const std::int8_t colour = colour_;
  for (int i = 0; i < n; ++i) cells[i] = Cell{text[static_cast<std::size_t>(i)], colour};
  if (column + n - 1 == kColumns) {
    column_ = kColumns;
    pending_wrap_ = true;
  } else {
    column_ = column + n;
  }
}

void Screen::PrintLine(std::string_view text) {
  Print(text);
  LineEnd();
}

void Screen::PrintInteger(int value) {
  // Sign place, at most ten digits, trailing blank, built from the end.
  char text[12];
  int begin = 11;
  text[begin] = ' ';
  unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    text[--begin] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  text[--begin] = value < 0 ? '-' : ' ';
  Print(std::string_view(text + begin, static_cast<std::size_t>(12 - begin)));
}

void Screen::NextZone() {
  if (pending_wrap_) {
    LineEnd();
    return;
  }
  int next = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (next > kColumns)
    LineEnd();
  else
    column_ = next;
}

void Screen::Beep() {
  ++beeps_;
}

bool Screen::RecordEcho(std::string_view typed) {
  const int room = pending_wrap_ ? 0 : kColumns - column_ + 1;
  const bool fits = static_cast<int>(typed.size()) <= room;
  const int shown = std::min(static_cast<int>(typed.size()), room);
  for (int i = 0; i < shown; ++i) {
    const char ch = typed[static_cast<std::size_t>(i)];
    cells_[row_][column_ + i] = Cell{ch >= 0x20 && ch <= 0x7e ? ch : '?', colour_};
  }
  LineEnd();
  return fits;
}

std::string Screen::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) text += cells_[row][c].ch;
  return text;
}

}  // namespace chess::console
