#include "game/cycle.h"

#include <algorithm>

#include "eval/panel.h"
#include "game/entry.h"
#include "game/screen.h"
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
int CandidateRow(const CandidateTable& candidates, MoveCode code) {
  for (int k = 1; k <= candidates.Count(); ++k)
    if (candidates.RowAt(k).CandMove.code == code) return k;
  return 0;
}

// The result line shown, for a rule that ended the game.
GameResult Shown(console::Screen& screen, GameResult result) {
  if (result) ShowResultLine(screen, *result);
  return result;
}

// White's search with the statistics panel following it; its seconds are
// added to the game's.
WhiteSearch SearchWithPanel(GameState& game, console::Console& console) {
  StatisticsPanel panel(console);
  WhiteSearch search = SearchWhiteMoves(game, panel);
  game.TotalSeconds = static_cast<i16>(std::min(32767, game.TotalSeconds + search.statistics.MoveSeconds));
  return search;
}

// White's turn: the search, the check row, the end rules, the choice and the
// move played from the table.
GameResult PlayWhiteTurn(GameState& game, console::Console& console) {
  StartFullMove(game);
  PrepareWhiteSearch(game, console.screen);
  const WhiteSearch search = SearchWithPanel(game, console);
  game.InCheck = TestWhiteKing(game.GameBoard);
  if (game.InCheck) ShowCheckNotice(console.screen);
  const CandidateTable& candidates = search.candidates;
  if (GameResult end = Shown(console.screen, TestWhiteEndOfGame(game, candidates.Count() > 0))) return end;
  int row = SelectWhiteMove(candidates);
  // Move 1 is searched like any other, so the panel shows that search and
  // the end tests read its table; only the choice gives way to the fixed
  // opening move.
  if (game.MoveNumber == 1) row = CandidateRow(candidates, kFirstWhiteMove);
  if (row > 0)
    PlayGameMove(game, Colour::kWhite, candidates.RowAt(row).CandMove);
  else
    game.GameRecord[game.MoveNumber].White = 0;  // no move played (no g1f3 on move 1 of a made-up game)
  return std::nullopt;
}

// Black's turn: the board, White's move, the probe, the check row, the end
// rules and the entry.
GameResult PlayBlackTurn(GameState& game, console::Console& console, std::string& entry_text) {
  DrawScreen(console.screen, game.GameBoard);
  console.screen.Locate(kMoveLineRow, 1);
  ShowWhiteMove(console.screen, game);
  LoseCastlingRightsSeenAway(game, Colour::kBlack);
  const BlackMoveTable moves = GenerateBlackMoves(game);
  game.InCheck = TestBlackKing(game.GameBoard);
  if (game.InCheck) ShowCheckNotice(console.screen);
  if (GameResult end = Shown(console.screen, TestBlackEndOfGame(game, moves.Count() > 0))) return end;
  EnterBlackMove(game, console, moves, entry_text);
  return std::nullopt;
}

}  // namespace

void SetUpGame(GameState& game) {
  SetUpGameBoard(game.GameBoard);
  game.PieceCount = 32;
}

int SelectWhiteMove(const CandidateTable& candidates) {
  ScorePair best = kSelectionStart;
  int chosen = 0;
  for (int k = 1; k <= candidates.Count(); ++k) {
    const Candidate& row = candidates.RowAt(k);
    if (Below(best, row.CandScore)) {
      best = row.CandScore;
      chosen = k;
    }
  }
  // No candidate can score below the start pair, so this only guards against
  // a table whose every row ties it: White then plays its first legal move.
  if (chosen == 0 && candidates.Count() > 0) chosen = 1;
  return chosen;
}

void PrepareWhiteSearch(GameState& game, console::Screen& screen) {
  DrawScreen(screen, game.GameBoard);
  screen.Locate(kMoveLineRow, 1);
  if (game.MoveNumber > 1) ShowPreviousMovePair(screen, game);
  LoseCastlingRightsSeenAway(game, Colour::kWhite);
}

GameResult RunCycle(GameState& game, console::Console& console, std::string& entry_text) {
  if (GameResult end = PlayWhiteTurn(game, console)) return end;
  return PlayBlackTurn(game, console, entry_text);
}

console::ProgramExit ContinueGame(GameState& game, console::Console& console) {
  // The entry's line buffer, kept from turn to turn so that its room is
  // reused rather than allocated again.
  std::string entry_text;
  // Input that ends, output that goes away and termination signals still
  // end the game from wherever they are noticed, by the exception.
  try {
    while (!RunCycle(game, console, entry_text)) {
    }
    return {console::kExitGameOver, ""};
  } catch (const console::ProgramExit& exit) {
    return exit;
  }
}

console::ProgramExit RunGame(console::Console& console) {
  GameState game;
  SetUpGame(game);
  return ContinueGame(game, console);
}

}  // namespace chess
