// What the benchmarks share: the suite of positions White searches, a count
// of heap allocations, and the set-up of a search as the game cycle does it.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "game/state.h"

namespace chess::bench {

struct SuitePosition {
  const char* name;
  const char* fen;  // White to move
};

// At least one position of every kind the search must be fast on: the
// opening, crowded middlegames with and without castling, en passant with
// many pawns, promotions on both sides, bare and pawn endgames, many queens.
inline constexpr SuitePosition kSuite[] = {
    {"opening", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"en_passant", "rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3"},
    {"promotions_in_check", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"promotion_pending", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"pawn_endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"bare_endgame", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
    {"many_queens", "qqqq1k2/8/8/8/8/8/8/QQQQ1K2 w - - 0 1"},
};
inline constexpr int kSuiteSize = sizeof(kSuite) / sizeof(kSuite[0]);

// Calls of the global operator new (every form) since the program started.
std::uint64_t Allocations();

// Makes `game` the game of `position` as the game cycle has it just before
// White's search: the position on GameBoard, White's castling rights
// updated, the screen drawn on `screen` and the move line shown. Aborts the
// program on a malformed record.
void SetUpSearch(const SuitePosition& position, GameState& game, console::Screen& screen);

}  // namespace chess::bench
