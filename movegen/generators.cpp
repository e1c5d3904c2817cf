#include "movegen/generators.h"

namespace chess {

namespace {

// When the fifty-move rule's counters change.
enum class QuietStep {
  kWhiteMove,    // White's move was played
  kBlackMove,    // Black's move was played
  kNewFullMove,  // the top of a full move
};

int CountPieces(const Board& board) {
  int count = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) count += board[file][rank].IsEmpty() ? 0 : 1;
  return count;
}

// QuietMoves, full moves since the last capture or pawn step, and PieceCount,
// the occupied squares at the last count: the only place either is written.
// A pawn's step starts the count again, each full move adds one, and the
// pieces are counted after White's move and at the top of each full move
// (the moments the end rules read the counters), a capture since the last
// count starting QuietMoves again from 0. So a capture by White counts from
// its own move, and one by Black from the next full move.
void CountQuietMoves(GameState& game, QuietStep step, bool pawn_step) {
  if (pawn_step) game.QuietMoves = 0;
  if (step == QuietStep::kNewFullMove) ++game.QuietMoves;
  if (step == QuietStep::kBlackMove) return;
  const int pieces = CountPieces(game.GameBoard);
  if (pieces == game.PieceCount) return;
  game.QuietMoves = 0;
  game.PieceCount = static_cast<i16>(pieces);
}

}  // namespace

BlackMoveTable GenerateBlackMoves(const GameState& game) {
  BlackMoveTable moves;
  Board ply1{};
  // White's move of this turn must already be in GameRecord, because the en passant cases are
  // matched against it.
  RunGenerationPass<Colour::kBlack>(game.GameBoard, ply1, BlackPassRules(game), WholeKingTest<Colour::kBlack>{},
                                    [&moves](const TriedMove& move, const Board&) { moves.Append(move); });
  return moves;
}

// The result points into `moves`, so it is valid only while that table lives.
const TriedMove* FindBlackMove(const BlackMoveTable& moves, MoveCode code) {
  for (const TriedMove& move : moves.Rows())
    if (move.code == code) return &move;
  return nullptr;
}

void PlayGameMove(GameState& game, Colour mover, const TriedMove& move) {
  MovePair& entry = game.GameRecord[game.MoveNumber];
  if (mover == Colour::kWhite) {
    PlayMove<Colour::kWhite>(game.GameBoard, move);
    entry.White = move.code;
  } else {
    PlayMove<Colour::kBlack>(game.GameBoard, move);
    entry.Black = move.code;
  }
  CountQuietMoves(game, mover == Colour::kWhite ? QuietStep::kWhiteMove : QuietStep::kBlackMove,
                  IsPawnAdvance(move.kind));
}

void StartFullMove(GameState& game) {
  ++game.MoveNumber;
  CountQuietMoves(game, QuietStep::kNewFullMove, false);
}

}  // namespace chess
