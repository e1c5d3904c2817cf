// The generation pass: order of production, castling, promotion, en passant,
// playing moves on GameBoard, and a cross-check of random games against an
// independent statement of the rules. The counts of well-known positions are
// in the search tests, which meet every reply as White's search does.
#include <algorithm>
#include <optional>
#include <string>
#include <random>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "movegen/castling.h"
#include "movegen/generators.h"
#include "movegen/pass.h"
#include "tests/support/position.h"
#include "tests/support/random_board.h"
#include "tests/support/reference_rules.h"
#include "tests/support/replies.h"

namespace chess {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::LoadFen;

std::vector<int> WhiteMoves(const GameState& game) {
  std::vector<int> codes;
  GenerateWhiteMoves(game, [&](const TriedMove& m, const Board&) { codes.push_back(m.code); });
  return codes;
}

// Black's probe, as its table keeps the moves.
std::vector<int> BlackMoves(const GameState& game) {
  const BlackMoveTable moves = GenerateBlackMoves(game);
  std::vector<int> codes;
  for (const TriedMove& move : moves.Rows()) codes.push_back(move.code);
  return codes;
}

// Plays White's legal move `code` from what the pass found, as the game
// plays its choice; false when no legal move has that code.
bool PlayWhiteCode(GameState& game, int code) {
  std::optional<TriedMove> found;
  GenerateWhiteMoves(game, [&](const TriedMove& m, const Board&) {
    if (m.code == code) found = m;
  });
  if (found) PlayGameMove(game, Colour::kWhite, *found);
  return found.has_value();
}

// Plays Black's legal move `code` from the probe's table, as the entry does.
bool PlayBlackCode(GameState& game, int code) {
  const BlackMoveTable moves = GenerateBlackMoves(game);
  const TriedMove* move = FindBlackMove(moves, static_cast<MoveCode>(code));
  if (move != nullptr) PlayGameMove(game, Colour::kBlack, *move);
  return move != nullptr;
}

// Black's replies to GameBoard as a White candidate: the same board, last
// move and castling rights put where the reply pass reads them. Its king
// tests are quicker than the game pass's but must give the same verdicts, so
// both passes produce the same moves in the same order.
std::vector<int> RepliesToGameBoard(const GameState& game) {
  std::vector<int> codes;
  testing::ForEachReply(game.GameBoard, game.GameRecord[game.MoveNumber].White,
                        game.BlackCastle,
                        [&](const TriedMove& m, const Board&) { codes.push_back(m.code); });
  return codes;
}

// The order in which each side's moves come from the starting position (for
// Black, after White's g1-f3).
struct StartingOrder {
  const char* fen;
  bool white;
  std::vector<int> moves;
};

TEST(OrderOfProduction, FromTheStartingPosition) {
  const StartingOrder orders[] = {
      {testing::kStartFen, true, testing::kStartWhiteMoves},
      {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1", false,
       {1716, 1715, 2726, 2725, 2836, 2816, 3736, 3735, 4746, 4745, 5756, 5755, 6766, 6765, 7776, 7775, 7886, 7866,
        8786, 8785}},
  };
  for (const StartingOrder& order : orders) {
    const GameState game = testing::GameFromFen(order.fen);
    EXPECT_THAT(order.white ? WhiteMoves(game) : BlackMoves(game), ElementsAreArray(order.moves)) << order.fen;
  }
}

TEST(OrderOfProduction, QueenRaysPerColour) {
  GameState game;
  // A lone queen on d4 (kings tucked away on h1/h8 ... a8 out of its lines).
  ASSERT_TRUE(LoadFen("k7/8/8/8/3Q4/8/8/7K w - - 0 1", game));
  std::vector<int> white;
  for (int code : WhiteMoves(game))
    if (code / 100 == 44) white.push_back(code % 100);
  EXPECT_THAT(white, ElementsAre(45, 46, 47, 48, 55, 66, 77, 88, 35, 26, 17, 54, 64, 74, 84, 43,
                                 42, 41, 34, 24, 14, 53, 62, 71, 33, 22, 11));
  ASSERT_TRUE(LoadFen("K7/8/8/8/3q4/8/8/7k b - - 0 1", game));
  std::vector<int> black;
  for (int code : BlackMoves(game))
    if (code / 100 == 44) black.push_back(code % 100);
  EXPECT_THAT(black, ElementsAre(43, 42, 41, 53, 62, 71, 33, 22, 11, 45, 46, 47, 48, 54, 64, 74, 84,
                                 34, 24, 14, 55, 66, 77, 88, 35, 26, 17));
}

// The fourteen en passant cases of each colour, in their order: the capturing
// pawn's square, the opponent's double step, the capture's code.
template <Colour C>
std::vector<std::array<int, 3>> EnPassantTable() {
  std::vector<std::array<int, 3>> rows;
  for (const auto& c : MakeEnPassantCases<C>())
    rows.push_back({c.pawn_file * 10 + c.pawn_rank, c.opponent_move,
                    MakeMoveCode(c.pawn_file, c.pawn_rank, c.captured_file, c.destination_rank)});
  return rows;
}

TEST(OrderOfProduction, EnPassantCases) {
  using Row = std::array<int, 3>;
  EXPECT_THAT(EnPassantTable<Colour::kWhite>(),
              ElementsAre(Row{25, 1715, 2516}, Row{15, 2725, 1526}, Row{35, 2725, 3526}, Row{25, 3735, 2536},
                          Row{45, 3735, 4536}, Row{35, 4745, 3546}, Row{55, 4745, 5546}, Row{45, 5755, 4556},
                          Row{65, 5755, 6556}, Row{55, 6765, 5566}, Row{75, 6765, 7566}, Row{65, 7775, 6576},
                          Row{85, 7775, 8576}, Row{75, 8785, 7586}));
  EXPECT_THAT(EnPassantTable<Colour::kBlack>(),
              ElementsAre(Row{24, 1214, 2413}, Row{14, 2224, 1423}, Row{34, 2224, 3423}, Row{24, 3234, 2433},
                          Row{44, 3234, 4433}, Row{34, 4244, 3443}, Row{54, 4244, 5443}, Row{44, 5254, 4453},
                          Row{64, 5254, 6453}, Row{54, 6264, 5463}, Row{74, 6264, 7463}, Row{64, 7274, 6473},
                          Row{84, 7274, 8473}, Row{74, 8284, 7483}));
}

bool Has(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

struct CastlingCase {
  const char* fen;
  bool a_side;
  bool h_side;
};

class Castling : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, WhiteKingsMove) {
  GameState game;
  ASSERT_TRUE(LoadFen(GetParam().fen, game));
  const auto moves = WhiteMoves(game);
  EXPECT_EQ(Has(moves, 5131), GetParam().a_side);
  EXPECT_EQ(Has(moves, 5171), GetParam().h_side);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Castling,
    ::testing::Values(CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
                      CastlingCase{"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},   // b1 attacked
                      CastlingCase{"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},  // c1 attacked
                      CastlingCase{"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},   // d1 attacked
                      CastlingCase{"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", true, false},   // a piece between
                      CastlingCase{"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", true, false},  // f1 attacked
                      CastlingCase{"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", false, true},   // b1 occupied
                      CastlingCase{"4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", false, false}, // in check
                      CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", false, true},     // right lost
                      CastlingCase{"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false}),
    [](const ::testing::TestParamInfo<CastlingCase>& info) { return "case" + std::to_string(info.index); });

TEST(Castling, PlayedOnGameBoardWithRookBesideKing) {
  GameState game;
  ASSERT_TRUE(LoadFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", game));
  game.QuietMoves = 7;
  ASSERT_TRUE(PlayWhiteCode(game, 5131));
  EXPECT_EQ(testing::BoardFen(game.GameBoard), "r3k2r/8/8/8/8/8/8/2KR3R");
  EXPECT_EQ(game.QuietMoves, 7);
  ASSERT_TRUE(PlayBlackCode(game, 5878));
  EXPECT_EQ(testing::BoardFen(game.GameBoard), "r4rk1/8/8/8/8/8/8/2KR3R");
}

TEST(Promotion, PawnBecomesQueenOnTrialAndGameBoard) {
  GameState game;
  ASSERT_TRUE(LoadFen("1n5k/P7/8/8/8/8/p7/K7 w - - 0 1", game));
  std::vector<std::pair<int, std::string>> promotions;
  GenerateWhiteMoves(game, [&](const TriedMove& m, const Board& ply1) {
    if (m.code / 100 == 17) promotions.emplace_back(m.code, std::string(ply1[FileOf(m.to)][8].Text()));
  });
  EXPECT_THAT(promotions, ElementsAre(std::pair<int, std::string>{1718, "db"},
                                      std::pair<int, std::string>{1728, "db"}));
  ASSERT_TRUE(PlayWhiteCode(game, 1718));
  EXPECT_EQ(testing::At(game.GameBoard, "a8"), "db");
  EXPECT_EQ(game.QuietMoves, 0);
  // Black promotes on rank 1: a2-b1 is not a capture here (b1 empty), a2-a1 is blocked by
  // the White king, so move the king first.
  ASSERT_TRUE(LoadFen("7k/8/8/8/8/8/p7/2K5 b - - 0 1", game));
  game.QuietMoves = 5;
  ASSERT_TRUE(PlayBlackCode(game, 1211));
  EXPECT_EQ(testing::At(game.GameBoard, "a1"), "dn");
  EXPECT_EQ(game.QuietMoves, 0);
}

TEST(DoubleStep, OnlyWithBothSquaresEmpty) {
  GameState game;
  ASSERT_TRUE(LoadFen("4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", game));
  auto moves = WhiteMoves(game);
  EXPECT_TRUE(Has(moves, 5253));
  EXPECT_FALSE(Has(moves, 5254));
  ASSERT_TRUE(LoadFen("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", game));
  moves = WhiteMoves(game);
  EXPECT_FALSE(Has(moves, 5253));
  EXPECT_FALSE(Has(moves, 5254));
}

TEST(EnPassant, ProducedOncePerOwnPawnRightAfterTheDoubleStep) {
  GameState game;
  // Black just played e7-e5; White pawns on d5 and f5 and four more.
  ASSERT_TRUE(LoadFen("4k3/8/8/3PpP2/8/8/PPPP4/4K3 w - e6 0 2", game));
  auto moves = WhiteMoves(game);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), 4556), 6);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), 6556), 6);
  ASSERT_TRUE(PlayWhiteCode(game, 6556));
  EXPECT_EQ(testing::BoardFen(game.GameBoard), "4k3/8/4P3/3P4/8/8/PPPP4/4K3");
  // One full move later the capture is gone.
  ASSERT_TRUE(LoadFen("4k3/8/8/3PpP2/8/8/PPPP4/4K3 w - e6 0 2", game));
  game.GameRecord[2].Black = 5878;
  ++game.MoveNumber;
  moves = WhiteMoves(game);
  EXPECT_FALSE(Has(moves, 4556));
  // Never at move 1.
  ASSERT_TRUE(LoadFen("4k3/8/8/3PpP2/8/8/8/4K3 w - - 0 1", game));
  EXPECT_FALSE(Has(WhiteMoves(game), 4556));
}

TEST(EnPassant, NeverAgainstAPieceThatIsNotAPawn) {
  GameState game;
  // A Black rook went a7-a5 (code 1715) beside a White pawn on b5.
  ASSERT_TRUE(LoadFen("4k3/8/8/rP6/8/8/8/4K3 w - - 0 2", game));
  game.GameRecord[1].Black = 1715;
  EXPECT_FALSE(Has(WhiteMoves(game), 2516));
  EXPECT_FALSE(PlayWhiteCode(game, 2516));
  EXPECT_EQ(testing::BoardFen(game.GameBoard), "4k3/8/8/rP6/8/8/8/4K3");
  // The same for Black after a White queen's a2-a4, in the game and in the replies.
  ASSERT_TRUE(LoadFen("4k3/8/8/8/Qp6/8/8/4K3 b - - 0 1", game));
  game.GameRecord[1].White = 1214;
  EXPECT_FALSE(Has(BlackMoves(game), 2413));
  EXPECT_FALSE(Has(RepliesToGameBoard(game), 2413));
}

TEST(EnPassant, BlackCapturesOnGameBoard) {
  GameState game;
  ASSERT_TRUE(LoadFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", game));
  ASSERT_TRUE(PlayBlackCode(game, 4453));
  EXPECT_EQ(testing::BoardFen(game.GameBoard), "4k3/8/8/8/8/4p3/8/4K3");
}

struct PlayCase {
  const char* fen;
  int code;
  const char* after;  // board after playing; equal to the FEN's board when no legal move has the code
  int quiet_moves;    // QuietMoves afterwards, starting from 9 (0 after a pawn's step or a capture)
};

class PlayingWhiteMoves : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayingWhiteMoves, GameBoardQuietMovesAndRecord) {
  GameState game;
  ASSERT_TRUE(LoadFen(GetParam().fen, game));
  game.QuietMoves = 9;
  const std::string before = testing::BoardFen(game.GameBoard);
  const bool played = GetParam().after != before;
  EXPECT_EQ(PlayWhiteCode(game, GetParam().code), played);
  EXPECT_EQ(testing::BoardFen(game.GameBoard), GetParam().after);
  EXPECT_EQ(game.QuietMoves, GetParam().quiet_moves);
  EXPECT_EQ(game.PieceCount, testing::Occupied(game.GameBoard));
  EXPECT_EQ(game.GameRecord[game.MoveNumber].White, played ? GetParam().code : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlayingWhiteMoves,
    ::testing::Values(
        PlayCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5253, "4k3/8/8/8/8/4P3/8/4K3", 0},
        PlayCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5254, "4k3/8/8/8/4P3/8/8/4K3", 0},
        PlayCase{"4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", 4455, "4k3/8/8/4P3/8/8/8/4K3", 0},
        PlayCase{"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 7163, "4k3/8/8/8/8/5N2/8/4K3", 9},
        PlayCase{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1118, "R3k3/8/8/8/8/8/8/4K3", 9},
        // Refused: a pinned piece, a square without a White piece, digits 0 and 9.
        PlayCase{"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", 5263, "4k3/4r3/8/8/8/8/4B3/4K3", 9},
        PlayCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1213, "4k3/8/8/8/8/8/8/4K3", 9},
        PlayCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5250, "4k3/8/8/8/8/8/4P3/4K3", 9},
        PlayCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5293, "4k3/8/8/8/8/8/4P3/4K3", 9},
        PlayCase{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0, "4k3/8/8/8/8/8/4P3/4K3", 9}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return "case" + std::to_string(info.index); });

