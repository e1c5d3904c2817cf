// White's and Black's move generators on the game position.
#pragma once

#include "game/state.h"
#include "movegen/pass.h"
#include "safety/king_safety.h"

namespace chess {

// What White's pass on GameBoard reads: White's rights and Black's last move.
inline PassRules WhitePassRules() {
  const MoveCode last = state.MoveNumber >= 1 ? state.GameRecord[state.MoveNumber - 1].Black : MoveCode{0};
  return {{state.WhiteCastleA, state.WhiteCastleH}, last};
}

// What Black's pass on GameBoard reads: Black's rights and White's last move.
inline PassRules BlackPassRules() {
  return {{state.BlackCastleA, state.BlackCastleH}, state.GameRecord[state.MoveNumber].White};
}

// Every legal White move on GameBoard, in the pass's order, handed to
// `action(const TriedMove&, const Board& ply1)` while Ply1Board holds the
// position after it.
template <class Action>
void GenerateWhiteMoves(Action&& action) {
  RunGenerationPass<Colour::kWhite>(state.GameBoard, state.Ply1Board, WhitePassRules(),
                                    WholeKingTest<Colour::kWhite>{}, action);
}

// Black's probe: every legal Black move on GameBoard into BlackMoves, in
// the pass's order, and their number into BlackMoveCount.
void GenerateBlackMoves();

// Black's legal move with code `code` from the probe's table, or nullptr.
// No move has a code with a digit 0 or 9, or the code 1.
const TriedMove* FindBlackMove(MoveCode code);

// Plays a move the pass found on GameBoard; a pawn's push or double step
// sets QuietMoves to 0.
void PlayWhiteMove(const TriedMove& move);
void PlayBlackMove(const TriedMove& move);

}  // namespace chess
