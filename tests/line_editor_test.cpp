// The line editor with no terminal at all: key sequences, written as the
// chunks a terminal would deliver them in (escape sequences split across
// reads too), give the submitted line, the cursor and row 19 of the model.
#include "console/line_editor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/plain_lines.h"
#include "tests/support/prompt.h"

namespace chess::console {
namespace {

constexpr std::string_view kPrompt = chess::testing::kPromptShown;
constexpr int kInputColumn = 37;  // just after the prompt

// A prompt on row 19 written over an earlier, longer entry, as the game does.
void WritePrompt(Screen& screen) {
  screen.Locate(19, 1);
  screen.SetColour(3);
  screen.Print(kPrompt);
  screen.Print("an earlier entry that was refused");
  screen.Locate(19, 1);
  screen.Print(kPrompt);
}

struct Typed {
  std::vector<std::string> lines;  // submitted, in order
  std::string line;                // being edited at the end
  std::size_t cursor = 0;
  bool end_of_input = false;
  int repaints = 0;
  std::string row;  // row 19 of the model at the end
  int cursor_row = 0;
  int cursor_column = 0;
};

Typed Type(const std::vector<std::string>& chunks) {
  Screen screen;
  LineEditor editor;
  WritePrompt(screen);
  editor.Begin(screen);
  Typed typed;
  for (const std::string& chunk : chunks) {
    for (char byte : chunk) {
      switch (editor.Key(byte, screen)) {
        case LineEditor::Outcome::kSubmitted:
          typed.lines.push_back(editor.TakeLine());
          WritePrompt(screen);
          editor.Begin(screen);
          break;
        case LineEditor::Outcome::kEndOfInput:
          typed.end_of_input = true;
          break;
        case LineEditor::Outcome::kRepaint:
          ++typed.repaints;
          break;
        case LineEditor::Outcome::kEditing:
          break;
      }
    }
  }
  typed.line = editor.Line();
  typed.cursor = editor.Cursor();
  typed.row = screen.RowText(19);
  typed.cursor_row = screen.CursorRow();
  typed.cursor_column = screen.CursorColumn();
  return typed;
}

std::string Row(std::string_view input) {
  std::string row(kPrompt);
  row += input;
  row.resize(kColumns, ' ');
  return row;
}

TEST(LineEditor, KeysGiveTheLineTheCursorAndTheRow) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::string line;
    std::size_t cursor;
  };
  const Case cases[] = {
      {"plain typing", {"e7e5"}, {}, "e7e5", 4},
      {"Enter submits, CR LF is one line end", {"e7e5\r\nd7d6\n"}, {"e7e5", "d7d6"}, "", 0},
      {"Left and insert", {"e7e", "\x1b[D", "x"}, {}, "e7xe", 3},
      {"arrow split across reads", {"e7e5", "\x1b", "[", "D", "\x1b[", "D", "-"}, {}, "e7-e5", 3},
      {"Home and End, CSI and SS3 and ~ forms", {"7e5", "\x1b[H", "e", "\x1bOF", "x", "\x1b[1~", "<", "\x1b[4~"},
       {}, "<e7e5x", 6},
      {"Ctrl-A and Ctrl-E", {"7e5\x01" "e\x05!"}, {}, "e7e5!", 5},
      {"Right stops at the end, Left at the start", {"ab\x1b[C\x1b[C\x1b[D\x1b[D\x1b[D\x1b[D" "c"}, {}, "cab", 1},
      {"Backspace and Ctrl-H", {"e7e55\x7f", "x\x08"}, {}, "e7e5", 4},
      {"Backspace at the start does nothing", {"\x7f\x7f" "e7"}, {}, "e7", 2},
      {"Delete and Ctrl-D within a line", {"e7xxe5\x1b[D\x1b[D\x1b[D\x1b[D\x1b[3~\x04"}, {}, "e7e5", 2},
      {"Ctrl-U erases the line", {"zzzzzz\x15" "e7"}, {}, "e7", 2},
      {"Ctrl-W erases the word before the cursor", {"e7e5 and more  \x17\x17"}, {}, "e7e5 ", 5},
      {"Ctrl-K erases to the end", {"e7e5zzz\x1b[D\x1b[D\x1b[D\x0b"}, {}, "e7e5", 4},
      {"Up recalls, Down comes back", {"e7e5\rd7d6\r", "g8", "\x1b[A"}, {"e7e5", "d7d6"}, "d7d6", 4},
      {"Up twice, Down once", {"e7e5\rd7d6\r\x1b[A\x1b[A\x1b[B"}, {"e7e5", "d7d6"}, "d7d6", 4},
      {"Down past the newest gives the draft back", {"e7e5\rg8\x1b[A\x1b[B"}, {"e7e5"}, "g8", 2},
      // Down with nothing newer once read past the history's end: the line was
      // lost, or Up then showed what lay beyond the last entry.
      {"Down with no history keeps the line as typed", {"e7", "\x1b[B", "e5"}, {}, "e7e5", 4},
      {"Down with nothing newer keeps the line as typed", {"d7d6\r", "e7\x1b[B\x0e", "e5"}, {"d7d6"}, "e7e5", 4},
      {"Down then Up recalls the newest", {"e7e5\r", "\x1b[B\x1b[A"}, {"e7e5"}, "e7e5", 4},
      {"a recalled line is submitted again", {"e7e5\r\x1bOA\r"}, {"e7e5", "e7e5"}, "", 0},
      {"Ctrl-P and Ctrl-N", {"e7e5\r\x10\x0e\x10"}, {"e7e5"}, "e7e5", 4},
      {"function keys do nothing", {"e7", "\x1bOP\x1b[15~\x1b[[A\x1b[24;2~\x1b[2~\x1b[5~", "e5"}, {}, "e7e5", 4},
      {"modified arrows move", {"e7e5\x1b[1;5D\x1b[1;2D-"}, {}, "e7-e5", 3},
      {"private and intermediate sequences do nothing", {"e7\x1b[?1;2c\x1b[>0c\x1b[ q\x1b[<0;1;1M" "e5"}, {}, "e7e5", 4},
      {"bracketed paste markers, text between typed", {"\x1b[200~" "e7e5\r" "d7d6\x1b[201~"}, {"e7e5"}, "d7d6", 4},
      {"Alt and a key does nothing", {"e7\x1b" "b\x1bxe5"}, {}, "e7e5", 4},
      {"ESC ESC and a sequence", {"e7e\x1b\x1b[D5"}, {}, "e75e", 3},
      {"an unfinished sequence waits for its end", {"e7e5\x1b[1;"}, {}, "e7e5", 4},
      {"Enter inside a sequence still submits", {"e7e5\x1b[1\r"}, {"e7e5"}, "", 0},
      {"control bytes and bytes beyond ASCII are ignored", {std::string("e\x00" "7\x12\x07\t\x80\xc3\xa9" "e5", 11)}, {},
       "e7e5", 4},
      {"keypad in application mode", {"e\x1bOwe\x1bOu\x1bOM"}, {"e7e5"}, "", 0},
      {"empty line submits", {"\r"}, {""}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.chunks);
    EXPECT_EQ(typed.lines, c.lines);
    EXPECT_EQ(typed.line, c.line);
    EXPECT_EQ(typed.cursor, c.cursor);
    EXPECT_FALSE(typed.end_of_input);
    // Row 19 shows the prompt and exactly the line being edited; the
    // earlier entry under it is gone.
    EXPECT_EQ(typed.row, Row(c.line));
    EXPECT_EQ(typed.cursor_row, 19);
    EXPECT_EQ(typed.cursor_column, kInputColumn + static_cast<int>(c.cursor));
  }
}

