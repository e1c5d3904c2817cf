#include "safety/king_safety.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "game/state.h"

namespace chess {

namespace {

// Boards are read as bytes, by SquareIndex. The rays from the king are the
// eight lines of kLines; every one is looked at, so their order does not
// matter.

// Per square: how many squares each ray has before the edge, and the knight
// squares that lie on the board, in the table's order. The tests then walk
// the board by byte offsets without checking its edges.
struct SquareGeometry {
  std::uint8_t ray_length[8] = {};
  std::uint8_t knight_count = 0;
  std::uint8_t knight_square[8] = {};
};

constexpr auto kGeometry = [] {
  std::array<SquareGeometry, 81> geometry{};
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      SquareGeometry& g = geometry[SquareIndex(file, rank)];
      for (int ray = 0; ray < 8; ++ray)
        g.ray_length[ray] = static_cast<std::uint8_t>(StepsToEdge(file, rank, kLines[ray]));
      for (const Direction jump : kKnightJumps)
        if (OnBoard(file + jump.file, rank + jump.rank))
          g.knight_square[g.knight_count++] = static_cast<std::uint8_t>(SquareIndex(file + jump.file, rank + jump.rank));
    }
  return geometry;
}();

constexpr auto kRayOffset = [] {
  std::array<int, 8> offset{};
  for (int ray = 0; ray < 8; ++ray) offset[ray] = kLines[ray].Offset();
  return offset;
}();

// A set of piece codes, one bit per code's bits (all below 32).
constexpr std::uint32_t Set(std::initializer_list<PieceCode> codes) {
  std::uint32_t set = 0;
  for (PieceCode code : codes) set |= std::uint32_t{1} << code.Bits();
  return set;
}

// The king sought, the attacking codes, and the rank step from the king to
// the squares from which an enemy pawn captures onto it.
struct WhiteKingSought {
  static constexpr PieceCode King = "rb", Rook = "tn", Knight = "cn", Bishop = "an", Queen = "dn",
                             EnemyKing = "rn", Pawn = "pn";
  static constexpr int PawnRank = +1;
};
struct BlackKingSought {
  static constexpr PieceCode King = "rn", Rook = "tb", Knight = "cb", Bishop = "ab", Queen = "db",
                             EnemyKing = "rb", Pawn = "pb";
  static constexpr int PawnRank = -1;
};

// For each ray, the codes that attack the king when they are the first piece
// on it: from any distance, and from the king's neighbouring square.
struct RayAttackers {
  std::uint32_t far[8];
  std::uint32_t near[8];
};

template <class Sought>
constexpr RayAttackers MakeRayAttackers() {
  RayAttackers a{};
  for (int ray = 0; ray < 8; ++ray) {
    const bool diagonal = IsDiagonal(kLines[ray]);
    a.far[ray] = diagonal ? Set({Sought::Bishop, Sought::Queen}) : Set({Sought::Rook, Sought::Queen});
    a.near[ray] = a.far[ray] | Set({Sought::EnemyKing});
    if (diagonal && kLines[ray].rank == Sought::PawnRank) a.near[ray] |= Set({Sought::Pawn});
  }
  return a;
}

// InCheck := "t" when the king of `Sought` is attacked on `board`, else "".
// All eight rays and all eight knight squares are looked at.
template <class Sought>
void TestKing(const Board& board) {
  static constexpr RayAttackers kAttackers = MakeRayAttackers<Sought>();
  state.InCheck = "";
  const auto* squares = reinterpret_cast<const unsigned char*>(&board);
  // The first square in the order a1, a2, ..., h8 holding the king (file 0
  // and rank 0 never hold it).
  const void* found = std::memchr(squares, Sought::King.Bits(), sizeof(Board));
  // A board without that king: nothing on it can attack the king.
  if (found == nullptr) return;
  const int king = static_cast<int>(static_cast<const unsigned char*>(found) - squares);
  const SquareGeometry& g = kGeometry[static_cast<std::size_t>(king)];

  bool attacked = false;
  for (int ray = 0; ray < 8; ++ray) {
    const int length = g.ray_length[ray];
    int square = king;
    for (int n = 1; n <= length; ++n) {
      square += kRayOffset[ray];
      const unsigned code = squares[square];
      if (code == 0) continue;
      const std::uint32_t attackers = n == 1 ? kAttackers.near[ray] : kAttackers.far[ray];
      attacked |= ((attackers >> code) & 1U) != 0;
      break;
    }
  }
  for (int k = 0; k < g.knight_count; ++k) attacked |= squares[g.knight_square[k]] == Sought::Knight.Bits();
  if (attacked) state.InCheck = "t";
}

}  // namespace

void TestWhiteKingPly1() {
  TestKing<WhiteKingSought>(state.Ply1Board);
}

void TestBlackKingPly1() {
  TestKing<BlackKingSought>(state.Ply1Board);
}

void TestBlackKingPly2() {
  TestKing<BlackKingSought>(state.Ply2Board);
}

}  // namespace chess
