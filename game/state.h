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

// The record of moves by full-move number. The rules read at most four full
// moves back from MoveNumber (the repetition rule: moves n - 4 to n), so only
// the last kRecordMoves are kept, each in the slot of its number modulo
// kRecordMoves: a game of any length needs 48 bytes, and the game held on
// the stack stays small. An entry reads as written while it is among the
// last kRecordMoves numbers used, and as 0 before it is written; writing an
// entry of a newer number takes the slot of the entry kRecordMoves before it.
class MoveRecord {
 public:
  static constexpr int kRecordMoves = 8;

  // Move `move`'s pair; {0, 0} when that number has no entry kept.
  const MovePair& operator[](int move) const {
    const Slot& slot = slots_[SlotOf(move)];
    return slot.move == move ? slot.pair : kUnwritten;
  }

  // Move `move`'s pair to write (or read), starting from {0, 0} when the
  // slot held another number.
  MovePair& operator[](int move) {
    Slot& slot = slots_[SlotOf(move)];
    if (slot.move != move) slot = Slot{static_cast<i16>(move), {}};
    return slot.pair;
  }

 private:
  struct Slot {
    i16 move = 0;  // the full-move number the pair belongs to
    MovePair pair;
  };
  static constexpr MovePair kUnwritten{};

  static int SlotOf(int move) { return move & (kRecordMoves - 1); }

  std::array<Slot, kRecordMoves> slots_{};
};

struct GameState {
  Board GameBoard{};  // the game's position

  // Move codes by full-move number, the last MoveRecord::kRecordMoves kept;
  // entry 0 stays 0 (no move before move 1).
  MoveRecord GameRecord{};

  i16 MoveNumber = 0;   // current full move, 1 in the first cycle
  i16 QuietMoves = 0;   // full moves since the last capture or pawn step
  i16 PieceCount = 0;   // occupied squares at the last count (movegen/generators.cpp)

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
