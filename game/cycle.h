// The program's main procedure: the set-up and one cycle per full move.
#pragma once

#include "console/console.h"
#include "game/endgame.h"

namespace chess {

// The standard position on GameBoard and PieceCount 32; all else as it starts.
void SetUpGame();
// One full move: White searches, chooses and plays; Black enters a move.
// Returns the result line, already shown on row 18, when the game has ended.
GameResult RunCycle();
// What comes between the count of the move and White's search: the board,
// the previous move line, White's castling rights, the clock.
void PrepareWhiteSearch();
// The candidate table row with the highest score pair (the first of equal
// ones), or 0 when the table is empty.
int SelectWhiteMove();
// Cycles from the current state until the game ends; returns how it ended
// (status and a message for standard error). The installed console back end
// supplies input and shows output.
console::ProgramExit ContinueGame();
// A fresh game from the set-up on the installed back end.
console::ProgramExit RunGame();

}  // namespace chess