TEST(PlayingBlackMoves, CodeNotInTheProbesTableIsNotFound) {
  GameState game;
  ASSERT_TRUE(LoadFen("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1", game));
  game.GameRecord[1].White = 7163;
  game.QuietMoves = 3;
  const BlackMoveTable moves = GenerateBlackMoves(game);
  ASSERT_EQ(moves.Count(), 20);
  // A White pawn's move, a blocked one, digits 0 and 9, nothing, the digit 1.
  for (int code : {5254, 5745, 5790, 9999, 0, 1, -5}) EXPECT_EQ(FindBlackMove(moves, static_cast<MoveCode>(code)), nullptr) << code;
  const TriedMove* move = FindBlackMove(moves, 5755);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->kind, MoveKind::kDoubleStep);
  PlayGameMove(game, Colour::kBlack, *move);
  EXPECT_EQ(testing::At(game.GameBoard, "e5"), "pn");
  EXPECT_EQ(testing::At(game.GameBoard, "e7"), "");
  EXPECT_EQ(game.QuietMoves, 0);
}

// The fifty-move counters after a move of Black's and after the top of the
// next full move, from QuietMoves 9: a pawn's step starts the count again at
// once, so the next full move is its first; a capture is seen when the
// pieces are next counted, at that top, after the full move was counted.
struct BlackQuietCase {
  const char* fen;
  int code;
  int after_move;  // QuietMoves after Black's move
  int after_top;   // ...and after the next full move's top
};

