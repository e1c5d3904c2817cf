// White's and Black's move generators on the game position.
#pragma once

#include "game/move_table.h"
#include "game/state.h"
#include "movegen/pass.h"
#include "safety/king_safety.h"

namespace chess {

// What White's pass on GameBoard reads: White's rights and Black's last move.
inline PassRules WhitePassRules(const GameState& game) {
  const MoveCode last = game.MoveNumber >= 1 ? game.GameRecord[game.MoveNumber - 1].Black : MoveCode{0};
  return {game.WhiteCastle, last};
}

// What Black's pass on GameBoard reads: Black's rights and White's last move.
inline PassRules BlackPassRules(const GameState& game) {
  return {game.BlackCastle, game.GameRecord[game.MoveNumber].White};
}

// Every legal White move on GameBoard, in the pass's order, handed to
// `action(const TriedMove&, const Board& ply1)` with the position after it.
template <class Action>
void GenerateWhiteMoves(const GameState& game, Action&& action) {
  Board ply1{};
  RunGenerationPass<Colour::kWhite>(game.GameBoard, ply1, WhitePassRules(game), WholeKingTest<Colour::kWhite>{},
                                    action);
}

// Black's legal moves of this turn, in the order the probe found them.
using BlackMoveTable = MoveTable<TriedMove>;

// Black's probe: every legal Black move on GameBoard.
BlackMoveTable GenerateBlackMoves(const GameState& game);

// Black's legal move with code `code` in the probe's table, or nullptr.
// No move has a code with a digit 0 or 9, or the code 1.
const TriedMove* FindBlackMove(const BlackMoveTable& moves, MoveCode code);

// Everything a move the pass found changes in the game, in one place: the
// move on GameBoard (castling moves the rook too, en passant takes the passed
// pawn, a pawn on the last rank becomes a queen), the mover's GameRecord
// entry of MoveNumber, and the fifty-move rule's counters (QuietMoves and
// PieceCount, written nowhere else): a pawn's push or double step sets
// QuietMoves to 0, and after White's move a change in the number of pieces
// (a capture) sets it to 0 and PieceCount to the new number.
void PlayGameMove(GameState& game, Colour mover, const TriedMove& move);
// The top of a full move: MoveNumber and QuietMoves count it, then the
// pieces are counted as after White's move, so a capture by Black's last move
// sets QuietMoves to 0 after it was counted.
void StartFullMove(GameState& game);

}  // namespace chess
