// A small terminal emulator for tests: interprets the bytes a program sends
// to a terminal (cursor position and steps up, down, right and left, erase, SGR foreground colours and the
// attributes a program may leave behind (bold to strike-through), SGR
// background colours (which erasing fills with, as most terminals do, or not,
// as a terminal without background-colour erase), CR, LF, BS,
// BEL, CAN and SUB, printable characters with the pending wrap at the last
// column) into a grid of cells, so a test can compare what a user would see.
// It also keeps the modes an earlier program may leave a terminal in: the
// DEC line-drawing set in G0 or G1 (ESC ( 0, ESC ) 0, shifted in and out by
// SI and SO), insert mode, origin mode with a scroll region, autowrap off
// and a hidden cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace chess::testing {

class VtScreen {
 public:
  static constexpr int kDefaultColour = -1;  // the terminal's own foreground (SGR 39 or 0)

  explicit VtScreen(int rows = 25, int columns = 80);

  void Feed(std::string_view bytes);
  // The window changes size: what fits stays where it was, the cursor is
  // kept within the new size.
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Cells are 1-based: row 1..Rows(), column 1..Columns().
  char Char(int row, int column) const { return At(row, column).ch; }
  // Palette index 0..15 of the cell's foreground, or kDefaultColour.
  int Colour(int row, int column) const { return At(row, column).colour; }
  // Palette index 0..15 of the cell's background, or kDefaultColour.
  int Background(int row, int column) const { return At(row, column).background; }
  // Whether the cell shows any attribute besides its colours (reverse,
  // underline, bold...).
  bool Styled(int row, int column) const { return At(row, column).attributes != 0; }
  bool Bold(int row, int column) const { return (At(row, column).attributes & (1U << 1)) != 0; }
  // The attributes besides the colours, bit N for SGR N (1 bold to 9).
  unsigned Attributes(int row, int column) const { return At(row, column).attributes; }
  std::string Text(int row, int column, int length) const;
  std::string RowText(int row) const { return Text(row, 1, columns_); }

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int CurrentColour() const { return colour_; }
  int CurrentBackground() const { return background_; }
  // Whether text written now would show an attribute besides its colours.
  bool CurrentStyled() const { return attributes_ != 0; }
  bool CursorVisible() const { return cursor_visible_; }
  // Whether text written now would show as line-drawing glyphs, which the
  // grid holds as the byte with its top bit set.
  bool LineDrawing() const { return line_drawing_[shifted_out_ ? 1 : 0]; }
  bool LineDrawingIn(int set) const { return line_drawing_[set]; }  // G0 (0) or G1 (1)
  bool ShiftedOut() const { return shifted_out_; }                  // SO: G1 in use until SI
  bool InsertMode() const { return insert_mode_; }
  bool OriginMode() const { return origin_mode_; }
  bool Autowrap() const { return autowrap_; }
  int ScrollTop() const { return scroll_top_; }  // the scroll region's first and last rows
  int ScrollBottom() const { return scroll_bottom_; }

  std::uint64_t Bells() const { return bells_; }
  int FullClears() const { return full_clears_; }        // ED 2
  int Scrolls() const { return scrolls_; }               // lines scrolled off the top
  int BottomRightWrites() const { return bottom_right_writes_; }
  int Resets() const { return resets_; }                 // SGR 0
  int Cancels() const { return cancels_; }               // CAN or SUB, which end a sequence
  // Escape sequences and control bytes this emulator does not know.
  const std::vector<std::string>& Unknown() const { return unknown_; }

  // Sets the current foreground, as a terminal left in some colour by an
  // earlier program would be.
  void SetCurrentColour(int colour) { colour_ = colour; }
  // Whether an erase fills the cells with the current background (on, as
  // xterm and tmux do) or with the terminal's own.
  void SetBackgroundColourErase(bool on) { background_colour_erase_ = on; }

 private:
  struct Cell {
    char ch = ' ';
    int colour = kDefaultColour;
    unsigned attributes = 0;  // bits of SetAttribute
    int background = kDefaultColour;
  };
  enum class State { kText, kEscape, kCsi, kCharset };

  Cell& At(int row, int column) { return cells_[(row - 1) * columns_ + (column - 1)]; }
  const Cell& At(int row, int column) const { return cells_[(row - 1) * columns_ + (column - 1)]; }
  void Text(char ch);
  void Control(char ch);
  void Csi(char final_byte);
  void Escape(char ch);
  void SetModes(bool on);
  void Step(char direction, int count);
  void SetScrollRegion();
  void Home();
  void CursorTo(int row, int column);
  void LineFeed();
  bool SetAttribute(int code);
  Cell Erased() const { return Cell{' ', kDefaultColour, 0, background_colour_erase_ ? background_ : kDefaultColour}; }
  void EraseCells(int row, int from, int to);
  std::vector<int> Parameters() const;

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;
  int colour_ = kDefaultColour;
  unsigned attributes_ = 0;  // bit N for SGR N (1 to 9)
  int background_ = kDefaultColour;
  bool background_colour_erase_ = true;
  bool cursor_visible_ = true;
  bool line_drawing_[2] = {false, false};  // G0 and G1
  bool shifted_out_ = false;               // SO: G1 is in use
  int charset_slot_ = 0;                   // the set ESC ( or ESC ) designates next: 0 or 1
  bool insert_mode_ = false;
  bool origin_mode_ = false;
  bool autowrap_ = true;
  int scroll_top_ = 1;
  int scroll_bottom_;
  State state_ = State::kText;
  std::string sequence_;  // parameter bytes of the escape sequence being read

  std::uint64_t bells_ = 0;
  int full_clears_ = 0;
  int scrolls_ = 0;
  int bottom_right_writes_ = 0;
  int resets_ = 0;
  int cancels_ = 0;
  std::vector<std::string> unknown_;
};

// The cells where `vt` does not show what `screen` holds (at most eight of
// them, then a count), or "" when it shows the model: every cell the
// terminal has but its bottom-right one holds the model's character (control
// bytes as '?'), a non-blank one the model's colour (the starting colour
// shown as light grey on black) and bold exactly when it is light cyan, and
// its background is black (palette 0) within the game's painted rows and 80
// columns, the terminal's own elsewhere. The input field shows everything in
// the terminal's own colours.
std::string Differences(const VtScreen& vt, const console::Screen& screen);

// The cells of the first `rows` rows where `vt` and `reference` differ in
// character, foreground (blanks too), background or attributes, or "".
std::string LookDifferences(const VtScreen& vt, const VtScreen& reference, int rows);

// The modes in which `vt` differs from a fresh terminal ("line drawing in
// G1", "insert mode", "the cursor hidden"...), or "" when it differs in none.
std::string ModesOffDefault(const VtScreen& vt);

// Sample screens for rendering tests. A board like the game's: coordinates
// in the starting colour, pieces in 11 and 2, text in 3, the prompt, a beep.
void DrawSampleBoard(console::Screen& screen);
// Every palette colour and the starting colour on every row, up to the last
// column and the bottom-right cell.
void DrawEveryColour(console::Screen& screen);

}  // namespace chess::testing
