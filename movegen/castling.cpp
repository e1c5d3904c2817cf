#include "movegen/castling.h"

#include "game/state.h"

namespace chess {

namespace {

// Takes away each right whose king or rook is not at home on `board`.
void LoseRightsAway(const Board& board, int rank, PieceCode king, PieceCode rook, Flag& a_side, Flag& h_side) {
  const bool king_home = board[kKingHomeFile][rank] == king;
  if (!king_home || board[kCastlingA.rook_home][rank] != rook) a_side = "f";
  if (!king_home || board[kCastlingH.rook_home][rank] != rook) h_side = "f";
}

}  // namespace

void UpdateWhiteCastling() {
  LoseRightsAway(state.GameBoard, 1, "rb", "tb", state.WhiteCastleA, state.WhiteCastleH);
}

void UpdateBlackCastling() {
  LoseRightsAway(state.GameBoard, 8, "rn", "tn", state.BlackCastleA, state.BlackCastleH);
}

void UpdatePly1BlackCastling() {
  state.Ply1BlackCastleA = state.BlackCastleA;
  state.Ply1BlackCastleH = state.BlackCastleH;
  LoseRightsAway(state.Ply1Board, 8, "rn", "tn", state.Ply1BlackCastleA, state.Ply1BlackCastleH);
}

}  // namespace chess
