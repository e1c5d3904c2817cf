#include "game/cycle.h"

#include <algorithm>

#include "eval/search.h"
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

// The row of the candidate table holding `code`, or 0.
int CandidateRow(MoveCode code) {
  for (int k = 1; k <= state.CandCount; ++k)
    if (state.CandMove[static_cast<std::size_t>(k)] == code) return k;
  return 0;
}

// The result line shown, for a rule that ended the game.
GameResult Shown(GameResult result) {
  if (result) ShowResultLine(*result);
  return result;
}

// White's turn: the search, the check row, the end rules, the choice and the
// move played from the table.
GameResult PlayWhiteTurn() {
  state.CandMove.fill(0);
  state.CandMaterial.fill(0);
  state.CandPositional.fill(0);
  ++state.MoveNumber;
  ++state.QuietMoves;
  PrepareWhiteSearch();
  SearchWhiteMoves();
  state.InCheck = TestWhiteKingPly1(state.GameBoard);
  if (state.InCheck) ShowCheckNotice();
  if (GameResult end = Shown(TestWhiteEndOfGame())) return end;
  int row = SelectWhiteMove();
  // Move 1 is searched like any other, so the panel shows that search and
  // the end tests read its table; only the choice gives way to the fixed
  // opening move.
  if (state.MoveNumber == 1) row = CandidateRow(kFirstWhiteMove);
  state.GameRecord[state.MoveNumber].White = row > 0 ? state.CandMove[static_cast<std::size_t>(row)] : MoveCode{0};
  if (row > 0) PlayWhiteMove(state.CandTriedMove[static_cast<std::size_t>(row)]);
  return std::nullopt;
}

// Black's turn: the board, White's move, the probe, the check row, the end
// rules and the entry.
GameResult PlayBlackTurn() {
  DrawScreen();
  console::Locate(kMoveLineRow, 1);
  ShowWhiteMove();
  UpdateBlackCastling();
  GenerateBlackMoves();
  state.InCheck = TestBlackKingPly1(state.GameBoard);
  if (state.InCheck) ShowCheckNotice();
  if (GameResult end = Shown(TestBlackEndOfGame())) return end;
  EnterBlackMove();
  return std::nullopt;
}

}  // namespace

void SetUpGame() {
  SetUpGameBoard();
  state.PieceCount = 32;
}

int SelectWhiteMove() {
  ScorePair best = kSelectionStart;
  int chosen = 0;
  for (int k = 1; k <= state.CandCount; ++k) {
    const auto row = static_cast<std::size_t>(k);
    const ScorePair pair{state.CandMaterial[row], state.CandPositional[row]};
    if (Below(best, pair)) {
      best = pair;
      chosen = k;
    }
  }
  // No candidate can score below the start pair, so this only guards against
  // a table whose every row ties it: White then plays its first legal move.
  if (chosen == 0 && state.CandCount > 0) chosen = 1;
  return chosen;
}

void PrepareWhiteSearch() {
  DrawScreen();
  console::Locate(kMoveLineRow, 1);
  if (state.MoveNumber > 1) ShowPreviousMovePair();
  UpdateWhiteCastling();
  state.MoveStartTime = console::Clock();
  state.TotalSeconds = static_cast<i16>(std::min(32767, state.TotalSeconds + state.MoveSeconds));
}

GameResult RunCycle() {
  if (GameResult end = PlayWhiteTurn()) return end;
  return PlayBlackTurn();
}

console::ProgramExit ContinueGame() {
  // Input that ends, output that goes away and termination signals still
  // end the game from wherever they are noticed, by the exception.
  try {
    while (!RunCycle()) {
    }
    return {console::kExitGameOver, ""};
  } catch (const console::ProgramExit& exit) {
    return exit;
  }
}

console::ProgramExit RunGame() {
  SetUpGame();
  return ContinueGame();
}

}  // namespace chess
