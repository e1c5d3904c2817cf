// Leaf evaluation: material, the king-proximity attack map and the running
// minimum. Expected values are worked out by hand or from the listed target
// squares; a brute-force model that asks "does this piece reach that
// square?" for every pair of squares checks random positions; and the game's
// fast scan is proven equal to the rule's plain statement (tests/support/
// leaf_rule.h) on random boards and on the rare boards that random ones
// seldom give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/scripted.h"
#include "eval/leaf.h"
#include "movegen/pass.h"
#include "game/state.h"
#include "tests/support/leaf_rule.h"
#include "tests/support/position.h"

namespace chess {
namespace {

struct Square {
  int file;
  int rank;
};

Square Named(std::string_view name) { return {name[0] - 'a' + 1, name[1] - '0'}; }

// Closeness of a target to a reference square, from its definition: on a
// diagonal (or the square itself) 14 minus the distance, elsewhere 14 minus
// the file and rank distances.
int Closeness(Square reference, Square target) {
  const int dx = std::abs(reference.file - target.file);
  const int dy = std::abs(reference.rank - target.rank);
  return dx == dy ? 14 - dx : 14 - (dx + dy);
}

int SumCloseness(Square reference, const std::vector<std::string>& targets) {
  int sum = 0;
  for (const auto& target : targets) sum += Closeness(reference, Named(target));
  return sum;
}

Square FindOnBoard(const Board& board, PieceCode code) {
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r)
      if (board[f][r] == code) return {f, r};
  ADD_FAILURE() << "piece not on the board";
  return {0, 0};
}

class LeafTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = GameState{};
    console::UseBackend(backend_);
  }
  void TearDown() override { state = GameState{}; }

  // Loads a position into Ply2Board and evaluates it, starting from the pair
  // a candidate's scoring starts with.
  static void Evaluate(std::string_view fen) {
    ASSERT_TRUE(testing::LoadFen(fen)) << fen;
    state.Ply2Board = state.GameBoard;
    state.BestMaterial = kMinimumStart.material;
    state.BestPositional = kMinimumStart.positional;
    EvaluateLeaf();
  }

  console::ScriptedBackend backend_;
};

constexpr std::string_view kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

TEST(KingProximityTest, ValuesFromTheReferenceSquare) {
  struct Case {
    const char* reference;
    const char* target;
    int expected;
  };
  const Case cases[] = {
      {"e8", "e8", 14}, {"e8", "h5", 11}, {"e8", "e2", 8}, {"e8", "a1", 3},
      {"e8", "d7", 13}, {"e8", "e7", 13}, {"a1", "h8", 7}, {"a1", "h7", 1},
      {"a1", "g7", 8},  {"h8", "a1", 7},  {"d4", "f5", 11},
  };
  for (const Case& c : cases) {
    const Square ref = Named(c.reference), target = Named(c.target);
    EXPECT_EQ(KingProximity(ref.file, ref.rank, target.file, target.rank), c.expected)
        << c.reference << " to " << c.target;
  }
}

TEST_F(LeafTest, TargetOperationsScoreTowardsTheEnemyKing) {
  state.BlackKingFile = 5, state.BlackKingRank = 8;  // e8
  state.WhiteKingFile = 1, state.WhiteKingRank = 1;  // a1
  state.TargetFile = 8, state.TargetRank = 5;        // h5
  state.LeafPositional = 100;
  ScoreWhiteTarget();
  EXPECT_EQ(state.LeafPositional, 100 + 11);
  ScoreBlackTarget();  // h5 from a1: dx 7, dy 4
  EXPECT_EQ(state.LeafPositional, 100 + 11 - 3);
}

TEST_F(LeafTest, InitialPositionIsBalanced) {
  Evaluate(kInitial);
  EXPECT_EQ(state.LeafMaterial, 0);
  EXPECT_EQ(state.LeafPositional, 0);
  EXPECT_EQ(state.WhiteKingFile, 5);
  EXPECT_EQ(state.WhiteKingRank, 1);
  EXPECT_EQ(state.BlackKingFile, 5);
  EXPECT_EQ(state.BlackKingRank, 8);
}

