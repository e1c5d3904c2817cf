// The renderer alone, with no file descriptor: the bytes it gives for a
// screen model, fed through the small terminal emulator, must show the model
// cell by cell; little change sends few bytes; every beep is one BEL; a
// terminal too small shows the notice alone; a cut frame is cancelled.
#include "console/renderer.h"

#include <random>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/vt.h"

namespace chess::console {
namespace {

using chess::testing::DrawEveryColour;
using chess::testing::DrawSampleBoard;
using chess::testing::ModesOffDefault;
using chess::testing::VtScreen;

// A renderer and an emulator of the same size, fed every frame; the emulator
// with background-colour erase (as xterm and tmux) or without it.
struct Terminal {
  explicit Terminal(int rows = kRows, int columns = kColumns, bool background_colour_erase = true)
      : vt(rows, columns) {
    renderer.SetSize(rows, columns);
    vt.SetBackgroundColourErase(background_colour_erase);
  }
  std::size_t Show(const Screen& screen) {
    std::string out;
    renderer.Frame(screen, out);
    vt.Feed(out);
    return out.size();
  }
  Renderer renderer;
  VtScreen vt;
};

TEST(Renderer, FirstFrameDrawsTheModel) {
  struct Case {
    const char* name;
    void (*draw)(Screen&);
  };
  for (const Case& c : {Case{"board", DrawSampleBoard}, Case{"every colour", DrawEveryColour}}) {
    SCOPED_TRACE(c.name);
    Renderer renderer;
    Screen screen;
    c.draw(screen);
    std::string bytes;
    renderer.Frame(screen, bytes);
    VtScreen vt;
    // Left in red, reversed, underlined, on blue by an earlier program.
    vt.Feed("\x1b[31;7;4;44m");
    vt.Feed(bytes);
    EXPECT_EQ(Differences(vt, screen), "");
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        ASSERT_FALSE(vt.Styled(row, column)) << row << "," << column;
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
    EXPECT_FALSE(vt.CurrentStyled());
    EXPECT_EQ(vt.FullClears(), 1);
    EXPECT_EQ(vt.Scrolls(), 0);
    EXPECT_EQ(vt.BottomRightWrites(), 0);
    EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
    EXPECT_EQ(vt.CursorRow(), screen.CursorRow());
    EXPECT_EQ(vt.CursorColumn(), screen.CursorColumn());
    EXPECT_EQ(vt.Bells(), screen.Beeps());
    // The repaint starts from the default attributes, before the clear that
    // would fill the screen with a background left set; the normal screen,
    // never the alternate one, is used.
    EXPECT_TRUE(bytes.starts_with("\x1b[0m"));
    EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos);
  }
}

// An earlier program's modes garbled the screen: lower-case letters as line
// glyphs, every row moved by origin mode, every update shifting its row in
// insert mode, a cursor hidden for good. Every full repaint (the first, and
// after a resize, Ctrl-L or a stop) undoes them, and what follows shows the
// model too.
TEST(Renderer, AFullRepaintUndoesTheModesAnEarlierProgramLeft) {
  struct Case {
    const char* name;
    std::string left;  // what the earlier program sent
  };
  const Case cases[] = {
      {"line drawing in G0", "\x1b(0"},
      {"line drawing in G1, shifted out", "\x1b)0\x0e"},
      {"insert mode", "\x1b[4h"},
      {"origin mode in a scroll region", "\x1b[5;15r\x1b[?6h"},
      {"a scroll region", "\x1b[3;10r"},
      {"autowrap off", "\x1b[?7l"},
      {"the cursor hidden", "\x1b[?25l"},
  };
  for (const Case& c : cases) {
    for (const bool repaint : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (repaint ? ", left again before a repaint" : ", before the first frame"));
      Terminal terminal;
      Screen screen;
      DrawSampleBoard(screen);
      if (repaint) {
        terminal.Show(screen);
        terminal.renderer.Invalidate();
      }
      terminal.vt.Feed(c.left);
      terminal.Show(screen);
      // An update in the middle of a row, with text after it, and the prompt's line.
      screen.Locate(2, 5);
      screen.SetColour(2);
      screen.Print("Q");
      screen.Locate(19, 37);
      screen.Print("e7e5");
      terminal.Show(screen);
      const VtScreen& vt = terminal.vt;
      EXPECT_EQ(Differences(vt, screen), "");
      EXPECT_EQ(ModesOffDefault(vt), "");
      EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
    }
  }
}

