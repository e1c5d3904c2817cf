// The rules that end the game. Each one that applies prints its message on
// row 18 and ends the program with status 0.
#pragma once

#include "game/state.h"

namespace chess {

inline constexpr const char* kWhiteMatedMessage = "0 - 1. CHECK MATE. BLACK WINS.";
inline constexpr const char* kWhiteStalematedMessage = "1/2 - 1/2. STALEMATE. WHITE HAS NO LEGAL MOVES.";
inline constexpr const char* kBlackMatedMessage = "1 - 0. CHECK MATE. WHITE WINS.";
inline constexpr const char* kBlackStalematedMessage = "1/2 - 1/2. STALEMATE. BLACK HAS NO LEGAL MOVES.";
inline constexpr const char* kInsufficientMessage = "1/2 - 1/2. DRAW. INSUFFICIENT MATERIAL.";
inline constexpr const char* kFiftyMovesMessage = "1/2 - 1/2. DRAW. 50 MOVES WITHOUT PROGRESS.";
inline constexpr const char* kRepetitionMessage = "1/2 - 1/2. DRAW. 3 MOVE REPETITION.";

// Prints the message, then ends the program with status 0.
[[noreturn]] void EndGame(const char* message);

// Before White's move: reads CandMove(1) and InCheck, then the draw rules
// and the repetition test.
void TestWhiteEndOfGame();
// Before Black's move: reads BlackCanMove and InCheck, then the draw rules
// and the repetition test.
void TestBlackEndOfGame();
// Insufficient material and the fifty-move rule on GameBoard; updates
// PieceCount and QuietMoves.
void TestDrawRules();
void TestRepetitionBeforeWhite();
void TestRepetitionBeforeBlack();

}  // namespace chess
