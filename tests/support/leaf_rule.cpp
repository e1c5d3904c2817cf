/*
 * Evaluates state.Ply2Board by brute force and builds random boards to do it on.
 * PlainLeafEvaluation works through the global state in two passes: the first sums material and
 * finds both kings, the second walks each piece's targets, so the king squares are known before a
 * target is scored against them. Each target is passed on through state.TargetFile and
 * state.TargetRank, and the last one stays there as part of the result that LeafFiguresOfState
 * copies out.
 */
#include "tests/support/leaf_rule.h"

#include "eval/leaf.h"

namespace chess::testing {

namespace {

bool Is(PieceCode piece, std::initializer_list<PieceCode> codes) {
  for (PieceCode code : codes)
    if (piece == code) return true;
  return false;
}

// Scores each target of the piece on (file, rank) along `steps`: a ray runs
// over empty squares up to and including the first occupied one, or just one
// square for a piece that reaches one square only.
void ScoreTargets(const Board& board, int file, int rank, std::initializer_list<Direction> steps, bool one_square,
                  bool white) {
  for (Direction step : steps) {
    int f = file + step.file, r = rank + step.rank;
    while (OnBoard(f, r)) {
      state.TargetFile = static_cast<i16>(f);
      state.TargetRank = static_cast<i16>(r);
      if (white)
        ScoreWhiteTarget();
      else
        ScoreBlackTarget();
      // The test follows the scoring, so a blocking piece of either colour still counts as a
      // target: a rook on a1 with a piece on a3 scores a2 and a3, then stops.
      if (!board[f][r].IsEmpty() || one_square) break;
      f += step.file;
      r += step.rank;
    }
  }
}

// A pawn's targets are measured from the enemy king's file on the enemy's
// back rank: rank 8 for a White pawn, rank 1 for a Black one.
void ScorePawnTargets(int file, int rank, std::initializer_list<Direction> steps, bool white) {
  for (Direction step : steps) {
    const int f = file + step.file, r = rank + step.rank;
    if (!OnBoard(f, r)) continue;
    // The proximity below takes f and r directly; the target is stored because it is one of the
    // figures compared.
    state.TargetFile = static_cast<i16>(f);
    state.TargetRank = static_cast<i16>(r);
    if (white)
      state.LeafPositional = static_cast<i16>(state.LeafPositional + KingProximity(state.BlackKingFile, 8, f, r));
    else
      state.LeafPositional = static_cast<i16>(state.LeafPositional - KingProximity(state.WhiteKingFile, 1, f, r));
  }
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

LeafFigures LeafFiguresOfState() {
  return {state.LeafMaterial,  state.LeafPositional, state.WhiteKingFile, state.WhiteKingRank,
          state.BlackKingFile, state.BlackKingRank,  state.TargetFile,    state.TargetRank};
}

LeafFigures PlainLeafEvaluation() {
  const Board& board = state.Ply2Board;
  // Only the two sums are reset. The king squares are overwritten when a king is met, so the board
  // must hold both kings.
  state.LeafMaterial = 0;
  state.LeafPositional = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = board[file][rank];
      if (piece.IsEmpty()) continue;
      // Black's pieces count negative: a White queen against a Black rook and pawn gives 9 - 5 - 1
      // = 3.
      state.LeafMaterial = static_cast<i16>(state.LeafMaterial + (piece.IsWhite() ? 1 : -1) * MaterialWeight(piece));
      if (piece == "rb") state.WhiteKingFile = static_cast<i16>(file), state.WhiteKingRank = static_cast<i16>(rank);
      if (piece == "rn") state.BlackKingFile = static_cast<i16>(file), state.BlackKingRank = static_cast<i16>(rank);
    }
  // The order of squares, rows and directions decides which target is scored last, and so the
  // final TargetFile and TargetRank; reordering the rows can change the result even when the sums
  // agree.
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = board[file][rank];
      const bool king = piece == "rb" || piece == "rn";
      // Rows 1 to 4: White's pieces, towards the Black king.
      if (Is(piece, {"tb", "db", "rb"})) ScoreTargets(board, file, rank, {kUp, kRight, kDown, kLeft}, king, true);
      if (Is(piece, {"ab", "db", "rb"})) ScoreTargets(board, file, rank, {kUpRight, kUpLeft}, king, true);
      if (piece == "pb") ScorePawnTargets(file, rank, {kUpRight, kUpLeft}, true);
      if (Is(piece, {"ab", "db", "rb"})) ScoreTargets(board, file, rank, {kDownRight, kDownLeft}, king, true);
      if (piece == "cb")
        for (Direction jump : kKnightJumps) ScoreTargets(board, file, rank, {jump}, true, true);
      // Rows 5 to 8: Black's, towards the White king.
      if (Is(piece, {"tn", "dn", "rn"})) ScoreTargets(board, file, rank, {kUp, kRight, kDown, kLeft}, king, false);
      if (Is(piece, {"an", "dn", "rn"})) ScoreTargets(board, file, rank, {kUpRight, kUpLeft}, king, false);
      if (Is(piece, {"an", "dn", "rn"})) ScoreTargets(board, file, rank, {kDownRight, kDownLeft}, king, false);
      if (piece == "pn") ScorePawnTargets(file, rank, {kDownRight, kDownLeft}, false);
      if (piece == "cn")
        for (Direction jump : kKnightJumps) ScoreTargets(board, file, rank, {jump}, true, false);
    }
  return LeafFiguresOfState();
}

Board RandomLeafBoard(std::mt19937& random) {
  static constexpr PieceCode kMixed[] = {"tb", "cb", "ab", "db", "pb", "pb", "pb",
                                         "tn", "cn", "an", "dn", "pn", "pn", "pn"};
  static constexpr PieceCode kQueensAndPawns[] = {"db", "dn", "db", "dn", "pb", "pn"};
  // The remainder of a raw draw gives the same board for a seed with every standard library, which
  // the standard distributions do not promise.
  auto below = [&random](unsigned n) { return static_cast<int>(random() % n); };
  Board board{};
  const int white_king = below(64);
  int black_king = below(63);
  // Drawing from 63 squares and stepping over White's keeps the kings apart without a redraw: with
  // White on 10, a draw of 9 stays 9, 10 becomes 11 and 62 becomes 63.
  if (black_king >= white_king) ++black_king;
  board[white_king / 8 + 1][white_king % 8 + 1] = "rb";
  board[black_king / 8 + 1][black_king % 8 + 1] = "rn";
  const bool queens = below(4) == 0;
  const int others = below(31);
  for (int i = 0; i < others; ++i) {
    PieceCode& square = board[below(8) + 1][below(8) + 1];
    // A draw that hits an occupied square is dropped, not repeated, so the kings are never
    // overwritten and the board may get fewer than `others` pieces.
    if (!square.IsEmpty()) continue;
    square = queens ? kQueensAndPawns[below(std::size(kQueensAndPawns))] : kMixed[below(std::size(kMixed))];
  }
  return board;
}

}  // namespace chess::testing
