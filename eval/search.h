// White's search: every legal White move is a candidate, scored by the worst
// case over Black's replies; the statistics panel runs at every leaf.
#pragma once

#include "game/state.h"

namespace chess {

// Fills the candidate table with every legal White move on GameBoard, each
// with its score pair; sets CandCount and PositionsAnalysed to 0 first.
void SearchWhiteMoves();
// Appends `move`, whose position is on `ply1`, to the candidate table with its
// score pair.
void RecordCandidate(const TriedMove& move, const Board& ply1);
// The candidate's worst case over Black's replies: the lowest leaf pair, the
// mate pair when Black has no reply and is in check, the draw pair when
// Black has none and is not, or when neither side can mate. `code` is the
// candidate's move code.
ScorePair ScoreCandidate(const Board& ply1, MoveCode code);
// Whether neither side on `ply1` has mating material: the draw pair.
bool TestCandidateMaterial(const Board& ply1);

}  // namespace chess
