// Owns the shadow of what the terminal shows; turns the screen model into ANSI bytes, with no file descriptor.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace chess::console {

class SgrParameters;

// Rows the game writes; the terminal must have at least these.
inline constexpr int kGameRows = 20;
// The rows the game draws on (the board, the panel, the move, check, result
// and prompt rows), 80 columns wide, are painted on the black background
// (palette index 0) that the game's colours were made for, so they read on a
// light terminal theme as on a dark one. Every cell there is written with
// that background, blanks too: a terminal without background-colour erase
// would fill an erased cell with its own background. The last game row stays
// the terminal's own: the cursor is left there at the end, and the shell's
// lines that follow are not drawn on black.
inline constexpr int kPaintedRows = kGameRows - 1;
inline constexpr int kBackgroundColour = 0;
// Text in the terminal's starting colour, on the black background: light
// grey, the starting colour of the text console the colours come from.
inline constexpr int kStartingColourOnBlack = 7;
// The input field: the rest of the prompt's row after Black's prompt
// ("Black's Move (coordinate notation)? ", 36 columns), where lines are
// typed. It is always drawn in the terminal's own colours, whatever the
// model's colour: the terminal's cursor is made to be seen on them, where on
// black a cursor drawn in a light theme's dark foreground is not.
inline constexpr int kInputRow = kPaintedRows;
inline constexpr int kInputColumn = 37;
constexpr bool InInputField(int row, int column) {
  return row == kInputRow && column >= kInputColumn && column <= kColumns;
}
// Whether the renderer paints (row, column) on the black background.
constexpr bool Painted(int row, int column) {
  return row <= kPaintedRows && column <= kColumns && !InInputField(row, column);
}
// Light cyan, the colour of White's pieces, is drawn bold as well, so that
// the two sides differ on a terminal without colours and on palettes whose
// light cyan is close to the labels' cyan.
inline constexpr int kBoldColour = 11;
// A blank on the black background is always written in cyan (palette 3),
// the colour of most of the game's text, whatever colour the model gave it:
// blanks look alike, and a terminal that draws its cursor in the colour of
// the cell under it draws it alike on every blank.
inline constexpr int kBlankColour = 3;
// Shown alone on the first row while the terminal is smaller than the game.
inline constexpr std::string_view kTooSmallNotice = "Terminal too small: 80x20 needed";

class Renderer {
 public:
  Renderer();

  // The terminal's size; a change takes effect with the next frame.
  void SetSize(int rows, int columns);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Whether the terminal has room for every row and column the game writes.
  bool Fits() const { return rows_ >= kGameRows && columns_ >= kColumns; }

  // Appends to `out` what makes the terminal show `screen`: only what changed
  // since the last frame, then one BEL per new beep. A full repaint starts
  // from the terminal's default attributes and modes (character sets,
  // insert, origin, scroll region, autowrap, the cursor shown), and every
  // frame ends in the default attributes. While the terminal is too small,
  // the notice alone (once), and the beeps.
  void Frame(const Screen& screen, std::string& out);
  // The same, but the screen is drawn as far as the terminal has room for it
  // even when it is too small: the last frame of a game.
  void FinalFrame(const Screen& screen, std::string& out);
  // Appends the short reset that ends every way out and every stop: colours
  // back to the terminal's own, the cursor shown and put on column 1 of the
  // game's last row.
  void ShortReset(std::string& out);
  // Appends what a fault's handler sends, made in advance since the handler
  // cannot: a cancel of any escape sequence a cut frame left open, then the
  // short reset's bytes for the terminal's present size. Changes nothing here.
  void FaultReset(std::string& out) const;

  // The next frame clears the terminal and draws everything (a resize,
  // Ctrl-L, a return from a stop).
  void Invalidate() { full_repaint_ = true; }
  // The last frame did not reach the terminal whole: what it shows is not
  // known; when part of it was sent (`partly`), the terminal may be inside
  // an escape sequence, which the next bytes cancel.
  void FrameCut(bool partly);
  // Whether anything was ever sent: a screen that was never drawn needs no
  // tidying.
  bool EverDrew() const { return ever_drew_; }

 private:
  struct Position {
    int row = 0;  // 0: the terminal's cursor position is not known
    int column = 0;
  };

  // How a cell is drawn: its foreground and background (palette indices, or
  // kStartingColour for the terminal's own) and whether it is bold.
  struct Look {
    int colour = kStartingColour;
    int background = kStartingColour;
    bool bold = false;
    bool operator==(const Look&) const = default;
  };

  void Draw(const Screen& screen, std::string& out);
  void BeginFullRepaint(std::string& out);
  void CancelCutSequence(std::string& out);
  // Columns first to last of a row; first 0: none.
  struct Span {
    int first = 0;
    int last = 0;
  };

  // Columns first to last of a row.
  struct RowSpan {
    int row = 0;
    int first = 0;
    int last = 0;
  };
  // The changed cells of a frame, row by row.
  struct Changes {
    std::array<RowSpan, kRows> spans{};
    int count = 0;
  };

  void RenderRows(const Screen& screen, int rows, std::string& out);
  Look LookOf(int row, int column, Cell cell) const;
  void Emit(int row, int column, Cell cell, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  int ForwardCost(int row, int from, int to) const;
  void MoveForward(int row, int from, int to, std::string& out);
  void RenderPaintedCells(const Screen& screen, const Changes& changes, std::string& out);
  // Frames with at most this many changed cells on black are written in the
  // shorter of two orders.
  static constexpr int kFewCells = 24;
  void WriteCheapestFirst(const Screen& screen, std::array<Position, kFewCells> cells, int count, std::string& out);
  void WriteByLook(const Screen& screen, const Changes& changes, std::string& out);
  // The bytes of each way to a cell from the cursor (see RouteTo).
  struct Route {
    int cup = 0;         // a cursor position
    int vertical = 0;    // steps up or down, 0 on the same row
    int across = 0;      // along the row from the cursor's column
    int from_start = 0;  // a carriage return, then along the row
    int Cost() const { return std::min(std::min(across, from_start) + vertical, cup); }
  };
  Route RouteTo(int row, int column) const;
  int MoveCost(int row, int column) const;
  int LookCost(Look look) const;
  void LookChange(Look look, SgrParameters& changes, SgrParameters& from_reset, bool& reset) const;
  void RenderPlainCells(const Screen& screen, int row, int first, int last, std::string& out);
  void SetTerminalLook(Look look, std::string& out);
  void SendBeeps(const Screen& screen, std::string& out);
  void EndInDefaultAttributes(std::string& out);

  // What the terminal shows, as far as this renderer knows: [row][column], 1-based.
  std::array<std::array<Cell, kColumns + 1>, kRows + 1> shown_{};
  Position cursor_;
  Look terminal_;        // the attributes last sent
  bool terminal_known_;  // whether terminal_ is what the terminal has
  bool full_repaint_ = true;
  bool notice_shown_ = false;
  bool cut_ = false;
  bool ever_drew_ = false;
  std::uint64_t beeps_sent_ = 0;
  int rows_ = kRows;
  int columns_ = kColumns;
};

// Appends the cursor position sequence for (row, column), 1-based.
void AppendCursorPosition(std::string& out, int row, int column);

}  // namespace chess::console
