// The game's whole shared state: boards, codes, counters, flags, timers.
// Every operation of the game reads and writes this one instance; a test
// resets the game with `state = GameState{}`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/board.h"

namespace chess {

// A two-valued flag: "t" or "" (InCheck, ReplyFound, BlackCanMove), "f" or ""
// (castling rights). Compared only for equality, as text.
class Flag {
 public:
  constexpr Flag() = default;
  consteval Flag(const char (&text)[2]) : letter_(text[0]) {  // NOLINT
    if (letter_ != 't' && letter_ != 'f') throw "not a flag value";
  }
  consteval Flag(const char (&)[1]) {}  // NOLINT: ""
  constexpr bool operator==(const Flag&) const = default;
  std::string_view Text() const;

 private:
  char letter_ = '\0';
};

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
  Board Ply1Board{};  // scratch: after one trial move
  Board Ply2Board{};  // scratch: after a Black reply to a White candidate

  // 1 = enumerate, a MoveCode = play it, -1 = Black's move played, 0 = none.
  i16 MoveRequest = 0;

  // White's legal moves of this turn with their worst-case scores; rows 1..332.
  std::array<MoveCode, kCandidateRows + 1> CandMove{};
  std::array<i16, kCandidateRows + 1> CandMaterial{};
  std::array<i16, kCandidateRows + 1> CandPositional{};
  i16 CandCount = 0;  // filled rows

  // Move codes by full-move number; entry 0 stays 0 (no move before move 1).
  std::array<MovePair, kRecordMoves + 1> GameRecord{};

  i16 MoveNumber = 0;   // current full move, 1 in the first cycle
  i16 QuietMoves = 0;   // full moves since the last capture or pawn step
  i16 PieceCount = 0;   // occupied squares at the last draw test

  Flag InCheck;       // "t": the last king-safety test found the king attacked
  Flag ReplyFound;    // "t": the candidate being scored has a legal reply
  Flag BlackCanMove;  // "t": the probe found a legal Black move

  // Castling rights, "" kept or "f" lost.
  Flag WhiteCastleA, WhiteCastleH;
  Flag BlackCastleA, BlackCastleH;
  Flag Ply1BlackCastleA, Ply1BlackCastleH;  // Black's rights on Ply1Board

  // Running score pair: minimum over the replies while a candidate is scored,
  // maximum over the candidates during White's selection.
  i16 BestMaterial = 0;
  i16 BestPositional = 0;
  // Leaves evaluated in this search. Wider than 16 bits so that the panel
  // shows the true count of a search with more than 32,767 leaves.
  std::int32_t PositionsAnalysed = 0;

  float MoveStartTime = 0.0F;  // clock reading (s since midnight) at the search's start
  i16 MoveSeconds = 0;         // whole seconds of the current search, at most 32,767
  i16 TotalSeconds = 0;        // seconds of the earlier searches, at most 32,767

  // Black's entry.
  std::string EntryText;  // the line typed, trimmed
  i16 EntryFromFile = 0, EntryFromRank = 0, EntryToFile = 0, EntryToRank = 0;

  // Leaf evaluation's working values.
  i16 LeafMaterial = 0, LeafPositional = 0;
  i16 WhiteKingFile = 0, WhiteKingRank = 0;
  i16 BlackKingFile = 0, BlackKingRank = 0;
  i16 TargetFile = 0, TargetRank = 0;
};

extern GameState state;

// Square-by-square copies that reset the scratch boards.
void CopyGameToPly1();  // Ply1Board := GameBoard
void CopyPly1ToPly2();  // Ply2Board := Ply1Board

// The standard starting position, as the set-up places it.
void SetUpGameBoard();

}  // namespace chess
