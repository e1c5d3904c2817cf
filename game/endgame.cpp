#include "game/endgame.h"

#include "console/console.h"
#include "game/screen.h"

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

void EndGame(const char* message) {
  ShowResultLine(message);
  throw console::ProgramExit{console::kExitGameOver, ""};
}

void TestWhiteEndOfGame() {
  if (state.CandMove[1] == 0 && state.InCheck == "t") EndGame(kWhiteMatedMessage);
  if (state.CandMove[1] == 0 && state.InCheck == "") EndGame(kWhiteStalematedMessage);
  TestDrawRules();
  TestRepetitionBeforeWhite();
}

void TestBlackEndOfGame() {
  if (state.BlackCanMove == "" && state.InCheck == "t") EndGame(kBlackMatedMessage);
  if (state.BlackCanMove == "" && state.InCheck == "") EndGame(kBlackStalematedMessage);
  TestDrawRules();
  TestRepetitionBeforeBlack();
}

void TestDrawRules() {
  if (NeitherSideCanMate(state.GameBoard)) EndGame(kInsufficientMessage);
  int count = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) count += state.GameBoard[file][rank].IsEmpty() ? 0 : 1;
  if (count != state.PieceCount) {
    state.QuietMoves = 0;
    state.PieceCount = static_cast<i16>(count);
  }
  if (state.QuietMoves == 50) EndGame(kFiftyMovesMessage);
}

void TestRepetitionBeforeWhite() {
  const int n = state.MoveNumber;
  if (n > 4 && LastTwoRoundsRepeat(n - 1, n - 1)) EndGame(kRepetitionMessage);
}

void TestRepetitionBeforeBlack() {
  const int n = state.MoveNumber;
  if (n > 4 && LastTwoRoundsRepeat(n, n - 1)) EndGame(kRepetitionMessage);
}

}  // namespace chess
