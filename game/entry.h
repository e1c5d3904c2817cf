// Black's move entry on row 19.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "game/state.h"
#include "movegen/generators.h"

namespace chess {

inline constexpr const char* kBlackPrompt = "Black's Move (coordinate notation)";

// Prompts and reads lines into `entry_text` (the cycle's line buffer, whose
// room is reused from turn to turn) until one names a legal Black move of
// the probe's table `moves`, then plays it on GameBoard. Each line's code
// becomes Black's GameRecord entry of MoveNumber.
void EnterBlackMove(GameState& game, console::Console& console, const BlackMoveTable& moves, std::string& entry_text);
// The MoveCode of a typed line, trimmed of blanks and tabs at both ends:
// from-file and from-rank from its first two characters, to-file from its
// third, to-rank from its last. A character that names no file or rank gives
// the digit 0.
MoveCode DecodeEntryText(std::string_view line);

}  // namespace chess
