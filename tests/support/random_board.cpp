/*
 * Fills an empty board from the caller's generator, so the same seed and library give the same
 * board. The kings are placed first, and later pieces skip occupied squares.
 */
#include "tests/support/random_board.h"

#include <iterator>

namespace chess::testing {

Board RandomBoard(std::mt19937& random) {
  static constexpr PieceCode kMixed[] = {"tb", "cb", "ab", "db", "pb", "pb", "pb",
                                         "tn", "cn", "an", "dn", "pn", "pn", "pn"};
  static constexpr PieceCode kQueensAndPawns[] = {"db", "dn", "db", "dn", "pb", "pn"};
  auto below = [&random](unsigned n) { return static_cast<int>(random() % n); };
  Board board{};
  const Square white_king = below(64);
  // Draws among the 63 squares left: with White's king on 10, draws 10 to 62 become 11 to 63.
  Square black_king = below(63);
  if (black_king >= white_king) ++black_king;
  board[FileOf(white_king)][RankOf(white_king)] = "rb";
  board[FileOf(black_king)][RankOf(black_king)] = "rn";
  const bool queens = below(4) == 0;
  const int others = below(31);
  for (int i = 0; i < others; ++i) {
    PieceCode& square = board[below(8) + 1][below(8) + 1];
    if (!square.IsEmpty()) continue;
    square = queens ? kQueensAndPawns[below(std::size(kQueensAndPawns))] : kMixed[below(std::size(kMixed))];
  }
  return board;
}

}  // namespace chess::testing
