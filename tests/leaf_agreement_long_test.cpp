// The fast leaf scan against the rule's plain statement (eval/leaf_rule.h)
// on millions of random boards: more than the unit suite can afford, so
// CTest labels it `long` (`ctest -LE long` leaves it out).
#include <gtest/gtest.h>

#include <random>

#include "eval/leaf.h"
#include "eval/leaf_rule.h"
#include "tests/support/position.h"
#include "tests/support/random_board.h"

namespace chess {
namespace {

TEST(LeafAgreementLong, FastScanEqualsThePlainRuleOnMillionsOfRandomBoards) {
  std::mt19937 random(2026);
  for (int trial = 0; trial < 3'000'000; ++trial) {
    const Board board = testing::RandomBoard(random);
    const ScorePair fast = EvaluateLeaf(board), plain = PlainLeafEvaluation(board);
    ASSERT_EQ(fast.material, plain.material) << testing::BoardFen(board);
    ASSERT_EQ(fast.positional, plain.positional) << testing::BoardFen(board);
  }
}

}  // namespace
}  // namespace chess
