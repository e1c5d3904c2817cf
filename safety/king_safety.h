// The king-safety tests: is the king of one colour attacked on a scratch
// board? Each sets InCheck to "" and then to "t" if the king is attacked.
#pragma once

namespace chess {

void TestWhiteKingPly1();  // "rb" on Ply1Board
void TestBlackKingPly1();  // "rn" on Ply1Board
void TestBlackKingPly2();  // "rn" on Ply2Board

// The same test on Ply2Board for the trials of Black's replies, quicker by
// what is known of Ply1Board, the board they are tried from. The verdicts
// are those of TestBlackKingPly2 on the same boards.
// Reads Ply1Board once before its replies are tried.
void PrepareBlackReplyKingTests();
// After a trial that moved the piece on square `from` to `to` and, for en
// passant, emptied `emptied` too (else -1); squares as SquareIndex gives
// them.
void TestBlackKingPly2AfterMove(int from, int to, int emptied);
// On a fresh copy of Ply1Board.
void TestBlackKingPly2OnFreshCopy();

}  // namespace chess