class QuietMovesAfterBlack : public ::testing::TestWithParam<BlackQuietCase> {};

TEST_P(QuietMovesAfterBlack, CountedWhereTheEndRulesReadThem) {
  GameState game = testing::GameFromFen(GetParam().fen);
  game.QuietMoves = 9;
  const int pieces = game.PieceCount;
  ASSERT_TRUE(PlayBlackCode(game, GetParam().code));
  EXPECT_EQ(game.QuietMoves, GetParam().after_move);
  EXPECT_EQ(game.PieceCount, pieces);
  EXPECT_EQ(game.GameRecord[game.MoveNumber].Black, GetParam().code);
  const int move = game.MoveNumber;
  StartFullMove(game);
  EXPECT_EQ(game.MoveNumber, move + 1);
  EXPECT_EQ(game.QuietMoves, GetParam().after_top);
  EXPECT_EQ(game.PieceCount, testing::Occupied(game.GameBoard));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QuietMovesAfterBlack,
    ::testing::Values(BlackQuietCase{"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 5848, 9, 10},        // a king's step
                      BlackQuietCase{"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 5756, 0, 1},       // a pawn's step
                      BlackQuietCase{"4k3/8/8/3p4/4N3/8/8/4K3 b - - 0 1", 4554, 9, 0},     // a pawn takes
                      BlackQuietCase{"4k3/8/8/8/8/8/r7/R3K3 b - - 0 1", 1211, 9, 0}),      // a rook takes
    [](const ::testing::TestParamInfo<BlackQuietCase>& info) { return "case" + std::to_string(info.index); });

TEST(PlayingBlackMoves, ProbeFindsNoMoveWhenMatedOrStalemated) {
  GameState game;
  ASSERT_TRUE(LoadFen("7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", game));
  EXPECT_THAT(BlackMoves(game), ElementsAre());
  ASSERT_TRUE(LoadFen("7k/8/6Q1/8/8/8/8/K7 b - - 0 1", game));
  EXPECT_THAT(BlackMoves(game), ElementsAre());
  ASSERT_TRUE(LoadFen("7k/8/8/6Q1/8/8/8/K7 b - - 0 1", game));
  EXPECT_THAT(BlackMoves(game), ElementsAre(8887));  // only h8-h7
}

TEST(CastlingRights, LostForGoodWhenKingOrRookIsSeenAway) {
  GameState game;
  ASSERT_TRUE(LoadFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", game));
  LoseCastlingRightsSeenAway(game, Colour::kWhite);
  EXPECT_TRUE(game.WhiteCastle.a_side);
  EXPECT_TRUE(game.WhiteCastle.h_side);
  testing::Put(game.GameBoard, "h2", "tb");
  game.GameBoard[8][1] = "";
  LoseCastlingRightsSeenAway(game, Colour::kWhite);
  testing::Put(game.GameBoard, "h1", "tb");
  game.GameBoard[8][2] = "";
  LoseCastlingRightsSeenAway(game, Colour::kWhite);
  EXPECT_FALSE(game.WhiteCastle.h_side);
  EXPECT_TRUE(game.WhiteCastle.a_side);
  // Black captures the a1 rook: the a-side right goes.
  testing::Put(game.GameBoard, "a1", "tn");
  LoseCastlingRightsSeenAway(game, Colour::kWhite);
  EXPECT_FALSE(game.WhiteCastle.a_side);
  // A candidate that takes the h8 rook costs Black that right only on its board.
  Board candidate = game.GameBoard;
  testing::Put(candidate, "h8", "tb");
  const CastlingRights ply1 = RightsKept<Colour::kBlack>(candidate, game.BlackCastle);
  EXPECT_FALSE(ply1.h_side);
  EXPECT_TRUE(ply1.a_side);
  EXPECT_TRUE(game.BlackCastle.h_side);
  // After castling both rights are gone.
  ASSERT_TRUE(LoadFen("4k3/8/8/8/8/8/8/R4RK1 w Q - 0 1", game));
  LoseCastlingRightsSeenAway(game, Colour::kWhite);
  EXPECT_FALSE(game.WhiteCastle.a_side);
}

std::set<int> AsSet(const std::vector<int>& codes) { return {codes.begin(), codes.end()}; }

// Random games played through both generators, each position's legal moves
// compared with the reference rules and each played move's board too.
TEST(CrossCheck, RandomGamesAgreeWithReferenceRules) {
  GameState game;
  const char* starts[] = {
      testing::kStartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
      "4k3/1P6/8/3pP3/8/8/6p1/4K3 w - d6 0 1",
  };
  std::mt19937 random(20261223);
  int positions = 0;
  for (int played = 0; played < 300; ++played) {
    ASSERT_TRUE(LoadFen(starts[played % 5], game));
    for (int ply = 0; ply < 160; ++ply) {
      const bool white = ply % 2 == 0;
      if (white) {
        ++game.MoveNumber;
        LoseCastlingRightsSeenAway(game, Colour::kWhite);
      } else {
        LoseCastlingRightsSeenAway(game, Colour::kBlack);
      }
      const int last = white ? game.GameRecord[game.MoveNumber - 1].Black : game.GameRecord[game.MoveNumber].White;
      const testing::ReferencePosition reference = testing::ReferenceOfGame(game, white, last);
      const std::set<int> expected = testing::ReferenceLegalMoves(reference);
      const std::vector<int> produced = white ? WhiteMoves(game) : BlackMoves(game);
      ASSERT_EQ(AsSet(produced), expected) << testing::BoardFen(game.GameBoard) << (white ? " w" : " b");
      if (!white) {
        ASSERT_EQ(RepliesToGameBoard(game), produced) << testing::BoardFen(game.GameBoard);
      }
      ++positions;
      if (expected.empty()) break;
      auto it = expected.begin();
      std::advance(it, static_cast<long>(random() % expected.size()));
      const int code = *it;
      if (white) {
        game.GameRecord[game.MoveNumber].White = static_cast<i16>(code);
        ASSERT_TRUE(PlayWhiteCode(game, code));
      } else {
        game.GameRecord[game.MoveNumber].Black = static_cast<i16>(code);
        ASSERT_TRUE(PlayBlackCode(game, code));
      }
      ASSERT_EQ(testing::BoardFen(game.GameBoard), testing::BoardFen(testing::ReferencePlay(reference, code).board))
          << "after " << code;
    }
  }
  EXPECT_GT(positions, 10000);
}

// Boards no game reaches, so that every case of the replies' king test is
// met: no Black king or two, kings in check from every side, pieces on every
// line through the king, pawns on any rank, en passant after any double
// step and castling rights whatever stands at home. The reply pass must
// produce what the game's pass produces on the same board.
TEST(CrossCheck, RepliesAgreeWithTheGamePassOnRandomBoards) {
  GameState game;
  std::mt19937 random(20261224);
  int checked = 0, in_check = 0;
  auto remove = [&game](PieceCode king) {
    for (auto& file : game.GameBoard)
      for (PieceCode& square : file)
        if (square == king) square = "";
  };
  for (int board = 0; board < 200000; ++board) {
    ASSERT_TRUE(LoadFen("8/8/8/8/8/8/8/8 b - - 0 1", game));
    game.GameBoard = testing::RandomBoard(random);
    // Now and then no Black king or a second one, and no White king.
    if (board % 50 == 0 && random() % 3 == 0) remove("rn");
    if (board % 50 == 25) game.GameBoard[1 + random() % 8][1 + random() % 8] = "rn";
    if (random() % 4 == 0) remove("rb");
    if (random() % 3 == 0) game.GameBoard[5][8] = "rn";
    game.BlackCastle.a_side = random() % 2 == 0;
    game.BlackCastle.h_side = random() % 2 == 0;
    // White's last move was a double step; often there is a Black pawn
    // beside the White pawn, a Black king on the rank and a White rook or
    // queen at its end, so the capture en passant can open the rank.
    const int file = static_cast<int>(1 + random() % 8);
    game.GameRecord[game.MoveNumber].White = MakeMoveCode(file, 2, file, 4);
    if (random() % 2 == 0) {
      game.GameBoard[file][4] = "pb";
      const int beside = file == 1 ? 2 : file == 8 ? 7 : file + (random() % 2 == 0 ? -1 : 1);
      game.GameBoard[beside][4] = "pn";
      if (random() % 2 == 0) game.GameBoard[1 + random() % 8][4] = "rn";
      if (random() % 2 == 0) game.GameBoard[random() % 2 == 0 ? 1 : 8][4] = random() % 2 == 0 ? PieceCode("tb") : PieceCode("db");
    }
    const std::vector<int> expected = BlackMoves(game);
    in_check += TestBlackKing(game.GameBoard);
    ASSERT_EQ(RepliesToGameBoard(game), expected) << testing::BoardFen(game.GameBoard);
    ++checked;
  }
  EXPECT_GT(in_check, checked / 20);
}

}  // namespace
}  // namespace chess
