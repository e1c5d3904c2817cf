// The screen model and the platform operations the game calls.
#include "console/console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace chess::console {

namespace {

Backend* installed = nullptr;
Screen screen;
// Set from a signal handler: a lock-free atomic.
std::atomic<int> termination_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Used until a real back end is installed: shows nothing, reads nothing.
class NullBackend final : public Backend {
 public:
  void Present(const Screen&) override {}
  bool ReadLine(Screen&, std::string&) override { return false; }
  float SecondsSinceMidnight() override { return 0.0F; }
};
NullBackend null_backend;

}  // namespace

Screen::Screen() { Clear(); }

Screen::Screen(const Screen& other) { *this = other; }

Screen& Screen::operator=(const Screen& other) {
  if (this == &other) return *this;
  Settle();
  other.Settle();
  cells_ = other.cells_;
  row_ = other.row_;
  column_ = other.column_;
  pending_wrap_ = other.pending_wrap_;
  colour_ = other.colour_;
  beeps_ = other.beeps_;
  return *this;
}

void Screen::Defer(DeferredWriter writer) {
  if (deferred_ != writer) Settle();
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
  Settle();
  for (auto& row : cells_) row.fill(Cell{});
  row_ = 1;
  column_ = 1;
  pending_wrap_ = false;
}

void Screen::Locate(int row, int column) {
  Settle();
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  pending_wrap_ = false;
}

void Screen::SetColour(int index) {
  Settle();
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
  Settle();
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
  Settle();
  Print(text);
  LineEnd();
}

void Screen::PrintInteger(int value) {
  Settle();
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
  Settle();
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
  Settle();
  ++beeps_;
}

bool Screen::RecordEcho(std::string_view typed) {
  Settle();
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
  Settle();
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) text += cells_[row][c].ch;
  return text;
}

Screen& TheScreen() { return screen; }

void UseBackend(Backend& backend) {
  installed = &backend;
  screen = Screen{};
}

Backend& TheBackend() { return installed != nullptr ? *installed : null_backend; }

void RequestTermination(int signal_number) { termination_signal.store(signal_number); }

void ClearTerminationRequest() { termination_signal.store(0); }

int TerminationSignal() { return termination_signal.load(std::memory_order_relaxed); }

void CheckTermination() {
  const int signal_number = TerminationSignal();
  if (signal_number == 0) return;
  throw ProgramExit{kExitSignalBase + signal_number,
                    std::string("chess: ended by signal ") + std::to_string(signal_number)};
}

void ClearScreen() { screen.Clear(); }
void Locate(int row, int column) { screen.Locate(row, column); }
void SetColour(int index) { screen.SetColour(index); }
void Print(std::string_view text) { screen.Print(text); }
void PrintLine(std::string_view text) { screen.PrintLine(text); }
void PrintInteger(int value) { screen.PrintInteger(value); }
void NextZone() { screen.NextZone(); }
void Beep() { screen.Beep(); }

void InputLine(std::string_view prompt, std::string& line) {
  CheckTermination();
  screen.Print(prompt);
  screen.Print("? ");
  if (!TheBackend().ReadLine(screen, line)) {
    CheckTermination();
    throw ProgramExit{kExitEndOfInput, "chess: end of input at Black's prompt; game abandoned"};
  }
  CheckTermination();
}

float Clock() { return TheBackend().SecondsSinceMidnight(); }

void Idle() {
  CheckTermination();
  TheBackend().Idle(screen);
}

}  // namespace chess::console
