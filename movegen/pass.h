// The one generation pass: every move of the mover, in a fixed order, tried
// on a fresh copy of the source board and handed to an action when the
// mover's king is safe. Used by the White and Black generators and by the
// reply enumeration, which differ only in their settings and their action.
#pragma once

#include "game/state.h"

namespace chess {

// What a tried move did, so that an action can play it on the source board.
enum class MoveKind : std::uint8_t {
  kStep,        // steps 1 to 4: a ray square
  kKnightJump,  // step 5
  kDoubleStep,  // step 6
  kCastleA,     // step 7, towards the a-file
  kCastleH,     // step 7, towards the h-file
  kEnPassant,   // step 8
};

struct TriedMove {
  MoveCode code = 0;
  MoveKind kind = MoveKind::kStep;
  int step = 0;  // 1 to 8
  int from_file = 0, from_rank = 0, to_file = 0, to_rank = 0;
  int captured_file = 0, captured_rank = 0;  // en passant only
};

namespace pass_detail {

// One en passant case: an own pawn beside the arrival square of the
// opponent's double step captures onto the square it passed.
struct EnPassantCase {
  int pawn_file, pawn_rank;
  MoveCode opponent_move;
  int captured_file, destination_rank;
};

// The fourteen cases in their order: for each file x of the opponent's pawn,
// first the capture from file x - 1, then from file x + 1.
template <int PawnRank, int OpponentFrom, int DestinationRank>
constexpr std::array<EnPassantCase, 14> MakeEnPassantCases() {
  std::array<EnPassantCase, 14> cases{};
  int n = 0;
  for (int x = 1; x <= 8; ++x)
    for (int pawn_file : {x - 1, x + 1}) {
      if (pawn_file < 1 || pawn_file > 8) continue;
      cases[static_cast<std::size_t>(n++)] =
          EnPassantCase{pawn_file, PawnRank, MakeMoveCode(x, OpponentFrom, x, PawnRank), x, DestinationRank};
    }
  return cases;
}

}  // namespace pass_detail

// Settings of White's generation on the game position.
struct WhiteOnGameBoard {
  static constexpr std::uint8_t kOwn = PieceCode::kWhiteBit, kEnemy = PieceCode::kBlackBit;
  static constexpr PieceCode kPawn = "pb", kQueen = "db", kKing = "rb", kRook = "tb",
                             kKnight = "cb", kBishop = "ab", kEnemyPawn = "pn";
  static constexpr int kForward = +1, kStartRank = 2, kDoubleRank = 4, kLastRank = 8, kBackRank = 1;
  // The rays of steps 1 to 4, each in its fixed order; a pawn uses only
  // steps 1 and 2, forward and its captures.
  static constexpr Direction kStep1[1] = {kUp};
  static constexpr Direction kStep2[2] = {kUpRight, kUpLeft};
  static constexpr Direction kStep3[3] = {kRight, kDown, kLeft};
  static constexpr Direction kStep4[2] = {kDownRight, kDownLeft};
  static constexpr auto kEnPassantCases = pass_detail::MakeEnPassantCases<5, 7, 6>();

  static Board& Source() { return state.GameBoard; }
  static Board& Trial() { return state.Ply1Board; }
  static void FreshCopy() { CopyGameToPly1(); }
  static void TestKing();
  static void BeginPass() {}
  static void TestKingOnFreshCopy() { TestKing(); }
  static void TestKingAfter(int, int, int) { TestKing(); }
  static MoveCode OpponentLastMove() {
    return state.MoveNumber >= 1 ? state.GameRecord[state.MoveNumber - 1].Black : MoveCode{0};
  }
  static Flag CastleA() { return state.WhiteCastleA; }
  static Flag CastleH() { return state.WhiteCastleH; }
};

// Black's common directions and codes, for the game and for the replies.
struct BlackMover {
  static constexpr std::uint8_t kOwn = PieceCode::kBlackBit, kEnemy = PieceCode::kWhiteBit;
  static constexpr PieceCode kPawn = "pn", kQueen = "dn", kKing = "rn", kRook = "tn",
                             kKnight = "cn", kBishop = "an", kEnemyPawn = "pb";
  static constexpr int kForward = -1, kStartRank = 7, kDoubleRank = 5, kLastRank = 1, kBackRank = 8;
  // As White's, but forward is down; step 3 starts backward, then right.
  static constexpr Direction kStep1[1] = {kDown};
  static constexpr Direction kStep2[2] = {kDownRight, kDownLeft};
  static constexpr Direction kStep3[3] = {kUp, kRight, kLeft};
  static constexpr Direction kStep4[2] = {kUpRight, kUpLeft};
  static constexpr auto kEnPassantCases = pass_detail::MakeEnPassantCases<4, 2, 3>();
};

// Settings of Black's generation on the game position.
struct BlackOnGameBoard : BlackMover {
  static Board& Source() { return state.GameBoard; }
  static Board& Trial() { return state.Ply1Board; }
  static void FreshCopy() { CopyGameToPly1(); }
  static void TestKing();
  static void BeginPass() {}
  static void TestKingOnFreshCopy() { TestKing(); }
  static void TestKingAfter(int, int, int) { TestKing(); }
  static MoveCode OpponentLastMove() { return state.GameRecord[state.MoveNumber].White; }
  static Flag CastleA() { return state.BlackCastleA; }
  static Flag CastleH() { return state.BlackCastleH; }
};

// Settings of Black's replies to the White candidate on Ply1Board.
struct BlackReplyOnPly1 : BlackMover {
  static Board& Source() { return state.Ply1Board; }
  static Board& Trial() { return state.Ply2Board; }
  static void FreshCopy() { CopyPly1ToPly2(); }
  // The king test of a trial, told what the trial changed: the reply pass
  // knows Black's king on Ply1Board and so looks at less.
  static void TestKing();
  static void BeginPass();
  static void TestKingOnFreshCopy();
  static void TestKingAfter(int from, int to, int emptied);
  static MoveCode OpponentLastMove() { return state.CandMove[state.CandCount]; }
  static Flag CastleA() { return state.Ply1BlackCastleA; }
  static Flag CastleH() { return state.Ply1BlackCastleH; }
};

// The pass over the source board of `S`; `action(const TriedMove&)` runs for
// every legal move while the trial board holds the position after it.
template <class S, class Action>
void RunGenerationPass(Action&& action);

// Plays a move the pass produced on the source board of `S`, with its
// QuietMoves rule and the promotion to a queen.
template <class S>
void PlayOnSource(const TriedMove& move);

}  // namespace chess

#include "movegen/pass_impl.h"
