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

// Whether the first piece along `ray` from the king on `king` attacks it.
template <class Sought>
bool AttackedAlong(const unsigned char* squares, int king, int ray) {
  static constexpr RayAttackers kAttackers = MakeRayAttackers<Sought>();
  const int length = kGeometry[static_cast<std::size_t>(king)].ray_length[ray];
  int square = king;
  for (int n = 1; n <= length; ++n) {
    square += kRayOffset[ray];
    const unsigned code = squares[square];
    if (code == 0) continue;
    const std::uint32_t attackers = n == 1 ? kAttackers.near[ray] : kAttackers.far[ray];
    return ((attackers >> code) & 1U) != 0;
  }
  return false;
}

// Whether the king of `Sought` on `king` is attacked: all eight rays and all
// eight knight squares are looked at.
template <class Sought>
bool AttackedAt(const unsigned char* squares, int king) {
  const SquareGeometry& g = kGeometry[static_cast<std::size_t>(king)];
  bool attacked = false;
  for (int ray = 0; ray < 8; ++ray) attacked |= AttackedAlong<Sought>(squares, king, ray);
  for (int k = 0; k < g.knight_count; ++k) attacked |= squares[g.knight_square[k]] == Sought::Knight.Bits();
  return attacked;
}

// The first square in the order a1, a2, ..., h8 holding the king of `Sought`
// (file 0 and rank 0 never hold it), or -1 when there is none.
template <class Sought>
int FindKing(const unsigned char* squares, int from = 0) {
  const void* found = std::memchr(squares + from, Sought::King.Bits(), sizeof(Board) - static_cast<std::size_t>(from));
  return found == nullptr ? -1 : static_cast<int>(static_cast<const unsigned char*>(found) - squares);
}

const unsigned char* Squares(const Board& board) { return reinterpret_cast<const unsigned char*>(&board); }

// InCheck := "t" when the king of `Sought` (the first one found) is attacked
// on `board`, else "". A board without that king: nothing on it can attack
// the king.
template <class Sought>
void TestKing(const Board& board) {
  const int king = FindKing<Sought>(Squares(board));
  state.InCheck = king >= 0 && AttackedAt<Sought>(Squares(board), king) ? Flag("t") : Flag("");
}

// lines[king][square]: the ray from `king` on which `square` lies, or -1.
constexpr auto kLineThrough = [] {
  std::array<std::array<std::int8_t, 81>, 81> lines{};
  for (auto& row : lines) row.fill(-1);
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      for (int ray = 0; ray < 8; ++ray)
        for (int n = 1; n <= StepsToEdge(file, rank, kLines[ray]); ++n)
          lines[SquareIndex(file, rank)][SquareIndex(file + n * kLines[ray].file, rank + n * kLines[ray].rank)] =
              static_cast<std::int8_t>(ray);
  return lines;
}();

// What the reply pass knows of Black's king on Ply1Board, its source board.
struct ReplyKing {
  int square = -1;        // the king's square, when it is the only Black king
  bool in_check = false;  // attacked on Ply1Board
};
ReplyKing reply_king;

}  // namespace

void PrepareBlackReplyKingTests() {
  const unsigned char* squares = Squares(state.Ply1Board);
  const int king = FindKing<BlackKingSought>(squares);
  // No king or more than one: every trial takes the whole test.
  const bool only_one = king >= 0 && FindKing<BlackKingSought>(squares, king + 1) < 0;
  reply_king.square = only_one ? king : -1;
  reply_king.in_check = only_one && AttackedAt<BlackKingSought>(squares, king);
}

void TestBlackKingPly2AfterMove(int from, int to, int emptied) {
  const int king = reply_king.square;
  // An en passant capture can land on the king's own square on a board no
  // game reaches, and replace the king: the whole test looks for it.
  if (king < 0 || to == king) {
    TestBlackKingPly2();
    return;
  }
  const unsigned char* squares = Squares(state.Ply2Board);
  bool attacked;
  if (from == king) {
    attacked = AttackedAt<BlackKingSought>(squares, to);
  } else if (reply_king.in_check) {
    attacked = AttackedAt<BlackKingSought>(squares, king);
  } else {
    // The king was safe and stays where it was. The move only emptied
    // `from` (and `emptied`) and put a Black piece on `to`; every White
    // piece stands where it stood. So a new attack can only be a sliding
    // one along a line that one of the emptied squares opened: the ray from
    // the king through it.
    attacked = false;
    const int ray = kLineThrough[static_cast<std::size_t>(king)][static_cast<std::size_t>(from)];
    if (ray >= 0) attacked = AttackedAlong<BlackKingSought>(squares, king, ray);
    if (emptied >= 0) {
      const int second = kLineThrough[static_cast<std::size_t>(king)][static_cast<std::size_t>(emptied)];
      if (second >= 0 && second != ray) attacked = attacked || AttackedAlong<BlackKingSought>(squares, king, second);
    }
  }
  state.InCheck = attacked ? Flag("t") : Flag("");
}

void TestBlackKingPly2OnFreshCopy() {
  if (reply_king.square < 0) {
    TestBlackKingPly2();
    return;
  }
  state.InCheck = reply_king.in_check ? Flag("t") : Flag("");
}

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
