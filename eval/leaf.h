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
  Square white_king_ = 0, black_king_ = 0;
  // The tables White's pieces are measured from (the Black king's square and
  // its file on rank 8) and Black's (the White king's square, its file on rank 1).
  const leaf_detail::ReferenceTable *black_king_table_ = nullptr, *black_back_rank_table_ = nullptr;
  const leaf_detail::ReferenceTable *white_king_table_ = nullptr, *white_back_rank_table_ = nullptr;
  leaf_detail::SideScore white_, black_;
  // What each Black piece adds on the candidate's board, by its square.
  std::array<std::int16_t, 64> black_piece_score_{};
};

}  // namespace chess
