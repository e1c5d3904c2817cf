// The leaf rule as it reads, target by target: the reference the game's fast
// scan (eval/leaf.cpp) is proven equal to. The game itself never runs it; the
// fast scan's tables are built from its KingProximity when it is compiled.
#pragma once

#include "game/board.h"

namespace chess {

// 14 on the reference square, 14 - d on its diagonals, else 14 - dx - dy.
constexpr int KingProximity(int reference_file, int reference_rank, int target_file, int target_rank) {
  const int dx = reference_file < target_file ? target_file - reference_file : reference_file - target_file;
  const int dy = reference_rank < target_rank ? target_rank - reference_rank : reference_rank - target_rank;
  return dx == dy ? 14 - dx : 14 - dx - dy;
}

// The rule's working values while it scores one board, and its steps.
struct PlainLeafRule {
  i16 LeafMaterial = 0, LeafPositional = 0;
  i16 WhiteKingFile = 0, WhiteKingRank = 0;
  i16 BlackKingFile = 0, BlackKingRank = 0;
  i16 TargetFile = 0, TargetRank = 0;  // the square being scored

  // LeafPositional += KingProximity(Black king, target): a White piece's target.
  void ScoreWhiteTarget();
  // LeafPositional -= KingProximity(White king, target): a Black piece's target.
  void ScoreBlackTarget();
  // Scores `board` (one king of each colour): the material of every piece,
  // then every piece's targets, ray by ray and square by square. Kings,
  // knights and sliding pieces score each target through the two operations
  // above; a pawn's two targets are measured from the enemy king's file on
  // the enemy's back rank (rank 8 for a White pawn, rank 1 for a Black one).
  ScorePair Evaluate(const Board& board);

 private:
  void CountMaterialAndKings(const Board& board);
  void ScoreTargets(const Board& board, int file, int rank, std::initializer_list<Direction> steps,
                    bool one_square, Colour colour);
  void ScorePawnTargets(int file, int rank, Colour colour);
  void ScorePiece(const Board& board, int file, int rank);
};

// The pair PlainLeafRule{}.Evaluate(board) gives.
ScorePair PlainLeafEvaluation(const Board& board);

}  // namespace chess
