/*
 * Plays the part of a terminal: bytes fed in pass through a small state machine that updates a
 * grid of cells, a cursor, drawing modes and counters. Plain characters are drawn, while escape
 * sequences are gathered up to their final byte and then carried out; many that are not understood
 * are recorded instead of being dropped. The parsing state outlives a call to Feed, so a sequence
 * may be split between calls. The functions after the class compare the resulting grid with the
 * console's model or with another terminal and return a report that is empty when they agree. Rows
 * and columns count from 1.
 */
#include "tests/support/vt.h"

#include <algorithm>
#include <sstream>

#include "console/renderer.h"
#include "tests/support/prompt.h"

namespace chess::testing {

namespace {

// SGR foreground code -> palette index (the palette's order is not ANSI's).
int PaletteIndex(int sgr) {
  // Red, 31, becomes 4 and bright blue, 94, becomes 1 + 8 = 9. Codes that are no foreground colour
  // give a negative number, which callers test for.
  static constexpr int kNormal[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // 30..37
  if (sgr >= 30 && sgr <= 37) return kNormal[sgr - 30];
  if (sgr >= 90 && sgr <= 97) return kNormal[sgr - 90] + 8;
  return -2;
}

}  // namespace

// The scroll region starts out reaching the last row, so line feeds there scroll up to the bottom
// of the screen.
VtScreen::VtScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)), scroll_bottom_(rows) {}

// Stops at the right edge instead of going on in the next row, so the result may be shorter than
// `length`.
std::string VtScreen::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns_; ++c) text += Char(row, c);
  return text;
}

// Keeps the top left part that both sizes share. The cells are copied before the sizes change,
// because the old grid is laid out by the old column count. The cursor is pulled inside and the
// scroll region becomes the whole screen again.
void VtScreen::Resize(int rows, int columns) {
  std::vector<Cell> cells(static_cast<std::size_t>(rows * columns));
  for (int r = 1; r <= std::min(rows, rows_); ++r)
    for (int c = 1; c <= std::min(columns, columns_); ++c)
      cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))] = At(r, c);
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
  row_ = std::min(row_, rows_);
  column_ = std::min(column_, columns_);
  pending_wrap_ = false;
  scroll_top_ = 1;
  scroll_bottom_ = rows_;
}

void VtScreen::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    // Tested ahead of the state, so these two bytes cut off a sequence at any point, even in the
    // middle of its parameters.
    if (ch == '\x18' || ch == '\x1a') {  // CAN, SUB: any sequence ends, nothing is shown
      state_ = State::kText;
      ++cancels_;
      continue;
    }
    switch (state_) {
      case State::kText:
        if (ch == '\x1b') {
          state_ = State::kEscape;
        } else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
          Control(ch);
        } else {
          Text(ch);
        }
        break;
      case State::kEscape:
        Escape(ch);
        break;
      case State::kCharset:  // ESC ( or ESC ) and the set: '0' line drawing, 'B' ASCII
        line_drawing_[charset_slot_] = ch == '0';
        if (ch != '0' && ch != 'B') unknown_.push_back(std::string("charset ") + ch);
        state_ = State::kText;
        break;
      case State::kCsi:
        // A byte from '@' to '~' ends the sequence; what comes before it is stored. For ESC [ 2 ;
        // 5 H the stored text is "2;5" and the final byte is H.
        if (ch >= 0x40 && ch <= 0x7e) {
          Csi(ch);
          state_ = State::kText;
        } else {
          sequence_ += ch;
        }
        break;
    }
  }
}

void VtScreen::Escape(char ch) {
  // Back to text unless an introducer below says otherwise, so an unknown escape ends after this
  // one character.
  state_ = State::kText;
  if (ch == '[') {
    state_ = State::kCsi;
    sequence_.clear();
  } else if (ch == '(' || ch == ')') {
    state_ = State::kCharset;
    charset_slot_ = ch == '(' ? 0 : 1;
  } else {
    unknown_.push_back(std::string("ESC ") + ch);
  }
}

