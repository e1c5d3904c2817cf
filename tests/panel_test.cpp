// The statistics panel: what each row shows and where, the bar, the clock's
// midnight wrap and the limits of the 16-bit seconds.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "console/console.h"
#include "console/scripted.h"
#include "eval/panel.h"
#include "game/state.h"

namespace chess {
namespace {

const console::Screen& Screen() { return console::TheScreen(); }

std::string Bar(int marks, char mark) {
  return std::string(static_cast<std::size_t>(marks), mark) +
         std::string(static_cast<std::size_t>(31 - marks), ' ');
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = GameState{};
    console::UseBackend(backend_);
    console::ClearTerminationRequest();
  }
  void TearDown() override {
    console::ClearTerminationRequest();
    state = GameState{};
  }

  // Fills rows 4 to 14 with dots so that every cell the panel writes shows.
  static void FillWithDots() {
    for (int row = 4; row <= 14; ++row) {
      console::Locate(row, 1);
      console::Print(std::string(80, '.'));
    }
  }

  // One leaf's redraw with the given running pair.
  static void Show(int material, int positional) {
    state.BestMaterial = static_cast<i16>(material);
    state.BestPositional = static_cast<i16>(positional);
    ShowSearchStatistics();
  }

  console::ScriptedBackend backend_;
};

TEST_F(PanelTest, RowsLabelsAndValuesInPlace) {
  FillWithDots();
  console::SetColour(3);
  backend_.SetClock(112.0F);
  state.MoveStartTime = 100.0F;
  state.TotalSeconds = 30;
  Show(-3, 250);

  EXPECT_EQ(Screen().Text(5, 25, 30), "ANALIZED POSITIONS    :  1 ...");
  EXPECT_EQ(Screen().Text(7, 25, 30), "MATERIAL DIFFERENCE   : -3 ...");
  EXPECT_EQ(Screen().Text(8, 25, 31), "POSITIONAL DIFFERENCE :  250 ..");
  EXPECT_EQ(Screen().Text(10, 25, 25), "POSITIONAL HEURISTICS : .");
  EXPECT_EQ(Screen().Text(10, 50, 31), Bar(6, '+'));  // 250 / 40 = 6.25
  EXPECT_EQ(Screen().Text(12, 25, 31), "ELAPSED MOVE TIME     :  12 s..");
  EXPECT_EQ(Screen().Text(13, 25, 31), "TOTAL ELAPSED TIME    :  42 s..");
  EXPECT_EQ(state.PositionsAnalysed, 1);
  EXPECT_EQ(state.MoveSeconds, 12);
  EXPECT_EQ(state.TotalSeconds, 30);  // the game cycle adds to it, not the panel

  // Nothing outside those cells is touched: the board's columns, the rest of
  // each row, and rows 4, 6, 9, 11 and 14.
  const std::string dots(80, '.');
  for (int row : {4, 6, 9, 11, 14}) EXPECT_EQ(Screen().RowText(row), dots) << "row " << row;
  for (int row : {5, 7, 8, 10, 12, 13}) EXPECT_EQ(Screen().Text(row, 1, 24), dots.substr(0, 24));
  EXPECT_EQ(Screen().Text(5, 52, 29), dots.substr(0, 29));
  EXPECT_EQ(Screen().Text(12, 54, 27), dots.substr(0, 27));

  // In the current colour.
  EXPECT_EQ(Screen().At(5, 25).colour, 3);
  EXPECT_EQ(Screen().At(10, 50).colour, 3);
  EXPECT_EQ(Screen().At(13, 53).colour, 3);
}

TEST_F(PanelTest, CountsLeavesFromOne) {
  Show(0, 0);
  EXPECT_EQ(Screen().Text(5, 49, 3), " 1 ");
  Show(0, 0);
  Show(0, 0);
  EXPECT_EQ(Screen().Text(5, 49, 3), " 3 ");
  EXPECT_EQ(state.PositionsAnalysed, 3);
}

TEST_F(PanelTest, CountBeyondSixteenBitsIsShownInFull) {
  state.PositionsAnalysed = 32767;
  Show(0, 0);
  EXPECT_EQ(state.PositionsAnalysed, 32768);
  EXPECT_EQ(Screen().Text(5, 49, 7), " 32768 ");
  state.PositionsAnalysed = 99999;
  Show(0, 0);
  EXPECT_EQ(Screen().Text(5, 49, 8), " 100000 ");
}

TEST_F(PanelTest, ShorterNumberLeavesTheLongerOnesLastDigits) {
  Show(-103, 1234);
  EXPECT_EQ(Screen().Text(7, 49, 5), "-103 ");
  EXPECT_EQ(Screen().Text(8, 49, 6), " 1234 ");
  Show(5, -7);
  EXPECT_EQ(Screen().Text(7, 49, 5), " 5 3 ");
  EXPECT_EQ(Screen().Text(8, 49, 6), "-7 34 ");
}

TEST_F(PanelTest, BarLength) {
  struct Case {
    int positional;
    int marks;
    char mark;
  };
  const Case cases[] = {
      {0, 0, '+'},    {19, 0, '+'},   {20, 0, '+'},  // 0.5 goes to the even 0
      {30, 1, '+'},   {60, 2, '+'},                  // 1.5 to 2
      {100, 2, '+'},                                 // 2.5 to 2
      {-20, 0, '-'},  {-140, 4, '-'},                // 3.5 to 4
      {-180, 4, '-'}, {1220, 30, '+'},               // 4.5 to 4; 30.5 to 30
      {1240, 31, '+'},                               // 31 marks fill columns 50..80
  };
  for (const Case& c : cases) {
    console::UseBackend(backend_);
    FillWithDots();
    Show(0, c.positional);
    EXPECT_EQ(Screen().Text(10, 50, 31), Bar(c.marks, c.mark)) << c.positional;
    EXPECT_EQ(Screen().At(10, 49).ch, '.') << c.positional;
  }
}

TEST_F(PanelTest, ShorterBarClearsTheLongerOne) {
  Show(0, 400);
  EXPECT_EQ(Screen().Text(10, 50, 31), Bar(10, '+'));
  Show(0, 60);
  EXPECT_EQ(Screen().Text(10, 50, 31), Bar(2, '+'));
  Show(0, -1600);
  EXPECT_EQ(Screen().Text(10, 50, 31), Bar(31, '-'));
  Show(0, 0);
  EXPECT_EQ(Screen().Text(10, 50, 31), Bar(0, '+'));
}

TEST_F(PanelTest, LongBarStopsAtTheRowsEnd) {
  for (int positional : {1600, -1600, 32767, -32768}) {
    console::UseBackend(backend_);
    FillWithDots();
    Show(0, positional);
    EXPECT_EQ(Screen().Text(10, 50, 31), Bar(31, positional > 0 ? '+' : '-')) << positional;
    EXPECT_EQ(Screen().RowText(11), std::string(80, '.')) << positional;
  }
}

TEST_F(PanelTest, ElapsedAndTotalSeconds) {
  struct Case {
    const char* what;
    float start, now;
    i16 total;
    i16 move_seconds;
    const char* move_row;   // from column 49
    const char* total_row;  // from column 49
  };
  const Case cases[] = {
      {"plain", 100.0F, 112.0F, 30, 12, " 12 s", " 42 s"},
      {"half to even, down", 10.0F, 12.5F, 0, 2, " 2 s", " 2 s"},
      {"half to even, up", 10.0F, 13.5F, 0, 4, " 4 s", " 4 s"},
      {"below a half", 0.0F, 2.49F, 0, 2, " 2 s", " 2 s"},
      {"above a half", 0.0F, 2.51F, 0, 3, " 3 s", " 3 s"},
      {"past midnight", 86399.0F, 2.0F, 7, 3, " 3 s", " 10 s"},
      {"past midnight, halves", 86390.5F, 0.5F, 0, 10, " 10 s", " 10 s"},
      {"move too long for 16 bits", 0.0F, 40000.0F, 0, 32767, " 32767 s", " 32767 s"},
      {"an earlier reading counts as past midnight", 1000.0F, 500.0F, 0, 32767, " 32767 s", " 32767 s"},
      {"sum too large for 16 bits", 0.0F, 30000.0F, 5000, 30000, " 30000 s", " 32767 s"},
      {"total at its limit", 0.0F, 1.0F, 32767, 1, " 1 s", " 32767 s"},
  };
  for (const Case& c : cases) {
    console::UseBackend(backend_);
    backend_.SetClock(c.now);
    state.MoveStartTime = c.start;
    state.TotalSeconds = c.total;
    Show(0, 0);
    EXPECT_EQ(state.MoveSeconds, c.move_seconds) << c.what;
    const std::string move_row = c.move_row, total_row = c.total_row;
    EXPECT_EQ(Screen().Text(12, 49, static_cast<int>(move_row.size())), move_row) << c.what;
    EXPECT_EQ(Screen().Text(13, 49, static_cast<int>(total_row.size())), total_row) << c.what;
  }
}

TEST_F(PanelTest, EveryLeafReadsTheClock) {
  backend_.SetClock(50.0F, 1.0F);  // one second later at every reading
  state.MoveStartTime = 50.0F;
  Show(0, 0);
  EXPECT_EQ(state.MoveSeconds, 0);
  Show(0, 0);
  Show(0, 0);
  EXPECT_EQ(state.MoveSeconds, 2);
  EXPECT_EQ(Screen().Text(12, 49, 4), " 2 s");
}

TEST_F(PanelTest, TerminationRequestEndsTheSearchAfterTheRedraw) {
  console::RequestTermination(SIGTERM);
  EXPECT_THROW(Show(4, 80), console::ProgramExit);
  EXPECT_EQ(Screen().Text(7, 49, 3), " 4 ");
  EXPECT_EQ(Screen().Text(10, 50, 3), "++ ");
}

}  // namespace
}  // namespace chess
