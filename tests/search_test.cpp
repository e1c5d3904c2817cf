// White's search: leaves of whole searches, candidate scoring with its fixed
// pairs, and the selection among the candidates.
#include <gtest/gtest.h>

#include "console/scripted.h"
#include "eval/candidate.h"
#include "game/cycle.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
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
    state.MoveRequest = 1;
    GenerateWhiteMoves();
  }
  // The stored pair of the first candidate with this code.
  std::pair<int, int> PairOf(int code) {
    for (int k = 1; k <= state.CandCount; ++k)
      if (state.CandMove[k] == code) return {state.CandMaterial[k], state.CandPositional[k]};
    ADD_FAILURE() << "no candidate " << code;
    return {-999, -999};
  }
  console::ScriptedBackend backend_;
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
  SelectWhiteMove();
  EXPECT_EQ(state.MoveRequest, GetParam().chosen);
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

TEST_F(Search, PlayCallMovesTheKnightAndClearsTheCounters) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  RunSearch();
  state.MoveRequest = 7163;
  GenerateWhiteMoves();
  EXPECT_EQ(testing::At(state.GameBoard, "f3"), "cb");
  EXPECT_EQ(testing::At(state.GameBoard, "g1"), "");
  EXPECT_EQ(state.CandCount, 0);
  EXPECT_EQ(state.PositionsAnalysed, 0);
  EXPECT_EQ(state.CandMove[20], 8284);  // the rows keep the search's values
}

}  // namespace
}  // namespace chess
