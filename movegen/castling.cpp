#include "movegen/castling.h"

#include "game/state.h"

namespace chess {

void UpdateWhiteCastling() {
  const Board& b = state.GameBoard;
  if (b[5][1] != "rb" || b[1][1] != "tb") state.WhiteCastleA = "f";
  if (b[8][1] != "tb" || b[5][1] != "rb") state.WhiteCastleH = "f";
}

void UpdateBlackCastling() {
  const Board& b = state.GameBoard;
  if (b[5][8] != "rn" || b[1][8] != "tn") state.BlackCastleA = "f";
  if (b[8][8] != "tn" || b[5][8] != "rn") state.BlackCastleH = "f";
}

void UpdatePly1BlackCastling() {
  state.Ply1BlackCastleA = state.BlackCastleA;
  state.Ply1BlackCastleH = state.BlackCastleH;
  const Board& b = state.Ply1Board;
  if (b[5][8] != "rn" || b[1][8] != "tn") state.Ply1BlackCastleA = "f";
  if (b[8][8] != "tn" || b[5][8] != "rn") state.Ply1BlackCastleH = "f";
}

}  // namespace chess
