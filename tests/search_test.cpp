// White's search: leaves of whole searches, candidate scoring with its fixed
// pairs, the replies' running minimum and the panel, and the selection among
// the candidates.
#include <cstdio>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scripted.h"
#include "eval/leaf_rule.h"
#include "eval/panel.h"
#include "eval/search.h"
#include "game/cycle.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
#include "safety/replies.h"
#include "tests/support/position.h"
#include "tests/support/replies.h"

namespace chess {
namespace {

class Search : public ::testing::Test {
 protected:
  // White's search in the position `fen`, as the cycle runs it: the panel
  // follows it on a scripted console.
  WhiteSearch Run(const char* fen) {
    game_ = testing::GameFromFen(fen);
    LoseCastlingRightsSeenAway(game_, Colour::kWhite);
    return SearchWhiteMoves(game_, panel_);
  }
  testing::ScriptedBackend backend_;
  console::Console console_{backend_};
  StatisticsPanel panel_{console_};
  GameState game_;
};

// The stored pair of the first candidate with this code.
std::pair<int, int> PairOf(const CandidateTable& candidates, int code) {
  for (const Candidate& row : candidates.Rows())
    if (row.CandMove.code == code) return {row.CandScore.material, row.CandScore.positional};
  ADD_FAILURE() << "no candidate " << code;
  return {-999, -999};
}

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
  const WhiteSearch search = Run(GetParam().fen);
  EXPECT_EQ(search.candidates.Count(), GetParam().candidates);
  EXPECT_EQ(search.statistics.PositionsAnalysed, GetParam().leaves);
  // The panel shows the count on row 5 from column 49.
  EXPECT_EQ(console_.screen.Text(5, 25, 24), "ANALIZED POSITIONS    : ");
  EXPECT_EQ(console_.screen.Text(5, 50, static_cast<int>(std::to_string(GetParam().leaves).size())),
            std::to_string(GetParam().leaves));
  // The search plays nothing.
  EXPECT_EQ(game_.GameBoard, testing::GameFromFen(GetParam().fen).GameBoard);
}

INSTANTIATE_TEST_SUITE_P(
    Published, WholeSearch,
    ::testing::Values(
        LeafCount{"start", testing::kStartFen, 20, 400},
        LeafCount{"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48, 2046},
        LeafCount{"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14, 191},
        LeafCount{"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6, 228},
        LeafCount{"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 41, 1373},
        LeafCount{"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46, 2079},
        LeafCount{"rookending", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", 15, 66}),
    [](const ::testing::TestParamInfo<LeafCount>& info) { return std::string(info.param.name); });

TEST_F(Search, InitialPositionCandidatesInOrderWithTheirPairs) {
  const WhiteSearch search = Run(testing::kStartFen);
  ASSERT_EQ(search.candidates.Count(), 20);
  for (int k = 1; k <= 20; ++k) {
    const Candidate& row = search.candidates.RowAt(k);
    EXPECT_EQ(row.CandMove.code, testing::kStartWhiteMoves[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(row.CandScore.material, 0);  // no reply captures anything
    EXPECT_NE(row.CandScore.positional, kMinimumStart.positional);
  }
}

// One candidate's stored pair after a whole search: the fixed pairs of mate,
// stalemate and insufficient material, and the worst reply deciding.
struct CandidateCase {
  const char* why;
  const char* fen;
  int code;
  int material;
  std::optional<int> positional;  // when the pair is a fixed one
};

class CandidateScores : public Search, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(CandidateScores, StoredWithTheCandidate) {
  const CandidateCase& c = GetParam();
  const std::pair<int, int> pair = PairOf(Run(c.fen).candidates, c.code);
  EXPECT_EQ(pair.first, c.material) << c.why;
  if (c.positional) {
    EXPECT_EQ(pair.second, *c.positional) << c.why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CandidateScores,
    ::testing::Values(
        CandidateCase{"Qg1-g7 mates, the queen guarded by the king", "7k/8/5K2/8/8/8/8/6Q1 w - - 0 2", 7177, 102, 0},
        CandidateCase{"Qg5-g6 leaves Black no move, not in check", "7k/8/8/6Q1/8/8/8/K7 w - - 0 2", 7576, 0, 0},
        CandidateCase{"Qg5-g7+ loses the queen to Kxg7", "7k/8/8/6Q1/8/8/8/K7 w - - 0 2", 7577, 0, {}},
        CandidateCase{"a quiet queen move keeps the queen", "7k/8/8/6Q1/8/8/8/K7 w - - 0 2", 7545, 9, {}},
        // Bd6-e5 mates (the knight on h6 covers g8), but bishop and knight
        // cannot force mate; with a pawn more the same mate scores 102.
        CandidateCase{"insufficient material overrides the mate", "7k/8/3B2KN/8/8/8/8/8 w - - 0 2", 4655, 0, 0},
        CandidateCase{"the mate with enough material", "7k/8/3B2KN/8/8/8/P7/8 w - - 0 2", 4655, 102, 0},
        CandidateCase{"Qd1-d4 is taken by the pawn on e5", "4k3/8/8/4p3/8/8/8/3QK3 w - - 0 2", 4144, -1, {}},
        CandidateCase{"Qd1-d2 cannot be taken", "4k3/8/8/4p3/8/8/8/3QK3 w - - 0 2", 4142, 8, {}},
        // Every other reply to Qd1xd5 loses material for Black; ...e6xd5 decides.
        CandidateCase{"the one reply that wins decides", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 2", 4145, -1, {}}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(Search, InsufficientMaterialMakesEveryCandidateADraw) {
  const WhiteSearch search = Run("7k/8/3B2KN/8/8/8/8/8 w - - 0 2");
  for (const Candidate& row : search.candidates.Rows()) EXPECT_EQ(row.CandScore.material, 0) << row.CandMove.code;
}

struct SelectionCase {
  std::vector<std::array<int, 3>> rows;  // move, material, positional
  int chosen;
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, HighestPairFirstInTableOrder) {
  CandidateTable candidates;
  for (const auto& row : GetParam().rows) {
    TriedMove move;
    move.code = static_cast<MoveCode>(row[0]);
    candidates.Append({move, {static_cast<i16>(row[1]), static_cast<i16>(row[2])}});
  }
  const int row = SelectWhiteMove(candidates);
  ASSERT_GE(row, 1);
  EXPECT_EQ(candidates.RowAt(row).CandMove.code, GetParam().chosen);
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

TEST(EmptySelection, NoCandidateNoRow) { EXPECT_EQ(SelectWhiteMove(CandidateTable{}), 0); }

TEST_F(Search, TheChosenRowIsPlayedFromTheMoveItsPassRecorded) {
  const WhiteSearch search = Run(testing::kStartFen);
  game_.QuietMoves = 4;
  const TriedMove& knight = search.candidates.RowAt(15).CandMove;
  ASSERT_EQ(knight.code, 7163);
  EXPECT_EQ(knight.kind, MoveKind::kPieceMove);
  PlayGameMove(game_, Colour::kWhite, knight);
  EXPECT_EQ(testing::At(game_.GameBoard, "f3"), "cb");
  EXPECT_EQ(testing::At(game_.GameBoard, "g1"), "");
  EXPECT_EQ(game_.QuietMoves, 4);
  // A pawn's double step from its row starts the fifty-move count again.
  const TriedMove& pawn = search.candidates.RowAt(12).CandMove;
  ASSERT_EQ(pawn.code, 5254);
  EXPECT_EQ(pawn.kind, MoveKind::kDoubleStep);
  PlayGameMove(game_, Colour::kWhite, pawn);
  EXPECT_EQ(testing::At(game_.GameBoard, "e4"), "pb");
  EXPECT_EQ(game_.QuietMoves, 0);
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
  const Board candidate = testing::GameFromFen(fen).GameBoard;
  Board reply{};
  Enumeration result;
  std::size_t next = 0;
  result.lowest = EnumerateBlackReplies(
      candidate, reply, PassRules{{false, false}, 0},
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
  const Board candidate = testing::GameFromFen(kOneReply).GameBoard;
  Board reply = candidate;
  reply[8][4] = reply[8][5];
  reply[8][5] = "";
  const ScorePair leaf = PlainLeafEvaluation(reply);
  ASSERT_EQ(leaf.material, 4);  // rook and pawn against a pawn
  backend_.SetClock(97.0F);
  SearchStatistics statistics;
  panel_.SearchStarted(statistics);
  backend_.SetClock(100.0F);
  EXPECT_EQ(ScoreCandidate(candidate, 0, {false, false}, statistics, panel_), leaf);
  panel_.SearchEnded(statistics);
  const console::Screen& screen = console_.screen;
  EXPECT_EQ(statistics.PositionsAnalysed, 1);
  EXPECT_EQ(statistics.MoveSeconds, 3);
  EXPECT_EQ(screen.Text(5, 49, 3), " 1 ");
  EXPECT_EQ(screen.Text(7, 49, 3), " 4 ");
  EXPECT_EQ(screen.Text(12, 49, 4), " 3 s");
  // A figure is shown from column 49 with its sign, a blank for a positive one.
  char positional[8];
  const int length = std::snprintf(positional, sizeof positional, "% d", leaf.positional);
  EXPECT_EQ(screen.Text(8, 49, length), positional);
}

// ---- The search with an observer of the test's own, no screen, no back end --

// Keeps what the search tells it, in order; throws at leaf `stop_at` (0: never).
class RecordingObserver final : public SearchObserver {
 public:
  explicit RecordingObserver(int stop_at = 0) : stop_at_(stop_at) {}
  struct Stop {};

  void SearchStarted(SearchStatistics& statistics) override {
    events.push_back('S');
    total_at_start = statistics.TotalSeconds;
    leaves_at_start = statistics.PositionsAnalysed;
  }
  void LeafSearched(SearchStatistics& statistics) override {
    events.push_back('L');
    counts.push_back(statistics.PositionsAnalysed);
    running.push_back(statistics.RunningMinimum);
    if (statistics.PositionsAnalysed == stop_at_) throw Stop{};
  }
  void SearchEnded(SearchStatistics&) override { events.push_back('E'); }

  std::string events;  // S, then an L for every leaf, then E
  std::vector<std::int32_t> counts;
  std::vector<ScorePair> running;
  int total_at_start = -1, leaves_at_start = -1;

 private:
  int stop_at_;
};

TEST(SearchObserved, ToldOfTheStartEveryLeafAndTheEndWithNoBackEnd) {
  GameState game = testing::GameFromFen("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 2");
  game.TotalSeconds = 77;
  RecordingObserver observer;
  const WhiteSearch search = SearchWhiteMoves(game, observer);
  const int leaves = search.statistics.PositionsAnalysed;
  ASSERT_GT(leaves, 0);
  EXPECT_EQ(observer.events, "S" + std::string(static_cast<std::size_t>(leaves), 'L') + "E");
  EXPECT_EQ(observer.total_at_start, 77);
  EXPECT_EQ(observer.leaves_at_start, 0);
  // Each leaf is counted before the observer hears of it, one by one.
  for (int k = 0; k < leaves; ++k) EXPECT_EQ(observer.counts[static_cast<std::size_t>(k)], k + 1);
  // Within each candidate the running minimum only falls, and it ends at the
  // candidate's pair (no candidate here mates, stalemates or draws).
  std::size_t leaf = 0;
  for (const Candidate& row : search.candidates.Rows()) {
    Board ply1 = game.GameBoard;
    PlayMove<Colour::kWhite>(ply1, row.CandMove);
    const int replies = testing::ForEachReply(ply1, row.CandMove.code, RightsKept<Colour::kBlack>(ply1, game.BlackCastle),
                                              [](const TriedMove&, const Board&) {});
    ASSERT_GT(replies, 0);
    for (int r = 1; r < replies; ++r)
      EXPECT_FALSE(Below(observer.running[leaf + static_cast<std::size_t>(r) - 1],
                         observer.running[leaf + static_cast<std::size_t>(r)]));
    leaf += static_cast<std::size_t>(replies);
    EXPECT_EQ(observer.running[leaf - 1], row.CandScore) << row.CandMove.code;
  }
  EXPECT_EQ(leaf, static_cast<std::size_t>(leaves));
  // The same search followed by the game's panel finds the same table.
  testing::ScriptedBackend backend;
  console::Console console(backend);
  StatisticsPanel panel(console);
  const WhiteSearch shown = SearchWhiteMoves(game, panel);
  ASSERT_EQ(shown.candidates.Count(), search.candidates.Count());
  for (int k = 1; k <= shown.candidates.Count(); ++k) {
    EXPECT_EQ(shown.candidates.RowAt(k).CandMove.code, search.candidates.RowAt(k).CandMove.code);
    EXPECT_EQ(shown.candidates.RowAt(k).CandScore, search.candidates.RowAt(k).CandScore);
  }
}

TEST(SearchObserved, AnExceptionFromTheObserverEndsTheSearchThere) {
  const GameState game = testing::GameFromFen(testing::kStartFen);
  RecordingObserver observer(57);
  EXPECT_THROW(SearchWhiteMoves(game, observer), RecordingObserver::Stop);
  EXPECT_EQ(observer.events, "S" + std::string(57, 'L'));  // no leaf after it, and no end
}

}  // namespace
}  // namespace chess