TEST(Renderer, ControlBytesInTheModelAreNeverSentRaw) {
  Terminal terminal;
  Screen screen;
  screen.Locate(5, 5);
  screen.Print(std::string("a\x1b[2Jb\x07\x80\n", 9));
  terminal.Show(screen);
  EXPECT_EQ(terminal.vt.Text(5, 5, 9), "a?[2Jb???");
  EXPECT_EQ(terminal.vt.FullClears(), 1);
  EXPECT_EQ(terminal.vt.Bells(), 0U);
}

// A terminal's size, and whether it has background-colour erase.
struct TerminalKind {
  int rows;
  int columns;
  bool background_colour_erase;
};

std::string Name(const TerminalKind& kind) {
  return std::to_string(kind.columns) + "x" + std::to_string(kind.rows) +
         (kind.background_colour_erase ? "" : " without background-colour erase");
}

// The cells beyond the model's 25 rows and 80 columns keep the terminal's
// own background and stay blank.
void ExpectNothingBeyondTheModel(const VtScreen& vt) {
  for (int row = 1; row <= vt.Rows(); ++row)
    for (int column = 1; column <= vt.Columns(); ++column) {
      if (row <= kRows && column <= kColumns) continue;
      ASSERT_EQ(vt.Background(row, column), VtScreen::kDefaultColour) << row << "," << column;
      ASSERT_EQ(vt.Char(row, column), ' ') << row << "," << column;
    }
}

// Random edits, cleared screens and colour changes: after every frame the
// terminal shows the model, the game's rows on black, on terminals with and
// without background-colour erase, and on one wider and taller than the game.
TEST(Renderer, TerminalFollowsTheModelThroughRandomEdits) {
  for (const TerminalKind kind : {TerminalKind{kRows, kColumns, true}, TerminalKind{kRows, kColumns, false},
                                   TerminalKind{30, 100, false}, TerminalKind{30, 100, true}}) {
    SCOPED_TRACE(Name(kind));
    Terminal terminal(kind.rows, kind.columns, kind.background_colour_erase);
    Screen screen;
    std::mt19937 random(20240601);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 400; ++round) {
      if (pick(0, 30) == 0) screen.Clear();
      const int edits = pick(0, 12);
      for (int e = 0; e < edits; ++e) {
        screen.Locate(pick(1, kRows), pick(1, kColumns));
        screen.SetColour(pick(0, 15));
        std::string text;
        const int length = pick(1, 30);
        for (int i = 0; i < length; ++i) text += pick(0, 3) == 0 ? ' ' : static_cast<char>(pick(0x21, 0x7e));
        if (pick(0, 1) == 0)
          screen.Print(text);
        else
          screen.PrintLine(text);
        if (pick(0, 20) == 0) screen.Beep();
      }
      terminal.Show(screen);
      ASSERT_EQ(Differences(terminal.vt, screen), "") << "round " << round;
      // Every frame ends in the default attributes: a game killed between
      // frames leaves nothing coloured.
      ASSERT_EQ(terminal.vt.CurrentColour(), VtScreen::kDefaultColour) << "round " << round;
      ASSERT_EQ(terminal.vt.CurrentBackground(), VtScreen::kDefaultColour) << "round " << round;
      ASSERT_EQ(terminal.vt.CursorRow(), screen.CursorRow());
      ASSERT_EQ(terminal.vt.CursorColumn(), screen.CursorColumn());
      ExpectNothingBeyondTheModel(terminal.vt);
    }
    EXPECT_EQ(terminal.vt.Bells(), screen.Beeps());
    EXPECT_EQ(terminal.vt.FullClears(), 1);
    EXPECT_EQ(terminal.vt.Scrolls(), 0);
    EXPECT_EQ(terminal.vt.BottomRightWrites(), 0);
    EXPECT_THAT(terminal.vt.Unknown(), ::testing::IsEmpty());
  }
}

