// White's and Black's move generators on the game position.
#pragma once

namespace chess {

// MoveRequest 1: every legal White move goes to the CandidateTable and is
// scored. MoveRequest = a MoveCode: that move is played on GameBoard if legal.
// Sets CandCount and PositionsAnalysed to 0 first; never changes MoveRequest.
void GenerateWhiteMoves();
// MoveRequest 1: BlackCanMove "t" when Black has a legal move. MoveRequest = a
// MoveCode: that move is played on GameBoard if legal and MoveRequest becomes -1.
// Sets BlackCanMove to "" first.
void GenerateBlackMoves();

}  // namespace chess
