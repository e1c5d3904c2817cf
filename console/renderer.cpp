// The renderer: model and shadow in, ANSI bytes out.
#include "console/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace chess::console {

namespace {

// Writes the decimal digits of `value` (not negative) at `to`; returns how
// many (at most 10).
int WriteDecimal(char* to, int value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) to[i] = digits[n - 1 - i];
  return n;
}

}  // namespace

// The parameters of one SGR sequence, built without the heap.
class SgrParameters {
 public:
  void Add(int code) {
    if (length_ > 0) text_[length_++] = ';';
    length_ += WriteDecimal(text_ + length_, code);
  }
  std::string_view Text() const { return {text_, static_cast<std::size_t>(length_)}; }
  int Length() const { return length_; }

 private:
  char text_[16] = {};
  int length_ = 0;
};

namespace {

// Palette index -> SGR foreground code. The palette's order is not ANSI's.
constexpr std::array<int, 16> kSgrForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kSgrStartingColour = 39;  // the terminal's own foreground
constexpr int kSgrBlackBackground = 40;
constexpr int kSgrStartingBackground = 49;  // the terminal's own background
// A shadow cell whose look on the terminal nobody knows.
constexpr int kUnknownColour = -2;
constexpr Cell kBlank{' ', kStartingColour};
// A painted cell that a clear left in the terminal's own background: it must
// be written before it shows the model, blank or not.
constexpr int kUnpainted = -3;
constexpr Cell kUnpaintedBlank{' ', kUnpainted};
// CAN: ends an escape sequence that a cut frame left half sent; a terminal
// shows nothing for it.
constexpr char kCancel = '\x18';
// SGR 0: every attribute back to the terminal's own.
constexpr std::string_view kDefaultAttributes = "\x1b[0m";
constexpr int kSgrBold = 1;
constexpr int kSgrNotBold = 22;
// The modes an earlier program may have left (a `cat` of a binary file, a
// program killed before it tidied up), undone by every full repaint with
// sequences the Linux console knows as well as xterm: the ASCII set in G0
// and G1, G0 shifted in (else lower-case letters show as line glyphs),
// insert mode off (else every write shifts the rest of its row), origin mode
// off and the whole screen as the scroll region (else every row lands
// elsewhere), autowrap on, and the cursor shown. The ways out leave them so.
constexpr std::string_view kModeResets = "\x1b(B\x1b)B\x0f\x1b[4l\x1b[?6l\x1b[r\x1b[?7h\x1b[?25h";

bool IsPrintable(char ch) { return ch >= 0x20 && ch <= 0x7e; }

// What a model cell looks like on the terminal: control and non-ASCII bytes
// are never sent raw.
Cell Rendered(Cell cell) {
  if (!IsPrintable(cell.ch)) cell.ch = '?';
  return cell;
}

// Whether the terminal, showing `shown`, already shows `wanted` in the same
// place. Blanks look alike whatever their colour: a blank's look depends
// only on where it is.
bool Shows(const Cell& shown, const Cell& wanted) {
  if (shown.colour == kUnknownColour || shown.colour == kUnpainted) return false;
  if (shown.ch == ' ' && wanted.ch == ' ') return true;
  return shown == wanted;
}

// The first column from `from` up to `last` where two rows (1-based cells)
// differ, four cells at a time while it can; they differ within that range.
int FirstDifference(const Cell* a, const Cell* b, int from, int last) {
  static_assert(sizeof(Cell) == 2);
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  while (from + 3 <= last) {
    std::memcpy(&x, a + from, sizeof x);
    std::memcpy(&y, b + from, sizeof y);
    if (x != y) break;
    from += 4;
  }
  while (a[from] == b[from]) ++from;
  return from;
}

// The last column down to `first` where two rows differ; they differ there.
int LastDifference(const Cell* a, const Cell* b, int first, int last) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  while (last - 3 >= first) {
    std::memcpy(&x, a + last - 3, sizeof x);
    std::memcpy(&y, b + last - 3, sizeof y);
    if (x != y) break;
    last -= 4;
  }
  while (a[last] == b[last]) --last;
  return last;
}

