// The screen model: cells, cursor, colour, print zones, beeps and deferred text.
#include "console/screen.h"

#include <algorithm>

namespace chess::console {

Screen::Screen() { Clear(); }

Screen::Screen(const Screen& other) { *this = other; }

Screen& Screen::operator=(const Screen& other) {
  if (this == &other) return *this;
  PayDeferred();
  other.PayDeferred();
  cells_ = other.cells_;
  row_ = other.row_;
  column_ = other.column_;
  pending_wrap_ = other.pending_wrap_;
  colour_ = other.colour_;
  beeps_ = other.beeps_;
  return *this;
}

void Screen::Defer(DeferredWriter writer) {
  if (deferred_ != writer) PayDeferred();
  deferred_ = writer;
}

// Only a screen that has been written to owes text, and a constant one never
// has (a copy owes nothing), so the text may be written from a const access.
// The writer is taken first: what it calls on the screen finds nothing owed.
void Screen::WriteDeferred() const {
  const DeferredWriter writer = deferred_;
  deferred_ = nullptr;
  writer(const_cast<Screen&>(*this));
}

void Screen::Clear() {
  PayDeferred();
  for (auto& row : cells_) row.fill(Cell{});
  row_ = 1;
  column_ = 1;
  pending_wrap_ = false;
}

void Screen::Locate(int row, int column) {
  PayDeferred();
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  pending_wrap_ = false;
}

void Screen::SetColour(int index) {
  PayDeferred();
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
  PayDeferred();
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
  PayDeferred();
  Print(text);
  LineEnd();
}

void Screen::PrintInteger(int value) {
  PayDeferred();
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
  PayDeferred();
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
  PayDeferred();
  ++beeps_;
}

bool Screen::RecordEcho(std::string_view typed) {
  PayDeferred();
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
  PayDeferred();
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) text += cells_[row][c].ch;
  return text;
}

}  // namespace chess::console