void VtScreen::Text(char ch) {
  // The wrap waits for the next character. On 80 columns the 80th leaves the cursor in column 80,
  // and only the 81st moves it to column 1 of the next row, so filling the last row does not
  // scroll by itself.
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = 1;
    LineFeed();
  }
  // The line-drawing set shows '_' to '~' as glyphs, lower-case letters among them.
  if (LineDrawing() && ch >= 0x5f && ch <= 0x7e) ch = static_cast<char>(ch | 0x80);
  // Goes from right to left so that each cell is read before it is overwritten.
  if (insert_mode_) {  // the rest of the row moves right, its last cell lost
    for (int c = columns_; c > column_; --c) At(row_, c) = At(row_, c - 1);
  }
  At(row_, column_) = Cell{ch, colour_, attributes_, background_};
  if (row_ == rows_ && column_ == columns_) ++bottom_right_writes_;
  // In the last column the cursor stays put. With autowrap off no wrap is noted either, and later
  // characters overwrite that cell.
  if (column_ < columns_)
    ++column_;
  else if (autowrap_)
    pending_wrap_ = true;
}

void VtScreen::Control(char ch) {
  switch (ch) {
    case '\a':
      ++bells_;
      break;
    case '\r':
      column_ = 1;
      pending_wrap_ = false;
      break;
    case '\n':
      // The column is kept; returning to column 1 takes a separate '\r'.
      LineFeed();
      pending_wrap_ = false;
      break;
    case '\b':
      if (column_ > 1) --column_;
      pending_wrap_ = false;
      break;
    case '\x0e':  // SO
      shifted_out_ = true;
      break;
    case '\x0f':  // SI
      shifted_out_ = false;
      break;
    default:
      unknown_.push_back("control " + std::to_string(static_cast<unsigned char>(ch)));
      break;
  }
}

// At the scroll region's last row the region scrolls up; below it the
// cursor moves down to the screen's last row and no further.
void VtScreen::LineFeed() {
  if (row_ != scroll_bottom_) {
    if (row_ < rows_) ++row_;
    return;
  }
  const auto row_start = [&](int row) { return cells_.begin() + (row - 1) * columns_; };
  // With a region of rows 3 to 10, rows 4 to 10 move to 3 to 9 and row 10 is erased. The copy
  // overlaps itself, which std::copy allows because the destination starts before the source. The
  // cursor stays on its row.
  std::copy(row_start(scroll_top_ + 1), row_start(scroll_bottom_ + 1), row_start(scroll_top_));
  std::fill(row_start(scroll_bottom_), row_start(scroll_bottom_ + 1), Erased());
  ++scrolls_;
}

// The cursor to the first column of the first row, which in origin mode is
// the scroll region's.
void VtScreen::Home() {
  row_ = origin_mode_ ? scroll_top_ : 1;
  column_ = 1;
  pending_wrap_ = false;
}

// CUP: in origin mode rows count from the scroll region's top, and stay in it.
void VtScreen::CursorTo(int row, int column) {
  // With a region of rows 5 to 20, row 3 means screen row 5 - 1 + 3 = 7, and row 30 stops at 20.
  if (origin_mode_)
    row_ = std::clamp(scroll_top_ - 1 + row, scroll_top_, scroll_bottom_);
  else
    row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
  pending_wrap_ = false;
}

// DECSTBM: the rows from the first parameter to the second scroll (the whole
// screen without parameters); the cursor goes home.
void VtScreen::SetScrollRegion() {
  const std::vector<int> p = Parameters();
  // Parameters gives -1 for one left out, so testing for above 0 treats a missing number and a 0
  // alike.
  const int top = p.size() > 0 && p[0] > 0 ? p[0] : 1;
  const int bottom = p.size() > 1 && p[1] > 0 ? std::min(p[1], rows_) : rows_;
  // A region needs at least two rows; otherwise the request is ignored and the cursor does not
  // move.
  if (top >= bottom) return;
  scroll_top_ = top;
  scroll_bottom_ = bottom;
  Home();
}