// The Black king on e8 alone scores d8, f8, d7, e7, f7 towards e1.
constexpr int kBlackKingE8FromE1 = 6 + 6 + 7 + 8 + 7;

TEST_F(LeafTest, InitialPositionParts) {
  // White's pieces alone (none of them reaches Black's half) against the bare
  // Black king: White's 253 less the Black king's part.
  Evaluate("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(state.LeafMaterial, 39);
  EXPECT_EQ(state.LeafPositional, 253 - kBlackKingE8FromE1);

  // The mirror image: Black's 253.
  Evaluate("rnbqkbnr/pppppppp/8/8/8/8/8/4K3");
  EXPECT_EQ(state.LeafMaterial, -39);
  EXPECT_EQ(state.LeafPositional, kBlackKingE8FromE1 - 253);

  // The pawns' 101 (the two kings' parts cancel: e1 and e8 both score 34).
  Evaluate("4k3/8/8/8/8/8/PPPPPPPP/4K3");
  EXPECT_EQ(state.LeafMaterial, 8);
  EXPECT_EQ(state.LeafPositional, 101);

  // Without the queen on d1 nothing else changes: the queen's 33 goes.
  Evaluate("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR");
  EXPECT_EQ(state.LeafMaterial, -9);
  EXPECT_EQ(state.LeafPositional, -33);
}

TEST_F(LeafTest, MaterialWeights) {
  struct Case {
    const char* fen;
    int expected;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", 0},
      {"4k3/8/8/8/8/8/8/Q3K3", 9},
      {"4k3/8/8/8/8/8/8/R3K3", 5},
      {"4k3/8/8/8/8/8/8/B3K3", 3},
      {"4k3/8/8/8/8/8/8/N3K3", 3},
      {"4k3/8/8/8/8/8/P7/4K3", 1},
      {"q3k3/8/8/8/8/8/8/4K3", -9},
      {"r3k3/8/8/8/8/8/8/4K3", -5},
      {"b3k3/8/8/8/8/8/8/4K3", -3},
      {"n3k3/8/8/8/8/8/8/4K3", -3},
      {"4k3/p7/8/8/8/8/8/4K3", -1},
      // Nine queens, two rooks, two bishops, two knights: the most one side holds.
      {"4k3/8/8/8/8/8/QQQQQQQQ/QRBNKBNR", 103},
      {"qrbnkbnr/qqqqqqqq/8/8/8/8/8/4K3", -103},
  };
  for (const Case& c : cases) {
    Evaluate(c.fen);
    EXPECT_EQ(state.LeafMaterial, c.expected) << c.fen;
  }
}

// A position with every target square listed by hand. White's targets are
// measured from the Black king, White pawns' from the Black king's file on
// rank 8; Black's from the White king, Black pawns' from its file on rank 1.
struct TargetCase {
  const char* name;
  const char* fen;
  int material;
  std::vector<std::string> white, white_pawns, black, black_pawns;
};

const std::vector<std::string> kWhiteKingE1 = {"e2", "f1", "d1", "f2", "d2"};
const std::vector<std::string> kBlackKingE8 = {"e7", "f8", "d8", "f7", "d7"};

class TargetRulesTest : public LeafTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetRulesTest, ScoresExactlyTheListedTargets) {
  const TargetCase& c = GetParam();
  Evaluate(c.fen);
  const Square white_king = FindOnBoard(state.Ply2Board, "rb");
  const Square black_king = FindOnBoard(state.Ply2Board, "rn");
  const int expected = SumCloseness(black_king, c.white) +
                       SumCloseness({black_king.file, 8}, c.white_pawns) -
                       SumCloseness(white_king, c.black) -
                       SumCloseness({white_king.file, 1}, c.black_pawns);
  EXPECT_EQ(state.LeafMaterial, c.material);
  EXPECT_EQ(state.LeafPositional, expected);
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TargetRulesTest,
    ::testing::Values(
        TargetCase{"KingInCorner", "4k3/8/8/8/8/8/8/K7", 0, {"a2", "b1", "b2"}, {}, kBlackKingE8, {}},
        TargetCase{"KingInMiddleWithOwnPieceBeside",
                   "k7/8/8/8/4K3/4P3/8/8",
                   1,
                   {"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"},
                   {"d4", "f4"},
                   {"a7", "b8", "b7"},
                   {}},
        // The rook's rays end on the first piece, own or enemy.
        TargetCase{"RookBoxedIn",
                   "4k3/8/8/8/8/8/P7/Rn2K3",
                   3,
                   Join({"a2", "b1"}, kWhiteKingE1),
                   {"b3"},
                   Join({"a3", "c3", "d2"}, kBlackKingE8),
                   {}},
        TargetCase{"RookOnOpenFile",
                   "4k3/8/8/8/8/8/8/R3K3",
                   5,
                   Join({"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1", "e1"},
                        kWhiteKingE1),
                   {},
                   kBlackKingE8,
                   {}},
        TargetCase{"KnightsInCorners",
                   "4k2n/8/8/8/8/8/8/N3K3",
                   0,
                   Join({"b3", "c2"}, kWhiteKingE1),
                   {},
                   Join({"g6", "f7"}, kBlackKingE8),
                   {}},
        TargetCase{"PawnsOnEdgeFiles",
                   "4k3/7p/p7/8/7P/P7/8/4K3",
                   0,
                   kWhiteKingE1,
                   {"b4", "g5"},
                   kBlackKingE8,
                   {"b5", "g6"}},
        TargetCase{"PawnsOnTheirLastRankScoreNothing",
                   "P3k3/8/8/8/8/8/8/4K2p",
                   0,
                   kWhiteKingE1,
                   {},
                   kBlackKingE8,
                   {}},
        // Rays run over empty squares up to the first occupied one, in all
        // eight directions of the queen and four of the bishop.
        TargetCase{"SlidersInTheOpen",
                   "7k/8/2p5/8/3Q4/8/1b6/K7",
                   5,
                   {"a2", "b1", "b2",                                      // king a1
                    "d5", "d6", "d7", "d8", "e4", "f4", "g4", "h4",       // queen: up, right
                    "d3", "d2", "d1", "c4", "b4", "a4",                   // down, left
                    "e5", "f6", "g7", "h8", "c5", "b6", "a7",             // up-right, up-left
                    "e3", "f2", "g1", "c3", "b2"},                        // down-right, down-left
                   {},
                   {"h7", "g8", "g7",                                      // king h8
                    "c3", "d4", "a3", "a1", "c1"},                        // bishop b2
                   {"b5", "d5"}}),                                        // pawn c6
    [](const ::testing::TestParamInfo<TargetCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(LeafTest, WhitePawnMeasuredFromTheBlackKingsFileOnRankEight) {
  // The pawn on e4 adds the same d5 and f5 closeness to g8 whether the Black
  // king stands on g8 or g6; nothing else on these boards is affected by it.
  const int from_g8 = SumCloseness(Named("g8"), {"d5", "f5"});
  ASSERT_EQ(from_g8, 11 + 10);
  for (const char* king_rank : {"6k1/8/8/8/", "8/8/6k1/8/"}) {
    Evaluate(std::string(king_rank) + "4P3/8/8/4K3");
    const int with_pawn = state.LeafPositional;
    Evaluate(std::string(king_rank) + "8/8/8/4K3");
    EXPECT_EQ(with_pawn - state.LeafPositional, from_g8) << king_rank;
  }
}

TEST_F(LeafTest, BlackPawnMeasuredFromTheWhiteKingsFileOnRankOne) {
  const int from_b1 = SumCloseness(Named("b1"), {"c4", "e4"});
  for (const char* king_rank : {"8/8/8/1K6", "8/1K6/8/8"}) {
    Evaluate(std::string("4k3/8/8/3p4/") + king_rank);
    const int with_pawn = state.LeafPositional;
    Evaluate(std::string("4k3/8/8/8/") + king_rank);
    EXPECT_EQ(with_pawn - state.LeafPositional, -from_b1) << king_rank;
  }
}

TEST_F(LeafTest, LastTargetScoredStaysInTargetSquare) {
  // The last piece in scan order is the king on h8; its last target, by the
  // direction order, is down-left: g7.
  Evaluate("7k/8/8/8/8/8/8/K7");
  EXPECT_EQ(state.TargetFile, 7);
  EXPECT_EQ(state.TargetRank, 7);
}

// Running minimum. Leaf A: White pawn e4 and kings e1, e8 give (1, 20): the
// kings' parts cancel and the pawn scores d5, f5 at 10 each. Leaf B, its
// mirror image, gives (-1, -20).
constexpr std::string_view kLeafA = "4k3/8/8/8/4P3/8/8/4K3";
constexpr std::string_view kLeafB = "4k3/8/8/4p3/8/8/8/4K3";

TEST_F(LeafTest, RunningMinimumIsLexicographicAndStrict) {
  struct Case {
    std::string_view leaf;
    i16 best_material, best_positional;
    i16 expected_material, expected_positional;
  };
  const Case cases[] = {
      {kLeafA, kMinimumStart.material, kMinimumStart.positional, 1, 20},  // the start pair is always replaced
      {kLeafA, 2, -30000, 1, 20},     // lower material wins whatever positional
      {kLeafA, 1, 21, 1, 20},         // equal material, strictly lower positional
      {kLeafA, 1, 19, 1, 19},         // equal material, higher positional: kept
      {kLeafA, 0, 30000, 0, 30000},   // higher material: kept whatever positional
      {kLeafA, -5, -5, -5, -5},
      {kLeafB, 0, -30000, -1, -20},   // signed comparison of material
      {kLeafB, -1, -19, -1, -20},     // signed comparison of positional
      {kLeafB, -1, -21, -1, -21},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(testing::LoadFen(c.leaf));
    state.Ply2Board = state.GameBoard;
    state.BestMaterial = c.best_material;
    state.BestPositional = c.best_positional;
    EvaluateLeaf();
    EXPECT_EQ(state.BestMaterial, c.expected_material)
        << c.leaf << " from " << c.best_material << ", " << c.best_positional;
    EXPECT_EQ(state.BestPositional, c.expected_positional)
        << c.leaf << " from " << c.best_material << ", " << c.best_positional;
  }
}

TEST_F(LeafTest, PanelShowsTheRunningMinimumAfterTheLeaf) {
  backend_.SetClock(100.0F);
  ASSERT_TRUE(testing::LoadFen(kLeafA));
  state.Ply2Board = state.GameBoard;
  state.MoveStartTime = 97.0F;
  state.BestMaterial = 0;
  state.BestPositional = 5;
  EvaluateLeaf();  // (1, 20) is higher: the panel shows (0, 5)
  const console::Screen& screen = console::TheScreen();
  EXPECT_EQ(screen.Text(5, 49, 3), " 1 ");
  EXPECT_EQ(screen.Text(7, 49, 3), " 0 ");
  EXPECT_EQ(screen.Text(8, 49, 3), " 5 ");
  EXPECT_EQ(screen.Text(12, 49, 4), " 3 s");
  EXPECT_EQ(state.PositionsAnalysed, 1);

  ASSERT_TRUE(testing::LoadFen(kLeafB));
  state.Ply2Board = state.GameBoard;
  state.PositionsAnalysed = 1;
  state.BestMaterial = 0;
  state.BestPositional = 5;
  EvaluateLeaf();  // (-1, -20) is lower
  EXPECT_EQ(screen.Text(5, 49, 3), " 2 ");
  EXPECT_EQ(screen.Text(7, 49, 3), "-1 ");
  EXPECT_EQ(screen.Text(8, 49, 4), "-20 ");
}

// ---- The fast scan against the plain rule --------------------------------

// EvaluateLeaf and the plain rule on the same board from the same state.
void ExpectFastEqualsPlain(const Board& board) {
  auto reset = [&board] {
    state.Ply2Board = board;
    state.WhiteKingFile = state.WhiteKingRank = state.BlackKingFile = state.BlackKingRank = 0;
    state.TargetFile = state.TargetRank = 0;
    state.BestMaterial = kMinimumStart.material;
    state.BestPositional = kMinimumStart.positional;
  };
  reset();
  const testing::LeafFigures plain = testing::PlainLeafEvaluation();
  reset();
  EvaluateLeaf();
  const testing::LeafFigures fast = testing::LeafFiguresOfState();
  ASSERT_EQ(fast.material, plain.material) << testing::BoardFen(board);
  ASSERT_EQ(fast.positional, plain.positional) << testing::BoardFen(board);
  ASSERT_EQ(fast, plain) << "kings' or last target's square differ on " << testing::BoardFen(board);
}

TEST_F(LeafTest, FastScanEqualsThePlainRuleOnRandomBoards) {
  std::mt19937 random(12);
  for (int trial = 0; trial < 200'000; ++trial) {
    ExpectFastEqualsPlain(testing::RandomLeafBoard(random));
    if (HasFatalFailure()) return;
  }
}

Board BoardOf(std::string_view placement) {
  EXPECT_TRUE(testing::LoadFen(placement)) << placement;
  return state.GameBoard;
}

TEST_F(LeafTest, FastScanEqualsThePlainRuleOnRareBoards) {
  const char* const boards[] = {
      "QQQQQQQQ/8/8/3k4/8/3K4/8/qqqqqqqq",       // eight queens a side
      "4k3/8/8/QQQQQQQQ/qqqqqqqq/8/8/4K3",
      "QQQQ1k2/QQQQ4/QQQQ4/QQQQ4/qqqq4/qqqq4/qqqq4/qqqq1K2",
      "PPPPPPPP/8/8/3k4/3K4/8/8/pppppppp",       // pawns on their last ranks
      "pppppppp/8/8/3k4/3K4/8/8/PPPPPPPP",       // and on the ranks behind them
      "8/8/8/8/8/8/8/kK6", "8/8/8/3kK3/8/8/8/8",  // kings side by side
      "8/8/8/8/8/8/1k6/K7", "7K/6k1/8/8/8/8/8/8",
      "Rnnnnnnn/n7/n7/n7/n7/n7/nk6/RnnnnnnK",    // a piece on every square of a ray
      "q6k/1B6/2B5/3B4/4B3/5B2/6B1/K6q",
      "k7/8/8/3p4/2PQP3/3p4/8/7K",               // a queen boxed in at one step
      "8/8/8/8/8/8/8/k6K", "K7/8/8/8/8/8/8/7k",  // kings in opposite corners
  };
  for (const char* placement : boards) {
    ExpectFastEqualsPlain(BoardOf(placement));
    if (HasFatalFailure()) return;
  }
}

TEST_F(LeafTest, FastScanEqualsThePlainRuleForBothKingsAnywhere) {
  // Every placement of the two kings among the same other pieces.
  const Board others = BoardOf("8/1q4p1/8/3B4/5n2/2r5/1P4Q1/8");
  for (int white = 0; white < 64; ++white)
    for (int black = 0; black < 64; ++black) {
      Board board = others;
      PieceCode& white_square = board[white / 8 + 1][white % 8 + 1];
      PieceCode& black_square = board[black / 8 + 1][black % 8 + 1];
      if (white == black || !white_square.IsEmpty() || !black_square.IsEmpty()) continue;
      white_square = "rb";
      black_square = "rn";
      ExpectFastEqualsPlain(board);
      if (HasFatalFailure()) return;
    }
}

// ---- Black's replies scored from their candidate's board -------------------

// Every figure a leaf leaves, the running minimum included.
struct ReplyFigures {
  testing::LeafFigures leaf;
  i16 best_material, best_positional;
  bool operator==(const ReplyFigures&) const = default;
};

// Every Black reply to `board` (as Ply1Board, after White's `last_move`)
// scored by EvaluateReplyLeaf and by EvaluateLeaf from the same state: the
// figures must be the same. Returns how many replies were scored.
int ExpectRepliesScoredAsLeaves(const Board& board, MoveCode last_move, std::mt19937& random) {
  state.Ply1Board = board;
  state.CandCount = 1;
  state.CandMove[1] = last_move;
  state.Ply1BlackCastleA = random() % 2 == 0 ? Flag("") : Flag("f");
  state.Ply1BlackCastleH = random() % 2 == 0 ? Flag("") : Flag("f");
  int replies = 0;
  PrepareReplyLeaves();
  RunGenerationPass<BlackReplyOnPly1>([&](const TriedMove& move) {
    // The state a leaf starts from: any running minimum, and king and target
    // squares that no scan would leave.
    const auto start = [&random] {
      state.BestMaterial = static_cast<i16>(static_cast<int>(random() % 41) - 20);
      state.BestPositional = static_cast<i16>(static_cast<int>(random() % 401) - 200);
      state.WhiteKingFile = state.WhiteKingRank = state.BlackKingFile = state.BlackKingRank = 0;
      state.TargetFile = state.TargetRank = 0;
    };
    const std::mt19937 before = random;
    start();
    EvaluateReplyLeaf(move);
    const ReplyFigures fast{testing::LeafFiguresOfState(), state.BestMaterial, state.BestPositional};
    random = before;
    start();
    EvaluateLeaf();
    const ReplyFigures full{testing::LeafFiguresOfState(), state.BestMaterial, state.BestPositional};
    EXPECT_EQ(fast, full) << "reply " << move.code << " to " << testing::BoardFen(board);
    ++replies;
  });
  return replies;
}

TEST_F(LeafTest, RepliesScoredFromTheirCandidateEqualTheFullScan) {
  std::mt19937 random(24);
  int replies = 0;
  for (int trial = 0; trial < 40'000 && !HasFailure(); ++trial) {
    Board board = testing::RandomLeafBoard(random);
    // Now and then a board without a king of one colour, or with two.
    if (trial % 100 == 0) board[1 + random() % 8][1 + random() % 8] = random() % 2 == 0 ? PieceCode("rn") : PieceCode("rb");
    if (trial % 100 == 50) board[1 + random() % 8][1 + random() % 8] = "";
    // A White pawn's double step beside a Black pawn, for en passant.
    const int file = static_cast<int>(1 + random() % 8);
    if (trial % 3 == 0 && board[file][4].IsEmpty()) board[file][4] = "pb";
    replies += ExpectRepliesScoredAsLeaves(board, MakeMoveCode(file, 2, file, 4), random);
  }
  for (const char* placement : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
                                "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
                                "r3k2r/8/8/8/8/8/8/4K3", "4k3/8/8/8/2pP4/8/8/4K3", "4k3/8/8/8/8/8/1p6/R1R1K3"}) {
    replies += ExpectRepliesScoredAsLeaves(BoardOf(placement), MakeMoveCode(4, 2, 4, 4), random);
  }
  EXPECT_GT(replies, 500'000);
}

// ---- Brute-force model ---------------------------------------------------

bool Between(const Board& board, Square from, Square to) {
  // True when every square strictly between two squares on one line is empty.
  const int df = (to.file > from.file) - (to.file < from.file);
  const int dr = (to.rank > from.rank) - (to.rank < from.rank);
  for (int f = from.file + df, r = from.rank + dr; f != to.file || r != to.rank; f += df, r += dr)
    if (!board[f][r].IsEmpty()) return false;
  return true;
}

// Whether the piece on `from` has `to` among its targets.
bool Reaches(const Board& board, Square from, Square to) {
  const std::string_view code = board[from.file][from.rank].Text();
  const int df = to.file - from.file, dr = to.rank - from.rank;
  const int adf = std::abs(df), adr = std::abs(dr);
  if (adf == 0 && adr == 0) return false;
  const bool line = adf == 0 || adr == 0;
  const bool diagonal = adf == adr;
  switch (code[0]) {
    case 'r': return adf <= 1 && adr <= 1;
    case 'c': return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case 'p': return adf == 1 && dr == (code[1] == 'b' ? 1 : -1);
    case 't': return line && Between(board, from, to);
    case 'a': return diagonal && Between(board, from, to);
    case 'd': return (line || diagonal) && Between(board, from, to);
    default: return false;
  }
}

int ModelMaterial(const Board& board) {
  int sum = 0;
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) {
      const std::string_view code = board[f][r].Text();
      if (code.empty()) continue;
      int value = 0;
      switch (code[0]) {
        case 'd': value = 9; break;
        case 't': value = 5; break;
        case 'a': case 'c': value = 3; break;
        case 'p': value = 1; break;
        default: break;
      }
      sum += code[1] == 'b' ? value : -value;
    }
  return sum;
}

int ModelPositional(const Board& board) {
  const Square white_king = FindOnBoard(board, "rb");
  const Square black_king = FindOnBoard(board, "rn");
  int sum = 0;
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) {
      const PieceCode piece = board[f][r];
      if (piece.IsEmpty()) continue;
      const bool white = piece.Text()[1] == 'b';
      const bool pawn = piece.Text()[0] == 'p';
      Square reference = white ? black_king : white_king;
      if (pawn) reference.rank = white ? 8 : 1;
      for (int tf = 1; tf <= 8; ++tf)
        for (int tr = 1; tr <= 8; ++tr)
          if (Reaches(board, {f, r}, {tf, tr}))
            sum += (white ? 1 : -1) * Closeness(reference, {tf, tr});
    }
  return sum;
}

