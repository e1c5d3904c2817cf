// The king-safety tests: is the king of one colour attacked on a board? Each
// returns true when it is.
#pragma once

#include "game/board.h"

namespace chess {

// Whether White's king ("rb"), or Black's ("rn"), is attacked on `board`,
// whichever board it is: the game's, a trial move's or a reply's.
bool TestWhiteKing(const Board& board);
bool TestBlackKing(const Board& board);

// The king test of every trial of a pass on the game's board: the whole test.
template <Colour C>
struct WholeKingTest {
  static bool Attacked(const Board& trial) {
    return C == Colour::kWhite ? TestWhiteKing(trial) : TestBlackKing(trial);
  }
  bool AttackedOnFreshCopy(const Board& trial) const { return Attacked(trial); }
  bool AttackedAfterMove(const Board& trial, Square, Square, Square) const { return Attacked(trial); }
};

// The king test of the trials of Black's replies to one White candidate,
// quicker by what is known of the candidate's board, the board they are
// tried from. Its verdicts are those of TestBlackKing on the same boards.
class BlackReplyKingTest {
 public:
  // Reads the candidate's board once, before its replies are tried.
  explicit BlackReplyKingTest(const Board& candidate);
  static bool Attacked(const Board& trial) { return TestBlackKing(trial); }
  // On an unchanged copy of the candidate's board.
  bool AttackedOnFreshCopy(const Board& trial) const;
  // After a trial that moved the piece on `from` to `to` and, for en
  // passant, emptied `emptied` too (else kNoSquare).
  bool AttackedAfterMove(const Board& trial, Square from, Square to, Square emptied) const;

 private:
  Square king_ = kNoSquare;  // the king's square, when it is the only Black king
  bool in_check_ = false;    // attacked on the candidate's board
};

}  // namespace chess