// The last column of `row` on the black background (0 for none).
int LastPaintedColumn(int row) {
  if (row > kPaintedRows) return 0;
  return row == kInputRow ? kInputColumn - 1 : kColumns;
}

int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

void AppendNumber(std::string& out, int value) {
  char digits[10];
  out.append(digits, static_cast<std::size_t>(WriteDecimal(digits, value)));
}

// Bytes of the shortest cursor position sequence for (row, column).
int CupLength(int row, int column) {
  if (column == 1) return row == 1 ? 3 : 3 + Digits(row);
  return 4 + Digits(row) + Digits(column);
}

// Bytes of a relative cursor move by `count` cells (CUU, CUD, CUF, CUB):
// ESC [ A for one, ESC [ 5 A for more.
int StepLength(int count) { return count == 1 ? 3 : 3 + Digits(count); }

void AppendStep(std::string& out, int count, char direction) {
  out += "\x1b[";
  if (count != 1) AppendNumber(out, count);
  out += direction;
}

int SgrForeground(int colour) { return colour == kStartingColour ? kSgrStartingColour : kSgrForeground[colour & 15]; }
int SgrBackground(int background) {
  return background == kBackgroundColour ? kSgrBlackBackground : kSgrStartingBackground;
}

}  // namespace

void AppendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) AppendNumber(out, row);
  if (column != 1) {
    out += ';';
    AppendNumber(out, column);
  }
  out += 'H';
}

namespace {

// The short reset's own bytes, the only place they are written: colours back
// to the terminal's own, the cursor shown and on column 1 of `row`.
void AppendResetTo(std::string& out, int row) {
  out += kDefaultAttributes;
  out += "\x1b[?25h";
  AppendCursorPosition(out, row, 1);
}

}  // namespace

Renderer::Renderer() : terminal_known_(false) {}

void Renderer::SetSize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  full_repaint_ = true;
  notice_shown_ = false;  // a notice shown at the old size is drawn again at the new one
}

void Renderer::FrameCut(bool partly) {
  cut_ = cut_ || partly;
  full_repaint_ = true;
  cursor_ = {};
  terminal_known_ = false;
}

void Renderer::CancelCutSequence(std::string& out) {
  if (!cut_) return;
  out += kCancel;
  cut_ = false;
}

// The terminal may come with attributes an earlier program left (reverse,
// underline, a background) and modes: the repaint starts from the terminal's
// defaults, so the clear leaves every cell in the terminal's own background,
// and the painted cells are then written in full.
void Renderer::BeginFullRepaint(std::string& out) {
  CancelCutSequence(out);
  out += kDefaultAttributes;
  out += kModeResets;
  out += "\x1b[H\x1b[2J";
  for (int row = 0; row <= kRows; ++row)
    for (int column = 0; column <= kColumns; ++column)
      shown_[row][column] = row >= 1 && column >= 1 && Painted(row, column) ? kUnpaintedBlank : kBlank;
  cursor_ = {1, 1};
  terminal_ = Look{};
  terminal_known_ = true;
  full_repaint_ = false;
  notice_shown_ = false;
}

void Renderer::Frame(const Screen& screen, std::string& out) {
  if (Fits()) {
    Draw(screen, out);
    return;
  }
  if (!notice_shown_) {
    BeginFullRepaint(out);
    // The notice, cut to the terminal's width (its last cell left alone on a
    // one-row terminal, where writing it could scroll).
    const int room = columns_ - (rows_ <= 1 ? 1 : 0);
    out += kTooSmallNotice.substr(0, static_cast<std::size_t>(std::max(room, 0)));
    cursor_ = {};
    notice_shown_ = true;
    full_repaint_ = true;  // whatever the model holds is drawn anew once there is room
    ever_drew_ = true;
  }
  SendBeeps(screen, out);
}

void Renderer::FinalFrame(const Screen& screen, std::string& out) {
  if (notice_shown_) full_repaint_ = true;
  Draw(screen, out);
}

