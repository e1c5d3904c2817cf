#include "movegen/castling.h"

#include "game/state.h"

namespace chess {

void UpdateWhiteCastling() {
  const CastlingRights kept = RightsKept<Colour::kWhite>(state.GameBoard, {state.WhiteCastleA, state.WhiteCastleH});
  state.WhiteCastleA = kept.a_side;
  state.WhiteCastleH = kept.h_side;
}

void UpdateBlackCastling() {
  const CastlingRights kept = RightsKept<Colour::kBlack>(state.GameBoard, {state.BlackCastleA, state.BlackCastleH});
  state.BlackCastleA = kept.a_side;
  state.BlackCastleH = kept.h_side;
}

CastlingRights UpdatePly1BlackCastling(const Board& ply1) {
  return RightsKept<Colour::kBlack>(ply1, {state.BlackCastleA, state.BlackCastleH});
}

}  // namespace chess
