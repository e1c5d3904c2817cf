#include "safety/king_safety.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace chess {

namespace {

// Boards are read as their 81 bytes (ByteOf and ByteStep in game/board.h),
// so a step along a line is a fixed byte offset. The rays from the king are
// the eight lines of kLines; every one is looked at, so their order does not
// matter.

// Per square: how many squares each ray has before the edge, and the bytes
// of the knight squares that lie on the board, in the table's order. The
// tests then walk the board by byte offsets without checking its edges.
struct SquareGeometry {
  std::uint8_t ray_length[8] = {};
  std::uint8_t knight_count = 0;
  std::uint8_t knight_byte[8] = {};
};

constexpr auto kGeometry = [] {
  std::array<SquareGeometry, 64> geometry{};
  for (Square square = 0; square < 64; ++square) {
    const int file = FileOf(square), rank = RankOf(square);
    SquareGeometry& g = geometry[static_cast<std::size_t>(square)];
    for (int ray = 0; ray < 8; ++ray)
      g.ray_length[ray] = static_cast<std::uint8_t>(StepsToEdge(file, rank, kLines[ray]));
    for (const Direction jump : kKnightJumps)
      if (OnBoard(file + jump.file, rank + jump.rank))
        g.knight_byte[g.knight_count++] = static_cast<std::uint8_t>(ByteOf(SquareOf(file + jump.file, rank + jump.rank)));
  }
  return geometry;
}();

constexpr auto kRayStep = [] {
  std::array<int, 8> step{};
  for (int ray = 0; ray < 8; ++ray) step[ray] = ByteStep(kLines[ray]);
  return step;
}();

// A set of piece codes, one bit per code's bits (all below 32).
constexpr std::uint32_t Set(std::initializer_list<PieceCode> codes) {
  std::uint32_t set = 0;
  for (PieceCode code : codes) set |= std::uint32_t{1} << code.Bits();
  return set;
}

// For each ray, the codes that attack the king when they are the first piece
// on it: from any distance, and from the king's neighbouring square.
struct RayAttackers {
  std::uint32_t far[8];
  std::uint32_t near[8];
};

// The attackers of the king of colour `C` are the enemy's pieces; an enemy
// pawn captures onto the king from a diagonal one rank ahead of it.
template <Colour C>
constexpr RayAttackers MakeRayAttackers() {
  using Enemy = ColourTraits<Opponent(C)>;
  RayAttackers a{};
  for (int ray = 0; ray < 8; ++ray) {
    const bool diagonal = IsDiagonal(kLines[ray]);
    a.far[ray] = diagonal ? Set({Enemy::kBishop, Enemy::kQueen}) : Set({Enemy::kRook, Enemy::kQueen});
    a.near[ray] = a.far[ray] | Set({Enemy::kKing});
    if (diagonal && kLines[ray].rank == ColourTraits<C>::kForward) a.near[ray] |= Set({Enemy::kPawn});
  }
  return a;
}

// Whether the first piece along `ray` from the king on `king` attacks it.
template <Colour C>
bool AttackedAlong(const unsigned char* squares, Square king, int ray) {
  static constexpr RayAttackers kAttackers = MakeRayAttackers<C>();
  const int length = kGeometry[static_cast<std::size_t>(king)].ray_length[ray];
  int byte = ByteOf(king);
  for (int n = 1; n <= length; ++n) {
    byte += kRayStep[ray];
    const unsigned code = squares[byte];
    if (code == 0) continue;
    const std::uint32_t attackers = n == 1 ? kAttackers.near[ray] : kAttackers.far[ray];
    return ((attackers >> code) & 1U) != 0;
  }
  return false;
}

// Whether the king of colour `C` on `king` is attacked: all eight rays and all
// eight knight squares are looked at.
template <Colour C>
bool AttackedAt(const unsigned char* squares, Square king) {
  const SquareGeometry& g = kGeometry[static_cast<std::size_t>(king)];
  bool attacked = false;
  for (int ray = 0; ray < 8; ++ray) attacked |= AttackedAlong<C>(squares, king, ray);
  for (int k = 0; k < g.knight_count; ++k) attacked |= squares[g.knight_byte[k]] == ColourTraits<Opponent(C)>::kKnight.Bits();
  return attacked;
}

// The first of the board's bytes, at `from` or after it, that holds the king
// of colour `C`, or nullptr when there is none. The bytes run in the order
// a1, a2, ..., h8; the unused ones of file 0 and rank 0 never hold a king.
template <Colour C>
const unsigned char* FindKingByte(const unsigned char* squares, const unsigned char* from) {
  const auto left = static_cast<std::size_t>(squares + sizeof(Board) - from);
  return static_cast<const unsigned char*>(std::memchr(from, ColourTraits<C>::kKing.Bits(), left));
}

// The square of the first king of colour `C`, or kNoSquare when there is none.
template <Colour C>
Square FindKing(const unsigned char* squares) {
  const unsigned char* found = FindKingByte<C>(squares, squares);
  return found == nullptr ? kNoSquare : SquareOfByte(static_cast<int>(found - squares));
}

// The square of the king of colour `C` when it is the only one, else kNoSquare.
template <Colour C>
Square OnlyKing(const unsigned char* squares) {
  const unsigned char* found = FindKingByte<C>(squares, squares);
  if (found == nullptr || FindKingByte<C>(squares, found + 1) != nullptr) return kNoSquare;
  return SquareOfByte(static_cast<int>(found - squares));
}

const unsigned char* Squares(const Board& board) { return reinterpret_cast<const unsigned char*>(&board); }

// Whether the king of colour `C` (the first one found) is attacked on
// `board`. A board without that king: nothing on it can attack the king.
template <Colour C>
bool KingAttacked(const Board& board) {
  const Square king = FindKing<C>(Squares(board));
  return king != kNoSquare && AttackedAt<C>(Squares(board), king);
}

// lines[king][square]: the ray from `king` on which `square` lies, or -1.
constexpr auto kLineThrough = [] {
  std::array<std::array<std::int8_t, 64>, 64> lines{};
  for (auto& row : lines) row.fill(-1);
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      for (int ray = 0; ray < 8; ++ray)
        for (int n = 1; n <= StepsToEdge(file, rank, kLines[ray]); ++n)
          lines[static_cast<std::size_t>(SquareOf(file, rank))]
               [static_cast<std::size_t>(SquareOf(file + n * kLines[ray].file, rank + n * kLines[ray].rank))] =
              static_cast<std::int8_t>(ray);
  return lines;
}();

// The ray from `king` through `square`, or -1 (also for kNoSquare).
int LineThrough(Square king, Square square) {
  if (square < 0) return -1;
  return kLineThrough[static_cast<std::size_t>(king)][static_cast<std::size_t>(square)];
}

}  // namespace