void Renderer::Draw(const Screen& screen, std::string& out) {
  if (full_repaint_) BeginFullRepaint(out);
  CancelCutSequence(out);
  const int rows = std::min(kRows, rows_);
  RenderRows(screen, rows, out);
  EndInDefaultAttributes(out);
  MoveTo(std::min(screen.CursorRow(), rows), std::min(screen.CursorColumn(), std::min(kColumns, columns_)), out);
  SendBeeps(screen, out);
  if (!out.empty()) ever_drew_ = true;
}

// A game killed between frames, or whose closing reset goes into a dead
// pipe, leaves the terminal's next lines uncoloured.
void Renderer::EndInDefaultAttributes(std::string& out) { SetTerminalLook(Look{}, out); }

// One BEL per beep, never merged. A fresh model counts from 0 again.
void Renderer::SendBeeps(const Screen& screen, std::string& out) {
  const std::uint64_t beeps = screen.Beeps();
  if (beeps < beeps_sent_) beeps_sent_ = beeps;
  out.append(static_cast<std::size_t>(beeps - beeps_sent_), '\a');
  beeps_sent_ = beeps;
}

void Renderer::ShortReset(std::string& out) {
  CancelCutSequence(out);
  const int row = std::min(kGameRows, rows_);
  AppendResetTo(out, row);
  terminal_ = Look{};
  terminal_known_ = true;
  cursor_ = {row, 1};
  ever_drew_ = true;
}

void Renderer::FaultReset(std::string& out) const {
  out += kCancel;
  AppendResetTo(out, std::min(kGameRows, rows_));
}

// A row whose cells all equal what the terminal was last sent costs one
// comparison of memory; a changed row is looked at only from its first to
// its last changed cell, so a frame costs what changed. The changed cells on
// the black background are written first, grouped by their look, then the
// input field and the rows below the game's.
void Renderer::RenderRows(const Screen& screen, int rows, std::string& out) {
  // The model's rows and the shadow's lie alike in memory: nothing changed
  // at all costs one comparison (a frame between two keys).
  static_assert(sizeof(shown_) == (kRows + 1) * (kColumns + 1) * sizeof(Cell));
  if (std::memcmp(&screen.At(1, 0), &shown_[1][0], static_cast<std::size_t>(rows) * (kColumns + 1) * sizeof(Cell)) == 0)
    return;
  Changes painted;  // the changed cells on black, row by row
  std::array<Span, kRows + 1> plain{};  // per row, the cells in the terminal's own colours, when any changed
  for (int row = 1; row <= rows; ++row) {
    int last = std::min(kColumns, columns_);
    // Writing the terminal's bottom-right cell can scroll the whole screen.
    if (row == rows_ && last == columns_) --last;
    // A row's cells lie together in memory, columns 1 to 80.
    const Cell* model = &screen.At(row, 0);
    const Cell* shown = &shown_[row][0];
    if (std::memcmp(model + 1, shown + 1, static_cast<std::size_t>(last) * sizeof(Cell)) == 0) continue;
    const int first = FirstDifference(model, shown, 1, last);
    const int end = LastDifference(model, shown, first, last);
    const int painted_end = std::min(LastPaintedColumn(row), last);
    if (first <= painted_end) painted.spans[painted.count++] = RowSpan{row, first, std::min(end, painted_end)};
    if (end > painted_end) plain[row] = Span{painted_end + 1, last};
  }
  if (painted.count > 0) RenderPaintedCells(screen, painted, out);
  for (int row = 1; row <= rows; ++row)
    if (plain[row].first != 0) RenderPlainCells(screen, row, plain[row].first, plain[row].last, out);
}

