// libFuzzer target for key decoding and line editing. The input's first byte
// sets the size of the reads the rest comes in (its low six bits) and whether
// a pause longer than the escape timeout follows each read (bit 6, which ends
// a sequence left unfinished there); the bytes are typed at the
// prompt through the line editor and also read as plain lines from a pipe.
// Whatever the bytes and wherever the reads split them: no undefined
// behaviour (the target is built with ASan and UBSan), no line beyond the
// 4 KiB rule, and row 19 always shows the prompt followed by a window of the
// line with the cursor inside it. A broken invariant stops the run with
// __builtin_trap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/line_limit.h"
#include "console/plain_lines.h"
#include "console/screen.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/prompt.h"

namespace {

using namespace chess::console;

constexpr std::string_view kPrompt = chess::testing::kPromptShown;
constexpr int kRow = 19;
constexpr int kInputColumn = static_cast<int>(kPrompt.size()) + 1;

// The prompt on row 19 over whatever was there, as the game writes it.
void WritePrompt(Screen& screen) {
  screen.Locate(kRow, 1);
  screen.SetColour(3);
  screen.Print(kPrompt);
}

// Row 19: the prompt, then the part of the line that starts where the
// cursor's place says, blanks after it; the cursor within the window.
void CheckRow(const Screen& screen, const LineEditor& editor) {
  const std::string& line = editor.Line();
  FUZZ_CHECK(line.size() <= kMaxLineBytes);
  FUZZ_CHECK(editor.Cursor() <= line.size());
  FUZZ_CHECK(screen.CursorRow() == kRow);
  const int column = screen.CursorColumn();
  FUZZ_CHECK(column >= kInputColumn && column <= kColumns);
  FUZZ_CHECK(screen.Text(kRow, 1, static_cast<int>(kPrompt.size())) == kPrompt);
  const std::size_t before = static_cast<std::size_t>(column - kInputColumn);
  FUZZ_CHECK(before <= editor.Cursor());
  const std::size_t first = editor.Cursor() - before;  // the first character shown
  const auto width = static_cast<std::size_t>(kColumns - kInputColumn + 1);
  std::string window = line.substr(first, width);
  window.resize(width, ' ');
  FUZZ_CHECK(screen.Text(kRow, kInputColumn, static_cast<int>(width)) == window);
  for (char ch : line) FUZZ_CHECK(ch >= 0x20 && ch <= 0x7e);  // only printable keys go in
}

void TypeAtThePrompt(std::string_view bytes, std::size_t read_size, bool pauses) {
  Screen screen;
  LineEditor editor;
  WritePrompt(screen);
  editor.Begin(screen);
  for (std::size_t at = 0; at < bytes.size(); at += read_size) {
    for (char byte : bytes.substr(at, read_size)) {
      const LineEditor::Outcome outcome = editor.Key(byte, screen);
      if (outcome == LineEditor::Outcome::kSubmitted) {
        FUZZ_CHECK(editor.TakeLine().size() <= kMaxLineBytes);
        FUZZ_CHECK(screen.CursorRow() == kRow + 1 && screen.CursorColumn() == 1);
        WritePrompt(screen);
        editor.Begin(screen);
      } else if (outcome == LineEditor::Outcome::kEndOfInput) {
        FUZZ_CHECK(editor.Line().empty());
      }
    }
    CheckRow(screen, editor);  // what a frame after this read would show
    if (pauses && editor.InSequence()) {
      editor.EndSequence();
      FUZZ_CHECK(!editor.InSequence());
      CheckRow(screen, editor);
    }
  }
}

void ReadFromAPipe(std::string_view bytes) {
  LineSplitter splitter;
  for (char byte : bytes)
    if (splitter.Take(byte)) FUZZ_CHECK(splitter.TakeLine().size() <= kMaxLineBytes);
  if (splitter.EndOfInput()) FUZZ_CHECK(splitter.TakeLine().size() <= kMaxLineBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t read_size = 1 + data[0] % 64;
  const bool pauses = (data[0] & 0x40) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TypeAtThePrompt(bytes, read_size, pauses);
  ReadFromAPipe(bytes);
  return 0;
}