TEST_F(LeafTest, AgreesWithBruteForceModelOnRandomPositions) {
  static constexpr PieceCode kOthers[] = {"tb", "cb", "ab", "db", "pb",
                                          "tn", "cn", "an", "dn", "pn"};
  std::mt19937 random(20240611);
  auto any_square = [&random] {
    return Square{static_cast<int>(random() % 8) + 1, static_cast<int>(random() % 8) + 1};
  };
  for (int trial = 0; trial < 3000; ++trial) {
    state = GameState{};
    Board& board = state.Ply2Board;
    const Square wk = any_square();
    board[wk.file][wk.rank] = "rb";
    Square bk = any_square();
    while (!board[bk.file][bk.rank].IsEmpty()) bk = any_square();
    board[bk.file][bk.rank] = "rn";
    const int others = static_cast<int>(random() % 31);
    for (int i = 0; i < others; ++i) {
      const Square s = any_square();
      if (board[s.file][s.rank].IsEmpty()) board[s.file][s.rank] = kOthers[random() % 10];
    }
    state.BestMaterial = kMinimumStart.material;
    state.BestPositional = kMinimumStart.positional;
    EvaluateLeaf();
    ASSERT_EQ(state.LeafMaterial, ModelMaterial(board)) << testing::BoardFen(board);
    ASSERT_EQ(state.LeafPositional, ModelPositional(board)) << testing::BoardFen(board);
  }
}

}  // namespace
}  // namespace chess
