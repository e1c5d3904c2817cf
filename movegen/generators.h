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

// Plays a move the pass found on GameBoard; a pawn's push or double step
// sets QuietMoves to 0.
void PlayWhiteMove(GameState& game, const TriedMove& move);
void PlayBlackMove(GameState& game, const TriedMove& move);

}  // namespace chess
