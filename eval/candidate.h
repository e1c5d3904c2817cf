// Scoring of White's candidates: the worst case over Black's replies.
#pragma once

#include "game/state.h"

namespace chess {

// Appends the candidate on Ply1Board with MoveCode `code` to the CandidateTable
// and stores its score pair.
void RecordCandidate(MoveCode code);
// The candidate's worst case into BestMaterial, BestPositional. Reads Ply1Board.
void ScoreCandidate();
// The draw pair (0, 0) into BestMaterial, BestPositional when neither side on
// Ply1Board has mating material.
void TestCandidateMaterial();

}  // namespace chess
