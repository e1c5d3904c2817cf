// Leaf evaluation: the material balance of Ply2Board and an attack map
// weighted by closeness to the enemy king, folded into the running minimum of
// the White candidate being scored. Runs once for every leaf of White's
// search, so it reads the board directly, visits only the occupied squares,
// takes what a king, knight or pawn scores from a table and allocates nothing.
#include "eval/leaf.h"

#include <array>
#include <bit>
#include <cstdint>

#include "eval/panel.h"
#include "game/state.h"

namespace chess {

namespace {

// Boards are read as bytes, by SquareIndex.
constexpr int kSquares = 81;
constexpr int FileOf(int square) { return square / 9; }
constexpr int RankOf(int square) { return square % 9; }

// Closeness of a target to a reference square by file and rank distance.
constexpr int Closeness(int dx, int dy) { return dx == dy ? 14 - dx : 14 - dx - dy; }

constexpr int Distance(int a, int b) { return a < b ? b - a : a - b; }

struct Step {
  int file;
  int rank;
};

// Every direction a piece scores in, as (file step, rank step); "up" is
// towards rank 8. A piece's rows of directions are consecutive runs here,
// in their fixed order.
constexpr Step kDirections[] = {
    {0, 1},   {1, 0},  {0, -1}, {-1, 0},                                      // up, right, down, left
    {1, 1},   {-1, 1},                                                        // up-right, up-left
    {1, -1},  {-1, -1},                                                       // down-right, down-left
    {-2, 1},  {-1, 2}, {1, 2},  {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1},  // knight jumps
};
constexpr int kLineDirections = 8;  // the first eight: the rays of rooks, bishops, queens and kings

// A run of consecutive entries of kDirections.
struct DirectionRun {
  int first = 0, count = 0;
};
constexpr DirectionRun kStraight{0, 4};    // up, right, down, left
constexpr DirectionRun kAllLines{0, 8};    // straight, then up- and down-diagonals
constexpr DirectionRun kDiagonals{4, 4};   // up-right, up-left, down-right, down-left
constexpr DirectionRun kUpDiagonals{4, 2};
constexpr DirectionRun kDownDiagonals{6, 2};
constexpr DirectionRun kKnightRun{8, 8};

// What a king, a knight or a pawn on a square scores: the sum of its targets'
// closeness to each possible reference square, and its last target in the
// order of its directions.
struct OneSquareReach {
  // sum[reference][square]: at most 8 targets of at most 14 each.
  std::array<std::array<std::int8_t, kSquares>, kSquares> sum{};
  std::array<std::uint8_t, kSquares> last_target{};  // 0: no target
};

constexpr OneSquareReach MakeOneSquareReach(DirectionRun run) {
  OneSquareReach reach{};
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      for (int d = run.first; d < run.first + run.count; ++d) {
        const int tf = file + kDirections[d].file, tr = rank + kDirections[d].rank;
        if (!OnBoard(tf, tr)) continue;
        reach.last_target[SquareIndex(file, rank)] = static_cast<std::uint8_t>(SquareIndex(tf, tr));
        // Reference squares off the board (file or rank 0) stand for a
        // missing king, which no leaf has; they are filled all the same.
        for (int reference = 0; reference < kSquares; ++reference) {
          auto& sum = reach.sum[reference][SquareIndex(file, rank)];
          sum = static_cast<std::int8_t>(
              sum + Closeness(Distance(FileOf(reference), tf), Distance(RankOf(reference), tr)));
        }
      }
  return reach;
}

constexpr OneSquareReach kKingReach = MakeOneSquareReach(kAllLines);
constexpr OneSquareReach kKnightReach = MakeOneSquareReach(kKnightRun);
constexpr OneSquareReach kWhitePawnReach = MakeOneSquareReach(kUpDiagonals);
constexpr OneSquareReach kBlackPawnReach = MakeOneSquareReach(kDownDiagonals);

// The rays of sliding pieces: closeness of every square to every reference
// square, the byte offset of one step in each line direction, and how many
// squares lie between a square and the board's edge in that direction.
constexpr auto kCloseness = [] {
  std::array<std::array<std::int8_t, kSquares>, kSquares> closeness{};
  for (int reference = 0; reference < kSquares; ++reference)
    for (int square = 0; square < kSquares; ++square)
      closeness[reference][square] = static_cast<std::int8_t>(Closeness(
          Distance(FileOf(reference), FileOf(square)), Distance(RankOf(reference), RankOf(square))));
  return closeness;
}();

constexpr auto kStepOffset = [] {
  std::array<int, kLineDirections> offset{};
  for (int d = 0; d < kLineDirections; ++d) offset[d] = SquareIndex(kDirections[d].file, kDirections[d].rank);
  return offset;
}();

constexpr auto kStepsToEdge = [] {
  std::array<std::array<std::uint8_t, kSquares>, kLineDirections> steps{};
  for (int d = 0; d < kLineDirections; ++d)
    for (int file = 1; file <= 8; ++file)
      for (int rank = 1; rank <= 8; ++rank) {
        int n = 0;
        while (OnBoard(file + (n + 1) * kDirections[d].file, rank + (n + 1) * kDirections[d].rank)) ++n;
        steps[d][SquareIndex(file, rank)] = static_cast<std::uint8_t>(n);
      }
  return steps;
}();

// The square a piece's targets are measured from.
enum Reference : std::uint8_t {
  kBlackKing,      // White's targets
  kBlackBackRank,  // a White pawn's: the Black king's file, rank 8
  kWhiteKing,      // Black's targets
  kWhiteBackRank,  // a Black pawn's: the White king's file, rank 1
};

// What a piece scores: its rays, in their order (sliding pieces), or its
// table of one-square targets (kings, knights, pawns); where its targets are
// measured from; and its material weight, White positive.
struct PieceRule {
  DirectionRun rays;
  const OneSquareReach* one_square = nullptr;
  Reference reference = kBlackKing;
  int sign = 0;  // +1 White, -1 Black, 0 an empty square
  int weight = 0;
};

constexpr std::uint8_t BitsOf(PieceCode code) { return code.Bits(); }

constexpr std::array<PieceRule, 32> kRules = [] {
  std::array<PieceRule, 32> rules{};
  rules[BitsOf("db")] = {kAllLines, nullptr, kBlackKing, 1, 9};
  rules[BitsOf("tb")] = {kStraight, nullptr, kBlackKing, 1, 5};
  rules[BitsOf("ab")] = {kDiagonals, nullptr, kBlackKing, 1, 3};
  rules[BitsOf("cb")] = {{}, &kKnightReach, kBlackKing, 1, 3};
  rules[BitsOf("pb")] = {{}, &kWhitePawnReach, kBlackBackRank, 1, 1};
  rules[BitsOf("rb")] = {{}, &kKingReach, kBlackKing, 1, 0};
  rules[BitsOf("dn")] = {kAllLines, nullptr, kWhiteKing, -1, -9};
  rules[BitsOf("tn")] = {kStraight, nullptr, kWhiteKing, -1, -5};
  rules[BitsOf("an")] = {kDiagonals, nullptr, kWhiteKing, -1, -3};
  rules[BitsOf("cn")] = {{}, &kKnightReach, kWhiteKing, -1, -3};
  rules[BitsOf("pn")] = {{}, &kBlackPawnReach, kWhiteBackRank, -1, -1};
  rules[BitsOf("rn")] = {{}, &kKingReach, kWhiteKing, -1, 0};
  return rules;
}();

// Calls visit(square, bits) for every occupied square in the order a1, a2,
// ..., a8, b1, ..., h8. The eight ranks of a file are read as one word; a
// code (below 0x80) plus 0x7f sets its byte's top bit exactly when it is not
// empty, with no carry into the next byte, so empty squares need no test.
template <class Visit>
inline void ForEachPiece(const unsigned char* squares, Visit&& visit) {
  for (int file = 1; file <= 8; ++file) {
    const unsigned char* ranks = squares + SquareIndex(file, 1);
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= std::uint64_t{ranks[i]} << (8 * i);
    std::uint64_t occupied = (word + 0x7f7f7f7f7f7f7f7fULL) & 0x8080808080808080ULL;
    while (occupied != 0) {
      const int rank_index = std::countr_zero(occupied) >> 3;
      occupied &= occupied - 1;
      visit(SquareIndex(file, 1) + rank_index, ranks[rank_index]);
    }
  }
}

const unsigned char* Squares(const Board& board) { return reinterpret_cast<const unsigned char*>(&board); }

// A king's file or rank as a reference index. Only a board without that king
// (which no leaf is) leaves anything but 1..8, or 0 at the start.
int ReferenceIndex(i16 index) { return index >= 0 && index <= 8 ? index : 0; }

// Sum of the closeness to `closeness`'s reference over the targets of a
// sliding piece on `square`: each ray up to and including its first occupied
// square, of either colour. `last` := the last target, if any.
inline int RayTargets(const unsigned char* squares, DirectionRun rays, int square,
                      const std::array<std::int8_t, kSquares>& closeness, int& last) {
  int sum = 0;
  for (int d = rays.first; d < rays.first + rays.count; ++d) {
    const int steps = kStepsToEdge[d][square];
    if (steps == 0) continue;
    int target = square;
    for (int n = steps; n > 0; --n) {
      target += kStepOffset[d];
      sum += closeness[target];
      if (squares[target] != 0) break;
    }
    last = target;
  }
  return sum;
}

// LeafMaterial := the sum of the weights on Ply2Board, visiting a1, a2, ...,
// a8, b1, ..., h8; also sets the two kings' squares. Every square is read
// (an empty one weighs 0), which costs less than testing each for a piece.
void ScanMaterial() {
  constexpr unsigned kWhiteKingBits = BitsOf("rb"), kBlackKingBits = BitsOf("rn");
  const unsigned char* squares = Squares(state.Ply2Board);
  int material = 0;
  int white_king = -1, black_king = -1;
  for (int square = SquareIndex(1, 1); square <= SquareIndex(8, 8); ++square) {
    const unsigned bits = squares[square];
    material += kRules[bits].weight;
    white_king = bits == kWhiteKingBits ? square : white_king;
    black_king = bits == kBlackKingBits ? square : black_king;
  }
  if (white_king >= 0) {
    state.WhiteKingFile = static_cast<i16>(FileOf(white_king));
    state.WhiteKingRank = static_cast<i16>(RankOf(white_king));
  }
  if (black_king >= 0) {
    state.BlackKingFile = static_cast<i16>(FileOf(black_king));
    state.BlackKingRank = static_cast<i16>(RankOf(black_king));
  }
  state.LeafMaterial = static_cast<i16>(material);
}

// LeafPositional := White's targets' closeness to the Black king minus
// Black's to the White king, visiting the pieces in the material scan's
// order; TargetFile, TargetRank := the last target. Each target adds exactly
// what ScoreWhiteTarget or ScoreBlackTarget would (a pawn's measured from its
// back-rank square).
void ScanTargets() {
  const unsigned char* squares = Squares(state.Ply2Board);
  const int wk_file = ReferenceIndex(state.WhiteKingFile);
  const int bk_file = ReferenceIndex(state.BlackKingFile);
  const int references[4] = {
      SquareIndex(bk_file, ReferenceIndex(state.BlackKingRank)),  // kBlackKing
      SquareIndex(bk_file, 8),                                    // kBlackBackRank
      SquareIndex(wk_file, ReferenceIndex(state.WhiteKingRank)),  // kWhiteKing
      SquareIndex(wk_file, 1),                                    // kWhiteBackRank
  };
  int positional = 0;
  int last = 0;
  ForEachPiece(squares, [&](int square, unsigned bits) {
    const PieceRule& rule = kRules[bits];
    const int reference = references[rule.reference];
    int sum;
    if (rule.one_square != nullptr) {
      sum = rule.one_square->sum[reference][square];
      const int target = rule.one_square->last_target[square];
      last = target != 0 ? target : last;
    } else {
      sum = RayTargets(squares, rule.rays, square, kCloseness[reference], last);
    }
    positional += rule.sign * sum;
  });
  state.LeafPositional = static_cast<i16>(positional);
  if (last != 0) {
    state.TargetFile = static_cast<i16>(FileOf(last));
    state.TargetRank = static_cast<i16>(RankOf(last));
  }
}

}  // namespace

// 14 on the reference square and 14 - d on its diagonals; elsewhere the value
// falls by one for every file and every rank of distance.
int KingProximity(int reference_file, int reference_rank, int target_file, int target_rank) {
  return Closeness(Distance(reference_file, target_file), Distance(reference_rank, target_rank));
}

// LeafPositional += closeness of (TargetFile, TargetRank) to the Black king.
void ScoreWhiteTarget() {
  state.LeafPositional = static_cast<i16>(
      state.LeafPositional + KingProximity(state.BlackKingFile, state.BlackKingRank,
                                           state.TargetFile, state.TargetRank));
}

// LeafPositional -= closeness of (TargetFile, TargetRank) to the White king.
void ScoreBlackTarget() {
  state.LeafPositional = static_cast<i16>(
      state.LeafPositional - KingProximity(state.WhiteKingFile, state.WhiteKingRank,
                                           state.TargetFile, state.TargetRank));
}

// Scores Ply2Board into LeafMaterial and LeafPositional, lowers
// (BestMaterial, BestPositional) to the leaf's pair when that is strictly
// lower (material first, signed), then redraws the statistics panel.
void EvaluateLeaf() {
  state.LeafMaterial = 0;
  state.LeafPositional = 0;
  ScanMaterial();
  ScanTargets();
  if (state.LeafMaterial < state.BestMaterial ||
      (state.LeafMaterial == state.BestMaterial && state.LeafPositional < state.BestPositional)) {
    state.BestMaterial = state.LeafMaterial;
    state.BestPositional = state.LeafPositional;
  }
  ShowSearchStatistics();
}

}  // namespace chess
