// The king-safety tests: is the king of one colour attacked on a scratch
// board? Each sets InCheck to "" and then to "t" if the king is attacked.
#pragma once

namespace chess {

void TestWhiteKingPly1();  // "rb" on Ply1Board
void TestBlackKingPly1();  // "rn" on Ply1Board
void TestBlackKingPly2();  // "rn" on Ply2Board

}  // namespace chess
