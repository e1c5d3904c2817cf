// The live statistics panel beside the board during White's search.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "game/board.h"

namespace chess {

// The column beside the board where every label of the panel starts; the
// screen's two heading lines start there too.
inline constexpr int kLabelColumn = 25;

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
  // The label at (row, kLabelColumn), then the kept numbers from the widest
  // to the latest, each at the row's value column; then none is kept.
  void Write(console::Screen& screen, int row, std::string_view label);

 private:
  void AddNew(int value);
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

// The figures of a search that starts now, after earlier searches of
// `total_seconds`: reads the clock.
SearchStatistics StartSearchStatistics(i16 total_seconds);
// One leaf of the search, whose running pair is RunningMinimum: counts it in PositionsAnalysed, and when a frame is due
// (or a termination has been requested) writes the panel on rows 5 to 13
// from kLabelColumn and shows the frame.
void ShowSearchStatistics(SearchStatistics& statistics);
// The search's end: reads the clock into MoveSeconds and writes the panel as
// the latest leaf left it. A search without leaves shows no panel; one whose
// last leaf was written for a frame keeps that panel and that reading.
void EndSearchStatistics(SearchStatistics& statistics);

}  // namespace chess
