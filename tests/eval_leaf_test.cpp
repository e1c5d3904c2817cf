// Leaf evaluation: material and the king-proximity attack map. Expected
// values are worked out by hand from the listed target squares and checked
// against both the game's fast scan and the rule's plain statement
// (eval/leaf_rule.h); the fast scan is proven equal to the plain rule on
// random boards, on the rare boards that random ones seldom give, and over
// Black's replies scored from their candidate's board.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "eval/leaf.h"
#include "eval/leaf_rule.h"
#include "game/state.h"
#include "movegen/pass.h"
#include "safety/replies.h"
#include "tests/support/position.h"
#include "tests/support/random_board.h"
#include "tests/support/reference_rules.h"
#include "tests/support/replies.h"

namespace chess {
namespace {

struct NamedSquare {
  int file;
  int rank;
};

NamedSquare Named(std::string_view name) { return {name[0] - 'a' + 1, name[1] - '0'}; }

int SumCloseness(NamedSquare reference, const std::vector<std::string>& targets) {
  int sum = 0;
  for (const auto& target : targets) {
    const NamedSquare t = Named(target);
    sum += KingProximity(reference.file, reference.rank, t.file, t.rank);
  }
  return sum;
}

NamedSquare FindOnBoard(const Board& board, PieceCode code) {
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r)
      if (board[f][r] == code) return {f, r};
  ADD_FAILURE() << "piece not on the board";
  return {0, 0};
}

Board BoardOf(std::string_view placement) { return testing::GameFromFen(placement).GameBoard; }

// A score pair as the tests compare and print it.
struct Pair {
  int material, positional;
  bool operator==(const Pair&) const = default;
};
Pair P(ScorePair pair) { return {pair.material, pair.positional}; }
std::ostream& operator<<(std::ostream& out, Pair pair) {
  return out << "(" << pair.material << ", " << pair.positional << ")";
}

class LeafTest : public ::testing::Test {
 protected:
  // The pair of a position, by the fast scan; the plain rule must agree.
  static ScorePair Evaluate(std::string_view fen) {
    const Board board = BoardOf(fen);
    const ScorePair fast = EvaluateLeaf(board);
    EXPECT_EQ(P(fast), P(PlainLeafEvaluation(board))) << fen;
    return fast;
  }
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
    const NamedSquare ref = Named(c.reference), target = Named(c.target);
    EXPECT_EQ(KingProximity(ref.file, ref.rank, target.file, target.rank), c.expected)
        << c.reference << " to " << c.target;
  }
}

TEST(PlainLeafRuleTest, TargetOperationsScoreTowardsTheEnemyKing) {
  PlainLeafRule rule;
  rule.BlackKingFile = 5, rule.BlackKingRank = 8;  // e8
  rule.WhiteKingFile = 1, rule.WhiteKingRank = 1;  // a1
  rule.TargetFile = 8, rule.TargetRank = 5;        // h5
  rule.LeafPositional = 100;
  rule.ScoreWhiteTarget();
  EXPECT_EQ(rule.LeafPositional, 100 + 11);
  rule.ScoreBlackTarget();  // h5 from a1: dx 7, dy 4
  EXPECT_EQ(rule.LeafPositional, 100 + 11 - 3);
}

TEST(PlainLeafRuleTest, FindsBothKings) {
  PlainLeafRule rule;
  const ScorePair pair = rule.Evaluate(BoardOf("8/8/1k6/8/8/8/6K1/8"));
  EXPECT_EQ(rule.WhiteKingFile, 7);
  EXPECT_EQ(rule.WhiteKingRank, 2);
  EXPECT_EQ(rule.BlackKingFile, 2);
  EXPECT_EQ(rule.BlackKingRank, 6);
  EXPECT_EQ(P(pair), (Pair{rule.LeafMaterial, rule.LeafPositional}));
}

TEST_F(LeafTest, InitialPositionIsBalanced) { EXPECT_EQ(P(Evaluate(kInitial)), (Pair{0, 0})); }

