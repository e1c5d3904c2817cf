// The score of one leaf of White's search: material and a king-proximity
// attack map, both seen from White. The caller folds the pair into its
// running minimum and shows the panel.
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"

namespace chess {

namespace leaf_detail {

using Bitboard = std::uint64_t;

// The pieces of one colour, one set of squares per kind.
struct Side {
  Bitboard rooks, knights, bishops, queens, kings, pawns;
};

struct Pieces {
  Bitboard occupied;
  Side white, black;
};

// A side's material and positional sums.
struct SideScore {
  int material = 0;
  int positional = 0;
};

struct ReferenceTable;

// What one colour's pieces are measured from: the enemy king's square, and
// for pawns the square on its file on the enemy's back rank.
struct References {
  const ReferenceTable* king = nullptr;
  const ReferenceTable* pawns = nullptr;
};

}  // namespace leaf_detail

// The leaf's score pair (material, positional) of `board`, seen from White.
// Precondition: one king of each colour on the board (checked by assert in debug builds).
ScorePair EvaluateLeaf(const Board& board);

// Leaves of Black's replies to one White candidate, counted from the candidate's board.
class ReplyLeaves {
 public:
  // Scores `candidate` once; keeps a reference to it, which must outlive this object.
  explicit ReplyLeaves(const Board& candidate);
  // The pair of `reply`, the candidate's board after Black's move from `from` to `to`
  // (squares as game/board.h's Square, 0..63); always equal to EvaluateLeaf(reply).
  // Castling and en passant are told apart from the boards themselves (a king move,
  // a pawn's diagonal move onto a square empty on the candidate's board).
  ScorePair Score(const Board& reply, Square from, Square to) const;

 private:
  const Board& candidate_;
  leaf_detail::Pieces pieces_{};
  // What White's pieces (towards the Black king) and Black's are measured from.
  leaf_detail::References white_from_, black_from_;
  leaf_detail::SideScore white_, black_;
  // What each piece adds on the candidate's board, by its square.
  std::array<std::int16_t, 64> piece_score_{};
};

}  // namespace chess
