// Owns the screen model: the 25x80 cells the game writes to, its cursor, colour and beeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace chess::console {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kZoneWidth = 14;
// The colour of text written before the game sets any colour: whatever the
// terminal started with.
inline constexpr int kStartingColour = -1;

struct Cell {
  char ch = ' ';
  std::int8_t colour = kStartingColour;  // palette index 0..15, or kStartingColour
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  void Clear();                     // every cell blank, cursor to row 1, column 1
  void Locate(int row, int column); // rows 1..25, columns 1..80 (clamped)
  void SetColour(int index);        // palette index 0..15 for the text that follows
  void Print(std::string_view text);
  void PrintLine(std::string_view text = {});  // text, then a line end
  // Sign place (blank or "-"), the digits, one trailing blank.
  void PrintInteger(int value);
  void NextZone();  // to the start of the next 14-column print zone
  void Beep();
  // Writes what the terminal's echo of a typed line shows, at the cursor and
  // cut at the row's end, then a line end. Bytes that are not printable ASCII
  // are shown as '?'. Returns whether the whole echo fitted on the row.
  bool RecordEcho(std::string_view typed);

  const Cell& At(int row, int column) const { return cells_[row][column]; }
  // The characters of `length` cells from (row, column), within the row.
  std::string Text(int row, int column, int length) const;
  std::string RowText(int row) const { return Text(row, 1, kColumns); }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Colour() const { return colour_; }
  std::uint64_t Beeps() const { return beeps_; }  // beeps since the program started

 private:
  void Put(char ch);
  void LineEnd();
  void ScrollUp();

  std::array<std::array<Cell, kColumns + 1>, kRows + 1> cells_{};  // [row][column], 1-based
  int row_ = 1;
  int column_ = 1;
  // A character was written in column 80: the next character goes to the next row.
  bool pending_wrap_ = false;
  std::int8_t colour_ = kStartingColour;
  std::uint64_t beeps_ = 0;
};

}  // namespace chess::console
