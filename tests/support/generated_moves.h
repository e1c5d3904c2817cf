// Black's moves as the game's own generator produces them, for tests and
// benchmarks that play Black in the middle of a game.
#pragma once

#include <vector>

namespace chess::testing {

// Black's legal MoveCodes on GameBoard in the order of production, found on
// a board of its own, so looking changes nothing in the game.
std::vector<int> GeneratedBlackMoves();

}  // namespace chess::testing
