#include "game/state.h"

namespace chess {

GameState state;

void SetUpGameBoard() {
  static constexpr PieceCode kWhiteBack[9] = {"", "tb", "cb", "ab", "db", "rb", "ab", "cb", "tb"};
  static constexpr PieceCode kBlackBack[9] = {"", "tn", "cn", "an", "dn", "rn", "an", "cn", "tn"};
  for (int file = 1; file <= 8; ++file) {
    state.GameBoard[file][1] = kWhiteBack[file];
    state.GameBoard[file][8] = kBlackBack[file];
  }
  for (int file = 1; file <= 8; ++file) {
    state.GameBoard[file][2] = "pb";
    state.GameBoard[file][7] = "pn";
  }
}

}  // namespace chess
