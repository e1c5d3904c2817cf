// The leaf evaluation's rule in its plain form, for proving the game's fast
// scan equal to it, and random boards to prove it on.
#pragma once

#include <random>

#include "game/state.h"

namespace chess::testing {

// What the leaf evaluation leaves in the state, besides the running minimum.
struct LeafFigures {
  i16 material = 0, positional = 0;
  i16 white_king_file = 0, white_king_rank = 0, black_king_file = 0, black_king_rank = 0;
  i16 target_file = 0, target_rank = 0;
  bool operator==(const LeafFigures&) const = default;
};

// The figures EvaluateLeaf has just left in the state.
LeafFigures LeafFiguresOfState();

// Scores state.Ply2Board by the rule as it is written: the material of every
// piece; then every piece's targets, ray by ray and square by square in the
// rule's order of rows and directions, each one handed to ScoreWhiteTarget
// or ScoreBlackTarget. Writes LeafMaterial, LeafPositional, the kings' and
// the target's squares like EvaluateLeaf, and nothing else; returns them.
LeafFigures PlainLeafEvaluation();

// A board with one king of each colour anywhere (side by side too) and up to
// 30 other pieces: pawns on every rank, 1 and 8 included, and now and then
// many queens, as promotions give.
Board RandomLeafBoard(std::mt19937& random);

}  // namespace chess::testing
