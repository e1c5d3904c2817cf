#include "eval/leaf_rule.h"

#include <initializer_list>

namespace chess {

void PlainLeafRule::ScoreWhiteTarget() {
  LeafPositional = static_cast<i16>(LeafPositional + KingProximity(BlackKingFile, BlackKingRank, TargetFile, TargetRank));
}

void PlainLeafRule::ScoreBlackTarget() {
  LeafPositional = static_cast<i16>(LeafPositional - KingProximity(WhiteKingFile, WhiteKingRank, TargetFile, TargetRank));
}

// Material from White's side, and where the two kings stand.
void PlainLeafRule::CountMaterialAndKings(const Board& board) {
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = board[file][rank];
      if (piece.IsEmpty()) continue;
      LeafMaterial = static_cast<i16>(LeafMaterial + (piece.IsWhite() ? 1 : -1) * MaterialWeight(piece.Kind()));
      if (piece.Kind() != PieceKind::kKing) continue;
      if (piece.IsWhite())
        WhiteKingFile = static_cast<i16>(file), WhiteKingRank = static_cast<i16>(rank);
      else
        BlackKingFile = static_cast<i16>(file), BlackKingRank = static_cast<i16>(rank);
    }
}

// Scores each target of the piece on (file, rank) along `steps`: a ray runs
// over empty squares up to and including the first occupied one, or just one
// square for a piece that reaches one square only.
void PlainLeafRule::ScoreTargets(const Board& board, int file, int rank, std::initializer_list<Direction> steps,
                                 bool one_square, Colour colour) {
  for (Direction step : steps) {
    int f = file + step.file, r = rank + step.rank;
    while (OnBoard(f, r)) {
      TargetFile = static_cast<i16>(f);
      TargetRank = static_cast<i16>(r);
      if (colour == Colour::kWhite)
        ScoreWhiteTarget();
      else
        ScoreBlackTarget();
      if (!board[f][r].IsEmpty() || one_square) break;
      f += step.file;
      r += step.rank;
    }
  }
}

// A pawn's two forward diagonals, measured from the enemy king's file on the
// enemy's back rank.
void PlainLeafRule::ScorePawnTargets(int file, int rank, Colour colour) {
  static constexpr Direction kWhiteSteps[2] = {kUpRight, kUpLeft}, kBlackSteps[2] = {kDownRight, kDownLeft};
  const bool white = colour == Colour::kWhite;
  for (Direction step : white ? kWhiteSteps : kBlackSteps) {
    const int f = file + step.file, r = rank + step.rank;
    if (!OnBoard(f, r)) continue;
    TargetFile = static_cast<i16>(f);
    TargetRank = static_cast<i16>(r);
    if (white)
      LeafPositional = static_cast<i16>(LeafPositional + KingProximity(BlackKingFile, 8, TargetFile, TargetRank));
    else
      LeafPositional = static_cast<i16>(LeafPositional - KingProximity(WhiteKingFile, 1, TargetFile, TargetRank));
  }
}

// The targets of the piece on (file, rank), if any: White's towards the
// Black king, Black's towards the White king.
void PlainLeafRule::ScorePiece(const Board& board, int file, int rank) {
  const PieceCode piece = board[file][rank];
  if (piece.IsEmpty()) return;
  const Colour colour = piece.ColourOf();
  const PieceKind kind = piece.Kind();
  const bool king = kind == PieceKind::kKing, pawn = kind == PieceKind::kPawn;
  const bool straight = king || kind == PieceKind::kRook || kind == PieceKind::kQueen;
  const bool diagonal = king || kind == PieceKind::kBishop || kind == PieceKind::kQueen;
  // The rule's order: straight rays, upward diagonals, a White pawn's
  // targets, downward diagonals, a Black pawn's targets, knight jumps.
  if (straight) ScoreTargets(board, file, rank, {kUp, kRight, kDown, kLeft}, king, colour);
  if (diagonal) ScoreTargets(board, file, rank, {kUpRight, kUpLeft}, king, colour);
  if (pawn && colour == Colour::kWhite) ScorePawnTargets(file, rank, colour);
  if (diagonal) ScoreTargets(board, file, rank, {kDownRight, kDownLeft}, king, colour);
  if (pawn && colour == Colour::kBlack) ScorePawnTargets(file, rank, colour);
  if (kind == PieceKind::kKnight)
    for (Direction jump : kKnightJumps) ScoreTargets(board, file, rank, {jump}, true, colour);
}

ScorePair PlainLeafRule::Evaluate(const Board& board) {
  CountMaterialAndKings(board);
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) ScorePiece(board, file, rank);
  return {LeafMaterial, LeafPositional};
}

ScorePair PlainLeafEvaluation(const Board& board) { return PlainLeafRule{}.Evaluate(board); }

}  // namespace chess
