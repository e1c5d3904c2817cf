// Owns the shadow of what the terminal shows; turns the screen model into ANSI bytes, with no file descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace chess::console {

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
// Whether the renderer paints (row, column) on the black background.
constexpr bool Painted(int row, int column) { return row <= kPaintedRows && column <= kColumns; }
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

  void Draw(const Screen& screen, std::string& out);
  void BeginFullRepaint(std::string& out);
  void CancelCutSequence(std::string& out);
  void RenderRow(const Screen& screen, int row, std::string& out);
  void Emit(int row, int column, Cell cell, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void RenderPaintedRow(const Screen& screen, int row, int last, std::string& out);
  void RenderPlainRow(const Screen& screen, int row, int last, std::string& out);
  void SetTerminalColours(int colour, int background, std::string& out);
  void SendBeeps(const Screen& screen, std::string& out);
  void EndInDefaultAttributes(std::string& out);

  // What the terminal shows, as far as this renderer knows: [row][column], 1-based.
  std::array<std::array<Cell, kColumns + 1>, kRows + 1> shown_{};
  Position cursor_;
  int terminal_colour_;      // the SGR foreground last sent, or unknown
  int terminal_background_;  // kBackgroundColour, kStartingColour (the terminal's own) or unknown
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
