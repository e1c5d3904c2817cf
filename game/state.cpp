/*
 * Fills ranks 1, 2, 7 and 8 and leaves the four ranks between as they are, so the board passed in
 * must already be empty there.
 */
#include "game/state.h"

namespace chess {

void SetUpGameBoard(Board& board) {
  static constexpr PieceCode kWhiteBack[9] = {"", "tb", "cb", "ab", "db", "rb", "ab", "cb", "tb"};
  static constexpr PieceCode kBlackBack[9] = {"", "tn", "cn", "an", "dn", "rn", "an", "cn", "tn"};
  for (int file = 1; file <= 8; ++file) {
    board[file][1] = kWhiteBack[file];
    board[file][8] = kBlackBack[file];
  }
  for (int file = 1; file <= 8; ++file) {
    board[file][2] = "pb";
    board[file][7] = "pn";
  }
}

}  // namespace chess
