/*
 * Decides whether the game is over before a side moves: mate or stalemate first, then the draws.
 * InCheck must already describe the side to move. The draw rules also write the counters in the
 * state, while the repetition tests only read the record.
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

GameResult TestWhiteEndOfGame(GameState& game, bool white_can_move) {
  if (!white_can_move) return game.InCheck ? kWhiteMatedMessage : kWhiteStalematedMessage;
  if (GameResult draw = TestDrawRules(game)) return draw;
  return TestRepetitionBeforeWhite(game);
}

GameResult TestBlackEndOfGame(GameState& game, bool black_can_move) {
  if (!black_can_move) return game.InCheck ? kBlackMatedMessage : kBlackStalematedMessage;
  if (GameResult draw = TestDrawRules(game)) return draw;
  return TestRepetitionBeforeBlack(game);
}

GameResult TestDrawRules(GameState& game) {
  if (NeitherSideCanMate(game.GameBoard)) return kInsufficientMessage;
  int count = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) count += game.GameBoard[file][rank].IsEmpty() ? 0 : 1;
  // A capture changes the count, so QuietMoves restarts here, ahead of the test for 50; a capture
  // on the fiftieth quiet move thus prevents the draw.
  if (count != game.PieceCount) {
    game.QuietMoves = 0;
    game.PieceCount = static_cast<i16>(count);
  }
  if (game.QuietMoves == 50) return kFiftyMovesMessage;
  return std::nullopt;
}

GameResult TestRepetitionBeforeWhite(const GameState& game) {
  const int n = game.MoveNumber;
  if (n > 4 && LastTwoRoundsRepeat(game, n - 1, n - 1)) return kRepetitionMessage;
  return std::nullopt;
}

GameResult TestRepetitionBeforeBlack(const GameState& game) {
  const int n = game.MoveNumber;
  // White's move n is already recorded, Black's is not. At n = 5 this compares White's moves 5 and
  // 4 with 3 and 2, and Black's 4 and 3 with 2 and 1; a smaller n would reach entry 0.
  if (n > 4 && LastTwoRoundsRepeat(game, n, n - 1)) return kRepetitionMessage;
  return std::nullopt;
}

}  // namespace chess
