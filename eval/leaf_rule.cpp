#include "eval/leaf_rule.h"

#include <initializer_list>

namespace chess {

namespace {

bool Is(PieceCode piece, std::initializer_list<PieceCode> codes) {
  for (PieceCode code : codes)
    if (piece == code) return true;
  return false;
}

int MaterialWeight(PieceCode piece) {
  switch (piece.KindLetter()) {
    case 'd': return 9;
    case 't': return 5;
    case 'a':
    case 'c': return 3;
    case 'p': return 1;
    default: return 0;
  }
}

}  // namespace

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
      LeafMaterial = static_cast<i16>(LeafMaterial + (piece.IsWhite() ? 1 : -1) * MaterialWeight(piece));
      if (piece == "rb") WhiteKingFile = static_cast<i16>(file), WhiteKingRank = static_cast<i16>(rank);
      if (piece == "rn") BlackKingFile = static_cast<i16>(file), BlackKingRank = static_cast<i16>(rank);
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
      LeafPositional = static_cast<i16>(LeafPositional + KingProximity(BlackKingFile, 8, f, r));
    else
      LeafPositional = static_cast<i16>(LeafPositional - KingProximity(WhiteKingFile, 1, f, r));
  }
}

// The targets of the piece on (file, rank), if any: White's towards the
// Black king, Black's towards the White king.
void PlainLeafRule::ScorePiece(const Board& board, int file, int rank) {
  const PieceCode piece = board[file][rank];
  if (piece.IsEmpty()) return;
  const Colour colour = piece.IsWhite() ? Colour::kWhite : Colour::kBlack;
  const bool king = piece.KindLetter() == 'r';
  const bool straight = Is(piece, {"tb", "db", "rb", "tn", "dn", "rn"});
  const bool diagonal = Is(piece, {"ab", "db", "rb", "an", "dn", "rn"});
  const bool pawn = piece.KindLetter() == 'p';
  // The rule's order: straight rays, upward diagonals, a White pawn's
  // targets, downward diagonals, a Black pawn's targets, knight jumps.
  if (straight) ScoreTargets(board, file, rank, {kUp, kRight, kDown, kLeft}, king, colour);
  if (diagonal) ScoreTargets(board, file, rank, {kUpRight, kUpLeft}, king, colour);
  if (pawn && colour == Colour::kWhite) ScorePawnTargets(file, rank, colour);
  if (diagonal) ScoreTargets(board, file, rank, {kDownRight, kDownLeft}, king, colour);
  if (pawn && colour == Colour::kBlack) ScorePawnTargets(file, rank, colour);
  if (piece.KindLetter() == 'c')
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
