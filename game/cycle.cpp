#include "game/cycle.h"

#include <algorithm>

#include "game/endgame.h"
#include "game/entry.h"
#include "game/screen.h"
#include "game/state.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
#include "safety/king_safety.h"

namespace chess {

namespace {

constexpr MoveCode kFirstWhiteMove = MakeMoveCode(7, 1, 6, 3);  // g1 to f3
// Below every pair a candidate can carry, as the running minimum's start is
// above every pair a leaf can score.
constexpr ScorePair kSelectionStart = Negated(kMinimumStart);

}  // namespace

void SetUpGame() {
  SetUpGameBoard();
  state.PieceCount = 32;
}

void SelectWhiteMove() {
  state.BestMaterial = kSelectionStart.material;
  state.BestPositional = kSelectionStart.positional;
  state.MoveRequest = 0;
  for (int k = 1; k <= state.CandCount; ++k) {
    const i16 material = state.CandMaterial[k], positional = state.CandPositional[k];
    if (material > state.BestMaterial ||
        (material == state.BestMaterial && positional > state.BestPositional)) {
      state.BestMaterial = material;
      state.BestPositional = positional;
      state.MoveRequest = state.CandMove[k];
    }
  }
  // No candidate can score below the start pair, so this only guards against
  // a table whose every row ties it: White then plays its first legal move.
  if (state.MoveRequest == 0 && state.CandCount > 0) state.MoveRequest = state.CandMove[1];
}

void PrepareWhiteSearch() {
  state.MoveRequest = 1;
  DrawScreen();
  console::Locate(kMoveLineRow, 1);
  if (state.MoveNumber > 1) ShowPreviousMovePair();
  UpdateWhiteCastling();
  state.MoveStartTime = console::Clock();
  state.TotalSeconds = static_cast<i16>(std::min(32767, state.TotalSeconds + state.MoveSeconds));
}

void RunCycle() {
  // White's turn.
  state.CandMove.fill(0);
  state.CandMaterial.fill(0);
  state.CandPositional.fill(0);
  ++state.MoveNumber;
  ++state.QuietMoves;
  PrepareWhiteSearch();
  // The generator runs twice: with MoveRequest 1 it fills and scores the
  // CandidateTable, and with the chosen code below it plays that move.
  GenerateWhiteMoves();
  CopyGameToPly1();
  TestWhiteKingPly1();
  if (state.InCheck == "t") ShowCheckNotice();
  TestWhiteEndOfGame();
  SelectWhiteMove();
  // Move 1 is searched like any other, so the panel shows that search and
  // the end tests read its table; only the choice gives way to the fixed
  // opening move.
  if (state.MoveNumber == 1) state.MoveRequest = kFirstWhiteMove;
  state.GameRecord[state.MoveNumber].White = state.MoveRequest;
  GenerateWhiteMoves();

  // Black's turn.
  state.MoveRequest = 1;
  DrawScreen();
  console::Locate(kMoveLineRow, 1);
  ShowWhiteMove();
  UpdateBlackCastling();
  GenerateBlackMoves();
  CopyGameToPly1();
  TestBlackKingPly1();
  if (state.InCheck == "t") ShowCheckNotice();
  TestBlackEndOfGame();
  EnterBlackMove();
}

console::ProgramExit ContinueGame() {
  try {
    for (;;) RunCycle();
  } catch (const console::ProgramExit& exit) {
    return exit;
  }
}

console::ProgramExit RunGame() {
  SetUpGame();
  return ContinueGame();
}

}  // namespace chess