TEST(LineEditor, CtrlDOnAnEmptyLineIsTheEndOfInput) {
  EXPECT_TRUE(Type({"\x04"}).end_of_input);
  EXPECT_TRUE(Type({"e7\x15\x04"}).end_of_input);
  EXPECT_FALSE(Type({"e7\x04"}).end_of_input);
  EXPECT_FALSE(Type({"e7\x01\x04\x04"}).end_of_input);  // deletes both characters
  EXPECT_EQ(Type({"e7\x01\x04\x04"}).line, "");
}

TEST(LineEditor, CtrlLAsksForARepaintAndKeepsTheLine) {
  const Typed typed = Type({"e7\x0c" "e5"});
  EXPECT_EQ(typed.repaints, 1);
  EXPECT_EQ(typed.line, "e7e5");
}

// A line longer than the 44 cells after the prompt scrolls sideways within
// the row: nothing wraps, the cursor stays on the row.
TEST(LineEditor, ALongLineScrollsSidewaysWithinTheRow) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 62
  const int width = kColumns - kInputColumn + 1;                                                  // 44
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string shown;  // the input area
    int cursor_column;
  };
  const Case cases[] = {
      {"exactly the area, cursor past it", {alphabet.substr(0, 44)}, alphabet.substr(1, 43) + " ", 80},
      {"longer: the end shows", {alphabet}, alphabet.substr(19, 43) + " ", 80},
      {"Home shows the start", {alphabet, "\x01"}, alphabet.substr(0, 44), kInputColumn},
      {"Home, then End", {alphabet, "\x01\x05"}, alphabet.substr(19, 43) + " ", 80},
      {"Backspace from the end pulls the text back", {alphabet, "\x7f\x7f\x7f"}, alphabet.substr(16, 43) + " ", 80},
      {"Ctrl-U brings the start back", {alphabet, "\x15" "e7"}, "e7" + std::string(42, ' '), kInputColumn + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.chunks);
    ASSERT_EQ(c.shown.size(), static_cast<std::size_t>(width));
    EXPECT_EQ(typed.row, std::string(kPrompt) + c.shown);
    EXPECT_EQ(typed.cursor_row, 19);
    EXPECT_EQ(typed.cursor_column, c.cursor_column);
  }
  // Submitted, the row shows the line from its start, cut at the row's end,
  // and the cursor goes to the next row, as a terminal shows a typed line.
  Screen screen;
  LineEditor editor;
  WritePrompt(screen);
  editor.Begin(screen);
  for (char ch : alphabet + "\x01\x05\r") editor.Key(ch, screen);
  EXPECT_EQ(screen.RowText(19), std::string(kPrompt) + alphabet.substr(0, 44));
  EXPECT_EQ(screen.CursorRow(), 20);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(editor.TakeLine(), alphabet);
}