// The Black king on e8 alone scores d8, f8, d7, e7, f7 towards e1.
constexpr int kBlackKingE8FromE1 = 6 + 6 + 7 + 8 + 7;

TEST_F(LeafTest, InitialPositionParts) {
  struct Case {
    const char* why;
    const char* fen;
    Pair expected;
  };
  const Case cases[] = {
      // White's pieces alone (none of them reaches Black's half) against the
      // bare Black king: White's 253 less the Black king's part.
      {"White's half", "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR", {39, 253 - kBlackKingE8FromE1}},
      {"Black's half", "rnbqkbnr/pppppppp/8/8/8/8/8/4K3", {-39, kBlackKingE8FromE1 - 253}},
      // The pawns' 101 (the two kings' parts cancel: e1 and e8 both score 34).
      {"White's pawns", "4k3/8/8/8/8/8/PPPPPPPP/4K3", {8, 101}},
      // Without the queen on d1 nothing else changes: the queen's 33 goes.
      {"no White queen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR", {-9, -33}},
  };
  for (const Case& c : cases) EXPECT_EQ(P(Evaluate(c.fen)), c.expected) << c.why;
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
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.fen).material, c.expected) << c.fen;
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

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class TargetRulesTest : public LeafTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetRulesTest, ScoresExactlyTheListedTargets) {
  const TargetCase& c = GetParam();
  const ScorePair pair = Evaluate(c.fen);
  const Board board = BoardOf(c.fen);
  const NamedSquare white_king = FindOnBoard(board, "rb");
  const NamedSquare black_king = FindOnBoard(board, "rn");
  const int expected = SumCloseness(black_king, c.white) +
                       SumCloseness({black_king.file, 8}, c.white_pawns) -
                       SumCloseness(white_king, c.black) -
                       SumCloseness({white_king.file, 1}, c.black_pawns);
  EXPECT_EQ(pair.material, c.material);
  EXPECT_EQ(pair.positional, expected);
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
    const int with_pawn = Evaluate(std::string(king_rank) + "4P3/8/8/4K3").positional;
    const int without = Evaluate(std::string(king_rank) + "8/8/8/4K3").positional;
    EXPECT_EQ(with_pawn - without, from_g8) << king_rank;
  }
}

TEST_F(LeafTest, BlackPawnMeasuredFromTheWhiteKingsFileOnRankOne) {
  const int from_b1 = SumCloseness(Named("b1"), {"c4", "e4"});
  for (const char* king_rank : {"8/8/8/1K6", "8/1K6/8/8"}) {
    const int with_pawn = Evaluate(std::string("4k3/8/8/3p4/") + king_rank).positional;
    const int without = Evaluate(std::string("4k3/8/8/8/") + king_rank).positional;
    EXPECT_EQ(with_pawn - without, -from_b1) << king_rank;
  }
}

// ---- The fast scan against the plain rule --------------------------------

void ExpectFastEqualsPlain(const Board& board) {
  ASSERT_EQ(P(EvaluateLeaf(board)), P(PlainLeafEvaluation(board))) << testing::BoardFen(board);
}

TEST_F(LeafTest, FastScanEqualsThePlainRuleOnRandomBoards) {
  std::mt19937 random(12);
  for (int trial = 0; trial < 200'000; ++trial) {
    ExpectFastEqualsPlain(testing::RandomBoard(random));
    if (HasFatalFailure()) return;
  }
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
  for (Square white = 0; white < 64; ++white)
    for (Square black = 0; black < 64; ++black) {
      Board board = others;
      PieceCode& white_square = board[FileOf(white)][RankOf(white)];
      PieceCode& black_square = board[FileOf(black)][RankOf(black)];
      if (white == black || !white_square.IsEmpty() || !black_square.IsEmpty()) continue;
      white_square = "rb";
      black_square = "rn";
      ExpectFastEqualsPlain(board);
      if (HasFatalFailure()) return;
    }
}

// ---- Black's replies scored from their candidate's board -------------------

