/*
 * Narrows castling rights by what a board shows; a lost right stays lost even if the rook returns,
 * because the old value is part of each test.
 */
#include "movegen/castling.h"

namespace chess {

void UpdateWhiteCastling(GameState& game) {
  const CastlingRights kept = RightsKept<Colour::kWhite>(game.GameBoard, {game.WhiteCastleA, game.WhiteCastleH});
  game.WhiteCastleA = kept.a_side;
  game.WhiteCastleH = kept.h_side;
}

void UpdateBlackCastling(GameState& game) {
  const CastlingRights kept = RightsKept<Colour::kBlack>(game.GameBoard, {game.BlackCastleA, game.BlackCastleH});
  game.BlackCastleA = kept.a_side;
  game.BlackCastleH = kept.h_side;
}

// Works on a copy of the rights, so the game's own stay unchanged.
CastlingRights UpdatePly1BlackCastling(const Board& ply1, CastlingRights black) {
  return RightsKept<Colour::kBlack>(ply1, black);
}

}  // namespace chess
