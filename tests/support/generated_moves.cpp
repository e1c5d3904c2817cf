/*
 * Runs the game's Black move generator and keeps just the MoveCode of each table row, in row
 * order.
 */
#include "tests/support/generated_moves.h"

#include "movegen/generators.h"

namespace chess::testing {

std::vector<int> GeneratedBlackMoves(const GameState& game) {
  const BlackMoveTable table = GenerateBlackMoves(game);
  std::vector<int> moves;
  for (const TriedMove& move : table.Rows()) moves.push_back(move.code);
  return moves;
}

}  // namespace chess::testing
