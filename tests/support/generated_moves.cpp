#include "tests/support/generated_moves.h"

#include "movegen/generators.h"

namespace chess::testing {

std::vector<int> GeneratedBlackMoves() {
  Board trial{};
  std::vector<int> moves;
  RunGenerationPass<Colour::kBlack>(state.GameBoard, trial, BlackPassRules(), WholeKingTest<Colour::kBlack>{},
                                    [&moves](const TriedMove& move, const Board&) { moves.push_back(move.code); });
  return moves;
}

}  // namespace chess::testing
