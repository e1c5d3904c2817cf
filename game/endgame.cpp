#include "game/endgame.h"

namespace chess {

namespace {

// Each side's last two moves, up to White's move `white` and Black's move
// `black`, are the same as its two moves before them.
bool LastTwoRoundsRepeat(int white, int black) {
  const auto& g = state.GameRecord;
  return g[white].White == g[white - 2].White && g[white - 1].White == g[white - 3].White &&
         g[black].Black == g[black - 2].Black && g[black - 1].Black == g[black - 3].Black;
}

}  // namespace

GameResult TestWhiteEndOfGame() {
  if (state.CandMove[1] == 0) return state.InCheck ? kWhiteMatedMessage : kWhiteStalematedMessage;
  if (GameResult draw = TestDrawRules()) return draw;
  return TestRepetitionBeforeWhite();
}

GameResult TestBlackEndOfGame() {
  if (state.BlackMoveCount == 0) return state.InCheck ? kBlackMatedMessage : kBlackStalematedMessage;
  if (GameResult draw = TestDrawRules()) return draw;
  return TestRepetitionBeforeBlack();
}

GameResult TestDrawRules() {
  if (NeitherSideCanMate(state.GameBoard)) return kInsufficientMessage;
  int count = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) count += state.GameBoard[file][rank].IsEmpty() ? 0 : 1;
  if (count != state.PieceCount) {
    state.QuietMoves = 0;
    state.PieceCount = static_cast<i16>(count);
  }
  if (state.QuietMoves == 50) return kFiftyMovesMessage;
  return std::nullopt;
}

GameResult TestRepetitionBeforeWhite() {
  const int n = state.MoveNumber;
  if (n > 4 && LastTwoRoundsRepeat(n - 1, n - 1)) return kRepetitionMessage;
  return std::nullopt;
}

GameResult TestRepetitionBeforeBlack() {
  const int n = state.MoveNumber;
  if (n > 4 && LastTwoRoundsRepeat(n, n - 1)) return kRepetitionMessage;
  return std::nullopt;
}

}  // namespace chess
