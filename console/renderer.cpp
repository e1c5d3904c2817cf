// The renderer: model and shadow in, ANSI bytes out.
#include "console/renderer.h"

#include <algorithm>

namespace chess::console {

namespace {

// Palette index -> SGR foreground code. The palette's order is not ANSI's.
constexpr std::array<int, 16> kSgrForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kSgrStartingColour = 39;  // the terminal's own foreground
constexpr int kSgrBlackBackground = 40;
constexpr int kSgrStartingBackground = 49;  // the terminal's own background
// A terminal colour nobody knows (at the start, after a stop): the next cell
// that needs a colour sends it.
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

// Whether the terminal, showing `shown`, already shows `wanted`. Blanks look
// alike whatever their colour.
bool Shows(const Cell& shown, const Cell& wanted) {
  if (shown.colour == kUnknownColour || shown.colour == kUnpainted) return false;
  if (shown.ch == ' ' && wanted.ch == ' ') return true;
  return shown == wanted;
}

// The foreground a cell's colour is sent as: the starting colour is the
// terminal's own, but light grey on the black background.
int SentColour(int colour, bool painted) {
  return painted && colour == kStartingColour ? kStartingColourOnBlack : colour;
}

int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

// Bytes of the shortest cursor position sequence for (row, column).
int CupLength(int row, int column) {
  if (column == 1) return row == 1 ? 3 : 3 + Digits(row);
  return 4 + Digits(row) + Digits(column);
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

Renderer::Renderer() : terminal_colour_(kUnknownColour), terminal_background_(kUnknownColour) {}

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
  terminal_colour_ = kUnknownColour;
  terminal_background_ = kUnknownColour;
}

void Renderer::CancelCutSequence(std::string& out) {
  if (!cut_) return;
  out += kCancel;
  cut_ = false;
}

// The terminal may come with attributes an earlier program left (reverse,
// underline, a background) and modes: the repaint starts from the terminal's
// defaults, so the clear leaves every cell in the terminal's own background,
// and the painted rows are then written in full.
void Renderer::BeginFullRepaint(std::string& out) {
  CancelCutSequence(out);
  out += kDefaultAttributes;
  out += kModeResets;
  out += "\x1b[H\x1b[2J";
  for (int row = 0; row <= kRows; ++row)
    for (int column = 0; column <= kColumns; ++column)
      shown_[row][column] = row >= 1 && column >= 1 && Painted(row, column) ? kUnpaintedBlank : kBlank;
  cursor_ = {1, 1};
  terminal_colour_ = kStartingColour;
  terminal_background_ = kStartingColour;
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
  for (int row = 1; row <= rows; ++row) RenderRow(screen, row, out);
  EndInDefaultAttributes(out);
  MoveTo(std::min(screen.CursorRow(), rows), std::min(screen.CursorColumn(), std::min(kColumns, columns_)), out);
  SendBeeps(screen, out);
  if (!out.empty()) ever_drew_ = true;
}

// A game killed between frames, or whose closing reset goes into a dead
// pipe, leaves the terminal's next lines uncoloured.
void Renderer::EndInDefaultAttributes(std::string& out) {
  if (terminal_colour_ == kStartingColour && terminal_background_ == kStartingColour) return;
  out += kDefaultAttributes;
  terminal_colour_ = kStartingColour;
  terminal_background_ = kStartingColour;
}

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
  terminal_colour_ = kStartingColour;
  terminal_background_ = kStartingColour;
  cursor_ = {row, 1};
  ever_drew_ = true;
}

void Renderer::FaultReset(std::string& out) const {
  out += kCancel;
  AppendResetTo(out, std::min(kGameRows, rows_));
}

void Renderer::RenderRow(const Screen& screen, int row, std::string& out) {
  int last = std::min(kColumns, columns_);
  // Writing the terminal's bottom-right cell can scroll the whole screen.
  if (row == rows_ && last == columns_) --last;
  if (row <= kPaintedRows)
    RenderPaintedRow(screen, row, last, out);
  else
    RenderPlainRow(screen, row, last, out);
}

// Every cell that differs is written, blanks included: an erase would fill
// them with the terminal's own background on a terminal without
// background-colour erase, and beyond column 80 on a wider one.
void Renderer::RenderPaintedRow(const Screen& screen, int row, int last, std::string& out) {
  for (int column = 1; column <= last; ++column) {
    const Cell wanted = Rendered(screen.At(row, column));
    if (!Shows(shown_[row][column], wanted)) Emit(row, column, wanted, out);
  }
}

void Renderer::RenderPlainRow(const Screen& screen, int row, int last, std::string& out) {
  int last_ink = 0;  // the last column that shows a character
  for (int column = last; column >= 1; --column) {
    if (Rendered(screen.At(row, column)).ch != ' ') {
      last_ink = column;
      break;
    }
  }
  for (int column = 1; column <= last_ink; ++column) {
    const Cell wanted = Rendered(screen.At(row, column));
    if (!Shows(shown_[row][column], wanted)) Emit(row, column, wanted, out);
  }

  // Beyond the last character the row must be blank: erase to its end, in
  // the terminal's own background, when that is shorter than writing blanks.
  int first_stale = 0;
  int last_stale = 0;
  for (int column = last_ink + 1; column <= last; ++column) {
    if (Shows(shown_[row][column], kBlank)) continue;
    if (first_stale == 0) first_stale = column;
    last_stale = column;
  }
  if (first_stale == 0) return;
  if (last_stale - first_stale + 1 > 3) {
    MoveTo(row, first_stale, out);
    SetTerminalColours(terminal_colour_, kStartingColour, out);
    out += "\x1b[K";
    std::fill(shown_[row].begin() + first_stale, shown_[row].end(), kBlank);
    return;
  }
  for (int column = first_stale; column <= last_stale; ++column) {
    if (!Shows(shown_[row][column], kBlank)) Emit(row, column, kBlank, out);
  }
}

void Renderer::Emit(int row, int column, Cell cell, std::string& out) {
  MoveTo(row, column, out);
  const bool painted = Painted(row, column);
  int colour = terminal_colour_;  // a blank shows no foreground
  if (cell.ch != ' ') colour = SentColour(cell.colour, painted);
  SetTerminalColours(colour, painted ? kBackgroundColour : kStartingColour, out);
  out += cell.ch;
  shown_[row][column] = cell;
  // After the terminal's last column the cursor waits to wrap: its place is
  // then better set anew.
  if (column < columns_)
    cursor_ = {row, column + 1};
  else
    cursor_ = {};
}

// One SGR sequence for whatever of the foreground and the background differs
// from what the terminal has.
void Renderer::SetTerminalColours(int colour, int background, std::string& out) {
  const bool foreground_differs = colour != terminal_colour_ && colour != kUnknownColour;
  const bool background_differs = background != terminal_background_;
  if (!foreground_differs && !background_differs) return;
  out += "\x1b[";
  if (background_differs) {
    AppendNumber(out, background == kBackgroundColour ? kSgrBlackBackground : kSgrStartingBackground);
    terminal_background_ = background;
    if (foreground_differs) out += ';';
  }
  if (foreground_differs) {
    AppendNumber(out, colour == kStartingColour ? kSgrStartingColour : kSgrForeground[colour & 15]);
    terminal_colour_ = colour;
  }
  out += 'm';
}

void Renderer::MoveTo(int row, int column, std::string& out) {
  if (cursor_.row == row && cursor_.column == column) return;
  if (cursor_.row == row && cursor_.column > 0 && cursor_.column < column &&
      column - cursor_.column <= CupLength(row, column)) {
    // A short run of unchanged cells: writing them again is shorter than a
    // cursor sequence, if they need no colour change.
    bool rewritable = true;
    for (int c = cursor_.column; c < column && rewritable; ++c) {
      const Cell& shown = shown_[row][c];
      const bool painted = Painted(row, c);
      rewritable = shown.colour != kUnknownColour && shown.colour != kUnpainted &&
                   (painted ? kBackgroundColour : kStartingColour) == terminal_background_ &&
                   (shown.ch == ' ' || SentColour(shown.colour, painted) == terminal_colour_);
    }
    if (rewritable) {
      for (int c = cursor_.column; c < column; ++c) out += shown_[row][c].ch;
      cursor_.column = column;
      return;
    }
  }
  if (cursor_.row == row && column == 1) {
    out += '\r';
  } else {
    AppendCursorPosition(out, row, column);
  }
  cursor_ = {row, column};
}

}  // namespace chess::console
