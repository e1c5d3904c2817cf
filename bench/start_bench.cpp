// The game's start, from the fork that starts it on an 80x25
// pseudo-terminal to the last byte of its first screen, beside the same for
// a program that does nothing but write a few bytes and wait, with the C++
// run-time libraries loaded as the game loads them. The two start in turn,
// so that both meet the same machine; the medians and their ratio are
// reported; each program is then killed. CHESS_START_PROGRAM, when set, names another game program to
// time in the game's place (an older build, to compare).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/game_on_terminal.h"

namespace chess::bench {
namespace {

// The time from the fork to the last byte of the first screen, in ns; 0
// when the program did not start.
std::int64_t TimeToFirstScreen(const char* program) {
  GameOnTerminal started(program);
  if (!started.Started()) return 0;
  const std::int64_t last = started.ReadUntilQuiet(kStartNanoseconds, false);
  if (last == 0) return 0;
  return last - started.StartedAt();
}

double Median(std::vector<std::int64_t> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : static_cast<double>(values[values.size() / 2]);
}

void BM_StartToFirstScreen(benchmark::State& st) {
  const char* chosen = std::getenv("CHESS_START_PROGRAM");
  const char* game = chosen != nullptr && *chosen != '\0' ? chosen : CHESS_BINARY;
  std::vector<std::int64_t> games, floors;
  for (auto _ : st) {
    const std::int64_t game_ns = TimeToFirstScreen(game);
    const std::int64_t floor_ns = TimeToFirstScreen(CHESS_FLOOR_RESPONDER_CXX);
    if (game_ns == 0 || floor_ns == 0) {
      st.SkipWithError("a program did not start on a pseudo-terminal");
      return;
    }
    games.push_back(game_ns);
    floors.push_back(floor_ns);
    st.SetIterationTime(static_cast<double>(game_ns) * 1e-9);
  }
  const double game_median = Median(games);
  const double floor_median = Median(floors);
  st.counters["game_start_us"] = benchmark::Counter(game_median * 1e-3);
  st.counters["floor_start_us"] = benchmark::Counter(floor_median * 1e-3);
  st.counters["ratio"] = benchmark::Counter(floor_median > 0 ? game_median / floor_median : 0.0);
}

BENCHMARK(BM_StartToFirstScreen)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace chess::bench
