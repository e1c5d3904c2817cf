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
#include "console/line_editor.h"
#include "tests/support/prompt.h"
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
    // No attribute an earlier program left; bold only where Differences wants it.
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        ASSERT_EQ(vt.Attributes(row, column), vt.Bold(row, column) ? 1U << 1 : 0U) << row << "," << column;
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
      // Every cell of the game's rows, blanks included, in the look a full
      // repaint of the same screen gives it.
      Terminal fresh(kind.rows, kind.columns, kind.background_colour_erase);
      fresh.Show(screen);
      ASSERT_EQ(LookDifferences(terminal.vt, fresh.vt, kPaintedRows), "") << "round " << round;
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
  // One piece moved: two cells (the blank, cyan on the black background, the
  // piece in its colour), the colours back to the default (every frame ends
  // in them) and the cursor back.
  EXPECT_LE(sent_by([&] {
              screen.Locate(3, 7);
              screen.Print(" ");
              screen.Locate(5, 7);
              screen.SetColour(2);
              screen.Print("P");
              screen.SetColour(3);
              screen.Locate(19, 37);
            }),
            37U);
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

// The prompt's row as a player meets it: the first prompt, keys, a
// Backspace, a refused line, Ctrl-L and a resize. The input field is in the
// terminal's own colours whatever the model's, so the terminal's cursor
// shows there on every theme; and every cell of the game's rows, blanks
// included, keeps the look a full repaint gives it: an erase never writes
// blanks in another foreground than the first draw did (a cursor drawn in
// the cell's colour vanished on them).
TEST(Renderer, TheInputFieldIsTheTerminalsOwnAndEveryCellKeepsItsLook) {
  static_assert(chess::testing::kPromptShown.size() + 1 == kInputColumn);
  Terminal terminal;
  Screen screen;
  DrawSampleBoard(screen);  // ends with the prompt, the cursor after it
  LineEditor editor;
  editor.Begin(screen);
  auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    terminal.Show(screen);
    EXPECT_EQ(Differences(terminal.vt, screen), "");
    Terminal fresh;
    fresh.Show(screen);
    EXPECT_EQ(LookDifferences(terminal.vt, fresh.vt, kPaintedRows), "");
    const VtScreen& vt = terminal.vt;
    ASSERT_EQ(vt.CursorRow(), kInputRow);
    ASSERT_GE(vt.CursorColumn(), kInputColumn);
    for (int column = kInputColumn; column <= kColumns; ++column) {
      ASSERT_EQ(vt.Background(kInputRow, column), VtScreen::kDefaultColour) << column;
      ASSERT_EQ(vt.Colour(kInputRow, column), VtScreen::kDefaultColour) << column;
      ASSERT_EQ(vt.Attributes(kInputRow, column), 0U) << column;
    }
    // The prompt itself stays cyan on black, its blank too.
    EXPECT_EQ(vt.Background(kInputRow, kInputColumn - 1), kBackgroundColour);
    EXPECT_EQ(vt.Colour(kInputRow, kInputColumn - 1), kBlankColour);
  };
  check("the first prompt");
  for (char key : std::string("e7e5x")) editor.Key(key, screen);
  check("keys typed");
  editor.Key('\x7f', screen);
  check("a Backspace");
  editor.Key('\x1b', screen), editor.Key('[', screen), editor.Key('D', screen);  // Left
  editor.Key('\x1b', screen), editor.Key('[', screen), editor.Key('3', screen), editor.Key('~', screen);  // Delete
  check("Left and Delete");
  editor.Key('\r', screen);
  screen.Locate(kInputRow, 1);
  screen.Print(chess::testing::kPromptShown);
  editor.Begin(screen);
  check("a refused line, the prompt again");
  editor.Key('e', screen);
  terminal.renderer.Invalidate();
  check("Ctrl-L");
  terminal.renderer.SetSize(30, 100);
  terminal.vt.Resize(30, 100);
  terminal.Show(screen);
  terminal.renderer.SetSize(kRows, kColumns);
  terminal.vt.Resize(kRows, kColumns);
  check("a resize");
}