// Every cell that differs is written, blanks included: an erase would fill
// them with the terminal's own background on a terminal without
// background-colour erase, and beyond column 80 on a wider one. The cells
// are written one look at a time, each look's cells in the order of the
// screen: one change of attributes per look.
void Renderer::RenderPaintedCells(const Screen& screen, const Changes& changes, std::string& out) {
  // A few changed cells (a move, a figure of the panel) are written in two
  // orders, and the shorter is kept: one look at a time, or each next cell
  // the one that costs the fewest bytes to reach and colour from where the
  // last one left the cursor and the attributes.
  std::array<Position, kFewCells> cells;
  std::array<Cell, kFewCells> shown;
  int count = 0;
  for (int i = 0; i < changes.count && count <= kFewCells; ++i) {
    const RowSpan& span = changes.spans[static_cast<std::size_t>(i)];
    for (int column = span.first; column <= span.last && count <= kFewCells; ++column) {
      if (Shows(shown_[span.row][column], Rendered(screen.At(span.row, column)))) continue;
      if (count < kFewCells) {
        cells[static_cast<std::size_t>(count)] = Position{span.row, column};
        shown[static_cast<std::size_t>(count)] = shown_[span.row][column];
      }
      ++count;
    }
  }
  const std::size_t start = out.size();
  const Position cursor = cursor_;
  const Look look = terminal_;
  const bool known = terminal_known_;
  auto undo = [&] {
    out.resize(start);
    cursor_ = cursor;
    terminal_ = look;
    terminal_known_ = known;
    for (int i = 0; i < count; ++i)
      shown_[cells[static_cast<std::size_t>(i)].row][cells[static_cast<std::size_t>(i)].column] =
          shown[static_cast<std::size_t>(i)];
  };
  WriteByLook(screen, changes, out);
  if (count > 0 && count <= kFewCells) {
    const std::size_t by_look = out.size() - start;
    undo();
    WriteCheapestFirst(screen, cells, count, out);
    if (out.size() - start > by_look) {
      undo();
      WriteByLook(screen, changes, out);
    }
  }
  // What shows alike is the model's now: the rows compare equal at the next frame.
  for (int i = 0; i < changes.count; ++i) {
    const RowSpan& span = changes.spans[static_cast<std::size_t>(i)];
    for (int column = span.first; column <= span.last; ++column)
      shown_[span.row][column] = Rendered(screen.At(span.row, column));
  }
}

// Each next cell the one that costs the fewest bytes from where the last
// one left the cursor and the attributes; ties go by the order of the screen.
void Renderer::WriteCheapestFirst(const Screen& screen, std::array<Position, kFewCells> cells, int count,
                                  std::string& out) {
  for (int left = count; left > 0; --left) {
    int best = 0;
    int best_cost = 1 << 30;
    for (int i = 0; i < left; ++i) {
      const Position at = cells[static_cast<std::size_t>(i)];
      const int cost =
          MoveCost(at.row, at.column) + LookCost(LookOf(at.row, at.column, Rendered(screen.At(at.row, at.column))));
      if (cost < best_cost) {
        best_cost = cost;
        best = i;
      }
    }
    const Position at = cells[static_cast<std::size_t>(best)];
    Emit(at.row, at.column, Rendered(screen.At(at.row, at.column)), out);
    for (int i = best; i + 1 < left; ++i) cells[static_cast<std::size_t>(i)] = cells[static_cast<std::size_t>(i + 1)];
  }
}

// Many changed cells (a full repaint): one look at a time, each look's cells
// in the order of the screen.
void Renderer::WriteByLook(const Screen& screen, const Changes& changes, std::string& out) {
  const RowSpan* const begin = changes.spans.data();
  const RowSpan* const end = begin + changes.count;
  for (;;) {
    // The look to write next: the terminal's, else the first plain one,
    // else the first bold one (bold last, since undoing it costs bytes).
    bool any = false;
    bool current = false;
    Look look;
    for (const RowSpan* span = begin; span != end && !current; ++span)
      for (int column = span->first; column <= span->last; ++column) {
        const Cell wanted = Rendered(screen.At(span->row, column));
        if (Shows(shown_[span->row][column], wanted)) continue;
        const Look its = LookOf(span->row, column, wanted);
        if (!any || (look.bold && !its.bold)) look = its;
        any = true;
        if (terminal_known_ && its == terminal_) {
          look = its;
          current = true;
          break;
        }
      }
    if (!any) break;
    for (const RowSpan* span = begin; span != end; ++span)
      for (int column = span->first; column <= span->last; ++column) {
        const Cell wanted = Rendered(screen.At(span->row, column));
        if (!Shows(shown_[span->row][column], wanted) && LookOf(span->row, column, wanted) == look)
          Emit(span->row, column, wanted, out);
      }
  }
}

