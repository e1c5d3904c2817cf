// The fast leaf scan proven equal to the rule's plain statement
// (eval/leaf_rule.h) on millions of random boards: more than the
// unit test can afford. Fails on the first board where they differ.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "eval/leaf.h"
#include "eval/leaf_rule.h"
#include "tests/support/position.h"
#include "tests/support/random_board.h"

namespace chess::bench {
namespace {

void BM_LeafScanAgreesWithPlainRule(benchmark::State& st) {
  std::mt19937 random(2026);
  std::int64_t boards = 0;
  for (auto _ : st) {
    const Board board = testing::RandomBoard(random);
    const ScorePair plain = PlainLeafEvaluation(board);
    const ScorePair fast = EvaluateLeaf(board);
    if (fast.material != plain.material || fast.positional != plain.positional) {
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
