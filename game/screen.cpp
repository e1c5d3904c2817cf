#include "game/screen.h"

#include "console/console.h"
#include "game/state.h"

namespace chess {

using namespace console;

namespace {

// The letter of each kind on the screen, the same for both sides, in
// PieceKind's order.
constexpr std::string_view kPieceLetters[kPieceKinds] = {"", "R", "N", "B", "Q", "K", "P"};

std::string_view PieceLetter(PieceCode code) { return kPieceLetters[KindIndex(code.Kind())]; }

void PrintFileLetter(int file) {
  const char letter = static_cast<char>('A' + file - 1);
  PrintLine(std::string_view(&letter, 1));
}

}  // namespace

void DrawScreen(const Board& board) {
  ClearScreen();
  for (int r = 8; r >= 1; --r) {
    Locate(10 - r, 10);
    PrintInteger(r);
    PrintLine();
    Locate(10 - r, 1);
    PrintInteger(r);
    PrintLine();
    Locate(1, 11 - r);
    PrintFileLetter(9 - r);
    Locate(10, 11 - r);
    PrintFileLetter(9 - r);
  }
  for (int rank = 1; rank <= 8; ++rank)
    for (int file = 1; file <= 8; ++file) {
      const PieceCode code = board[file][rank];
      if (code.IsEmpty()) continue;
      Locate(10 - rank, file + 2);
      // Each letter is printed in its colour between two returns to the
      // text colour; the colours set in between are never seen. The text
      // colour stays current, so the headings and the next board's
      // coordinates are drawn in it.
      SetColour(kWhitePieceColour);
      if (code.IsWhite()) PrintLine(PieceLetter(code));
      SetColour(kTextColour);
      SetColour(kBlackPieceColour);
      if (code.IsBlack()) PrintLine(PieceLetter(code));
      SetColour(kTextColour);
    }
  Locate(1, kLabelColumn);
  PrintLine(kTitleLine);
  Locate(2, kLabelColumn);
  PrintLine(kNoticeLine);
  Beep();
}

void ShowPreviousMovePair(const GameState& game) {
  const MovePair& pair = game.GameRecord[game.MoveNumber - 1];
  PrintInteger(game.MoveNumber - 1);
  Print(".");
  Print(MoveCodeText(pair.White));
  NextZone();
  PrintLine(MoveCodeText(pair.Black));
}

void ShowWhiteMove(const GameState& game) {
  PrintInteger(game.MoveNumber);
  Print(".");
  PrintLine(MoveCodeText(game.GameRecord[game.MoveNumber].White));
}

void ShowCheckNotice() {
  Locate(kCheckRow, 1);
  PrintLine("CHECK!");
  Beep();
}

void ShowResultLine(std::string_view message) {
  Locate(kResultRow, 1);
  PrintLine(message);
}

}  // namespace chess