// The attributes a cell is drawn with. A blank beyond the painted cells and
// the input field (rows 20 to 25) shows no foreground and takes the one the
// terminal has.
Renderer::Look Renderer::LookOf(int row, int column, Cell cell) const {
  if (Painted(row, column)) {
    if (cell.ch == ' ') return Look{kBlankColour, kBackgroundColour, false};
    return Look{cell.colour == kStartingColour ? kStartingColourOnBlack : cell.colour, kBackgroundColour,
                cell.colour == kBoldColour};
  }
  if (InInputField(row, column)) return Look{};
  if (cell.ch == ' ') return Look{terminal_.colour, kStartingColour, terminal_.bold};
  return Look{cell.colour, kStartingColour, cell.colour == kBoldColour};
}

// Cells in the terminal's own background (the input field, the rows below
// the game's): written up to the last character, and beyond it erased to
// the row's end when that is shorter than writing blanks.
void Renderer::RenderPlainCells(const Screen& screen, int row, int first, int last, std::string& out) {
  int last_ink = first - 1;  // the last column that shows a character
  for (int column = last; column >= first; --column) {
    if (Rendered(screen.At(row, column)).ch != ' ') {
      last_ink = column;
      break;
    }
  }
  for (int column = first; column <= last_ink; ++column) {
    const Cell wanted = Rendered(screen.At(row, column));
    if (!Shows(shown_[row][column], wanted))
      Emit(row, column, wanted, out);
    else
      shown_[row][column] = wanted;
  }
  int first_stale = 0;
  int last_stale = 0;
  for (int column = last_ink + 1; column <= last; ++column) {
    if (Shows(shown_[row][column], kBlank)) continue;
    if (first_stale == 0) first_stale = column;
    last_stale = column;
  }
  if (first_stale != 0 && last_stale - first_stale + 1 > 3) {
    MoveTo(row, first_stale, out);
    SetTerminalLook(LookOf(row, first_stale, kBlank), out);
    out += "\x1b[K";
    std::fill(shown_[row].begin() + first_stale, shown_[row].end(), kBlank);
  } else if (first_stale != 0) {
    for (int column = first_stale; column <= last_stale; ++column)
      if (!Shows(shown_[row][column], kBlank)) Emit(row, column, kBlank, out);
  }
  // The blanks shown are the model's, whatever their colour: the row
  // compares equal at the next frame.
  for (int column = last_ink + 1; column <= last; ++column) shown_[row][column] = Rendered(screen.At(row, column));
}

void Renderer::Emit(int row, int column, Cell cell, std::string& out) {
  MoveTo(row, column, out);
  SetTerminalLook(LookOf(row, column, cell), out);
  out += cell.ch;
  shown_[row][column] = cell;
  // After the terminal's last column the cursor waits to wrap: its place is
  // then better set anew.
  if (column < columns_)
    cursor_ = {row, column + 1};
  else
    cursor_ = {};
}

// The parameters of an SGR sequence that gives `look`: the attributes that
// differ from what the terminal has, or (`reset`) a reset and the
// attributes that differ from the terminal's own, whichever is shorter.
void Renderer::LookChange(Look look, SgrParameters& changes, SgrParameters& from_reset, bool& reset) const {
  if (look.background != terminal_.background) changes.Add(SgrBackground(look.background));
  if (look.bold != terminal_.bold) changes.Add(look.bold ? kSgrBold : kSgrNotBold);
  if (look.colour != terminal_.colour) changes.Add(SgrForeground(look.colour));
  if (look.background != kStartingColour) from_reset.Add(SgrBackground(look.background));
  if (look.bold) from_reset.Add(kSgrBold);
  if (look.colour != kStartingColour) from_reset.Add(SgrForeground(look.colour));
  const int reset_length = from_reset.Length() == 0 ? 0 : from_reset.Length() + 2;  // "0;" first
  reset = !terminal_known_ || reset_length < changes.Length();
}

