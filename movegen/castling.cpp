#include "movegen/castling.h"

namespace chess {

void UpdateWhiteCastling(GameState& game) {
  game.WhiteCastle = RightsKept<Colour::kWhite>(game.GameBoard, game.WhiteCastle);
}

void UpdateBlackCastling(GameState& game) {
  game.BlackCastle = RightsKept<Colour::kBlack>(game.GameBoard, game.BlackCastle);
}

CastlingRights UpdatePly1BlackCastling(const Board& ply1, CastlingRights black) {
  return RightsKept<Colour::kBlack>(ply1, black);
}

}  // namespace chess
