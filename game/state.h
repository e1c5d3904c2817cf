// The game's state: the boards, the record, the move number, the counters,
// the castling rights, the candidate table, the panel's figures and what the
// check row shows. The program has one instance; a test resets the game with
// `state = GameState{}`.
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"

namespace chess {

inline constexpr int kCandidateRows = 332;
// Room for a game of any MoveNumber a 16-bit counter can hold; the fifty-move
// rule ends every game long before (about 6,350 full moves at most).
inline constexpr int kRecordMoves = 32767;

// White's and Black's MoveCode of one full move; 0 until written.
struct MovePair {
  MoveCode White = 0;
  MoveCode Black = 0;
};

struct GameState {
  // Boards.
  Board GameBoard{};  // the game's position
  Board Ply1Board{};  // the position after a trial move on GameBoard (White's search, Black's probe)
  Board Ply2Board{};  // White's search: after a Black reply to a White candidate

  // The candidate table: White's legal moves of this turn in the pass's
  // order, each with its worst-case score pair; rows 1..CandCount of 332.
  std::array<MoveCode, kCandidateRows + 1> CandMove{};
  std::array<i16, kCandidateRows + 1> CandMaterial{};
  std::array<i16, kCandidateRows + 1> CandPositional{};
  std::array<TriedMove, kCandidateRows + 1> CandTriedMove{};  // how to play each row's move
  i16 CandCount = 0;  // filled rows

  // Black's legal moves of this turn in the order the probe found them;
  // entries 0..BlackMoveCount - 1.
  std::array<TriedMove, kCandidateRows> BlackMoves{};
  i16 BlackMoveCount = 0;

  // Move codes by full-move number; entry 0 stays 0 (no move before move 1).
  std::array<MovePair, kRecordMoves + 1> GameRecord{};

  i16 MoveNumber = 0;   // current full move, 1 in the first cycle
  i16 QuietMoves = 0;   // full moves since the last capture or pawn step
  i16 PieceCount = 0;   // occupied squares at the last draw test

  // The side to move is in check at the start of its turn: the check row's
  // "CHECK!", and what tells mate from stalemate.
  bool InCheck = false;

  // Castling rights: true while the right is kept.
  bool WhiteCastleA = true, WhiteCastleH = true;
  bool BlackCastleA = true, BlackCastleH = true;

  // The panel's running score pair: the minimum over the replies of the
  // candidate being scored.
  i16 BestMaterial = 0;
  i16 BestPositional = 0;
  // Leaves evaluated in this search. Wider than 16 bits so that the panel
  // shows the true count of a search with more than 32,767 leaves.
  std::int32_t PositionsAnalysed = 0;

  float MoveStartTime = 0.0F;  // clock reading (s since midnight) at the search's start
  i16 MoveSeconds = 0;         // whole seconds of the current search, at most 32,767
  i16 TotalSeconds = 0;        // seconds of the earlier searches, at most 32,767
};

extern GameState state;

// The standard starting position, as the set-up places it.
void SetUpGameBoard();

}  // namespace chess
