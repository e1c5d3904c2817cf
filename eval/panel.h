// The live statistics panel beside the board during White's search.
#pragma once

namespace chess {

// Rows 5 to 13 from column 25: positions, the running pair, the bar, times.
// Reads BestMaterial, BestPositional, MoveStartTime, TotalSeconds and the
// clock; writes PositionsAnalysed, MoveSeconds and the screen.
void ShowSearchStatistics();

}  // namespace chess
