/*
 * Decides, before a side moves, whether the game is over; the first rule that applies wins, with
 * mate or stalemate ahead of any draw. InCheck, the counters and the record must be current before
 * the call.
 */
#include "game/endgame.h"

namespace chess {

namespace {

// Each side's last two moves, up to White's move `white` and Black's move
// `black`, are the same as its two moves before them.
bool LastTwoRoundsRepeat(const GameState& game, int white, int black) {
  const auto& g = game.GameRecord;
  return g[white].White == g[white - 2].White && g[white - 1].White == g[white - 3].White &&
         g[black].Black == g[black - 2].Black && g[black - 1].Black == g[black - 3].Black;
}

}  // namespace

GameResult TestWhiteEndOfGame(const GameState& game, bool white_can_move) {
  if (!white_can_move) return game.InCheck ? kWhiteMatedMessage : kWhiteStalematedMessage;
  if (GameResult draw = TestDrawRules(game)) return draw;
  return TestRepetitionBeforeWhite(game);
}

GameResult TestBlackEndOfGame(const GameState& game, bool black_can_move) {
  if (!black_can_move) return game.InCheck ? kBlackMatedMessage : kBlackStalematedMessage;
  if (GameResult draw = TestDrawRules(game)) return draw;
  return TestRepetitionBeforeBlack(game);
}

GameResult TestDrawRules(const GameState& game) {
  if (NeitherSideCanMate(game.GameBoard)) return kInsufficientMessage;
  if (game.QuietMoves == 50) return kFiftyMovesMessage;
  return std::nullopt;
}

GameResult TestRepetitionBeforeWhite(const GameState& game) {
  const int n = game.MoveNumber;
  // White has not yet played move n, so both sides are compared up to n - 1: at n = 5, moves 4 and
  // 3 against 2 and 1.
  if (n > 4 && LastTwoRoundsRepeat(game, n - 1, n - 1)) return kRepetitionMessage;
  return std::nullopt;
}

GameResult TestRepetitionBeforeBlack(const GameState& game) {
  const int n = game.MoveNumber;
  // White's move n is already recorded but Black's is not: at n = 5, White's 5 and 4 face 3 and 2,
  // Black's 4 and 3 face 2 and 1.
  if (n > 4 && LastTwoRoundsRepeat(game, n, n - 1)) return kRepetitionMessage;
  return std::nullopt;
}

}  // namespace chess
