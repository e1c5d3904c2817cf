// The live statistics panel beside the board during White's search.
#pragma once

namespace chess {

// The column beside the board where every label of the panel starts; the
// screen's two heading lines start there too.
inline constexpr int kLabelColumn = 25;

// Rows 5 to 13 from kLabelColumn: positions, the running pair, the bar,
// times. Counts the leaf in PositionsAnalysed, reads BestMaterial,
// BestPositional, MoveStartTime, TotalSeconds and the clock; writes
// MoveSeconds and the screen.
void ShowSearchStatistics();

}  // namespace chess
