// Castling rights: a right is lost for good once its king or rook is seen
// away from its home square.
#pragma once

namespace chess {

void UpdateWhiteCastling();      // WhiteCastleA/H from GameBoard
void UpdateBlackCastling();      // BlackCastleA/H from GameBoard
void UpdatePly1BlackCastling();  // Ply1BlackCastleA/H from BlackCastleA/H and Ply1Board

}  // namespace chess
