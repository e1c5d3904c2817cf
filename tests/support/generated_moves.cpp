#include "tests/support/generated_moves.h"

#include "movegen/pass.h"

namespace chess::testing {

std::vector<int> GeneratedBlackMoves() {
  const Board ply1 = state.Ply1Board;
  const Flag in_check = state.InCheck;
  std::vector<int> moves;
  RunGenerationPass<BlackOnGameBoard>([&moves](const TriedMove& move) { moves.push_back(move.code); });
  state.Ply1Board = ply1;
  state.InCheck = in_check;
  return moves;
}

}  // namespace chess::testing
