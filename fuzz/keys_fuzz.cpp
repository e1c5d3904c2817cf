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
//
// The checks run after every read, so they are kept cheap: they read the
// screen's cells in place and allocate nothing, the test that the line holds
// only printable bytes tests only the bytes that changed since the last check
// (the rest is compared with a copy kept from it), and they are built
// without coverage instrumentation (FUZZ_HARNESS_ONLY), so libFuzzer's
// feedback and time go to the code under test.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
constexpr auto kWidth = static_cast<std::size_t>(kColumns - kInputColumn + 1);  // the line's window

// The prompt on row 19 over whatever was there, as the game writes it.
void WritePrompt(Screen& screen) {
  screen.Locate(kRow, 1);
  screen.SetColour(3);
  screen.Print(kPrompt);
}

// Whether every byte of `bytes` is printable ASCII (0x20 to 0x7e).
FUZZ_HARNESS_ONLY bool AllPrintable(const char* bytes, std::size_t size) {
  unsigned outside = 0;
  for (std::size_t i = 0; i < size; ++i) outside |= static_cast<unsigned char>(bytes[i] - 0x20) > 0x5e ? 1u : 0u;
  return outside == 0;
}

// Whether the 32 bytes at `a` and at `b` are the same.
FUZZ_HARNESS_INLINE bool Same32(const char* a, const char* b) {
  std::uint64_t x[4], y[4];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

// The line as the last check saw it, every byte of it printable. A check
// tests only the bytes that differ from it: the ones the line shares with it
// at its start and at its end were tested before.
class CheckedLine {
 public:
  // Whether every byte of `line` (at most kMaxLineBytes) is printable; the
  // line is then the one kept.
  FUZZ_HARNESS_ONLY bool StillPrintable(const char* line, std::size_t size) {
    const char* kept = kept_.data();
    const std::size_t shorter = std::min(size, size_);
    std::size_t from = 0;  // the first byte that differs
    while (from + 32 <= shorter && Same32(line + from, kept + from)) from += 32;
    while (from < shorter && line[from] == kept[from]) ++from;
    std::size_t to = size, kept_to = size_;  // after the last byte that differs
    while (to >= from + 32 && kept_to >= from + 32 && Same32(line + to - 32, kept + kept_to - 32)) {
      to -= 32;
      kept_to -= 32;
    }
    while (to > from && kept_to > from && line[to - 1] == kept[kept_to - 1]) {
      --to;
      --kept_to;
    }
    if (!AllPrintable(line + from, to - from)) return false;
    std::memcpy(kept_.data() + from, line + from, size - from);
    size_ = size;
    return true;
  }

 private:
  std::array<char, kMaxLineBytes> kept_{};
  std::size_t size_ = 0;
};

// Whether the `kCount` cells from `cells` show the `kCount` bytes of `text`.
template <std::size_t kCount>
FUZZ_HARNESS_ONLY bool CellsShow(const Cell* cells, const char* text) {
  unsigned differ = 0;
  for (std::size_t i = 0; i < kCount; ++i) differ |= static_cast<unsigned char>(cells[i].ch ^ text[i]);
  return differ == 0;
}

// Row 19: the prompt, then the part of the line that starts where the
// cursor's place says, blanks after it; the cursor within the window; and
// only printable keys in the line.
FUZZ_HARNESS_ONLY void CheckRow(const Screen& screen, const LineEditor& editor, CheckedLine& checked) {
  const std::string& line = editor.Line();
  const std::size_t size = line.size();
  const std::size_t cursor = editor.Cursor();
  FUZZ_CHECK(size <= kMaxLineBytes);
  FUZZ_CHECK(cursor <= size);
  FUZZ_CHECK(screen.CursorRow() == kRow);
  const int column = screen.CursorColumn();
  FUZZ_CHECK(column >= kInputColumn && column <= kColumns);
  const Cell* row = &screen.At(kRow, 0);  // row[c] is column c: the row's cells lie side by side
  FUZZ_CHECK(CellsShow<kPrompt.size()>(row + 1, kPrompt.data()));
  const auto before = static_cast<std::size_t>(column - kInputColumn);
  FUZZ_CHECK(before <= cursor);
  const std::size_t first = cursor - before;  // the first character shown
  char window[kWidth];  // the line from there, blanks after it
  const std::size_t shown = std::min(kWidth, size - first);
  std::memcpy(window, line.data() + first, shown);
  std::memset(window + shown, ' ', kWidth - shown);
  FUZZ_CHECK(CellsShow<kWidth>(row + kInputColumn, window));
  FUZZ_CHECK(checked.StillPrintable(line.data(), size));
}

// What the game does after a key: a submitted line is taken (within the
// rule, the cursor at the start of the next row) and the prompt written
// again; an end of input comes only on an empty line.
FUZZ_HARNESS_ONLY void AfterKey(LineEditor::Outcome outcome, LineEditor& editor, Screen& screen) {
  if (outcome == LineEditor::Outcome::kSubmitted) {
    FUZZ_CHECK(editor.TakeLine().size() <= kMaxLineBytes);
    FUZZ_CHECK(screen.CursorRow() == kRow + 1 && screen.CursorColumn() == 1);
    WritePrompt(screen);
    editor.Begin(screen);
  } else if (outcome == LineEditor::Outcome::kEndOfInput) {
    FUZZ_CHECK(editor.Line().empty());
  }
}

// The bytes typed at the prompt in reads of `read_size`. The loops are the
// harness's own; the editor's functions they call, its inline ones included,
// keep their instrumentation (see FUZZ_HARNESS_ONLY).
FUZZ_HARNESS_ONLY void TypeAtThePrompt(std::string_view bytes, std::size_t read_size, bool pauses) {
  Screen screen;
  LineEditor editor;
  CheckedLine checked;
  WritePrompt(screen);
  editor.Begin(screen);
  const char* const end = bytes.data() + bytes.size();
  for (const char* read = bytes.data(); read != end;) {
    const char* const read_end = read + std::min(read_size, static_cast<std::size_t>(end - read));
    for (; read != read_end; ++read) AfterKey(editor.Key(*read, screen), editor, screen);
    CheckRow(screen, editor, checked);  // what a frame after this read would show
    if (pauses && editor.InSequence()) {
      editor.EndSequence();
      FUZZ_CHECK(!editor.InSequence());
      CheckRow(screen, editor, checked);
    }
  }
  // Once more through the screen's own reading of a row: the prompt is there.
  FUZZ_CHECK(screen.Text(kRow, 1, static_cast<int>(kPrompt.size())) == kPrompt);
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
