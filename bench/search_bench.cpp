// White's whole two-ply search over each position of the suite, with the
// statistics panel redrawn into the screen model for every leaf, as in the
// game. Reports leaf positions per second and the time of one search, and
// counts heap allocations made during the search (there must be none).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/suite.h"
#include "console/console.h"
#include "console/terminal.h"
#include "game/state.h"
#include "eval/panel.h"
#include "eval/search.h"

namespace chess::bench {
namespace {

// The game's terminal back end, sending its frames to /dev/null: each leaf
// costs what it costs in the game (the step of long work the back end
// paces), and a frame goes out whenever the back end's frame interval has
// passed.
class DiscardingTerminal {
 public:
  DiscardingTerminal()
      : input_(open("/dev/null", O_RDONLY)), output_(open("/dev/null", O_WRONLY)), backend_(input_, output_) {}
  ~DiscardingTerminal() {
    close(input_);
    close(output_);
  }
  DiscardingTerminal(const DiscardingTerminal&) = delete;
  DiscardingTerminal& operator=(const DiscardingTerminal&) = delete;

  console::Screen& Screen() { return console_.screen; }
  StatisticsPanel& Panel() { return panel_; }

 private:
  int input_, output_;
  console::TerminalBackend backend_;
  console::Console console_{backend_};
  StatisticsPanel panel_{console_};
};

// One search: every legal White move, every legal Black reply, each leaf
// scored and shown on the panel. Returns the leaves, adds the allocations.
std::int64_t SearchOnce(const GameState& game, DiscardingTerminal& terminal, std::uint64_t& allocations) {
  const std::uint64_t before = Allocations();
  const WhiteSearch search = SearchWhiteMoves(game, terminal.Panel());
  allocations += Allocations() - before;
  return search.statistics.PositionsAnalysed;
}

void Report(benchmark::State& st, std::int64_t leaves, std::uint64_t allocations) {
  st.counters["leaves"] = benchmark::Counter(static_cast<double>(leaves) /
                                             static_cast<double>(st.iterations()));
  st.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
  st.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations));
  if (allocations != 0) st.SkipWithError("White's search allocated on the heap");
}

void BM_WhiteSearch(benchmark::State& st, const SuitePosition* position) {
  DiscardingTerminal terminal;
  GameState game;
  SetUpSearch(*position, game, terminal.Screen());
  std::int64_t leaves = 0;
  std::uint64_t allocations = 0;
  for (auto _ : st) leaves += SearchOnce(game, terminal, allocations);
  Report(st, leaves, allocations);
}

// The whole suite in one go: the overall rate of leaves.
void BM_WhiteSearchSuite(benchmark::State& st) {
  DiscardingTerminal terminal;
  GameState game;
  std::int64_t leaves = 0;
  std::uint64_t allocations = 0;
  for (auto _ : st) {
    for (const SuitePosition& position : kSuite) {
      st.PauseTiming();
      SetUpSearch(position, game, terminal.Screen());
      st.ResumeTiming();
      leaves += SearchOnce(game, terminal, allocations);
    }
  }
  Report(st, leaves, allocations);
}

// What comes before a search, as a reply in the game has it: the core idle
// for 20 ms (the player thinking), or the caches flushed by 64 MiB of other
// work with the core busy. Against WhiteSearch/middlegame, searched over and
// over, they tell which of the two slows a search that starts cold.
enum class Before { kSleep, kCacheFlush };

void BM_WhiteSearchAfter(benchmark::State& st, Before before) {
  DiscardingTerminal terminal;
  const SuitePosition& position = kSuite[2];  // the middlegame
  static std::vector<unsigned char> other_work(std::size_t{64} << 20);
  GameState game;
  std::int64_t leaves = 0;
  std::uint64_t allocations = 0;
  for (auto _ : st) {
    st.PauseTiming();
    SetUpSearch(position, game, terminal.Screen());
    if (before == Before::kSleep) {
      usleep(20'000);
    } else {
      for (std::size_t i = 0; i < other_work.size(); i += 64) ++other_work[i];
      benchmark::DoNotOptimize(other_work.data());
    }
    st.ResumeTiming();
    leaves += SearchOnce(game, terminal, allocations);
  }
  Report(st, leaves, allocations);
}

[[maybe_unused]] const bool registered = [] {
  for (const SuitePosition& position : kSuite)
    benchmark::RegisterBenchmark((std::string("WhiteSearch/") + position.name).c_str(), BM_WhiteSearch,
                                 &position)
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("WhiteSearchSuite", BM_WhiteSearchSuite)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("WhiteSearchAfter/idle_20ms", BM_WhiteSearchAfter, Before::kSleep)
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("WhiteSearchAfter/cache_flush", BM_WhiteSearchAfter, Before::kCacheFlush)
      ->Iterations(200)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace chess::bench