// The 4 KiB rule, one table for both readers: the entry looks at characters
// 1 to 3 and the last non-blank one, and a line typed, pasted or piped
// beyond 4 KiB keeps them.
struct LongLine {
  const char* name;
  std::string bytes;  // without the line end
  std::string kept;
};
std::vector<LongLine> LongLines() {
  const std::string start = "e7e" + std::string(4092, 'x');  // 4095 bytes
  return {
      {"4095 bytes", start, start},
      {"4096 bytes", start + "5", start + "5"},
      {"the last non-blank after 100 KB, blanks after it",
       start + std::string(100000, 'y') + "5" + std::string(5000, ' '), start + "5"},
      {"10,000 leading blanks", std::string(10000, ' ') + "e7e5", std::string(64, ' ') + "e7e5"},
      {"70 leading blanks, 70 trailing", std::string(70, ' ') + "e7" + std::string(70, ' '),
       std::string(64, ' ') + "e7" + std::string(70, ' ')},
  };
}

TEST(LineRule, TheEditorKeepsTheStartAndTheLastNonBlankOfALongLine) {
  for (const LongLine& c : LongLines()) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type({c.bytes + "\r"});
    ASSERT_EQ(typed.lines.size(), 1U);
    EXPECT_LE(typed.lines[0].size(), kMaxLineBytes);
    EXPECT_EQ(typed.lines[0], c.kept);
  }
}

