// An independent statement of the chess rules this game plays by (pawns
// promote to queens only), written differently from the game's generator:
// pseudo-legal moves by piece, then a make-and-test for king safety. Tests
// compare the game's moves with it.
#pragma once

#include <set>

#include "game/state.h"

namespace chess::testing {

struct ReferencePosition {
  Board board{};
  bool white_to_move = true;
  bool white_a = false, white_h = false, black_a = false, black_h = false;  // castling allowed
  int en_passant_file = 0;  // file of a pawn that just made a double step, 0 for none
};

// The position of `game` as these rules take it: GameBoard, the side to move,
// each castling right that the game's flag keeps while king and rook stand
// at home, and en passant after `opponent_last_move` when that was a pawn's
// double step.
ReferencePosition ReferenceOfGame(const GameState& game, bool white_to_move, int opponent_last_move);

// Legal MoveCodes of the side to move (castling as the king's move).
std::set<int> ReferenceLegalMoves(const ReferencePosition& position);
// The position after a legal move given by its code.
ReferencePosition ReferencePlay(const ReferencePosition& position, int code);
// Is the king of that colour attacked on the board?
bool ReferenceKingAttacked(const Board& board, bool white_king);
// The material rule: neither side has a pawn, rook or queen, or knights (4)
// and bishops (5) worth 10.
bool ReferenceInsufficientMaterial(const Board& board);
// The standard position with every castling right, White to move.
ReferencePosition ReferenceStartingPosition();

}  // namespace chess::testing
