// Black's moves as the game's own generator produces them, for tests and
// benchmarks that play Black in the middle of a game.
#pragma once

#include <vector>

#include "game/state.h"

namespace chess::testing {

// Black's legal MoveCodes on the board of `game` in the order of production.
std::vector<int> GeneratedBlackMoves(const GameState& game);

}  // namespace chess::testing
