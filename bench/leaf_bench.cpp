// The fast leaf scan proven equal to the rule's plain statement
// (tests/support/leaf_rule.h) on millions of random boards: more than the
// unit test can afford. Fails on the first board where they differ.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/suite.h"
#include "console/console.h"
#include "eval/leaf.h"
#include "game/state.h"
#include "tests/support/leaf_rule.h"
#include "tests/support/position.h"

namespace chess::bench {
namespace {

void BM_LeafScanAgreesWithPlainRule(benchmark::State& st) {
  console::UseBackend(NoTerminal());
  std::mt19937 random(2026);
  std::int64_t boards = 0;
  for (auto _ : st) {
    const Board board = testing::RandomLeafBoard(random);
    auto reset = [&board] {
      state.Ply2Board = board;
      state.WhiteKingFile = state.WhiteKingRank = state.BlackKingFile = state.BlackKingRank = 0;
      state.TargetFile = state.TargetRank = 0;
    };
    reset();
    const testing::LeafFigures plain = testing::PlainLeafEvaluation();
    reset();
    EvaluateLeaf();
    if (!(testing::LeafFiguresOfState() == plain)) {
      st.SkipWithError(("the leaf scan differs from the plain rule on " + testing::BoardFen(board)).c_str());
      return;
    }
    ++boards;
  }
  st.counters["boards"] = benchmark::Counter(static_cast<double>(boards));
}

BENCHMARK(BM_LeafScanAgreesWithPlainRule)->Iterations(3'000'000)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace chess::bench
