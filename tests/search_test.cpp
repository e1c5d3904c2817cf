// White's search: leaves of whole searches, candidate scoring with its fixed
// pairs, the replies' running minimum and the panel, and the selection among
// the candidates.
#include <cstdio>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scripted.h"
#include "eval/leaf_rule.h"
#include "eval/search.h"
#include "game/cycle.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
#include "safety/replies.h"
#include "tests/support/position.h"

namespace chess {
namespace {

class Search : public ::testing::Test {
 protected:
  void Load(const char* fen) {
    ASSERT_TRUE(testing::LoadFen(fen));
    console::UseBackend(backend_);
  }
  void RunSearch() {
    UpdateWhiteCastling();
    SearchWhiteMoves();
  }
  // The stored pair of the first candidate with this code.
  std::pair<int, int> PairOf(int code) {
    for (int k = 1; k <= state.CandCount; ++k)
      if (state.CandMove[k] == code) return {state.CandMaterial[k], state.CandPositional[k]};
    ADD_FAILURE() << "no candidate " << code;
    return {-999, -999};
  }
  testing::ScriptedBackend backend_;
};

// Well-known positions with their counts of White's moves and of Black's
// replies to them (the published move-path counts at depths 1 and 2).
struct LeafCount {
  const char* name;
  const char* fen;
  int candidates;
  int leaves;
};

class WholeSearch : public Search, public ::testing::WithParamInterface<LeafCount> {};

TEST_P(WholeSearch, EvaluatesEveryReplyOnce) {
  Load(GetParam().fen);
  RunSearch();
  EXPECT_EQ(state.CandCount, GetParam().candidates);
  EXPECT_EQ(state.PositionsAnalysed, GetParam().leaves);
  // The panel shows the count on row 5 from column 49.
  EXPECT_EQ(console::TheScreen().Text(5, 25, 24), "ANALIZED POSITIONS    : ");
  EXPECT_EQ(console::TheScreen().Text(5, 50, static_cast<int>(std::to_string(GetParam().leaves).size())),
            std::to_string(GetParam().leaves));
  // The search plays nothing.
  const Board searched = state.GameBoard;
  ASSERT_TRUE(testing::LoadFen(GetParam().fen));
  EXPECT_EQ(state.GameBoard, searched);
}

INSTANTIATE_TEST_SUITE_P(
    Published, WholeSearch,
    ::testing::Values(
        LeafCount{"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20, 400},
        LeafCount{"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48, 2046},
        LeafCount{"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14, 191},
        LeafCount{"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6, 228},
        LeafCount{"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 41, 1373},
        LeafCount{"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46, 2079},
        LeafCount{"rookending", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", 15, 66}),
    [](const ::testing::TestParamInfo<LeafCount>& info) { return std::string(info.param.name); });

TEST_F(Search, InitialPositionCandidatesInOrderWithTheirPairs) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  RunSearch();
  const int order[] = {1213, 1214, 2113, 2133, 2223, 2224, 3233, 3234, 4243, 4244,
                       5253, 5254, 6263, 6264, 7163, 7183, 7273, 7274, 8283, 8284};
  ASSERT_EQ(state.CandCount, 20);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(state.CandMove[k], order[k - 1]);
    EXPECT_EQ(state.CandMaterial[k], 0);  // no reply captures anything
    EXPECT_NE(state.CandPositional[k], kMinimumStart.positional);
  }
  EXPECT_EQ(state.CandMove[21], 0);
}

TEST_F(Search, CheckmateScores102) {
  Load("7k/8/5K2/8/8/8/8/6Q1 w - - 0 2");
  RunSearch();
  EXPECT_EQ(PairOf(7177), std::make_pair(102, 0));  // Qg1-g7 mate, the queen guarded by the king
}

TEST_F(Search, StalemateScoresZero) {
  Load("7k/8/8/6Q1/8/8/8/K7 w - - 0 2");
  RunSearch();
  EXPECT_EQ(PairOf(7576), std::make_pair(0, 0));  // Qg5-g6 leaves Black no move, not in check
  EXPECT_EQ(PairOf(7577).first, 0);                // Qg5-g7+ loses the queen to Kxg7: material 0
  EXPECT_EQ(PairOf(7545).first, 9);                // a quiet queen move keeps the queen
}

TEST_F(Search, InsufficientMaterialOverridesTheMate) {
  // Bishop d6 to e5 mates (the knight on h6 covers g8), but bishop and knight cannot
  // force mate, so every candidate is a draw pair.
  Load("7k/8/3B2KN/8/8/8/8/8 w - - 0 2");
  RunSearch();
  EXPECT_EQ(PairOf(4655), std::make_pair(0, 0));
  for (int k = 1; k <= state.CandCount; ++k) EXPECT_EQ(state.CandMaterial[k], 0);
  // With a pawn more White has enough: the same mate now scores 102.
  Load("7k/8/3B2KN/8/8/8/P7/8 w - - 0 2");
  RunSearch();
  EXPECT_EQ(PairOf(4655), std::make_pair(102, 0));
}

TEST_F(Search, TheWorstReplyDecides) {
  // Qd1-d4 can be taken by the pawn on e5; Qd1-d2 cannot.
  Load("4k3/8/8/4p3/8/8/8/3QK3 w - - 0 2");
  RunSearch();
  EXPECT_EQ(PairOf(4144).first, -1);  // queen lost, the pawn lives on d4
  EXPECT_EQ(PairOf(4142).first, 8);
  // A reply that wins material for Black decides even when every other reply loses
  // material for Black: Qd1xd5 can be answered by ...e6xd5 (here the pawn is guarded).
  Load("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 2");
  RunSearch();
  EXPECT_EQ(PairOf(4145).first, -1);  // queen for a pawn: 0 - 1
}

struct SelectionCase {
  std::vector<std::array<int, 3>> rows;  // move, material, positional
  int chosen;
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, HighestPairFirstInTableOrder) {
  state = GameState{};
  int k = 0;
  for (const auto& row : GetParam().rows) {
    ++k;
    state.CandMove[k] = static_cast<i16>(row[0]);
    state.CandMaterial[k] = static_cast<i16>(row[1]);
    state.CandPositional[k] = static_cast<i16>(row[2]);
  }
  state.CandCount = static_cast<i16>(k);
  const int row = SelectWhiteMove();
  ASSERT_GE(row, 1);
  EXPECT_EQ(state.CandMove[row], GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Selection,
    ::testing::Values(
        SelectionCase{{{1111, 0, 500}, {2222, 1, -900}}, 2222},                  // material first
        SelectionCase{{{1111, 2, 5}, {2222, 2, 5}, {3333, 2, 5}}, 1111},          // equal pairs: first
        SelectionCase{{{1111, 2, 5}, {2222, 2, 6}, {3333, 2, 6}}, 2222},          // positional breaks ties
        SelectionCase{{{1111, -5, 300}, {2222, 0, 0}, {3333, -1, 999}}, 2222},    // stalemate pair beats losses
        SelectionCase{{{1111, 9, 100}, {2222, 102, 0}, {3333, 9, 9000}}, 2222},   // mate beats all
        SelectionCase{{{1111, -103, -14336}, {2222, -103, -14335}}, 2222}));       // strict comparisons

TEST(EmptySelection, NoCandidateNoRow) {
  state = GameState{};
  EXPECT_EQ(SelectWhiteMove(), 0);
}

TEST_F(Search, TheChosenRowIsPlayedFromTheMoveItsPassRecorded) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  state.QuietMoves = 4;
  RunSearch();
  ASSERT_EQ(state.CandMove[15], 7163);
  const TriedMove& knight = state.CandTriedMove[15];
  EXPECT_EQ(knight.kind, MoveKind::kPieceMove);
  PlayWhiteMove(knight);
  EXPECT_EQ(testing::At(state.GameBoard, "f3"), "cb");
  EXPECT_EQ(testing::At(state.GameBoard, "g1"), "");
  EXPECT_EQ(state.QuietMoves, 4);
  // A pawn's double step from its row starts the fifty-move count again.
  ASSERT_EQ(state.CandMove[12], 5254);
  EXPECT_EQ(state.CandTriedMove[12].kind, MoveKind::kDoubleStep);
  PlayWhiteMove(state.CandTriedMove[12]);
  EXPECT_EQ(testing::At(state.GameBoard, "e4"), "pb");
  EXPECT_EQ(state.QuietMoves, 0);
  EXPECT_EQ(state.CandCount, 20);  // the rows keep the search's values
  EXPECT_EQ(state.CandMove[20], 8284);
}

// ---- The replies' running minimum and the panel ----------------------------

// A candidate after which Black has one legal reply, h5-h4: the king on a8
// is held by the rook on b1 and the pawn on a6, the pawn on a7 is blocked.
constexpr const char* kOneReply = "k7/p7/P7/7p/8/8/8/1R5K b - - 0 1";

// The reply enumeration on `fen` as the candidate's board, each reply's leaf
// taking the next pair of `leaves`; returns the minimum and records every
// running minimum the panel would see.
struct Enumeration {
  std::optional<ScorePair> lowest;
  std::vector<ScorePair> seen;
};
Enumeration EnumerateWithLeaves(const char* fen, const std::vector<ScorePair>& leaves) {
  EXPECT_TRUE(testing::LoadFen(fen)) << fen;
  Enumeration result;
  std::size_t next = 0;
  result.lowest = EnumerateBlackReplies(
      state.GameBoard, state.Ply2Board, PassRules{{false, false}, 0},
      [&](const Board&, const TriedMove&) { return next < leaves.size() ? leaves[next++] : kMinimumStart; },
      [&](ScorePair running) { result.seen.push_back(running); });
  EXPECT_EQ(next, leaves.size()) << "replies scored";
  return result;
}

TEST(Replies, RunningMinimumIsLexicographicAndStrict) {
  // Black's king alone on h8 against a king on a1: three replies.
  const char* three = "7k/8/8/8/8/8/8/K7 b - - 0 1";
  struct Case {
    const char* why;
    std::vector<ScorePair> leaves;
    std::vector<ScorePair> seen;
  };
  const Case cases[] = {
      {"the start pair is always replaced", {{5, 5}, {6, 0}, {5, 6}}, {{5, 5}, {5, 5}, {5, 5}}},
      {"lower material, whatever positional", {{5, -900}, {4, 900}, {4, 901}}, {{5, -900}, {4, 900}, {4, 900}}},
      {"equal material, lower positional", {{0, 3}, {0, 2}, {0, 2}}, {{0, 3}, {0, 2}, {0, 2}}},
      {"signed: negative pairs are lower", {{-1, 0}, {0, -20}, {-1, -1}}, {{-1, 0}, {-1, 0}, {-1, -1}}},
  };
  for (const Case& c : cases) {
    const Enumeration e = EnumerateWithLeaves(three, c.leaves);
    ASSERT_EQ(e.seen.size(), 3U) << c.why;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(e.seen[k], c.seen[k]) << c.why << ", reply " << k;
    ASSERT_TRUE(e.lowest.has_value()) << c.why;
    EXPECT_EQ(*e.lowest, c.seen.back()) << c.why;
  }
}

TEST(Replies, NoLegalReplyIsToldApartFromAnyPair) {
  // Mated and stalemated: no reply, whatever the board's pair.
  for (const char* fen : {"7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", "7k/8/6Q1/8/8/8/8/K7 b - - 0 1"}) {
    const Enumeration e = EnumerateWithLeaves(fen, {});
    EXPECT_FALSE(e.lowest.has_value()) << fen;
    EXPECT_TRUE(e.seen.empty()) << fen;
  }
}

TEST_F(Search, PanelShowsTheRunningMinimumAfterTheLeaf) {
  Load(kOneReply);
  Board reply = state.GameBoard;
  reply[8][4] = reply[8][5];
  reply[8][5] = "";
  const ScorePair leaf = PlainLeafEvaluation(reply);
  ASSERT_EQ(leaf.material, 4);  // rook and pawn against a pawn
  backend_.SetClock(100.0F);
  state.MoveStartTime = 97.0F;
  EXPECT_EQ(ScoreCandidate(state.GameBoard, 0), leaf);
  const console::Screen& screen = console::TheScreen();
  EXPECT_EQ(state.PositionsAnalysed, 1);
  EXPECT_EQ(screen.Text(5, 49, 3), " 1 ");
  EXPECT_EQ(screen.Text(7, 49, 3), " 4 ");
  EXPECT_EQ(screen.Text(12, 49, 4), " 3 s");
  // A figure is shown from column 49 with its sign, a blank for a positive one.
  char positional[8];
  const int length = std::snprintf(positional, sizeof positional, "% d", leaf.positional);
  EXPECT_EQ(screen.Text(8, 49, length), positional);
}

}  // namespace
}  // namespace chess
