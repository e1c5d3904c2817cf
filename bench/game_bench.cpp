// The real game program on a pseudo-terminal: Black types a list of moves
// (those that are refused are simply skipped by the game), and each answer
// is timed from the typed line end until the last byte of White's reply has
// arrived. Reports the slowest answer, the game process's peak resident
// memory and its private dirty memory at Black's prompts (what each more
// player costs a host), beside that of a program that does nothing; fails
// when the peak reaches 8 MiB or the private memory 240 kB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/game_on_terminal.h"

namespace chess::bench {
namespace {

constexpr long kMemoryLimitKiB = 8 * 1024;
constexpr long kPrivateLimitKiB = 240;

struct GameFigures {
  int answers = 0;            // moves White answered
  double slowest_answer = 0;  // seconds
  double total_answer = 0;    // seconds, over the answers
  long peak_kib = 0;          // the game process's peak resident memory
  long private_kib = -1;      // its most private dirty memory at a prompt
  std::string error;
};

GameFigures PlayGame() {
  GameFigures figures;
  GameOnTerminal game;
  if (!game.Started() || game.ReadUntilQuiet(chess::bench::kStartNanoseconds) == 0 || game.WhiteMove(1).empty()) {
    figures.error = "the game did not start on a pseudo-terminal";
    return figures;
  }
  // A move is answered when the move line shows White's next move; a
  // refused one is asked for again, and the next one is typed.
  int number = 2;
  for (std::string_view move : kBlackMoves) {
    const std::int64_t typed = game.Type(move);
    const std::int64_t drawn = game.ReadUntilQuiet();
    if (game.WhiteMove(number).empty()) {
      if (game.ResultLine().find_first_not_of(' ') != std::string::npos) break;  // the game ended
      continue;
    }
    ++number;
    figures.private_kib = std::max(figures.private_kib, game.PrivateDirtyKiB());
    const double seconds = static_cast<double>(drawn - typed) * 1e-9;
    ++figures.answers;
    figures.total_answer += seconds;
    figures.slowest_answer = std::max(figures.slowest_answer, seconds);
  }
  figures.peak_kib = game.Finish();
  if (figures.peak_kib < 0) figures.error = "the game did not end at the end of its input";
  return figures;
}

// The private dirty memory of a program that does nothing but answer a
// typed line, with the C++ run-time libraries loaded as the game loads them:
// the floor under the game's figure.
long FloorPrivateKiB() {
  GameOnTerminal floor(CHESS_FLOOR_RESPONDER_CXX);
  if (!floor.Started() || floor.ReadUntilQuiet(kStartNanoseconds) == 0) return -1;
  floor.Type("e7e5");
  floor.ReadUntilQuiet();
  return floor.PrivateDirtyKiB();
}

// The figures' limits, or what they exceed.
std::string OverLimits(long peak, long private_kib) {
#if defined(__SANITIZE_ADDRESS__)
  // A game built with AddressSanitizer needs several times the memory.
  (void)peak, (void)private_kib;
#else
  if (peak >= kMemoryLimitKiB) return "the game's peak memory reached 8 MiB";
  if (private_kib > kPrivateLimitKiB) return "the game's private memory at a prompt exceeds 240 kB";
#endif
  return {};
}

void BM_RealGameOnTerminal(benchmark::State& st) {
  GameFigures last;
  long peak = 0;
  long private_kib = -1;
  double slowest = 0;
  int answers = 0;
  for (auto _ : st) {
    last = PlayGame();
    if (!last.error.empty()) {
      st.SkipWithError(last.error.c_str());
      return;
    }
    peak = std::max(peak, last.peak_kib);
    private_kib = std::max(private_kib, last.private_kib);
    slowest = std::max(slowest, last.slowest_answer);
    answers += last.answers;
    // The time of one iteration is the mean time of an answer.
    st.SetIterationTime(last.answers > 0 ? last.total_answer / last.answers : 0.0);
  }
  st.counters["answers"] = benchmark::Counter(answers, benchmark::Counter::kAvgIterations);
  st.counters["slowest_answer_ms"] = benchmark::Counter(slowest * 1e3);
  st.counters["peak_rss_KiB"] = benchmark::Counter(static_cast<double>(peak));
  st.counters["private_dirty_kB"] = benchmark::Counter(static_cast<double>(private_kib));
  st.counters["floor_private_dirty_kB"] = benchmark::Counter(static_cast<double>(FloorPrivateKiB()));
  const std::string over = OverLimits(peak, private_kib);
  if (!over.empty()) st.SkipWithError(over.c_str());
}

BENCHMARK(BM_RealGameOnTerminal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chess::bench
