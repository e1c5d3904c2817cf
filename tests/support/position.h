// Positions written as text, for tests, benchmarks and the fuzz target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/state.h"

namespace chess::testing {

// The standard starting position, and White's twenty moves there in the
// order the generation pass produces them.
inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline const std::vector<int> kStartWhiteMoves = {1213, 1214, 2113, 2133, 2223, 2224, 3233, 3234, 4243, 4244,
                                                  5253, 5254, 6263, 6264, 7163, 7183, 7273, 7274, 8283, 8284};

// Makes `game` a fresh game in the position of a FEN record:
// GameBoard, PieceCount, the castling flags (a right the record does not name
// is lost), and the opponent's double step that its en passant field implies
// (in the GameRecord, where the generators look for it). MoveNumber becomes
// the record's full-move number (1 if absent). Returns false for a malformed
// record.
bool LoadFen(std::string_view fen, GameState& game);
// The game in the position of a FEN record, as LoadFen makes it; throws
// std::invalid_argument for a malformed record.
GameState GameFromFen(std::string_view fen);
// A board in the piece placement form of FEN ("rnbqkbnr/pppppppp/8/...").
std::string BoardFen(const Board& board);
// Puts a code from its two letters on a square, e.g. Put(board, "e4", "pb").
void Put(Board& board, std::string_view square, std::string_view code);
// The code on a square named like "e4", as its two letters.
std::string_view At(const Board& board, std::string_view square);
// Number of occupied squares.
int Occupied(const Board& board);
// Number of squares holding `code`.
int Count(const Board& board, PieceCode code);
// A MoveCode as a player types it: "e7e5" for 5755.
std::string MoveText(int code);

}  // namespace chess::testing
