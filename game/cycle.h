// The program's main procedure: the set-up and one cycle per full move.
#pragma once

#include <string>

#include "console/console.h"
#include "eval/search.h"
#include "game/endgame.h"
#include "game/state.h"

namespace chess {

// The standard position on GameBoard and PieceCount 32; all else as a game
// starts (the value-initialised state).
void SetUpGame(GameState& game);
// One full move: White searches, chooses and plays; Black enters a move,
// read into `entry_text`. Returns the result line, already shown on row 18,
// when the game has ended.
GameResult RunCycle(GameState& game, console::Console& console, std::string& entry_text);
// What comes between the count of the move and White's search: the board,
// the previous move line, White's castling rights.
void PrepareWhiteSearch(GameState& game, console::Screen& screen);
// The candidate table row (1..Count()) with the highest score pair (the
// first of equal ones), or 0 when the table is empty.
int SelectWhiteMove(const CandidateTable& candidates);
// Cycles from the position of `game` until the game ends; returns how it
// ended (status and a message for standard error). The game is drawn on the
// console's screen, which its back end shows; the back end supplies input.
console::ProgramExit ContinueGame(GameState& game, console::Console& console);
// A fresh game from the set-up on `console`.
console::ProgramExit RunGame(console::Console& console);

}  // namespace chess
