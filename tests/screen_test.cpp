// The screen model and the game's screen layout: the first board, the move
// lines, the print zones and line ends.
#include <gtest/gtest.h>

#include "console/screen.h"
#include "game/cycle.h"
#include "game/screen.h"
#include "game/state.h"

namespace chess {
namespace {

using console::Cell;

// The game draws on a screen model of its own; no back end shows it here.
class ScreenTest : public ::testing::Test {
 protected:
  const console::Screen& screen() { return screen_; }
  console::Screen screen_;
};

TEST_F(ScreenTest, PrintZonesLineEndsAndTheLastColumn) {
  screen_.Locate(3, 1);
  screen_.Print("abc");
  screen_.NextZone();
  EXPECT_EQ(screen().CursorColumn(), 15);
  screen_.Print("x");
  screen_.NextZone();
  EXPECT_EQ(screen().CursorColumn(), 29);
  screen_.Locate(3, 71);
  screen_.NextZone();  // no zone starts after 71 on this row
  EXPECT_EQ(screen().CursorRow(), 4);
  EXPECT_EQ(screen().CursorColumn(), 1);

  screen_.Locate(5, 75);
  screen_.PrintLine("abcdef");  // reaches column 80 exactly
  EXPECT_EQ(screen().Text(5, 75, 6), "abcdef");
  EXPECT_EQ(screen().CursorRow(), 6);  // the line end does not skip a row
  EXPECT_EQ(screen().CursorColumn(), 1);
  screen_.Locate(7, 79);
  screen_.Print("xyz");  // wraps onto the next row
  EXPECT_EQ(screen().Text(7, 79, 2), "xy");
  EXPECT_EQ(screen().Text(8, 1, 1), "z");
  // A line end erases nothing.
  screen_.Locate(7, 79);
  screen_.PrintLine();
  EXPECT_EQ(screen().Text(7, 79, 2), "xy");
}

TEST_F(ScreenTest, IntegerForm) {
  screen_.Locate(1, 1);
  screen_.PrintInteger(1);
  screen_.PrintInteger(-45);
  screen_.PrintInteger(0);
  screen_.PrintInteger(32767);
  EXPECT_EQ(screen().Text(1, 1, 17), " 1 -45  0  32767 ");
}

TEST_F(ScreenTest, FirstBoardOfTheGame) {
  GameState game;
  SetUpGame(game);
  DrawScreen(screen_, game.GameBoard);
  const auto& s = screen();
  EXPECT_EQ(s.Beeps(), 1U);
  EXPECT_EQ(s.Text(1, 3, 8), "ABCDEFGH");
  EXPECT_EQ(s.Text(10, 3, 8), "ABCDEFGH");
  const char* rows[] = {"RNBQKBNR", "PPPPPPPP", "        ", "        ", "        ", "        ",
                        "PPPPPPPP", "RNBQKBNR"};
  for (int row = 2; row <= 9; ++row) {
    const int rank = 10 - row;
    EXPECT_EQ(s.Text(row, 2, 1), std::to_string(rank));
    EXPECT_EQ(s.Text(row, 11, 1), std::to_string(rank));
    EXPECT_EQ(s.Text(row, 3, 8), rows[row - 2]) << "row " << row;
    for (int column = 3; column <= 10; ++column) {
      const Cell& cell = s.At(row, column);
      if (row <= 3) {
        EXPECT_EQ(cell.colour, kBlackPieceColour) << row << "," << column;
      }
      if (row >= 8) {
        EXPECT_EQ(cell.colour, kWhitePieceColour) << row << "," << column;
      }
    }
  }
  // The coordinates of the very first board are in the terminal's starting colour.
  EXPECT_EQ(s.At(1, 3).colour, console::kStartingColour);
  EXPECT_EQ(s.At(9, 2).colour, console::kStartingColour);
  EXPECT_EQ(s.At(2, 11).colour, console::kStartingColour);
  // The headings come after the first piece, so they are cyan. That they
  // fit on their rows is checked where they are defined, at compile time.
  EXPECT_EQ(s.Text(1, 25, static_cast<int>(kTitleLine.size())), kTitleLine);
  EXPECT_EQ(s.Text(2, 25, static_cast<int>(kNoticeLine.size())), kNoticeLine);
  EXPECT_EQ(s.At(1, 25).colour, kTextColour);
  EXPECT_EQ(s.At(9, 7).ch, 'K');
  EXPECT_EQ(s.At(9, 7).colour, kWhitePieceColour);
  EXPECT_EQ(s.At(3, 10).ch, 'P');
  EXPECT_EQ(s.At(3, 10).colour, kBlackPieceColour);
  // Everything else on the screen is blank.
  for (int row = 11; row <= 25; ++row) EXPECT_EQ(s.RowText(row), std::string(80, ' '));

  // A second board: the coordinates are now cyan too.
  DrawScreen(screen_, game.GameBoard);
  EXPECT_EQ(s.At(1, 3).colour, kTextColour);
  EXPECT_EQ(s.Beeps(), 2U);
}

TEST_F(ScreenTest, MoveLinesWithOneTwoAndThreeDigitNumbers) {
  struct Case {
    int number;
    const char* white_line;  // after White's move of `number`
    const char* search_line;  // during the search of `number + 1`
  };
  const Case cases[] = {
      {1, " 1 .G1F3", " 1 .G1F3      E7E5"},
      {12, " 12 .G1F3", " 12 .G1F3     E7E5"},
      {300, " 300 .G1F3", " 300 .G1F3    E7E5"},
  };
  for (const Case& c : cases) {
    GameState game;
    game.MoveNumber = static_cast<i16>(c.number);
    game.GameRecord[c.number] = MovePair{7163, 5755};
    screen_.Clear();
    screen_.Locate(kMoveLineRow, 1);
    ShowWhiteMove(screen_, game);
    EXPECT_EQ(screen().Text(kMoveLineRow, 1, 20), (c.white_line + std::string(20, ' ')).substr(0, 20));
    EXPECT_EQ(screen().CursorRow(), kMoveLineRow + 1);
    game.MoveNumber = static_cast<i16>(c.number + 1);
    screen_.Clear();
    screen_.Locate(kMoveLineRow, 1);
    ShowPreviousMovePair(screen_, game);
    EXPECT_EQ(screen().Text(kMoveLineRow, 1, 20), (c.search_line + std::string(20, ' ')).substr(0, 20));
    EXPECT_EQ(screen().Text(kMoveLineRow, 15, 4), "E7E5");
  }
}

}  // namespace
}  // namespace chess
