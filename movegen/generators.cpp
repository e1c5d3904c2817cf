/*
 * Collects Black's legal moves, looks one up by its code and plays the chosen move of either side
 * on the game's board.
 */
#include "movegen/generators.h"

namespace chess {

BlackMoveTable GenerateBlackMoves(const GameState& game) {
  BlackMoveTable moves;
  Board ply1{};
  // White's move of this turn must already be in GameRecord, because the en passant cases are
  // matched against it.
  RunGenerationPass<Colour::kBlack>(game.GameBoard, ply1, BlackPassRules(game), WholeKingTest<Colour::kBlack>{},
                                    [&moves](const TriedMove& move, const Board&) { moves.Append(move); });
  return moves;
}

// The result points into `moves`, so it is valid only while that table lives.
const TriedMove* FindBlackMove(const BlackMoveTable& moves, MoveCode code) {
  for (const TriedMove& move : moves.Rows())
    if (move.code == code) return &move;
  return nullptr;
}

void PlayWhiteMove(GameState& game, const TriedMove& move) {
  PlayMove<Colour::kWhite>(game.GameBoard, move);
  // Captures do not reset the count here; TestDrawRules notices them by the number of pieces.
  if (IsPawnAdvance(move.kind)) game.QuietMoves = 0;
}

void PlayBlackMove(GameState& game, const TriedMove& move) {
  PlayMove<Colour::kBlack>(game.GameBoard, move);
  if (IsPawnAdvance(move.kind)) game.QuietMoves = 0;
}

}  // namespace chess
