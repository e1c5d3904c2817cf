// The statistics panel: what each row shows and where, the bar, the clock's
// midnight wrap and the limits of the 16-bit seconds; and the panel written
// only for frames and at the search's end equal, cell for cell, at every
// frame and after, to the panel printed in full at every leaf.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/scripted.h"
#include "eval/panel.h"
#include <random>

namespace chess {
namespace {

std::string Bar(int marks, char mark) {
  return std::string(static_cast<std::size_t>(marks), mark) +
         std::string(static_cast<std::size_t>(31 - marks), ' ');
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { console::ClearTerminationRequest(); }
  void TearDown() override { console::ClearTerminationRequest(); }

  const console::Screen& Screen() const { return console_.screen; }
  // A fresh screen model, as for a new game.
  void NewScreen() { console_.screen = console::Screen{}; }
  // Fills rows 4 to 14 with dots so that every cell the panel writes shows.
  void FillWithDots() {
    for (int row = 4; row <= 14; ++row) {
      console_.screen.Locate(row, 1);
      console_.screen.Print(std::string(80, '.'));
    }
  }

  // One leaf with the given running pair, counted as the search counts it,
  // told to the panel; no frame is due.
  void Leaf(int material, int positional) {
    ++statistics_.PositionsAnalysed;
    statistics_.RunningMinimum = {static_cast<i16>(material), static_cast<i16>(positional)};
    panel_.LeafSearched(statistics_);
  }
  // One leaf, and the panel written as at the search's end.
  void Show(int material, int positional) {
    Leaf(material, positional);
    panel_.SearchEnded(statistics_);
  }
  // The figures of a search that starts now, after earlier ones of `total` seconds.
  void StartSearch(i16 total) {
    statistics_ = SearchStatistics{};
    statistics_.TotalSeconds = total;
    panel_.SearchStarted(statistics_);
  }

  testing::ScriptedBackend backend_;
  console::Console console_{backend_};
  StatisticsPanel panel_{console_};
  SearchStatistics statistics_;
};

TEST_F(PanelTest, RowsLabelsAndValuesInPlace) {
  FillWithDots();
  console_.screen.SetColour(3);
  backend_.SetClock(112.0F);
  statistics_.MoveStartTime = 100.0F;
  statistics_.TotalSeconds = 30;
  Show(-3, 250);

  EXPECT_EQ(Screen().Text(5, 25, 30), "ANALIZED POSITIONS    :  1 ...");
  EXPECT_EQ(Screen().Text(7, 25, 30), "MATERIAL DIFFERENCE   : -3 ...");
  EXPECT_EQ(Screen().Text(8, 25, 31), "POSITIONAL DIFFERENCE :  250 ..");
  EXPECT_EQ(Screen().Text(10, 25, 25), "POSITIONAL HEURISTICS : .");
  EXPECT_EQ(Screen().Text(10, 50, 31), Bar(6, '+'));  // 250 / 40 = 6.25
  EXPECT_EQ(Screen().Text(12, 25, 31), "ELAPSED MOVE TIME     :  12 s..");
  EXPECT_EQ(Screen().Text(13, 25, 31), "TOTAL ELAPSED TIME    :  42 s..");
  EXPECT_EQ(statistics_.PositionsAnalysed, 1);
  EXPECT_EQ(statistics_.MoveSeconds, 12);
  EXPECT_EQ(statistics_.TotalSeconds, 30);  // the game cycle adds to it, not the panel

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
}

TEST_F(PanelTest, CountBeyondSixteenBitsIsShownInFull) {
  statistics_.PositionsAnalysed = 32767;
  Show(0, 0);
  EXPECT_EQ(Screen().Text(5, 49, 7), " 32768 ");
  statistics_.PositionsAnalysed = 99999;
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

TEST_F(PanelTest, LeavesBetweenTwoWritesLeaveTheirDigitsToo) {
  // Written only at the end, the rows still show what printing them at
  // every leaf would have left: -1234 under 56 under 7.
  Leaf(-1234, 0);
  Leaf(56, 0);
  Leaf(7, 0);
  panel_.SearchEnded(statistics_);
  EXPECT_EQ(Screen().Text(7, 49, 7), " 7  4  ");  // "-1234 ", then " 56 " over it, then " 7 "
  // A wider number covers the narrower ones before it.
  Leaf(-9, 0);
  Leaf(-12345, 0);
  panel_.SearchEnded(statistics_);
  EXPECT_EQ(Screen().Text(7, 49, 7), "-12345 ");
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
    NewScreen();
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
    NewScreen();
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
    NewScreen();
    backend_.SetClock(c.now);
    statistics_ = SearchStatistics{};
    statistics_.MoveStartTime = c.start;
    statistics_.TotalSeconds = c.total;
    Show(0, 0);
    EXPECT_EQ(statistics_.MoveSeconds, c.move_seconds) << c.what;
    const std::string move_row = c.move_row, total_row = c.total_row;
    EXPECT_EQ(Screen().Text(12, 49, static_cast<int>(move_row.size())), move_row) << c.what;
    EXPECT_EQ(Screen().Text(13, 49, static_cast<int>(total_row.size())), total_row) << c.what;
  }
}

TEST_F(PanelTest, TheClockIsReadWhenThePanelIsWritten) {
  backend_.SetClock(50.0F, 1.0F);  // one second later at every reading
  backend_.SetIdleTime(30'000'000);  // 30 ms a leaf: a frame is due at every other leaf from the third
  StartSearch(0);  // reads 50
  Leaf(0, 0);
  Leaf(0, 0);
  EXPECT_EQ(backend_.Presents(), 0);
  Leaf(0, 0);  // a frame: reads 51
  EXPECT_EQ(backend_.Presents(), 1);
  EXPECT_EQ(statistics_.MoveSeconds, 1);
  EXPECT_EQ(Screen().Text(5, 49, 3), " 3 ");
  EXPECT_EQ(Screen().Text(12, 49, 4), " 1 s");
  Leaf(0, 0);
  panel_.SearchEnded(statistics_);  // reads 52
  EXPECT_EQ(statistics_.MoveSeconds, 2);
  EXPECT_EQ(Screen().Text(12, 49, 4), " 2 s");
  EXPECT_EQ(Screen().Text(5, 49, 3), " 4 ");
  // The search's end writes nothing again when its last leaf was written for a frame.
  Leaf(0, 0);  // leaf 5: a frame, reads 53
  ASSERT_EQ(backend_.Presents(), 2);
  panel_.SearchEnded(statistics_);
  EXPECT_EQ(statistics_.MoveSeconds, 3);
}

TEST_F(PanelTest, ASearchWithoutLeavesShowsNoPanel) {
  FillWithDots();
  backend_.SetClock(20.0F);
  StartSearch(5);
  backend_.SetClock(22.0F);
  panel_.SearchEnded(statistics_);
  EXPECT_EQ(statistics_.MoveSeconds, 2);  // still the search's seconds
  EXPECT_EQ(Screen().RowText(5), std::string(80, '.'));
  EXPECT_EQ(Screen().RowText(12), std::string(80, '.'));
}

TEST_F(PanelTest, TerminationRequestEndsTheSearchAfterTheRedraw) {
  console::RequestTermination(SIGTERM);
  EXPECT_THROW(Leaf(4, 80), console::ProgramExit);
  EXPECT_EQ(Screen().Text(7, 49, 3), " 4 ");
  EXPECT_EQ(Screen().Text(10, 50, 3), "++ ");
}

// ---- The panel written for frames against the panel printed at every leaf --

// The panel printed in full, as the game once printed it at every leaf: the
// rule that the panel written only for frames and at the search's end must
// equal.
void PrintPanelInFull(console::Screen& screen, const SearchStatistics& s, int move_seconds) {
  struct Row {
    int row;
    const char* label;
    int value;
    const char* suffix;
  };
  const Row rows[] = {
      {5, "ANALIZED POSITIONS    : ", s.PositionsAnalysed, ""},
      {7, "MATERIAL DIFFERENCE   : ", s.RunningMinimum.material, ""},
      {8, "POSITIONAL DIFFERENCE : ", s.RunningMinimum.positional, ""},
      {12, "ELAPSED MOVE TIME     : ", move_seconds, "s"},
      {13, "TOTAL ELAPSED TIME    : ", std::min(32767, move_seconds + s.TotalSeconds), "s"},
  };
  for (const Row& r : rows) {
    screen.Locate(r.row, 25);
    screen.Print(r.label);
    screen.PrintInteger(r.value);
    screen.PrintLine(r.suffix);
    if (r.row == 8) {
      screen.Locate(10, 25);
      screen.PrintLine("POSITIONAL HEURISTICS : ");
    }
  }
  const long marks = std::min(31L, std::lrint(std::fabs(s.RunningMinimum.positional / 40.0)));
  screen.Locate(10, 50);
  screen.Print(Bar(static_cast<int>(marks), s.RunningMinimum.positional < 0 ? '-' : '+'));
}

void ExpectSameScreen(const console::Screen& shown, const console::Screen& full, const std::string& where) {
  for (int row = 1; row <= console::kRows; ++row)
    for (int column = 1; column <= console::kColumns; ++column)
      ASSERT_EQ(shown.At(row, column), full.At(row, column))
          << where << ": row " << row << ", column " << column << "\n  shown: " << shown.RowText(row)
          << "\n  full:  " << full.RowText(row);
  ASSERT_EQ(shown.CursorRow(), full.CursorRow()) << where;
  ASSERT_EQ(shown.CursorColumn(), full.CursorColumn()) << where;
  ASSERT_EQ(shown.Colour(), full.Colour()) << where;
}

// A frame is due every `period` leaves (0: never); every frame's screen is
// compared with `full`, which the test prints in full after each leaf. The
// clock runs 0.37 s per leaf from 86,390 s, so the seconds grow by digits
// and pass midnight.
class FramesAlongside final : public testing::PlayerBackend {
 public:
  FramesAlongside(int period, const console::Screen& full) : period_(period), full_(full) {}
  int Frames() const { return frames_; }
  void CountLeaf() { ++leaves_; }  // the test's leaf begins

