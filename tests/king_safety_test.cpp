// The king-safety tests on small positions.
#include <gtest/gtest.h>

#include "safety/king_safety.h"
#include "tests/support/position.h"

namespace chess {
namespace {

// An aggregate of literals, so a row of the table below can be written in braces. The pointers
// refer to string literals, which outlive the copies googletest makes of each case.
struct SafetyCase {
  // In every row the side to move is the side whose king is tested, but only the board reaches the
  // tests, so that field cannot change a result.
  const char* fen;
  bool white_king;  // test White's king (else Black's)
  // The one answer expected of every test run on the case. A king attacked by two pieces is simply
  // true, and a board without the king in question expects false.
  bool attacked;
  const char* why;
};

// Holds no state of its own: googletest builds a new fixture for each case, and GetParam() hands
// over the row.
class KingSafety : public ::testing::TestWithParam<SafetyCase> {};

// Each case runs through every test that looks at that king: the whole
// tests, and for Black's king also the quicker test of the reply pass, told
// of a trial that changed nothing (a fresh copy).
TEST_P(KingSafety, FindsExactlyTheAttacks) {
  const SafetyCase& c = GetParam();
  const Board board = testing::GameFromFen(c.fen).GameBoard;
  if (c.white_king) {
    // The reason is streamed in because the generated test name carries only an index.
    EXPECT_EQ(TestWhiteKing(board), c.attacked) << c.why;
  } else {
    EXPECT_EQ(TestBlackKing(board), c.attacked) << c.why;
    // The constructor and the call get the same board, so the answer must match the whole test
    // above. Both expectations run even if the first fails, and the suffix tells which one did.
    EXPECT_EQ(BlackReplyKingTest(board).AttackedOnFreshCopy(board), c.attacked) << c.why << " (fresh copy)";
  }
}

// Most attacks are paired with near misses. Pawn direction: against a king on e4, black pawns on
// d5 and f5 attack, those on e5, d3 and f3 do not. Lines: a bishop on a5 reaches e1 through b4, c3
// and d2, and a pawn on c3 stops it. The last argument names the tests case0, case1 and so on, as
// the reasons contain spaces, which a test name may not; a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Positions, KingSafety,
    ::testing::Values(
        SafetyCase{"8/8/8/8/3kK3/8/8/8 w - - 0 1", true, true, "enemy king beside"},
        SafetyCase{"8/8/8/3k4/4K3/8/8/8 w - - 0 1", true, true, "enemy king on a diagonal neighbour"},
        SafetyCase{"8/8/8/8/2k1K3/8/8/8 w - - 0 1", true, false, "enemy king two squares away"},
        SafetyCase{"8/8/8/3p4/4K3/8/8/7k w - - 0 1", true, true, "black pawn d5"},
        SafetyCase{"8/8/8/5p2/4K3/8/8/7k w - - 0 1", true, true, "black pawn f5"},
        SafetyCase{"8/8/8/4p3/4K3/8/8/7k w - - 0 1", true, false, "black pawn e5"},
        SafetyCase{"8/8/8/8/4K3/3p4/8/7k w - - 0 1", true, false, "black pawn d3"},
        SafetyCase{"8/8/8/8/4K3/5p2/8/7k w - - 0 1", true, false, "black pawn f3"},
        SafetyCase{"7K/8/8/4k3/3P4/8/8/8 b - - 0 1", false, true, "white pawn d4"},
        SafetyCase{"7K/8/8/4k3/5P2/8/8/8 b - - 0 1", false, true, "white pawn f4"},
        SafetyCase{"7K/8/8/4k3/4P3/8/8/8 b - - 0 1", false, false, "white pawn e4"},
        SafetyCase{"7K/8/3P4/4k3/8/8/8/8 b - - 0 1", false, false, "white pawn d6"},
        SafetyCase{"7K/8/5P2/4k3/8/8/8/8 b - - 0 1", false, false, "white pawn f6"},
        SafetyCase{"4r2k/8/8/8/8/8/8/4K3 w - - 0 1", true, true, "rook on the file"},
        SafetyCase{"4r2k/8/8/4P3/8/8/8/4K3 w - - 0 1", true, false, "own piece between"},
        SafetyCase{"4r2k/8/8/4n3/8/8/8/4K3 w - - 0 1", true, false, "enemy knight between"},
        SafetyCase{"4r2k/8/8/4p3/8/8/8/4K3 w - - 0 1", true, false, "enemy pawn between"},
        SafetyCase{"7k/8/q7/8/8/8/8/5K2 w - - 0 1", true, true, "queen five squares away on a diagonal"},
        SafetyCase{"7k/8/8/8/8/8/8/b3K3 w - - 0 1", true, false, "bishop on the rank"},
        SafetyCase{"7k/8/8/8/8/8/8/r3K3 w - - 0 1", true, true, "rook on the rank"},
        SafetyCase{"7k/8/8/8/8/8/8/K6r w - - 0 1", true, true, "rook across the whole rank"},
        SafetyCase{"7k/8/8/8/8/8/2r5/4K3 w - - 0 1", true, false, "rook on a diagonal"},
        SafetyCase{"7k/8/8/8/8/8/3P4/2b1K3 w - - 0 1", true, false, "bishop two squares away on the rank"},
        SafetyCase{"7k/8/8/b7/8/2P5/8/4K3 w - - 0 1", true, false, "own pawn blocks a bishop on the diagonal"},
        SafetyCase{"7k/8/8/b7/8/8/8/4K3 w - - 0 1", true, true, "open diagonal bishop"},
        SafetyCase{"7k/8/8/8/8/1n6/8/K7 w - - 0 1", true, true, "knight b3 on a king on a1"},
        SafetyCase{"7k/8/8/8/8/8/2n5/K7 w - - 0 1", true, true, "knight c2 on a king on a1"},
        SafetyCase{"7k/8/8/8/8/2n5/8/K7 w - - 0 1", true, false, "knight c3 does not reach a1"},
        SafetyCase{"7k/8/8/8/8/3n4/8/4K3 w - - 0 1", true, true, "knight d3 on e1"},
        SafetyCase{"7k/8/8/8/8/8/6n1/4K3 w - - 0 1", true, true, "knight g2 on e1"},
        SafetyCase{"7k/8/8/8/8/4n3/8/4K3 w - - 0 1", true, false, "knight e3 does not reach e1"},
        SafetyCase{"7k/8/8/8/8/3n4/8/r3K3 w - - 0 1", true, true, "attacked twice"},
        SafetyCase{"7k/8/8/8/8/8/8/8 w - - 0 1", true, false, "no White king on the board"},
        SafetyCase{"8/8/8/8/8/8/8/K7 b - - 0 1", false, false, "no Black king on the board"},
        SafetyCase{"k7/8/8/8/8/8/8/7K w - - 0 1", true, false, "kings in far corners"},
        SafetyCase{"7k/6P1/8/8/8/8/8/K7 b - - 0 1", false, true, "white pawn g7 on h8"},
        SafetyCase{"6pk/8/8/8/8/8/8/K7 b - - 0 1", false, false, "own pawn g8 beside the king"}),
    [](const ::testing::TestParamInfo<SafetyCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace chess
