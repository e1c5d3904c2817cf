// The figures of one White search, which the search keeps and hands, leaf by
// leaf, to an observer it is given (the statistics panel in the game, a
// test's own in tests). Nothing here draws or reads the clock.
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"

namespace chess {

namespace panel_detail {

// The numbers one row of the panel has been given since it was last written
// to the screen, as far as they would still show had each been printed in
// its turn: a number printed over an earlier one covers it where it is at
// least as wide and leaves its last digits showing where it is narrower. So
// each kept number is wider than the one after it, and the last is the
// latest.
class NumberRow {
 public:
  void Add(int value) {
    // Most leaves leave a row's number as it was.
    if (size_ > 0 && numbers_[size_ - 1].value == value) return;
    AddNew(value);
  }
  int Latest() const { return numbers_[size_ - 1].value; }
  int Size() const { return size_; }
  int At(int i) const { return numbers_[i].value; }  // 0 (the widest) .. Size() - 1 (the latest)
  void Clear() { size_ = 0; }

 private:
  void AddNew(int value);  // eval/panel.cpp
  struct Number {
    int value;
    int cells;
  };
  std::array<Number, 12> numbers_{};  // widths 3 to 12, all different
  int size_ = 0;
};

}  // namespace panel_detail

// The panel's figures of one search, owned by the search.
struct SearchStatistics {
  // Leaves evaluated so far. Wider than 16 bits so that the panel shows the
  // true count of a search with more than 32,767 leaves.
  std::int32_t PositionsAnalysed = 0;
  // The minimum over the replies of the candidate being scored, as of the
  // latest leaf.
  ScorePair RunningMinimum{};
  float MoveStartTime = 0.0F;  // clock reading (s since midnight) at the search's start
  i16 MoveSeconds = 0;         // whole seconds of the search at the latest reading, at most 32,767
  i16 TotalSeconds = 0;        // seconds of the earlier searches, at most 32,767

  // The running pairs of the leaves since the panel was last written, and
  // the count of leaves it showed then.
  panel_detail::NumberRow material_row, positional_row;
  std::int32_t positions_written = 0;
};

// What White's search tells as it goes, to whoever it is handed to. The
// search counts every leaf in PositionsAnalysed and keeps RunningMinimum; an
// observer keeps the rest of the figures (the clock's readings, the rows).
//
// An observer ends a search early only by throwing from one of these (the
// game's panel throws console::ProgramExit when the game must end: Ctrl-C, a
// lost terminal); the search itself throws nothing and passes such an
// exception through unchanged.
class SearchObserver {
 public:
  // Before the first candidate; TotalSeconds holds the earlier searches'.
  virtual void SearchStarted(SearchStatistics& statistics) = 0;
  // After every leaf, counted and folded into RunningMinimum.
  virtual void LeafSearched(SearchStatistics& statistics) = 0;
  // After the last candidate.
  virtual void SearchEnded(SearchStatistics& statistics) = 0;

 protected:
  ~SearchObserver() = default;
};

}  // namespace chess
