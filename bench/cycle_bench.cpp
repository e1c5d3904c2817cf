// One whole game cycle per position of the suite, on a pseudo-terminal:
// White's search with the panel, both redraws, the terminal back end sending
// what changed, Black's prompt and Black's typed move. Reports the bytes the
// back end sent during the cycle and the time from the start of the cycle
// until White's reply was fully sent and the game waited for Black's move.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/suite.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/signals.h"
#include "console/terminal.h"
#include "game/cycle.h"
#include "game/entry.h"
#include "game/screen.h"
#include "game/state.h"
#include "tests/support/position.h"
#include "tests/support/scripted.h"

namespace chess::bench {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::abort();
}

// An 80x24 pseudo-terminal. The game gets the terminal's side; a thread on
// the user's side reads everything the game sends, counts the bytes and
// notes when the last of them came. Lines are typed ahead: the game's line
// editor keeps them until the prompt reads them.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    user_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (user_ < 0 || grantpt(user_) != 0 || unlockpt(user_) != 0) Fail("bench: pseudo-terminal");
    game_ = open(ptsname(user_), O_RDWR | O_NOCTTY);
    if (game_ < 0) Fail("bench: pseudo-terminal's terminal side");
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (ioctl(game_, TIOCSWINSZ, &size) != 0) Fail("bench: terminal size");
    reader_ = std::thread([this] { Run(); });
  }
  ~PseudoTerminal() {
    stop_.store(true);
    reader_.join();
    close(game_);
    close(user_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int GameSide() const { return game_; }

  // Types `line` and a line end now; the game reads them at its next prompt.
  void Type(const std::string& line) {
    const std::string keys = line + "\r";
    if (write(user_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) Fail("bench: typing a line");
  }
  // Bytes the game's back ends sent and that have been handed over since
  // this terminal was made; a back end's are added once it is done.
  void CountSent(std::uint64_t bytes) { sent_before_ += bytes; }
  std::uint64_t SentBefore() const { return sent_before_; }
  // When the reader took the last of the first `sent` bytes the game wrote
  // (monotonic ns), once it has taken them all. Counting bytes, not waiting
  // for a quiet spell, keeps a reader that the scheduler held back from
  // reporting an earlier frame's time as this one's.
  std::int64_t OutputArrivedAt(std::uint64_t sent) const {
    while (received_.load(std::memory_order_acquire) < sent) {
    }
    return last_output_at_.load(std::memory_order_relaxed);
  }

 private:
  void Run() {
    char buffer[65536];
    while (!stop_.load()) {
      // Without pause, so that the moment output arrives is seen within microseconds.
      pollfd output{user_, POLLIN, 0};
      if (poll(&output, 1, 0) > 0 && (output.revents & POLLIN) != 0) {
        const ssize_t n = read(user_, buffer, sizeof buffer);
        if (n > 0) {
          last_output_at_.store(console::MonotonicNanoseconds(), std::memory_order_relaxed);
          received_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
        }
      }
    }
  }

  int user_ = -1;
  int game_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> last_output_at_{0};
  std::atomic<std::uint64_t> received_{0};
  std::uint64_t sent_before_ = 0;  // by back ends that are done; the benchmark's thread only
  std::thread reader_;
};

// The position as a game in progress has it at the start of a cycle: one
// full move before the record's (the cycle counts the move), with Black's
// double step, if any, as Black's last move. The opening starts the game.
void SetUpCycle(const SuitePosition& position, GameState& game) {
  if (!testing::LoadFen(position.fen, game)) {
    std::fprintf(stderr, "bench: malformed position %s\n", position.name);
    std::abort();
  }
  const bool opening = std::string_view(position.fen) == kSuite[0].fen;
  const MovePair last = game.GameRecord[game.MoveNumber - 1];
  game.GameRecord[game.MoveNumber - 1] = MovePair{};
  // Move 2 at the most, so that the fixed first move and the repetition
  // rule (which looks back four moves) stay out of the way.
  game.MoveNumber = opening ? i16{0} : i16{1};
  if (!opening) game.GameRecord[1].Black = last.Black;
}

// White's reply in `position` (the search is deterministic), then Black's
// first legal move, as Black types it. Empty when the game ends first.
std::string BlackMoveAfterWhite(const SuitePosition& position) {
  testing::ScriptedBackend script;  // no lines: the cycle stops at Black's prompt
  console::Console console(script);
  GameState game;
  SetUpCycle(position, game);
  const console::ProgramExit exit = ContinueGame(game, console);
  std::string move;
  if (exit.status == console::kExitEndOfInput) {
    // The cycle stopped at Black's prompt, after Black's probe.
    const BlackMoveTable moves = GenerateBlackMoves(game);
    if (moves.Count() > 0) move = testing::MoveText(moves.RowAt(1).code);
  }
  return move;
}

struct CycleFigures {
  std::uint64_t bytes = 0;        // sent by the back end during the cycle
  std::uint64_t frames = 0;       // frames sent during the cycle
  std::uint64_t paint_bytes = 0;  // the first frame of a terminal, drawn in full
  double seconds = 0;             // from the cycle's start until Black's prompt was sent
  bool ok = false;
};

// The screen of Black's prompt one cycle earlier, sent to the terminal and
// answered: the board, the move line and the prompt with the typed line. (The board already holds Black's move, so the two
// squares it changes are not counted in the cycle: some 20 bytes.)
void ShowBlackPrompt(PseudoTerminal& terminal, console::Console& console, const GameState& game) {
  // After the first screen of a game the text colour is the game's, and the
  // board's coordinates are drawn in it.
  console.screen.SetColour(kTextColour);
  DrawScreen(console.screen, game.GameBoard);
  console.screen.Locate(kMoveLineRow, 1);
  ShowWhiteMove(console.screen, game);
  console.screen.Locate(kPromptRow, 1);
  terminal.Type("e7e5");
  std::string line;
  console.InputLine(kBlackPrompt, line);
}

// The cycle itself on the started back end: Black's earlier prompt, then
// White's search and reply and Black's prompt, with the typed move taken.
CycleFigures RunMeasuredCycle(PseudoTerminal& terminal, const console::TerminalBackend& backend,
                              console::Console& console, const SuitePosition& position,
                              const std::string& black_move) {
  CycleFigures figures;
  GameState game;
  SetUpCycle(position, game);
  ShowBlackPrompt(terminal, console, game);
  figures.paint_bytes = backend.BytesSent();
  const std::uint64_t before = backend.BytesSent();
  const std::uint64_t frames_before = backend.Frames();
  terminal.Type(black_move);  // typed ahead: the cycle's prompt takes it at once
  const std::int64_t start = console::MonotonicNanoseconds();
  std::string entry_text;
  figures.ok = !RunCycle(game, console, entry_text);  // a result line: no such position is in the suite
  // The cycle's last frame is its prompt's; the typed line is then read
  // without another.
  figures.seconds =
      static_cast<double>(terminal.OutputArrivedAt(terminal.SentBefore() + backend.BytesSent()) - start) * 1e-9;
  figures.bytes = backend.BytesSent() - before;
  figures.frames = backend.Frames() - frames_before;
  return figures;
}

// One cycle on a back end of its own. While the back end runs, the game's
// signal handlers turn a termination signal (Ctrl-C, SIGTERM from a time
// limit) into a ProgramExit wherever the game next looks: the benchmark then
// ends as the game does, the terminal given back and the process ended by
// that signal, instead of letting the exception escape and abort. Any other
// ProgramExit (the input or the terminal gone) fails the cycle.
CycleFigures MeasureCycle(PseudoTerminal& terminal, const SuitePosition& position,
                          const std::string& black_move) {
  CycleFigures figures;
  console::TerminalBackend backend(terminal.GameSide(), terminal.GameSide());
  console::Console console(backend);
  console::ProgramExit exit{console::kExitGameOver, ""};
  try {
    backend.Start();
    figures = RunMeasuredCycle(terminal, backend, console, position, black_move);
  } catch (const console::ProgramExit& ended) {
    exit = ended;
    std::fprintf(stderr, "bench: the cycle of %s ended: %s\n", position.name, ended.message.c_str());
    figures.ok = false;
  }
  terminal.CountSent(backend.BytesSent());
  if (console::TerminationSignal() != 0) {
    backend.Finish(console.screen);
    backend.EndProgram(exit);  // ends the process by the signal
  }
  return figures;
}

void BM_GameCycle(benchmark::State& st, const SuitePosition* position) {
  const std::string black_move = BlackMoveAfterWhite(*position);
  if (black_move.empty()) {
    st.SkipWithError("the game ends in this position's cycle");
    return;
  }
  PseudoTerminal terminal;
  std::uint64_t bytes = 0, most = 0, paint = 0, frames = 0;
  for (auto _ : st) {
    const CycleFigures figures = MeasureCycle(terminal, *position, black_move);
    if (!figures.ok) {
      st.SkipWithError("the cycle ended the game");
      return;
    }
    st.SetIterationTime(figures.seconds);
    bytes += figures.bytes;
    most = std::max(most, figures.bytes);
    paint = figures.paint_bytes;
    frames += figures.frames;
  }
  st.counters["bytes/cycle"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  st.counters["frames/cycle"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  st.counters["bytes_max"] = benchmark::Counter(static_cast<double>(most));
  st.counters["full_paint_bytes"] = benchmark::Counter(static_cast<double>(paint));
}

// Every position once per iteration: the median of the bytes per cycle over
// the suite and the slowest answer.
void BM_GameCycleSuite(benchmark::State& st) {
  std::vector<std::string> black_moves;
  for (const SuitePosition& position : kSuite) {
    black_moves.push_back(BlackMoveAfterWhite(position));
    if (black_moves.back().empty()) {
      st.SkipWithError("the game ends in a position's cycle");
      return;
    }
  }
  PseudoTerminal terminal;
  std::vector<double> medians;
  double slowest = 0;
  for (auto _ : st) {
    std::vector<std::uint64_t> bytes;
    double seconds = 0;
    for (int i = 0; i < kSuiteSize; ++i) {
      const CycleFigures figures = MeasureCycle(terminal, kSuite[i], black_moves[static_cast<std::size_t>(i)]);
      if (!figures.ok) {
        st.SkipWithError("a cycle ended the game");
        return;
      }
      bytes.push_back(figures.bytes);
      seconds += figures.seconds;
      slowest = std::max(slowest, figures.seconds);
    }
    std::sort(bytes.begin(), bytes.end());
    medians.push_back(static_cast<double>(bytes[bytes.size() / 2]));
    st.SetIterationTime(seconds);
  }
  std::sort(medians.begin(), medians.end());
  st.counters["bytes_median"] = benchmark::Counter(medians[medians.size() / 2]);
  st.counters["slowest_answer_ms"] = benchmark::Counter(slowest * 1e3);
}

[[maybe_unused]] const bool registered = [] {
  for (const SuitePosition& position : kSuite)
    benchmark::RegisterBenchmark((std::string("GameCycle/") + position.name).c_str(), BM_GameCycle, &position)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("GameCycleSuite", BM_GameCycleSuite)->UseManualTime()->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace chess::bench
