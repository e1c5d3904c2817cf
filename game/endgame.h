// The rules that end the game. Each returns the result line of the rule that
// applies, or nothing; the cycle prints it on row 18 and the game ends.
#pragma once

#include <optional>
#include <string_view>

#include "game/state.h"

namespace chess {

inline constexpr const char* kWhiteMatedMessage = "0 - 1. CHECK MATE. BLACK WINS.";
inline constexpr const char* kWhiteStalematedMessage = "1/2 - 1/2. STALEMATE. WHITE HAS NO LEGAL MOVES.";
inline constexpr const char* kBlackMatedMessage = "1 - 0. CHECK MATE. WHITE WINS.";
inline constexpr const char* kBlackStalematedMessage = "1/2 - 1/2. STALEMATE. BLACK HAS NO LEGAL MOVES.";
inline constexpr const char* kInsufficientMessage = "1/2 - 1/2. DRAW. INSUFFICIENT MATERIAL.";
inline constexpr const char* kFiftyMovesMessage = "1/2 - 1/2. DRAW. 50 MOVES WITHOUT PROGRESS.";
inline constexpr const char* kRepetitionMessage = "1/2 - 1/2. DRAW. 3 MOVE REPETITION.";

// A result line, or nothing while the game goes on.
using GameResult = std::optional<std::string_view>;

// Before White's move: mate or stalemate (when White has no legal move, by
// InCheck), then the draw rules and the repetition test.
GameResult TestWhiteEndOfGame(const GameState& game, bool white_can_move);
// Before Black's move: mate or stalemate (when Black has no legal move, by
// InCheck), then the draw rules and the repetition test.
GameResult TestBlackEndOfGame(const GameState& game, bool black_can_move);
// Insufficient material on GameBoard, then the fifty-move rule by
// QuietMoves (which the played moves keep, movegen/generators.h).
GameResult TestDrawRules(const GameState& game);
GameResult TestRepetitionBeforeWhite(const GameState& game);
GameResult TestRepetitionBeforeBlack(const GameState& game);

}  // namespace chess