// SM and RM, and DEC's private modes after '?': the ones a program may leave.
void VtScreen::SetModes(bool on) {
  const bool dec = !sequence_.empty() && sequence_[0] == '?';
  // One sequence may name several modes. The leading '?' does not disturb the numbers, as
  // Parameters passes over it.
  for (int mode : Parameters()) {
    if (dec && mode == 25) {
      cursor_visible_ = on;
    } else if (dec && mode == 7) {
      autowrap_ = on;
    } else if (dec && mode == 6) {
      origin_mode_ = on;
      // Setting and resetting both send the cursor home. The flag is stored first because Home
      // reads it to choose the row.
      Home();
    } else if (!dec && mode == 4) {
      insert_mode_ = on;
    } else {
      unknown_.push_back(std::string("mode ") + (dec ? "?" : "") + std::to_string(mode) + (on ? "h" : "l"));
    }
  }
}

void VtScreen::Step(char direction, int count) {
  // A margin stops the cursor only when coming from its inner side. With a region of rows 5 to 20,
  // nine steps up from row 10 end at 5, but from row 3 they end at row 1.
  const int top = row_ >= scroll_top_ ? scroll_top_ : 1;
  const int bottom = row_ <= scroll_bottom_ ? scroll_bottom_ : rows_;
  if (direction == 'A') row_ = std::max(row_ - count, top);
  if (direction == 'B') row_ = std::min(row_ + count, bottom);
  if (direction == 'C') column_ = std::min(column_ + count, columns_);
  if (direction == 'D') column_ = std::max(column_ - count, 1);
  pending_wrap_ = false;
}

// Both ends are included, and nothing happens when `from` is beyond `to`.
void VtScreen::EraseCells(int row, int from, int to) {
  for (int c = from; c <= to; ++c) At(row, c) = Erased();
}

// SGR 1 to 9 set an attribute and 21 to 29 clear it (22 both bold and
// faint); 40 to 47 and 100 to 107 set a background, 49 clears it. Whether
// the code was one of these.
bool VtScreen::SetAttribute(int code) {
  if (code >= 1 && code <= 9) {
    // The bit number is the code itself: 4 sets bit 4, and 24 clears it again through 24 - 20.
    attributes_ |= 1U << code;
  } else if (code >= 21 && code <= 29) {
    attributes_ &= ~(1U << (code - 20));
    if (code == 22) attributes_ &= ~(1U << 1);
  } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
    // Backgrounds lie 10 above the foregrounds, so 41 is looked up as 31 and gives palette index
    // 4.
    background_ = PaletteIndex(code - 10);
  } else if (code == 49) {
    background_ = kDefaultColour;
  } else {
    return false;
  }
  return true;
}

// Reads the numbers between semicolons, so ";7" gives -1 and 7. Characters other than digits and
// semicolons are passed over.
std::vector<int> VtScreen::Parameters() const {
  std::vector<int> values;
  int value = -1;  // -1: the parameter was left out
  for (char ch : sequence_) {
    if (ch >= '0' && ch <= '9') {
      value = (value < 0 ? 0 : value * 10) + (ch - '0');
    } else if (ch == ';') {
      values.push_back(value);
      value = -1;
    }
  }
  // The last number has no semicolon after it, so it is added here. The result therefore has at
  // least one entry, -1 for an empty sequence.
  values.push_back(value);
  return values;
}