TEST(LineRule, ThePipedReaderKeepsTheStartAndTheLastNonBlankOfALongLine) {
  for (const LongLine& c : LongLines()) {
    SCOPED_TRACE(c.name);
    LineSplitter splitter;
    bool ended = false;
    for (char byte : c.bytes + "\n") ended = splitter.Take(byte);
    ASSERT_TRUE(ended);
    const std::string line = splitter.TakeLine();
    EXPECT_LE(line.size(), kMaxLineBytes);
    EXPECT_EQ(line, c.kept);
  }
}

// Within a full line nothing more goes in; at its end the last place changes.
TEST(LineEditor, AFullLineTakesKeysOnlyAtItsEnd) {
  const std::string start = "e7e" + std::string(4092, 'x');
  const Typed typed = Type({start + "5\x01" "zz\x05" "6\r"});
  ASSERT_EQ(typed.lines.size(), 1U);
  EXPECT_EQ(typed.lines[0], start + "6");
}

// ESC [ 4294967299 ~ overflowed the number it was read into and acted as
// Delete. A sequence the editor does not know does nothing, whatever its
// numbers, its length or the reads it comes in.
TEST(LineEditor, UnknownSequencesDoNothingWhateverTheirNumbers) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string line;
  };
  const Case cases[] = {
      {"Delete itself", {"ab\x01\x1b[3~"}, "b"},
      {"a number past 32 bits", {"ab\x01\x1b[4294967299~"}, "ab"},
      {"a number past 16 bits", {"ab\x01\x1b[65539~"}, "ab"},
      {"ten thousand digits, split", {"ab\x01\x1b[", std::string(5000, '9'), std::string(5000, '3') + "~x"}, "xab"},
      {"a thousand parameters", {"ab\x01\x1b[" + std::string(2000, ';') + "3~x"}, "xab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.chunks);
    EXPECT_EQ(typed.line, c.line);
    EXPECT_EQ(typed.row, Row(c.line));
  }
}

TEST(LineEditor, HistoryIsBounded) {
  std::string keys;
  for (std::size_t i = 0; i < kHistoryLines + 20; ++i) keys += "line" + std::to_string(i) + "\r";
  keys += std::string(kHistoryLines + 50, '\x10');  // Up, beyond the oldest kept
  const Typed typed = Type({keys});
  EXPECT_EQ(typed.line, "line20");
}

// Lines from a pipe or a file: split at '\r', '\n' or "\r\n", kept as they
// come. `printf 'e7e5\rd7d6\r' | chess` played one line, "e7e5\rd7d6", read
// by Black's entry as e7e6.
TEST(LineSplitter, SplitsLinesAndKeepsBytesAsTheyCome) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string input;
    Lines lines;
  };
  const Case cases[] = {
      {"e7e5\n", {"e7e5"}},
      {"e7e5\r\nd7d6\r\n", {"e7e5", "d7d6"}},
      {"e7e5", {"e7e5"}},  // a last line without its line end
      {"e7e5\r", {"e7e5"}},
      {"", {}},
      {"\n\n", {"", ""}},
      {"a\rb\r\r\n", {"a", "b", ""}},
      {"e7e5\rd7d6\r", {"e7e5", "d7d6"}},
      {"e7e5\rd7d6", {"e7e5", "d7d6"}},
      {"e7e5\n\rd7d6\r\n\n", {"e7e5", "", "d7d6", ""}},
      {"\r\n\r\n", {"", ""}},
      {std::string("e\0" "7\x01\xff\n", 6), {std::string("e\0" "7\x01\xff", 5)}},
      {"  e7 e5\t\n", {"  e7 e5\t"}},
      // Tabs are blanks to the 4 KiB rule (the editor takes no Tab).
      {std::string(70, '\t') + "e7" + std::string(70, ' ') + "\n", {std::string(64, '\t') + "e7" + std::string(70, ' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    LineSplitter splitter;
    Lines lines;
    for (char byte : c.input)
      if (splitter.Take(byte)) lines.push_back(splitter.TakeLine());
    if (splitter.EndOfInput()) lines.push_back(splitter.TakeLine());
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace chess::console
