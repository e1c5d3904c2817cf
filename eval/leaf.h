// Scoring of one leaf of White's search: material and a king-proximity
// attack map, folded into the candidate's running minimum.
#pragma once

namespace chess {

// 14 on the reference square, 14 - d on its diagonals, else 14 - dx - dy.
int KingProximity(int reference_file, int reference_rank, int target_file, int target_rank);
// LeafPositional += KingProximity(Black king, target square).
void ScoreWhiteTarget();
// LeafPositional -= KingProximity(White king, target square).
void ScoreBlackTarget();
// Scores Ply2Board into LeafMaterial, LeafPositional, lowers BestMaterial,
// BestPositional to the minimum, then redraws the statistics panel.
void EvaluateLeaf();

}  // namespace chess
