// The game's own state as one value: the position, the record, the move
// number, the counters, the castling rights, what the check row shows and
// the seconds of the earlier searches. The game cycle owns it and hands it
// by reference to each step, `const` where the step only reads it; a test
// builds the game it needs (tests/support/position.h).
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"

namespace chess {

// Room for a game of any MoveNumber a 16-bit counter can hold; the fifty-move
// rule ends every game long before (about 6,350 full moves at most).
inline constexpr int kRecordMoves = 32767;

// One side's two castling rights, towards the a-file and towards the
// h-file; true while kept.
struct CastlingRights {
  bool a_side = true;
  bool h_side = true;
};

// White's and Black's MoveCode of one full move; 0 until written.
struct MovePair {
  MoveCode White = 0;
  MoveCode Black = 0;
};

struct GameState {
  Board GameBoard{};  // the game's position

  // Move codes by full-move number; entry 0 stays 0 (no move before move 1).
  std::array<MovePair, kRecordMoves + 1> GameRecord{};

  i16 MoveNumber = 0;   // current full move, 1 in the first cycle
  i16 QuietMoves = 0;   // full moves since the last capture or pawn step
  i16 PieceCount = 0;   // occupied squares at the last draw test

  // The side to move is in check at the start of its turn: the check row's
  // "CHECK!", and what tells mate from stalemate.
  bool InCheck = false;

  // Each side's castling rights.
  CastlingRights WhiteCastle, BlackCastle;

  i16 TotalSeconds = 0;  // seconds of the earlier searches, at most 32,767
};

// The standard starting position on `board`, as the set-up places it.
void SetUpGameBoard(Board& board);

}  // namespace chess