// White's pieces differ from Black's by more than colour: light cyan is
// bold, nothing else is; the letters and colours are the model's. Moved,
// a piece is bold in its new square, and the square it left is not.
TEST(Renderer, WhitesPiecesAreBoldAndNothingElseIs) {
  Terminal terminal;
  Screen screen;
  DrawSampleBoard(screen);
  DrawSampleBoard(screen);
  terminal.Show(screen);
  auto expect_bold_only_on_white = [&] {
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.At(row, column);
        const bool white_piece = cell.ch != ' ' && cell.colour == 11;
        ASSERT_EQ(terminal.vt.Bold(row, column), white_piece) << row << "," << column;
        if (cell.ch != ' ') {
          ASSERT_EQ(terminal.vt.Colour(row, column), cell.colour) << row << "," << column;
        }
      }
  };
  expect_bold_only_on_white();
  EXPECT_EQ(terminal.vt.Text(9, 3, 8), "RNBQKBNR");
  // The knight from g1 to f3, as the game draws a move.
  screen.Locate(9, 9);
  screen.Print(" ");
  screen.Locate(7, 8);
  screen.SetColour(11);
  screen.Print("N");
  screen.SetColour(3);
  screen.Locate(kInputRow, kInputColumn);
  terminal.Show(screen);
  expect_bold_only_on_white();
  EXPECT_EQ(Differences(terminal.vt, screen), "");
  EXPECT_FALSE(terminal.vt.CurrentStyled());
}

// What a frame sends for what a player does most: an echoed key is the key
// alone, Backspace a step back, a blank and a step back; a typed line cleared after
// White's move is an erase of the input field.
TEST(Renderer, AnEchoedKeyIsOneByte) {
  Terminal terminal;
  Screen screen;
  DrawSampleBoard(screen);
  DrawSampleBoard(screen);
  LineEditor editor;
  editor.Begin(screen);
  terminal.Show(screen);
  std::string bytes;
  auto frame = [&] {
    bytes.clear();
    terminal.renderer.Frame(screen, bytes);
    terminal.vt.Feed(bytes);
    return bytes;
  };
  for (char key : std::string("e7e5")) {
    editor.Key(key, screen);
    EXPECT_EQ(frame(), std::string(1, key));
  }
  editor.Key('\x7f', screen);
  EXPECT_EQ(frame(), "\b \b");
  EXPECT_EQ(frame(), "") << "nothing changed, nothing sent";
  editor.Key('5', screen);
  frame();
  editor.Key('\r', screen);
  screen.Locate(kInputRow, 1);
  screen.Print(chess::testing::kPromptShown);
  editor.Begin(screen);
  EXPECT_EQ(frame(), "\b\b\b\b\x1b[K");
  EXPECT_EQ(Differences(terminal.vt, screen), "");
}

// The cursor goes by the shortest way: steps, a carriage return,
// backspaces or cells written again, where a cursor position is longer;
// the terminal always ends where the model's cursor is.
TEST(Renderer, TheCursorGoesTheShortestWay) {
  struct Case {
    const char* name;
    int from_row, from_column, to_row, to_column;
    const char* sent;  // after the cell written at (from_row, from_column - 1)
  };
  const Case cases[] = {
      {"two left", 5, 12, 5, 10, "\b\b"},
      {"far left", 5, 60, 5, 10, "\x1b[50D"},
      {"to column 1", 5, 60, 5, 1, "\r"},
      {"one down", 5, 12, 6, 12, "\x1b[B"},
      {"three up, one left", 8, 12, 5, 11, "\x1b[3A\b"},
      {"far", 3, 70, 17, 5, "\x1b[17;5H"},
      {"right, over blanks on black", 5, 12, 5, 14, "\x1b[2C"},
      {"right, over blanks in the input field", kInputRow, 40, kInputRow, 42, "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal;
    Screen screen;
    screen.SetColour(3);
    terminal.Show(screen);
    screen.Locate(c.from_row, c.from_column - 1);
    screen.Print("x");
    terminal.Show(screen);
    ASSERT_EQ(terminal.vt.CursorColumn(), c.from_column);
    screen.Locate(c.to_row, c.to_column);
    std::string bytes;
    terminal.renderer.Frame(screen, bytes);
    terminal.vt.Feed(bytes);
    EXPECT_EQ(bytes, c.sent);
    EXPECT_EQ(terminal.vt.CursorRow(), c.to_row);
    EXPECT_EQ(terminal.vt.CursorColumn(), c.to_column);
    EXPECT_THAT(terminal.vt.Unknown(), ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace chess::console