void VtScreen::Csi(char final_byte) {
  const std::vector<int> p = Parameters();
  // The fallback serves both a parameter that was left out and one beyond the end of the list.
  auto param = [&](std::size_t i, int fallback) {
    return i < p.size() && p[i] >= 0 ? p[i] : fallback;
  };
  // Handled before the test for '?', since modes are the one kind of sequence here that accepts
  // that prefix.
  if (final_byte == 'h' || final_byte == 'l') {
    SetModes(final_byte == 'h');
    return;
  }
  if (!sequence_.empty() && sequence_[0] == '?') {
    unknown_.push_back("CSI " + sequence_ + final_byte);
    return;
  }
  switch (final_byte) {
    case 'H':
    case 'f':
      // Sequences count from 1, and an explicit 0 is taken as 1 too.
      CursorTo(std::max(param(0, 1), 1), std::max(param(1, 1), 1));
      break;
    case 'r':
      SetScrollRegion();
      break;
    case 'A':  // CUU, CUD, CUF, CUB: steps, stopped by the scroll region's rows and the screen's columns
    case 'B':
    case 'C':
    case 'D':
      Step(final_byte, std::max(param(0, 1), 1));
      break;
    case 'J': {
      const int mode = param(0, 0);
      // Erasing leaves the cursor where it is; a program that wants it at the top has to move it.
      if (mode == 2) {
        for (int r = 1; r <= rows_; ++r) EraseCells(r, 1, columns_);
        ++full_clears_;
      } else if (mode == 0) {
        EraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r <= rows_; ++r) EraseCells(r, 1, columns_);
      } else if (mode == 1) {
        for (int r = 1; r < row_; ++r) EraseCells(r, 1, columns_);
        EraseCells(row_, 1, column_);
      }
      break;
    }
    case 'K': {
      const int mode = param(0, 0);
      if (mode == 0) EraseCells(row_, column_, columns_);
      if (mode == 1) EraseCells(row_, 1, column_);
      if (mode == 2) EraseCells(row_, 1, columns_);
      break;
    }
    case 'm':
      // Codes take effect from left to right, so "0;1;31" resets, then sets bold, then colour 4. A
      // bare 'm' yields one missing parameter, which counts as 0 and resets.
      for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = param(i, 0);
        if (code == 0) {
          colour_ = kDefaultColour;
          background_ = kDefaultColour;
          attributes_ = 0;
          ++resets_;
        } else if (code == 39) {
          colour_ = kDefaultColour;
        } else if (PaletteIndex(code) >= 0) {
          colour_ = PaletteIndex(code);
        } else if (!SetAttribute(code)) {
          unknown_.push_back("SGR " + std::to_string(code));
        }
      }
      break;
    default:
      unknown_.push_back("CSI " + sequence_ + final_byte);
      break;
  }
}

namespace {

// What a model cell should look like on the terminal, or "" when `vt` shows
// it so. The game's rows are on black, their starting colour light grey,
// light cyan is bold as well; the input field and the rows below the game's
// are in the terminal's own background, the field in its own foreground.
std::string CellDiffers(const VtScreen& vt, const console::Screen& screen, int row, int column) {
  const console::Cell& cell = screen.At(row, column);
  // A model character outside printable ASCII is expected to appear as '?'.
  const char want = cell.ch >= 0x20 && cell.ch <= 0x7e ? cell.ch : '?';
  const bool painted = console::Painted(row, column);
  const bool field = console::InInputField(row, column);
  int colour = painted && cell.colour == console::kStartingColour ? console::kStartingColourOnBlack
                                                                  : int{cell.colour};
  if (field) colour = VtScreen::kDefaultColour;
  const bool bold = !field && want != ' ' && cell.colour == console::kBoldColour;
  const int background = painted ? console::kBackgroundColour : VtScreen::kDefaultColour;
  // For a blank only the character and background count, since a space shows neither its
  // foreground colour nor bold.
  const bool same = vt.Char(row, column) == want && (want == ' ' || vt.Colour(row, column) == colour) &&
                    vt.Background(row, column) == background && (want == ' ' || vt.Bold(row, column) == bold);
  if (same) return {};
  std::ostringstream line;
  line << "(" << row << "," << column << ") shows '" << vt.Char(row, column) << "' colour " << vt.Colour(row, column)
       << (vt.Bold(row, column) ? " bold" : "") << " on " << vt.Background(row, column) << ", model '" << want
       << "' colour " << colour << (bold ? " bold" : "") << " on " << background << "\n";
  return line.str();
}

}  // namespace

std::string Differences(const VtScreen& vt, const console::Screen& screen) {
  std::string report;
  int count = 0;
  // Only the area that both have is compared, so a terminal smaller than the model is not reported
  // for what it cannot show.
  for (int row = 1; row <= std::min(vt.Rows(), console::kRows); ++row) {
    for (int column = 1; column <= std::min(vt.Columns(), console::kColumns); ++column) {
      // The terminal's own bottom right cell is left out. When the terminal is larger than the
      // model in either direction, the loops do not reach that cell.
      if (row == vt.Rows() && column == vt.Columns()) continue;
      const std::string differs = CellDiffers(vt, screen, row, column);
      if (differs.empty()) continue;
      // The first eight differences are spelled out; the rest are only counted for the total at
      // the end.
      if (++count <= 8) report += differs;
    }
  }
  if (count > 8) report += std::to_string(count) + " cells differ\n";
  return report;
}