BlackReplyKingTest::BlackReplyKingTest(const Board& candidate) {
  const unsigned char* squares = Squares(candidate);
  // No king or more than one: every trial takes the whole test.
  king_ = OnlyKing<Colour::kBlack>(squares);
  in_check_ = king_ != kNoSquare && AttackedAt<Colour::kBlack>(squares, king_);
}

bool BlackReplyKingTest::AttackedAfterMove(const Board& trial, Square from, Square to, Square emptied) const {
  // An en passant capture can land on the king's own square on a board no
  // game reaches, and replace the king: the whole test looks for it.
  if (king_ < 0 || to == king_) return Attacked(trial);
  const unsigned char* squares = Squares(trial);
  if (from == king_) return AttackedAt<Colour::kBlack>(squares, to);
  if (in_check_) return AttackedAt<Colour::kBlack>(squares, king_);
  // The king was safe and stays where it was. The move only emptied `from`
  // (and `emptied`) and put a Black piece on `to`; every White piece stands
  // where it stood. So a new attack can only be a sliding one along a line
  // that one of the emptied squares opened: the ray from the king through it.
  const int ray = LineThrough(king_, from);
  if (ray >= 0 && AttackedAlong<Colour::kBlack>(squares, king_, ray)) return true;
  const int second = LineThrough(king_, emptied);
  return second >= 0 && second != ray && AttackedAlong<Colour::kBlack>(squares, king_, second);
}

bool BlackReplyKingTest::AttackedOnFreshCopy(const Board& trial) const {
  return king_ < 0 ? Attacked(trial) : in_check_;
}

bool TestWhiteKing(const Board& board) { return KingAttacked<Colour::kWhite>(board); }

bool TestBlackKing(const Board& board) { return KingAttacked<Colour::kBlack>(board); }

}  // namespace chess
