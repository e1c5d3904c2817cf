// Castling: the squares of each side, and the rights, which are lost for
// good once their king or rook is seen away from its home square.
#pragma once

#include "game/board.h"
#include "game/state.h"

namespace chess {

// One side of castling on the mover's back rank. The king leaves its home
// file, steps to `king_passes` and on to `king_reaches`; the rook goes from
// `rook_home` to `king_passes`. The files from `first_between` to
// `last_between` must be empty, and the king must not be attacked on its
// home square, the square it passes or the square it reaches.
struct CastlingSide {
  int king_passes;
  int king_reaches;
  int rook_home;
  int first_between, last_between;
};

inline constexpr int kKingHomeFile = 5;                   // e
inline constexpr CastlingSide kCastlingA{4, 3, 1, 2, 4};  // king to c, rook a to d; b, c, d empty
inline constexpr CastlingSide kCastlingH{6, 7, 8, 6, 7};  // king to g, rook h to f; f, g empty

// `before` less each right whose king or rook of colour `C` is not at home
// on `board`.
template <Colour C>
constexpr CastlingRights RightsKept(const Board& board, CastlingRights before) {
  using Own = ColourTraits<C>;
  const bool king_home = board[kKingHomeFile][Own::kBackRank] == Own::kKing;
  return {before.a_side && king_home && board[kCastlingA.rook_home][Own::kBackRank] == Own::kRook,
          before.h_side && king_home && board[kCastlingH.rook_home][Own::kBackRank] == Own::kRook};
}

// At the start of `side`'s turn, the one place the game's rights change:
// each of that side's rights whose king or rook is away from its home square
// on GameBoard is lost for good. (White's search applies the same rule,
// RightsKept, to Black's rights on each candidate's board.)
void LoseCastlingRightsSeenAway(GameState& game, Colour side);

}  // namespace chess