// Stricter than the comparison with the model: blanks must match in foreground colour too, and
// every attribute counts, not just bold.
std::string LookDifferences(const VtScreen& vt, const VtScreen& reference, int rows) {
  std::string report;
  int count = 0;
  for (int row = 1; row <= std::min({rows, vt.Rows(), reference.Rows()}); ++row)
    for (int column = 1; column <= std::min(vt.Columns(), reference.Columns()); ++column) {
      if (vt.Char(row, column) == reference.Char(row, column) &&
          vt.Colour(row, column) == reference.Colour(row, column) &&
          vt.Background(row, column) == reference.Background(row, column) &&
          vt.Attributes(row, column) == reference.Attributes(row, column))
        continue;
      if (++count > 8) continue;
      std::ostringstream line;
      line << "(" << row << "," << column << ") shows '" << vt.Char(row, column) << "' colour "
           << vt.Colour(row, column) << " on " << vt.Background(row, column) << " attributes "
           << vt.Attributes(row, column) << ", drawn in full '" << reference.Char(row, column) << "' colour "
           << reference.Colour(row, column) << " on " << reference.Background(row, column) << " attributes "
           << reference.Attributes(row, column) << "\n";
      report += line.str();
    }
  if (count > 8) report += std::to_string(count) + " cells differ\n";
  return report;
}

// Gives a list separated by commas, or an empty text when all these modes are at their defaults.
std::string ModesOffDefault(const VtScreen& vt) {
  std::string modes;
  auto note = [&](bool off, const char* name) {
    if (off) modes += std::string(modes.empty() ? "" : ", ") + name;
  };
  note(vt.LineDrawingIn(0), "line drawing in G0");
  note(vt.LineDrawingIn(1), "line drawing in G1");
  note(vt.ShiftedOut(), "shifted out to G1");
  note(vt.InsertMode(), "insert mode");
  note(vt.OriginMode(), "origin mode");
  note(vt.ScrollTop() != 1 || vt.ScrollBottom() != vt.Rows(), "a scroll region");
  note(!vt.Autowrap(), "autowrap off");
  note(!vt.CursorVisible(), "the cursor hidden");
  return modes;
}

void DrawSampleBoard(console::Screen& screen) {
  screen.Clear();
  // Rank 8 goes to row 2 and rank 1 to row 9. The same counter places the letters, from 'A' in
  // column 3 to 'H' in column 10.
  for (int rank = 8; rank >= 1; --rank) {
    screen.Locate(10 - rank, 10);
    screen.PrintInteger(rank);
    screen.Locate(10 - rank, 1);
    screen.PrintInteger(rank);
    screen.Locate(1, 11 - rank);
    screen.Print(std::string(1, static_cast<char>('A' + 8 - rank)));
    screen.Locate(10, 11 - rank);
    screen.Print(std::string(1, static_cast<char>('A' + 8 - rank)));
  }
  for (int file = 1; file <= 8; ++file) {
    // Rows 2 and 3 hold one side's pieces and rows 8 and 9 the other's, with the pawns on the
    // inner rows 3 and 8.
    for (int row : {2, 3, 8, 9}) {
      screen.Locate(row, file + 2);
      screen.SetColour(row < 5 ? 2 : 11);
      screen.Print(row == 3 || row == 8 ? "P" : std::string(1, "RNBQKBNR"[file - 1]));
      screen.SetColour(3);
    }
  }
  screen.Locate(1, 25);
  screen.PrintLine("A TITLE LINE");
  screen.Locate(19, 1);
  screen.Print(kPromptShown);
  screen.Beep();
}

void DrawEveryColour(console::Screen& screen) {
  screen.Clear();
  for (int row = 1; row <= console::kRows; ++row) {
    screen.Locate(row, 1);
    for (int column = 1; column <= console::kColumns; ++column) {
      // Runs from -1 to 15, so all sixteen colours occur along a diagonal pattern; at -1 the
      // colour set before stays in force.
      const int colour = (row + column) % 17 - 1;
      if (colour >= 0) screen.SetColour(colour);
      // The offset is 0 to 89, giving '!' to 'z'. No cell is a blank, so the foreground colour
      // shows in every one.
      screen.Print(std::string(1, static_cast<char>('!' + (row * 7 + column) % 90)));
    }
  }
}

}  // namespace chess::testing
