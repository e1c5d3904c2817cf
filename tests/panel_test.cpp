// The statistics panel: what each row shows and where, the bar, the clock's
// midnight wrap and the limits of the 16-bit seconds; the screen's deferred
// writing, and the panel written that way equal, cell for cell, to the panel
// printed in full at every leaf.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/scripted.h"
#include "eval/panel.h"
#include "game/cycle.h"
#include "game/state.h"
#include "eval/search.h"
#include "tests/support/position.h"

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

  testing::ScriptedBackend backend_;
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

// ---- Deferred writing ------------------------------------------------------

int writes = 0;

// Text owed at (3, 3), leaving the cursor after it.
void WriteOwed(console::Screen& screen) {
  ++writes;
  screen.Locate(3, 3);
  screen.Print("W");
}

TEST(ScreenDeferral, OwedTextIsWrittenOnceBeforeAnyLookOrChange) {
  struct Case {
    const char* what;
    void (*look)(console::Screen&);
  };
  const Case cases[] = {
      {"At", [](console::Screen& s) { (void)s.At(1, 1); }},
      {"Text", [](console::Screen& s) { (void)s.Text(1, 1, 2); }},
      {"RowText", [](console::Screen& s) { (void)s.RowText(9); }},
      {"CursorRow", [](console::Screen& s) { (void)s.CursorRow(); }},
      {"CursorColumn", [](console::Screen& s) { (void)s.CursorColumn(); }},
      {"Colour", [](console::Screen& s) { (void)s.Colour(); }},
      {"Beeps", [](console::Screen& s) { (void)s.Beeps(); }},
      {"a copy", [](console::Screen& s) { const console::Screen copy = s; (void)copy; }},
      {"an assignment from it", [](console::Screen& s) { console::Screen other; other = s; }},
      {"an assignment to it", [](console::Screen& s) { s = console::Screen{}; }},
      {"Clear", [](console::Screen& s) { s.Clear(); }},
      {"Locate", [](console::Screen& s) { s.Locate(2, 2); }},
      {"SetColour", [](console::Screen& s) { s.SetColour(4); }},
      {"Print", [](console::Screen& s) { s.Print("x"); }},
      {"PrintLine", [](console::Screen& s) { s.PrintLine(); }},
      {"PrintInteger", [](console::Screen& s) { s.PrintInteger(7); }},
      {"NextZone", [](console::Screen& s) { s.NextZone(); }},
      {"Beep", [](console::Screen& s) { s.Beep(); }},
      {"RecordEcho", [](console::Screen& s) { s.RecordEcho("e7e5"); }},
  };
  for (const Case& c : cases) {
    console::Screen screen;
    writes = 0;
    screen.Defer(WriteOwed);
    EXPECT_EQ(writes, 0) << c.what;
    c.look(screen);
    EXPECT_EQ(writes, 1) << c.what;
    (void)screen.At(3, 3);
    EXPECT_EQ(writes, 1) << c.what << ": written twice";
  }
}

TEST(ScreenDeferral, WhatFollowsGoesOnFromWhereTheOwedTextLeftTheCursor) {
  console::Screen screen;
  screen.Defer(WriteOwed);
  screen.Print("Y");
  EXPECT_EQ(screen.Text(3, 3, 2), "WY");
  // A copy holds the owed text; the original owes nothing more.
  screen.Defer(WriteOwed);
  writes = 0;
  const console::Screen copy = screen;
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(copy.Text(3, 3, 2), "WY");
  EXPECT_EQ(copy.CursorColumn(), 4);
}

// ---- The panel written lazily against the panel printed at every leaf -----

// The panel printed in full, as the game printed it at every leaf before its
// text was deferred: the rule that the deferred writing must equal.
void PrintPanelInFull(console::Screen& screen) {
  struct Row {
    int row;
    const char* label;
    int value;
    const char* suffix;
  };
  const Row rows[] = {
      {5, "ANALIZED POSITIONS    : ", state.PositionsAnalysed, ""},
      {7, "MATERIAL DIFFERENCE   : ", state.BestMaterial, ""},
      {8, "POSITIONAL DIFFERENCE : ", state.BestPositional, ""},
      {12, "ELAPSED MOVE TIME     : ", state.MoveSeconds, "s"},
      {13, "TOTAL ELAPSED TIME    : ", std::min(32767, state.MoveSeconds + state.TotalSeconds), "s"},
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
  const long marks = std::min(31L, std::lrint(std::fabs(state.BestPositional / 40.0)));
  screen.Locate(10, 50);
  screen.Print(Bar(static_cast<int>(marks), state.BestPositional < 0 ? '-' : '+'));
}

void ExpectSameScreen(const console::Screen& lazy, const console::Screen& full, const std::string& where) {
  for (int row = 1; row <= console::kRows; ++row)
    for (int column = 1; column <= console::kColumns; ++column)
      ASSERT_EQ(lazy.At(row, column), full.At(row, column))
          << where << ": row " << row << ", column " << column << "\n  lazy: " << lazy.RowText(row)
          << "\n  full: " << full.RowText(row);
  ASSERT_EQ(lazy.CursorRow(), full.CursorRow()) << where;
  ASSERT_EQ(lazy.CursorColumn(), full.CursorColumn()) << where;
  ASSERT_EQ(lazy.Colour(), full.Colour()) << where;
}

// Prints the full panel into its own copy of the screen after every leaf,
// and every `period` leaves (0: never) looks at the game's screen and
// compares the two. Its clock runs 0.37 s per leaf from 86,390 s, so the
// seconds grow by digits and pass midnight during a search.
class FullPanelAlongside final : public testing::PlayerBackend {
 public:
  explicit FullPanelAlongside(int period) : period_(period) {}
  void Start(const console::Screen& screen) { full_ = screen; }
  const console::Screen& Full() const { return full_; }
  int Looks() const { return looks_; }

  float SecondsSinceMidnight() override {
    return static_cast<float>(std::fmod(86'390.0 + 0.37 * static_cast<double>(leaves_), 86'400.0));
  }
  void Idle(const console::Screen& screen) override {
    ++leaves_;
    PrintPanelInFull(full_);
    if (period_ != 0 && leaves_ % period_ == 0) {
      ++looks_;
      ExpectSameScreen(screen, full_, "leaf " + std::to_string(leaves_));
    }
  }

 protected:
  bool NextLine(std::string&) override { return false; }  // Black never types

 private:
  int period_;
  long leaves_ = 0;
  int looks_ = 0;
  console::Screen full_;
};

TEST(LazyPanel, EqualsThePanelPrintedAtEveryLeafMidSearchAndAfter) {
  const char* const positions[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "qqqq1k2/8/8/8/8/8/8/QQQQ1K2 w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : positions)
    for (int period : {1, 7, 97, 0}) {
      SCOPED_TRACE(std::string(fen) + ", a look every " + std::to_string(period) + " leaves");
      state = GameState{};
      FullPanelAlongside backend(period);
      console::UseBackend(backend);
      ASSERT_TRUE(testing::LoadFen(fen));
      state.TotalSeconds = 32'500;  // the total reaches its 16-bit limit during the search
      PrepareWhiteSearch();
      console::SetColour(11);
      backend.Start(console::TheScreen());
      SearchWhiteMoves();
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      ASSERT_GT(state.PositionsAnalysed, 190);
      if (period != 0) {
        EXPECT_GE(backend.Looks(), 1);
      }
      ExpectSameScreen(console::TheScreen(), backend.Full(), "after the search");
    }
  state = GameState{};
}

}  // namespace
}  // namespace chess
