// A turn's table of legal moves, filled by the step that finds them and
// returned to the caller: White's candidates with their score pairs, Black's
// moves for the entry. Its count says how many rows are filled; none means
// the side has no legal move.
#pragma once

#include <array>
#include <cassert>
#include <span>

#include "game/board.h"

namespace chess {

// Rows of a table: more than any position of a game can have (218 legal
// moves at most).
inline constexpr int kMoveTableRows = 332;

template <class Row>
class MoveTable {
 public:
  // Appends a row. A game never fills the table; a made-up board with more
  // moves than it holds keeps the first ones (and fails the assert in a
  // debug build).
  void Append(const Row& row) {
    assert(count_ < kMoveTableRows);
    if (count_ < kMoveTableRows) rows_[static_cast<std::size_t>(count_++)] = row;
  }
  int Count() const { return count_; }
  // Row k of 1..Count().
  const Row& RowAt(int k) const {
    assert(k >= 1 && k <= count_);
    return rows_[static_cast<std::size_t>(k - 1)];
  }
  // The filled rows, in the order they were appended.
  std::span<const Row> Rows() const { return {rows_.data(), static_cast<std::size_t>(count_)}; }

 private:
  std::array<Row, kMoveTableRows> rows_{};
  i16 count_ = 0;  // filled rows
};

}  // namespace chess