  float SecondsSinceMidnight() override {
    return static_cast<float>(std::fmod(86'390.0 + 0.37 * static_cast<double>(leaves_), 86'400.0));
  }
  bool FrameDue() override { return period_ != 0 && leaves_ % period_ == 0; }
  void ShowFrame(const console::Screen& screen) override {
    ++frames_;
    ExpectSameScreen(screen, full_, "leaf " + std::to_string(leaves_));
  }

 protected:
  bool NextLine(std::string&) override { return false; }

 private:
  int period_;
  const console::Screen& full_;
  long leaves_ = 0;
  int frames_ = 0;
};

// The whole seconds of the reading `now` since `start`, as the panel counts them.
int SecondsSince(float start, float now) {
  float elapsed = now - start;
  if (elapsed < 0.0F) elapsed += 86400.0F;
  return static_cast<int>(std::nearbyint(elapsed));
}

TEST(PanelForFrames, EqualsThePanelPrintedAtEveryLeafAtEveryFrameAndAfter) {
  for (int period : {1, 7, 97, 0}) {
    SCOPED_TRACE("a frame every " + std::to_string(period) + " leaves");
    console::Screen full;
    FramesAlongside backend(period, full);
    console::Console shown(backend);
    StatisticsPanel panel(shown);
    shown.screen.SetColour(11);
    full = shown.screen;
    // Pairs of every width, narrower and wider in turn, the count crossing
    // from four digits to five and the total reaching its 16-bit limit.
    std::mt19937 random(20261226);
    SearchStatistics s;
    s.TotalSeconds = 32'750;
    panel.SearchStarted(s);
    s.PositionsAnalysed = 9'900;
    for (int leaf = 0; leaf < 400; ++leaf) {
      const int width = static_cast<int>(random() % 5);
      const int limit[] = {9, 99, 999, 9999, 32767};
      s.RunningMinimum.material = static_cast<i16>(static_cast<int>(random() % 207) - 103);
      s.RunningMinimum.positional = static_cast<i16>(static_cast<int>(random() % (2 * limit[width] + 1)) - limit[width]);
      ++s.PositionsAnalysed;
      backend.CountLeaf();
      PrintPanelInFull(full, s, SecondsSince(s.MoveStartTime, backend.SecondsSinceMidnight()));
      panel.LeafSearched(s);
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    panel.SearchEnded(s);
    if (period != 0) {
      EXPECT_GE(backend.Frames(), 4);
    }
    ExpectSameScreen(shown.screen, full, "after the search");
  }
}

}  // namespace
}  // namespace chess
