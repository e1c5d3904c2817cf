// The live statistics panel beside the board during White's search: the
// search's observer in the game, the one part of the search that draws.
#pragma once

#include "console/console.h"
#include "eval/statistics.h"

namespace chess {

// Writes the panel on rows 5 to 13 from kLabelColumn (game/screen.h) of the
// console's screen, and shows it when the back end says a frame is due.
class StatisticsPanel final : public SearchObserver {
 public:
  explicit StatisticsPanel(console::Console& console) : console_(console) {}

  // Reads the clock into MoveStartTime.
  void SearchStarted(SearchStatistics& statistics) override;
  // Keeps the leaf's running pair for the panel's rows, and when a frame is
  // due (or a termination has been requested) writes the panel and shows
  // the frame; throws console::ProgramExit when the game must end. Out of
  // line, called directly (the search knows its observer's type): the
  // search's inner loop stays small.
  void LeafSearched(SearchStatistics& statistics) override;
  // Reads the clock into MoveSeconds and writes the panel as the latest leaf
  // left it. A search without leaves shows no panel; one whose last leaf was
  // written for a frame keeps that panel and that reading.
  void SearchEnded(SearchStatistics& statistics) override;

 private:
  console::Console& console_;
};

}  // namespace chess