TEST(Renderer, SmallChangesSendFewBytes) {
  Terminal terminal;
  Screen screen;
  DrawSampleBoard(screen);
  DrawSampleBoard(screen);  // from the second draw on, the coordinates are in colour 3
  terminal.Show(screen);

  auto sent_by = [&](auto change) {
    change();
    return terminal.Show(screen);
  };
  // Nothing changed: nothing sent.
  EXPECT_EQ(sent_by([] {}), 0U);
  // The same board drawn again after a clear, as the game does twice a move.
  EXPECT_EQ(sent_by([&] {
              const int row = screen.CursorRow();
              const int column = screen.CursorColumn();
              DrawSampleBoard(screen);
              screen.Locate(row, column);
            }),
            1U);  // the beep
  // A blank cell changing colour looks the same.
  EXPECT_EQ(sent_by([&] {
              screen.Locate(20, 40);
              screen.SetColour(14);
              screen.Print(" ");
              screen.Locate(19, 37);
            }),
            0U);
  // One piece moved: two cells (the blank on the black background, the piece
  // in its colour), the colours back to the default (every frame ends in
  // them) and the cursor back.
  EXPECT_LE(sent_by([&] {
              screen.Locate(3, 7);
              screen.Print(" ");
              screen.Locate(5, 7);
              screen.SetColour(2);
              screen.Print("P");
              screen.SetColour(3);
              screen.Locate(19, 37);
            }),
            36U);
  // A statistics figure ticking up: a digit in its colour on black, the
  // default colours again, and the cursor back to the prompt.
  screen.Locate(5, 25);
  screen.Print("POSITIONS : 12345");
  screen.Locate(19, 37);
  terminal.Show(screen);
  EXPECT_LE(sent_by([&] {
              screen.Locate(5, 37);
              screen.Print("12346");
              screen.Locate(19, 37);
            }),
            28U);
  EXPECT_EQ(Differences(terminal.vt, screen), "");
}

TEST(Renderer, EveryBeepIsOneBell) {
  Terminal terminal;
  Screen screen;
  std::uint64_t expected = 0;
  for (int beeps : {0, 1, 2, 7, 1000, 0, 3}) {
    for (int i = 0; i < beeps; ++i) screen.Beep();
    expected += static_cast<std::uint64_t>(beeps);
    terminal.Show(screen);
    EXPECT_EQ(terminal.vt.Bells(), expected) << "after " << beeps << " beeps";
  }
}

// A terminal's size, for the tables of sizes below.
struct TerminalSize {
  int rows;
  int columns;
};

// Only the rows the terminal has are drawn, and its bottom-right cell is
// never written (it could scroll the screen); the black background ends at
// the game's rows and 80 columns, with or without background-colour erase.
TEST(Renderer, DrawsOnlyWhatTheTerminalHas) {
  for (const TerminalKind c : {TerminalKind{24, 80, true}, TerminalKind{25, 80, true}, TerminalKind{20, 80, true},
                               TerminalKind{30, 100, true}, TerminalKind{20, 80, false},
                               TerminalKind{30, 100, false}}) {
    SCOPED_TRACE(Name(c));
    Terminal terminal(c.rows, c.columns, c.background_colour_erase);
    Screen screen;
    DrawEveryColour(screen);
    screen.Locate(3, 3);
    terminal.Show(screen);
    EXPECT_EQ(Differences(terminal.vt, screen), "");
    EXPECT_EQ(terminal.vt.BottomRightWrites(), 0);
    EXPECT_EQ(terminal.vt.Scrolls(), 0);
    EXPECT_THAT(terminal.vt.Unknown(), ::testing::IsEmpty());
    ExpectNothingBeyondTheModel(terminal.vt);
  }
}

