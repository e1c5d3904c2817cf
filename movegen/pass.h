// The one generation pass: every move of the mover, in a fixed order, tried
// on a fresh copy of the source board and handed to an action when the
// mover's king is safe. The White and Black generators and the reply
// enumeration run it; they differ only in their colour, their king test and
// their action.
#pragma once

#include <array>
#include <cstddef>

#include "game/board.h"
#include "movegen/castling.h"

namespace chess {

// What the pass reads besides the source board: the mover's castling rights
// and the opponent's last move, which may allow an en passant capture.
struct PassRules {
  CastlingRights rights;
  MoveCode opponent_last_move = 0;
};

// The order in which the pass tries the lines of a piece of colour `C`: the
// forward line, the two forward diagonals (a pawn's only moves besides its
// double step and en passant), the other three lines and the two backward
// diagonals. A rook, queen or king takes the straight ones, a bishop, queen
// or king the diagonal ones.
template <Colour C>
struct LineOrder {
  static constexpr int f = ColourTraits<C>::kForward;
  static constexpr Direction kForwardLine[1] = {{0, f}};
  static constexpr Direction kForwardDiagonals[2] = {{1, f}, {-1, f}};
  // White: right, back, left; Black: back, right, left.
  static constexpr Direction kOtherLines[3] = {C == Colour::kWhite ? kRight : kUp,
                                               C == Colour::kWhite ? kDown : kRight, kLeft};
  static constexpr Direction kBackDiagonals[2] = {{1, -f}, {-1, -f}};
};

// One en passant case: an own pawn beside the arrival square of the
// opponent's double step captures onto the square it passed.
struct EnPassantCase {
  int pawn_file, pawn_rank;
  MoveCode opponent_move;
  int captured_file, destination_rank;
};

// The fourteen cases of colour `C` in their order: for each file x of the
// opponent's pawn, first the capture from file x - 1, then from file x + 1.
template <Colour C>
constexpr std::array<EnPassantCase, 14> MakeEnPassantCases() {
  using Enemy = ColourTraits<Opponent(C)>;
  constexpr int pawn_rank = Enemy::kDoubleRank;
  std::array<EnPassantCase, 14> cases{};
  std::size_t n = 0;
  for (int x = 1; x <= 8; ++x)
    for (int pawn_file : {x - 1, x + 1}) {
      if (pawn_file < 1 || pawn_file > 8) continue;
      cases[n++] = EnPassantCase{pawn_file, pawn_rank, MakeMoveCode(x, Enemy::kStartRank, x, pawn_rank), x,
                                 pawn_rank + ColourTraits<C>::kForward};
    }
  return cases;
}

// The pass of colour `C` over `source`. Every trial move is played on a
// fresh copy in `trial` and checked by `king_test` (WholeKingTest or
// BlackReplyKingTest); `action(const TriedMove&, const Board& trial)` runs
// for every legal move while `trial` holds the position after it.
template <Colour C, class KingTest, class Action>
void RunGenerationPass(const Board& source, Board& trial, PassRules rules, const KingTest& king_test,
                       Action&& action);

// Plays a move of colour `C` that a pass found on `board`, the pass's source
// board: castling moves the rook too, en passant takes the passed pawn, and
// a pawn reaching the last rank becomes a queen.
template <Colour C>
void PlayMove(Board& board, const TriedMove& move);

}  // namespace chess

#include "movegen/pass_impl.h"
