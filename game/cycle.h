// The program's main procedure: the set-up and one cycle per full move.
#pragma once

#include "console/console.h"

namespace chess {

// The standard position on GameBoard and PieceCount 32; all else as it starts.
void SetUpGame();
// One full move, steps 1 to 25: White searches, chooses and plays; Black
// enters a move. Ends the program (throws console::ProgramExit) at the end
// of the game.
void RunCycle();
// The steps between the count of the move and White's search: MoveRequest 1,
// the board, the previous move line, White's castling rights, the clock.
void PrepareWhiteSearch();
// Chooses the candidate with the highest score pair into MoveRequest.
// Reads the CandidateTable; writes BestMaterial, BestPositional, MoveRequest.
void SelectWhiteMove();
// Cycles from the current state until the program ends; returns how it ended
// (status and a message for standard error). The installed console back end
// supplies input and shows output.
console::ProgramExit ContinueGame();
// A fresh game from the set-up on the installed back end.
console::ProgramExit RunGame();

}  // namespace chess
