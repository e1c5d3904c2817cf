// Scoring of one leaf of White's search: material and a king-proximity
// attack map, folded into the candidate's running minimum.
#pragma once

#include "movegen/pass.h"

namespace chess {

// 14 on the reference square, 14 - d on its diagonals, else 14 - dx - dy.
int KingProximity(int reference_file, int reference_rank, int target_file, int target_rank);
// ScoreWhiteTarget: LeafPositional += KingProximity(Black king, target);
// ScoreBlackTarget: LeafPositional -= KingProximity(White king, target), the
// target being (TargetFile, TargetRank). The rule scores every target through
// these two, and so does its plain statement in the tests
// (tests/support/leaf_rule.h), which EvaluateLeaf's fast scan is proven equal
// to; EvaluateLeaf itself adds the same values from its tables.
void ScoreWhiteTarget();
void ScoreBlackTarget();
// Scores Ply2Board into LeafMaterial, LeafPositional (also the two kings'
// squares and TargetFile, TargetRank, the last target scored), lowers
// BestMaterial, BestPositional to the leaf's pair when that is strictly lower
// (material first, signed), then performs ShowSearchStatistics.
void EvaluateLeaf();

// The same for the leaves of Black's replies to the candidate on Ply1Board,
// quicker: PrepareReplyLeaves scores Ply1Board once before its replies, and
// EvaluateReplyLeaf then counts only what the reply on Ply2Board changed.
// Every figure it leaves is the one EvaluateLeaf would leave.
void PrepareReplyLeaves();
void EvaluateReplyLeaf(const TriedMove& move);

}  // namespace chess
