// Scoring of White's candidates: the worst case over Black's replies.
#pragma once

#include "game/state.h"

namespace chess {

inline constexpr i16 kStartMaterial = 103, kStartPositional = 14336;  // running minimum's start
inline constexpr i16 kMateMaterial = 102;                            // the candidate mates Black

// Appends the candidate on Ply1Board with MoveCode `code` to the CandidateTable
// and stores its score pair.
void RecordCandidate(i16 code);
// The candidate's worst case into BestMaterial, BestPositional. Reads Ply1Board.
void ScoreCandidate();
// (0, 0) into the best pair when neither side on Ply1Board has mating material.
void TestCandidateMaterial();

}  // namespace chess
