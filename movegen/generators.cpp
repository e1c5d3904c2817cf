#include "movegen/generators.h"

namespace chess {

void GenerateBlackMoves() {
  state.BlackMoveCount = 0;
  RunGenerationPass<Colour::kBlack>(state.GameBoard, state.Ply1Board, BlackPassRules(),
                                    WholeKingTest<Colour::kBlack>{}, [](const TriedMove& move, const Board&) {
                                      // A game has at most 218 legal moves; a made-up board
                                      // with more keeps the first ones.
                                      if (state.BlackMoveCount < static_cast<int>(state.BlackMoves.size()))
                                        state.BlackMoves[static_cast<std::size_t>(state.BlackMoveCount++)] = move;
                                    });
}

const TriedMove* FindBlackMove(MoveCode code) {
  for (int k = 0; k < state.BlackMoveCount; ++k)
    if (state.BlackMoves[static_cast<std::size_t>(k)].code == code) return &state.BlackMoves[static_cast<std::size_t>(k)];
  return nullptr;
}

void PlayWhiteMove(const TriedMove& move) {
  PlayMove<Colour::kWhite>(state.GameBoard, move);
  if (IsPawnAdvance(move.kind)) state.QuietMoves = 0;
}

void PlayBlackMove(const TriedMove& move) {
  PlayMove<Colour::kBlack>(state.GameBoard, move);
  if (IsPawnAdvance(move.kind)) state.QuietMoves = 0;
}

}  // namespace chess