// Bytes SetTerminalLook sends for `look`.
int Renderer::LookCost(Look look) const {
  if (terminal_known_ && look == terminal_) return 0;
  SgrParameters changes;
  SgrParameters from_reset;
  bool reset = false;
  LookChange(look, changes, from_reset, reset);
  if (!reset) return 3 + changes.Length();
  return 3 + (from_reset.Length() == 0 ? 0 : from_reset.Length() + 2);
}

// One SGR sequence for the attributes that differ from what the terminal
// has, or a reset and the attributes that differ from the terminal's own,
// whichever is shorter.
void Renderer::SetTerminalLook(Look look, std::string& out) {
  if (terminal_known_ && look == terminal_) return;
  SgrParameters changes;
  SgrParameters from_reset;
  bool reset = false;
  LookChange(look, changes, from_reset, reset);
  out += "\x1b[";
  if (reset) {
    if (from_reset.Length() > 0) {
      out += "0;";
      out += from_reset.Text();
    }
  } else {
    out += changes.Text();
  }
  out += 'm';
  terminal_ = look;
  terminal_known_ = true;
}

// Whether the cells from `from` up to `to` (not included) can be written
// again as they are, to move the cursor forward: they show what this
// renderer knows, in the attributes the terminal has now.
int Renderer::ForwardCost(int row, int from, int to) const {
  const int step = StepLength(to - from);
  if (to - from >= step) return step;
  for (int c = from; c < to; ++c) {
    const Cell& shown = shown_[row][c];
    if (shown.colour == kUnknownColour || shown.colour == kUnpainted) return step;
    if (LookOf(row, c, shown) != terminal_) return step;
  }
  return to - from;
}

void Renderer::MoveForward(int row, int from, int to, std::string& out) {
  if (ForwardCost(row, from, to) < StepLength(to - from)) {
    for (int c = from; c < to; ++c) out += shown_[row][c].ch;
  } else {
    AppendStep(out, to - from, 'C');
  }
}

// The ways to (row, column) from where the cursor is, known and elsewhere:
// a cursor position, or steps (up or down, then left or right), a carriage
// return, backspaces, or cells written again as they are.
Renderer::Route Renderer::RouteTo(int row, int column) const {
  Route route;
  route.cup = CupLength(row, column);
  const int rows_apart = std::abs(row - cursor_.row);
  route.vertical = rows_apart == 0 ? 0 : StepLength(rows_apart);
  // Across the row: from the cursor's column, or from column 1 after a CR.
  if (column > cursor_.column) route.across = ForwardCost(row, cursor_.column, column);
  if (column < cursor_.column) route.across = std::min(cursor_.column - column, StepLength(cursor_.column - column));
  route.from_start = 1 + (column > 1 ? ForwardCost(row, 1, column) : 0);
  return route;
}

// The bytes of the shortest way there.
int Renderer::MoveCost(int row, int column) const {
  if (cursor_.row == row && cursor_.column == column) return 0;
  if (cursor_.row == 0) return CupLength(row, column);
  return RouteTo(row, column).Cost();
}

void Renderer::MoveTo(int row, int column, std::string& out) {
  if (cursor_.row == row && cursor_.column == column) return;
  if (cursor_.row == 0) {
    AppendCursorPosition(out, row, column);
    cursor_ = {row, column};
    return;
  }
  const Route route = RouteTo(row, column);
  const int rows_apart = std::abs(row - cursor_.row);
  if (route.Cost() == route.cup) {
    AppendCursorPosition(out, row, column);
  } else {
    if (rows_apart > 0) AppendStep(out, rows_apart, row > cursor_.row ? 'B' : 'A');
    if (route.from_start < route.across) {
      out += '\r';
      if (column > 1) MoveForward(row, 1, column, out);
    } else if (column > cursor_.column) {
      MoveForward(row, cursor_.column, column, out);
    } else if (column < cursor_.column) {
      const int back = cursor_.column - column;
      if (back <= StepLength(back))
        out.append(static_cast<std::size_t>(back), '\b');
      else
        AppendStep(out, back, 'D');
    }
  }
  cursor_ = {row, column};
}

}  // namespace chess::console
