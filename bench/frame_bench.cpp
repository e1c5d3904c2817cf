// What the game's frames cost on a pseudo-terminal, as a player types: the
// bytes of every echoed key and of every White move's frame (from Black's
// Enter to the next prompt), and, under callgrind, the instructions the game
// spends on one echoed key: the same moves typed key by key and a line at a
// time, the difference divided by the extra keys. Each fails above its goal
// (80 bytes for a White move's frame, median and maximum; 10 bytes for an
// echoed key; 10,000 instructions for an echoed key). CHESS_FRAME_PROGRAM
// names another build of the game to measure in this one's place.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/game_on_terminal.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "console/renderer.h"
#include "game/entry.h"
#include "game/screen.h"
#include "game/state.h"
#include "game/cycle.h"
#include "tests/support/generated_moves.h"
#include "tests/support/position.h"
#include "tests/support/scripted.h"

namespace chess::bench {
namespace {

constexpr std::uint64_t kWhiteFrameGoal = 80;
constexpr std::uint64_t kEchoGoal = 10;
constexpr double kEchoInstructionsGoal = 10'000;
constexpr std::int64_t kStepTimeout = 60'000'000'000;  // under callgrind a reply takes a while
constexpr std::int64_t kTrailing = 2'000'000;          // what may still follow a frame's end
constexpr int kMovesUnderCallgrind = 8;

// The game measured: this build's, or CHESS_FRAME_PROGRAM (another build, to
// compare).
const char* Program() {
  const char* other = std::getenv("CHESS_FRAME_PROGRAM");
  return other != nullptr && *other != '\0' ? other : CHESS_BINARY;
}

struct Typed {
  std::vector<std::uint64_t> echoes;        // bytes of each echoed key
  std::vector<std::uint64_t> white_frames;  // bytes from Black's Enter to the prompt after White's move
  std::uint64_t last_frame = 0;             // the frame with the result line, when the game ended
  int keys = 0;                             // keys typed, Enter included
  int lines = 0;
  std::string error;
};

// The prompt waits with an empty input field, or the game has ended.
bool AtPromptOrEnded(const GameOnTerminal& game) {
  const testing::VtScreen& vt = game.Screen();
  if (game.ResultLine().find_first_not_of(' ') != std::string::npos) return true;
  return vt.CursorRow() == console::kInputRow && vt.CursorColumn() == console::kInputColumn &&
         vt.Text(console::kInputRow, console::kInputColumn, console::kColumns - console::kInputColumn + 1)
                 .find_first_not_of(' ') == std::string::npos &&
         vt.Char(console::kInputRow, 1) == 'B';
}

// Types up to `moves` of kBlackMoves, each key by itself (waiting for its
// echo) or each line in one write, and notes the bytes of every frame.
Typed TypeMoves(GameOnTerminal& game, bool key_by_key, int moves) {
  Typed typed;
  if (!game.Started() || !game.ReadUntil([&] { return AtPromptOrEnded(game); }, kStepTimeout)) {
    typed.error = "the game did not start on a pseudo-terminal";
    return typed;
  }
  game.ReadUntilQuiet(kTrailing);
  const testing::VtScreen& vt = game.Screen();
  int number = 2;
  for (std::string_view move : kBlackMoves) {
    if (moves-- == 0) break;
    if (key_by_key) {
      for (char key : move) {
        const int column = vt.CursorColumn();
        const std::uint64_t before = game.BytesRead();
        game.TypeKeys(std::string_view(&key, 1));
        ++typed.keys;
        if (!game.ReadUntil([&] { return vt.Char(kPromptRow, column) == key && vt.CursorColumn() == column + 1; },
                            kStepTimeout)) {
          typed.error = "a typed key was not echoed";
          return typed;
        }
        game.ReadUntilQuiet(kTrailing);
        typed.echoes.push_back(game.BytesRead() - before);
      }
      ++typed.keys;
      game.TypeKeys("\r");
    } else {
      ++typed.keys;
      game.TypeKeys(std::string(move) + "\r");
    }
    ++typed.lines;
    const std::uint64_t before = game.BytesRead();
    // The echo of the line stays until the game answers; then the prompt.
    game.ReadUntil([&] { return !AtPromptOrEnded(game); }, kStepTimeout / 100);
    if (!game.ReadUntil([&] { return AtPromptOrEnded(game); }, kStepTimeout)) {
      typed.error = "no prompt after a typed move";
      return typed;
    }
    game.ReadUntilQuiet(kTrailing);
    const std::uint64_t bytes = game.BytesRead() - before;
    if (game.ResultLine().find_first_not_of(' ') != std::string::npos) {
      typed.last_frame = bytes;
      break;
    }
    if (!game.WhiteMove(number).empty()) {
      typed.white_frames.push_back(bytes);
      ++number;
    }
  }
  return typed;
}

std::uint64_t Median(std::vector<std::uint64_t> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::uint64_t Most(const std::vector<std::uint64_t>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void BM_FrameBytes(benchmark::State& st) {
  Typed typed;
  for (auto _ : st) {
    GameOnTerminal game(Program());
    typed = TypeMoves(game, true, -1);
    game.Finish();
    if (!typed.error.empty()) {
      st.SkipWithError(typed.error.c_str());
      return;
    }
  }
  st.counters["white_frames"] = benchmark::Counter(static_cast<double>(typed.white_frames.size()));
  st.counters["white_frame_median"] = benchmark::Counter(static_cast<double>(Median(typed.white_frames)));
  st.counters["white_frame_max"] = benchmark::Counter(static_cast<double>(Most(typed.white_frames)));
  st.counters["echoes"] = benchmark::Counter(static_cast<double>(typed.echoes.size()));
  st.counters["echo_median"] = benchmark::Counter(static_cast<double>(Median(typed.echoes)));
  st.counters["echo_max"] = benchmark::Counter(static_cast<double>(Most(typed.echoes)));
  st.counters["last_frame"] = benchmark::Counter(static_cast<double>(typed.last_frame));
  // An error hides the counters: it says the figures itself.
  const std::string figures = " (White's frames: median " + std::to_string(Median(typed.white_frames)) + ", most " +
                              std::to_string(Most(typed.white_frames)) + "; echoes: median " +
                              std::to_string(Median(typed.echoes)) + ", most " + std::to_string(Most(typed.echoes)) +
                              ")";
  if (Median(typed.white_frames) > kWhiteFrameGoal || Most(typed.white_frames) > kWhiteFrameGoal)
    st.SkipWithError(("a White move's frame takes more than 80 bytes" + figures).c_str());
  else if (Most(typed.echoes) > kEchoGoal)
    st.SkipWithError(("an echoed key takes more than 10 bytes" + figures).c_str());
}

BENCHMARK(BM_FrameBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// The instructions callgrind counted while the game read Black's lines
// (TerminalBackend::ReadLine and all it calls: keys, the line editor, the
// frames, the calls' wrappers), or -1.
double InstructionsReadingLines(bool key_by_key, int& extra_keys, std::string& error) {
  char folder[] = "/tmp/chess-callgrind-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    error = "no scratch folder";
    return -1;
  }
  const std::string out = std::string(folder) + "/callgrind.out";
  double total = -1;
  {
    GameOnTerminal game({"valgrind", "--tool=callgrind", "--toggle-collect=chess::console::TerminalBackend::ReadLine*",
                         "--callgrind-out-file=" + out, Program()});
    const Typed typed = TypeMoves(game, key_by_key, kMovesUnderCallgrind);
    extra_keys = typed.keys - typed.lines;
    error = typed.error;
    if (game.Finish(60'000) < 0 && error.empty()) error = "the game under callgrind did not end";
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
      if (line.starts_with("totals:")) total = std::strtod(line.c_str() + 7, nullptr);
  }
  std::remove(out.c_str());
  rmdir(folder);
  if (total < 0 && error.empty()) error = "callgrind wrote no totals";
  return total;
}

void BM_EchoedKeyInstructions(benchmark::State& st) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    st.SkipWithError("valgrind is not installed");
    return;
  }
  double per_key = 0;
  for (auto _ : st) {
    std::string error;
    int extra_keys = 0;
    int no_extra = 0;
    const double by_key = InstructionsReadingLines(true, extra_keys, error);
    const double by_line = error.empty() ? InstructionsReadingLines(false, no_extra, error) : 0;
    if (!error.empty() || extra_keys == 0) {
      st.SkipWithError(error.empty() ? "no keys typed" : error.c_str());
      return;
    }
    per_key = (by_key - by_line) / extra_keys;
    st.counters["by_key"] = benchmark::Counter(by_key);
    st.counters["by_line"] = benchmark::Counter(by_line);
    st.counters["extra_keys"] = benchmark::Counter(extra_keys);
  }
  st.counters["instructions_per_key"] = benchmark::Counter(per_key);
  if (per_key > kEchoInstructionsGoal)
    st.SkipWithError(("an echoed key takes more than 10,000 instructions: " + std::to_string(per_key)).c_str());
}

BENCHMARK(BM_EchoedKeyInstructions)->Iterations(1)->Unit(benchmark::kMillisecond);

// Black plays a random legal move at every prompt (seeded); every present
// goes through a renderer, and the bytes of each White move's frame (the
// present at the prompt after White's move) are kept. The game's last frame,
// with its result line, is not a White move's frame.
class RandomBlack final : public testing::PlayerBackend {
 public:
  RandomBlack(std::uint32_t seed, const GameState& game, std::vector<std::uint64_t>& frames,
              std::vector<std::uint64_t>& checks)
      : rng_(seed), game_(game), frames_(frames), checks_(checks) {
    out_.reserve(16384);
  }
  void Present(const console::Screen& screen) override {
    out_.clear();
    renderer_.Frame(screen, out_);
    // A frame that shows "CHECK!" or clears it carries the notice (and its
    // beep) or six blanks, and a cursor move, more: it is kept apart.
    const bool check = screen.Text(kCheckRow, 1, 6) == "CHECK!";
    if (moved_) (check || check_shown_ ? checks_ : frames_).push_back(out_.size());
    check_shown_ = check;
    moved_ = false;
  }

 protected:
  bool NextLine(std::string& line) override {
    const std::vector<int> moves = testing::GeneratedBlackMoves(game_);
    if (moves.empty() || game_.MoveNumber >= 80) return false;
    line = testing::MoveText(moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(rng_)]);
    moved_ = true;
    return true;
  }

 private:
  std::mt19937 rng_;
  const GameState& game_;
  std::vector<std::uint64_t>& frames_;
  std::vector<std::uint64_t>& checks_;
  console::Renderer renderer_;
  std::string out_;
  bool moved_ = false;
  bool check_shown_ = false;  // at the last present
};

// White's frames in 40 games against random legal moves, the renderer alone:
// their median and most, those that show or clear "CHECK!" apart; fails when
// the median or the most of the others is above 80 bytes.
void BM_WhiteFrameBytesRandomGames(benchmark::State& st) {
  std::vector<std::uint64_t> frames;
  std::vector<std::uint64_t> checks;
  for (auto _ : st) {
    frames.clear();
    checks.clear();
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      GameState game;
      SetUpGame(game);
      std::vector<std::uint64_t> these;
      RandomBlack black(seed, game, these, checks);
      console::Console console(black);
      ContinueGame(game, console);
      // The last present is at the end of the game or of the input.
      if (!these.empty()) these.pop_back();
      frames.insert(frames.end(), these.begin(), these.end());
    }
  }
  std::vector<std::uint64_t> all = frames;
  all.insert(all.end(), checks.begin(), checks.end());
  st.counters["white_frames"] = benchmark::Counter(static_cast<double>(all.size()));
  st.counters["white_frame_median"] = benchmark::Counter(static_cast<double>(Median(all)));
  st.counters["white_frame_max"] = benchmark::Counter(static_cast<double>(Most(all)));
  st.counters["without_check_max"] = benchmark::Counter(static_cast<double>(Most(frames)));
  st.counters["checks"] = benchmark::Counter(static_cast<double>(checks.size()));
  st.counters["check_median"] = benchmark::Counter(static_cast<double>(Median(checks)));
  st.counters["over_80"] = benchmark::Counter(static_cast<double>(
      std::count_if(all.begin(), all.end(), [](std::uint64_t bytes) { return bytes > kWhiteFrameGoal; })));
  if (Median(all) > kWhiteFrameGoal || Most(frames) > kWhiteFrameGoal)
    st.SkipWithError(("a White move's frame takes more than 80 bytes: median " + std::to_string(Median(all)) +
                      ", most of those without \"CHECK!\" " + std::to_string(Most(frames)))
                         .c_str());
}

BENCHMARK(BM_WhiteFrameBytesRandomGames)->Iterations(1)->Unit(benchmark::kMillisecond);

// Black's prompt as the game draws it, in a position given as FEN, after
// White's move `white` (a 4-character move) of full move `number`.
void DrawPrompt(console::Screen& screen, std::string_view fen, int number, const char* white) {
  GameState game;
  testing::LoadFen(fen, game);
  game.MoveNumber = static_cast<i16>(number);
  game.GameRecord[number].White = MakeMoveCode(white[0] - 'a' + 1, white[1] - '0', white[2] - 'a' + 1, white[3] - '0');
  screen.SetColour(kTextColour);
  DrawScreen(screen, game.GameBoard);
  screen.Locate(kMoveLineRow, 1);
  ShowWhiteMove(screen, game);
  screen.Locate(kPromptRow, 1);
  screen.Print(kBlackPrompt);
  screen.Print("? ");
}

// One frame of the renderer alone, from one screen to the next, again and
// again: nothing changed; one echoed key (a key typed, then erased); a
// White move's frame (Black's move and White's answer, the move line, the
// typed line cleared; then back). Its instructions under callgrind, over
// the iterations: `valgrind --tool=callgrind --toggle-collect='*Renderer::Frame*'`.
void BM_RendererFrame(benchmark::State& st, int kind) {
  console::Screen screens[2];
  DrawPrompt(screens[0], "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", 1, "g1f3");
  DrawPrompt(screens[1], "rnbqkbnr/pppp1ppp/8/4p3/8/2N2N2/PPPPPPPP/R1BQKB1R b KQkq - 1 2", 2, "b1c3");
  if (kind == 2) {
    console::LineEditor typing;
    typing.Begin(screens[0]);
    for (char key : std::string_view("e7e5")) typing.Key(key, screens[0]);
  }
  console::Renderer renderer;
  std::string out;
  out.reserve(16384);
  renderer.Frame(screens[0], out);
  console::LineEditor editor;
  if (kind == 1) editor.Begin(screens[0]);
  std::uint64_t bytes = 0;
  int next = 0;
  for (auto _ : st) {
    out.clear();
    if (kind == 1) editor.Key(next == 0 ? 'e' : '\x7f', screens[0]);
    if (kind == 2) next ^= 1;
    renderer.Frame(screens[kind == 2 ? next : 0], out);
    if (kind == 1) next ^= 1;
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  st.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_RendererFrame, nothing_changed, 0)->Iterations(10000);
BENCHMARK_CAPTURE(BM_RendererFrame, echoed_key, 1)->Iterations(10000);
BENCHMARK_CAPTURE(BM_RendererFrame, white_move, 2)->Iterations(10000);

}  // namespace
}  // namespace chess::bench