// Below 80x20 the notice alone, once, and beeps; back to a size that fits,
// everything is drawn anew.
TEST(Renderer, TooSmallShowsTheNoticeAloneUntilThereIsRoom) {
  for (const TerminalSize small :
       {TerminalSize{18, 70}, TerminalSize{19, 80}, TerminalSize{25, 79}, TerminalSize{1, 10}}) {
    SCOPED_TRACE(std::to_string(small.columns) + "x" + std::to_string(small.rows));
    Terminal terminal;
    Screen screen;
    DrawSampleBoard(screen);
    terminal.Show(screen);

    terminal.renderer.SetSize(small.rows, small.columns);
    terminal.vt.Resize(small.rows, small.columns);
    EXPECT_FALSE(terminal.renderer.Fits());
    screen.Locate(5, 30);
    screen.Print("CHANGED");
    screen.Beep();
    terminal.Show(screen);
    const std::string notice(kTooSmallNotice.substr(0, static_cast<std::size_t>(small.columns) - (small.rows == 1)));
    EXPECT_EQ(terminal.vt.RowText(1).substr(0, notice.size()), notice);
    for (int row = 2; row <= small.rows; ++row) EXPECT_EQ(terminal.vt.RowText(row), std::string(small.columns, ' '));
    EXPECT_EQ(terminal.vt.Bells(), 2U);
    EXPECT_EQ(terminal.Show(screen), 0U) << "the notice is sent once";
    // Smaller still: the notice again, cut to the new width.
    terminal.renderer.SetSize(small.rows, small.columns - 1);
    terminal.vt.Resize(small.rows, small.columns - 1);
    terminal.Show(screen);
    const std::string narrower(
        kTooSmallNotice.substr(0, static_cast<std::size_t>(small.columns - 1) - (small.rows == 1)));
    EXPECT_EQ(terminal.vt.RowText(1).substr(0, narrower.size()), narrower);

    terminal.renderer.SetSize(kRows, kColumns);
    terminal.vt.Resize(kRows, kColumns);
    terminal.Show(screen);
    EXPECT_EQ(Differences(terminal.vt, screen), "");
    EXPECT_EQ(terminal.vt.FullClears(), 4);
  }
}

// The closing reset: colours back, cursor shown, on column 1 of the game's
// last row (the last row the terminal has, when that is fewer).
TEST(Renderer, ShortResetLeavesTheCursorBelowTheGame) {
  for (int rows : {25, 24, 20}) {
    Terminal terminal(rows, kColumns);
    Screen screen;
    DrawSampleBoard(screen);
    terminal.Show(screen);
    std::string reset;
    terminal.renderer.ShortReset(reset);
    EXPECT_EQ(reset, "\x1b[0m\x1b[?25h\x1b[" + std::to_string(std::min(rows, kGameRows)) + "H");
    // What a fault's handler sends is the same reset after a cancel of any
    // sequence a cut frame left open.
    std::string fault;
    terminal.renderer.FaultReset(fault);
    EXPECT_EQ(fault, "\x18" + reset);
    terminal.vt.Feed(reset);
    EXPECT_EQ(terminal.vt.CurrentColour(), VtScreen::kDefaultColour);
    EXPECT_TRUE(terminal.vt.CursorVisible());
    EXPECT_EQ(terminal.vt.CursorRow(), std::min(rows, kGameRows));
    EXPECT_EQ(terminal.vt.CursorColumn(), 1);
    EXPECT_EQ(Differences(terminal.vt, screen), "");
  }
}

// A frame cut in the middle of an escape sequence: the next bytes cancel the
// sequence and draw everything anew.
TEST(Renderer, ACutFrameIsCancelledAndDrawnAnew) {
  Terminal terminal;
  Screen screen;
  DrawSampleBoard(screen);
  std::string frame;
  terminal.renderer.Frame(screen, frame);
  const std::size_t cut = frame.find("\x1b[", 20) + 2;  // inside a sequence
  terminal.vt.Feed(frame.substr(0, cut));
  terminal.renderer.FrameCut(true);
  terminal.Show(screen);
  EXPECT_EQ(Differences(terminal.vt, screen), "");
  EXPECT_EQ(terminal.vt.Cancels(), 1);
  EXPECT_THAT(terminal.vt.Unknown(), ::testing::IsEmpty());
  EXPECT_TRUE(terminal.renderer.EverDrew());
}

}  // namespace
}  // namespace chess::console
