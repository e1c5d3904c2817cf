// Random boards for tests that compare two ways of doing the same thing.
#pragma once

#include <random>

#include "game/board.h"

namespace chess::testing {

// A board with one king of each colour anywhere (side by side too) and up to
// 30 other pieces: pawns on every rank, 1 and 8 included, and now and then
// many queens, as promotions give.
Board RandomBoard(std::mt19937& random);

}  // namespace chess::testing