// Every Black reply to `board` (as Ply1Board, after White's `last_move`, a
// position the game can reach) scored by ReplyLeaves and by EvaluateLeaf:
// the pairs must be the same. Counts the replies scored, by kind.
struct ReplyCounts {
  int all = 0, castling = 0, en_passant = 0, promotions = 0, king_moves = 0;
};

void ExpectRepliesScoredAsLeaves(const Board& board, MoveCode last_move, std::mt19937& random,
                                 ReplyCounts& counts) {
  ASSERT_EQ(testing::Count(board, "rb"), 1) << testing::BoardFen(board);
  ASSERT_EQ(testing::Count(board, "rn"), 1) << testing::BoardFen(board);
  // A right kept now and then, as the game keeps it: king and rook at home.
  const bool king_home = board[5][8] == "rn";
  const CastlingRights rights{king_home && board[1][8] == "tn" && random() % 2 == 0,
                              king_home && board[8][8] == "tn" && random() % 2 == 0};
  const ReplyLeaves leaves(board);
  testing::ForEachReply(board, last_move, rights, [&](const TriedMove& move, const Board& reply) {
    const ScorePair fast = leaves.Score(reply, move.from, move.to);
    EXPECT_EQ(P(fast), P(EvaluateLeaf(reply))) << "reply " << move.code << " to " << testing::BoardFen(board);
    ++counts.all;
    counts.castling += move.kind == MoveKind::kCastleA || move.kind == MoveKind::kCastleH;
    counts.en_passant += move.kind == MoveKind::kEnPassant;
    counts.promotions += move.kind == MoveKind::kPushPromotion || move.kind == MoveKind::kCapturePromotion;
    counts.king_moves += board[FileOf(move.from)][RankOf(move.from)] == "rn";
  });
}

// Black's king on e8 and rooks on a8 and h8, nothing else on rank 8; the
// board as it was when White's king stands on rank 8.
void PutBlackCastlingPieces(Board& board) {
  for (int file = 1; file <= 8; ++file)
    if (board[file][8] == "rb") return;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      if (board[file][rank] == "rn" || rank == 8) board[file][rank] = "";
  board[5][8] = "rn";
  board[1][8] = board[8][8] = "tn";
}

TEST_F(LeafTest, RepliesScoredFromTheirCandidateEqualTheFullScan) {
  std::mt19937 random(24);
  ReplyCounts counts;
  for (int trial = 0; trial < 60'000 && !HasFailure(); ++trial) {
    Board board = testing::RandomBoard(random);
    // Now and then Black's king and rooks at home with the back rank clear,
    // for castling.
    if (trial % 4 == 1) PutBlackCastlingPieces(board);
    // Now and then White's last move is a pawn's double step, for en
    // passant: the pawn on rank 4 and the two squares it passed empty.
    const int file = static_cast<int>(1 + random() % 8);
    if (trial % 3 == 0 && board[file][4].IsEmpty()) board[file][4] = "pb";
    const bool double_step = board[file][4] == "pb" && board[file][3].IsEmpty() && board[file][2].IsEmpty();
    // White has just moved, so its king is safe: no reply takes it.
    if (testing::ReferenceKingAttacked(board, true)) continue;
    ExpectRepliesScoredAsLeaves(board, double_step ? MakeMoveCode(file, 2, file, 4) : MoveCode{0}, random, counts);
  }
  for (const char* placement : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
                                "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
                                "r3k2r/8/8/8/8/8/8/4K3", "4k3/8/8/8/2pP4/8/8/4K3", "4k3/8/8/8/8/8/1p6/R1R1K3"}) {
    ExpectRepliesScoredAsLeaves(BoardOf(placement), MakeMoveCode(4, 2, 4, 4), random, counts);
  }
  // Every kind of reply was met, the rare ones many times.
  EXPECT_GT(counts.all, 400'000);
  EXPECT_GT(counts.castling, 100);
  EXPECT_GT(counts.en_passant, 100);
  EXPECT_GT(counts.promotions, 1000);
  EXPECT_GT(counts.king_moves, 10'000);
}

}  // namespace
}  // namespace chess
