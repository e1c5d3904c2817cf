#include "game/screen.h"

#include "game/state.h"

namespace chess {

namespace {

// The letter of each kind on the screen, the same for both sides, in
// PieceKind's order.
constexpr std::string_view kPieceLetters[kPieceKinds] = {"", "R", "N", "B", "Q", "K", "P"};

std::string_view PieceLetter(PieceCode code) { return kPieceLetters[KindIndex(code.Kind())]; }

void PrintFileLetter(console::Screen& screen, int file) {
  const char letter = static_cast<char>('A' + file - 1);
  screen.PrintLine(std::string_view(&letter, 1));
}

}  // namespace

void DrawScreen(console::Screen& screen, const Board& board) {
  screen.Clear();
  for (int r = 8; r >= 1; --r) {
    screen.Locate(10 - r, 10);
    screen.PrintInteger(r);
    screen.PrintLine();
    screen.Locate(10 - r, 1);
    screen.PrintInteger(r);
    screen.PrintLine();
    screen.Locate(1, 11 - r);
    PrintFileLetter(screen, 9 - r);
    screen.Locate(10, 11 - r);
    PrintFileLetter(screen, 9 - r);
  }
  for (int rank = 1; rank <= 8; ++rank)
    for (int file = 1; file <= 8; ++file) {
      const PieceCode code = board[file][rank];
      if (code.IsEmpty()) continue;
      screen.Locate(10 - rank, file + 2);
      // Each letter is printed in its colour between two returns to the
      // text colour; the colours set in between are never seen. The text
      // colour stays current, so the headings and the next board's
      // coordinates are drawn in it.
      screen.SetColour(kWhitePieceColour);
      if (code.IsWhite()) screen.PrintLine(PieceLetter(code));
      screen.SetColour(kTextColour);
      screen.SetColour(kBlackPieceColour);
      if (code.IsBlack()) screen.PrintLine(PieceLetter(code));
      screen.SetColour(kTextColour);
    }
  screen.Locate(1, kLabelColumn);
  screen.PrintLine(kTitleLine);
  screen.Locate(2, kLabelColumn);
  screen.PrintLine(kNoticeLine);
  screen.Beep();
}

void ShowPreviousMovePair(console::Screen& screen, const GameState& game) {
  const MovePair& pair = game.GameRecord[game.MoveNumber - 1];
  screen.PrintInteger(game.MoveNumber - 1);
  screen.Print(".");
  screen.Print(MoveCodeText(pair.White));
  screen.NextZone();
  screen.PrintLine(MoveCodeText(pair.Black));
}

void ShowWhiteMove(console::Screen& screen, const GameState& game) {
  screen.PrintInteger(game.MoveNumber);
  screen.Print(".");
  screen.PrintLine(MoveCodeText(game.GameRecord[game.MoveNumber].White));
}

void ShowCheckNotice(console::Screen& screen) {
  screen.Locate(kCheckRow, 1);
  screen.PrintLine("CHECK!");
  screen.Beep();
}

void ShowResultLine(console::Screen& screen, std::string_view message) {
  screen.Locate(kResultRow, 1);
  screen.PrintLine(message);
}

}  // namespace chess
