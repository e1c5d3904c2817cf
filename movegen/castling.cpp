/*
 * Narrows one side's stored castling rights by the board; a king that returns home regains
 * nothing.
 */
#include "movegen/castling.h"

namespace chess {

void LoseCastlingRightsSeenAway(GameState& game, Colour side) {
  if (side == Colour::kWhite)
    game.WhiteCastle = RightsKept<Colour::kWhite>(game.GameBoard, game.WhiteCastle);
  else
    game.BlackCastle = RightsKept<Colour::kBlack>(game.GameBoard, game.BlackCastle);
}

}  // namespace chess
