// Leaf evaluation: the material balance of Ply2Board and an attack map
// weighted by closeness to the enemy king, folded into the running minimum of
// the White candidate being scored. Runs once for every leaf of White's
// search, so it reads the board directly and allocates nothing.
#include "eval/leaf.h"

#include <array>
#include <cstdint>

#include "eval/panel.h"
#include "game/state.h"

namespace chess {

namespace {

// Closeness of a target to a reference square by file and rank distance.
constexpr int Closeness(int dx, int dy) { return dx == dy ? 14 - dx : 14 - dx - dy; }

constexpr int Distance(int a, int b) { return a < b ? b - a : a - b; }

// Closeness of every square to one reference square, [file][rank] like a board.
using ClosenessMap = std::array<std::array<std::int8_t, 9>, 9>;

// kClosenessFrom[f][r] is the map for the reference square (f, r). A map's
// file 0 and rank 0 hold 0: the padding of the one-square target lists below.
constexpr auto kClosenessFrom = [] {
  std::array<std::array<ClosenessMap, 9>, 9> maps{};
  for (int rf = 0; rf <= 8; ++rf)
    for (int rr = 0; rr <= 8; ++rr)
      for (int f = 1; f <= 8; ++f)
        for (int r = 1; r <= 8; ++r)
          maps[rf][rr][f][r] = static_cast<std::int8_t>(Closeness(Distance(rf, f), Distance(rr, r)));
  return maps;
}();

struct Step {
  int file;
  int rank;
};

// Every direction a piece scores in, as (file step, rank step); "up" is
// towards rank 8. A piece's rows of directions are consecutive runs here,
// in their fixed order.
constexpr Step kDirections[] = {
    {0, 1},   {1, 0},  {0, -1}, {-1, 0},                                   // up, right, down, left
    {1, 1},   {-1, 1},                                                     // up-right, up-left
    {1, -1},  {-1, -1},                                                    // down-right, down-left
    {-2, 1},  {-1, 2}, {1, 2},  {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1},  // knight jumps
};
constexpr int kDirectionCount = sizeof(kDirections) / sizeof(kDirections[0]);

constexpr bool OnBoard(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }

// kStepsToEdge[d][f][r]: how many squares from (f, r) in direction d lie on
// the board, so that a ray needs no test of the board's edge.
constexpr auto kStepsToEdge = [] {
  std::array<std::array<std::array<std::uint8_t, 9>, 9>, kDirectionCount> steps{};
  for (int d = 0; d < kDirectionCount; ++d)
    for (int f = 1; f <= 8; ++f)
      for (int r = 1; r <= 8; ++r) {
        int n = 0;
        while (OnBoard(f + (n + 1) * kDirections[d].file, r + (n + 1) * kDirections[d].rank)) ++n;
        steps[d][f][r] = static_cast<std::uint8_t>(n);
      }
  return steps;
}();

struct SquareIndex {
  std::uint8_t file = 0, rank = 0;  // (0, 0): off the board
};

// kFirstStep[d][f][r]: the square one step from (f, r) in direction d, or
// (0, 0) when that is off the board, whose closeness is 0 in every map. A
// king's, knight's or pawn's targets are these first steps.
constexpr auto kFirstStep = [] {
  std::array<std::array<std::array<SquareIndex, 9>, 9>, kDirectionCount> first{};
  for (int d = 0; d < kDirectionCount; ++d)
    for (int f = 1; f <= 8; ++f)
      for (int r = 1; r <= 8; ++r) {
        const int tf = f + kDirections[d].file, tr = r + kDirections[d].rank;
        if (OnBoard(tf, tr))
          first[d][f][r] = {static_cast<std::uint8_t>(tf), static_cast<std::uint8_t>(tr)};
      }
  return first;
}();

constexpr std::uint8_t BitsOf(PieceCode code) { return code.Bits(); }

// Material weight by a code's bits: White positive, Black negative, kings 0.
constexpr std::array<std::int8_t, 32> kMaterialWeight = [] {
  std::array<std::int8_t, 32> weight{};
  weight[BitsOf("db")] = 9;
  weight[BitsOf("tb")] = 5;
  weight[BitsOf("ab")] = 3;
  weight[BitsOf("cb")] = 3;
  weight[BitsOf("pb")] = 1;
  weight[BitsOf("dn")] = -9;
  weight[BitsOf("tn")] = -5;
  weight[BitsOf("an")] = -3;
  weight[BitsOf("cn")] = -3;
  weight[BitsOf("pn")] = -1;
  return weight;
}();

// The square a piece's targets are measured from.
enum Reference : std::uint8_t {
  kBlackKing,      // White's targets
  kBlackBackRank,  // a White pawn's: the Black king's file, rank 8
  kWhiteKing,      // Black's targets
  kWhiteBackRank,  // a Black pawn's: the White king's file, rank 1
};

// A run of consecutive entries of kDirections.
struct DirectionRun {
  std::uint8_t first = 0, count = 0;
};
constexpr DirectionRun kStraight{0, 4};       // up, right, down, left
constexpr DirectionRun kAllLines{0, 8};       // straight, then up- and down-diagonals
constexpr DirectionRun kDiagonals{4, 4};      // up-right, up-left, down-right, down-left
constexpr DirectionRun kUpDiagonals{4, 2};
constexpr DirectionRun kDownDiagonals{6, 2};
constexpr DirectionRun kKnightJumps{8, 8};

// What a piece scores: its rows of directions, in their order, as one run of
// kDirections; whether it slides along them; and where its targets are
// measured from. An empty square has no directions.
struct TargetRule {
  DirectionRun directions;
  bool slides = false;
  Reference reference = kBlackKing;
};

constexpr std::array<TargetRule, 32> kTargetRules = [] {
  std::array<TargetRule, 32> rules{};
  rules[BitsOf("tb")] = {kStraight, true, kBlackKing};
  rules[BitsOf("db")] = {kAllLines, true, kBlackKing};
  rules[BitsOf("rb")] = {kAllLines, false, kBlackKing};
  rules[BitsOf("ab")] = {kDiagonals, true, kBlackKing};
  rules[BitsOf("pb")] = {kUpDiagonals, false, kBlackBackRank};
  rules[BitsOf("cb")] = {kKnightJumps, false, kBlackKing};
  rules[BitsOf("tn")] = {kStraight, true, kWhiteKing};
  rules[BitsOf("dn")] = {kAllLines, true, kWhiteKing};
  rules[BitsOf("rn")] = {kAllLines, false, kWhiteKing};
  rules[BitsOf("an")] = {kDiagonals, true, kWhiteKing};
  rules[BitsOf("pn")] = {kDownDiagonals, false, kWhiteBackRank};
  rules[BitsOf("cn")] = {kKnightJumps, false, kWhiteKing};
  return rules;
}();

// A king's file or rank as an index of kClosenessFrom. Only a board without
// that king (which no leaf is) leaves anything but 1..8, or 0 at the start.
int ReferenceIndex(i16 index) { return index >= 0 && index <= 8 ? index : 0; }

// The last target scored, for TargetFile and TargetRank.
struct LastTarget {
  int file = 0, rank = 0;
};

// Sum of the closeness to `closeness`'s reference over the targets of the
// piece on (file, rank) under `rule`.
inline int PieceTargets(const Board& board, const TargetRule& rule, int file, int rank,
                        const ClosenessMap& closeness, LastTarget& last) {
  const int end = rule.directions.first + rule.directions.count;
  int sum = 0;
  if (rule.slides) {
    // A ray runs up to and including its first occupied square, of either colour.
    for (int d = rule.directions.first; d < end; ++d) {
      int f = file, r = rank;
      for (int n = kStepsToEdge[d][file][rank]; n > 0; --n) {
        f += kDirections[d].file;
        r += kDirections[d].rank;
        sum += closeness[f][r];
        last = {f, r};
        if (!board[f][r].IsEmpty()) break;
      }
    }
  } else {
    // Kings, pawns and knights reach the first square of each direction,
    // empty or occupied.
    for (int d = rule.directions.first; d < end; ++d) {
      const SquareIndex target = kFirstStep[d][file][rank];
      sum += closeness[target.file][target.rank];
      if (target.file != 0) last = {target.file, target.rank};
    }
  }
  return sum;
}

// LeafMaterial := the sum of the weights on Ply2Board, visiting a1, a2, ...,
// a8, b1, ..., h8; also sets the two kings' squares.
void ScanMaterial() {
  const Board& board = state.Ply2Board;
  int material = 0;
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = board[file][rank];
      if (piece.IsEmpty()) continue;
      material += kMaterialWeight[piece.Bits()];
      if (piece == "rb") {
        state.WhiteKingFile = static_cast<i16>(file);
        state.WhiteKingRank = static_cast<i16>(rank);
      } else if (piece == "rn") {
        state.BlackKingFile = static_cast<i16>(file);
        state.BlackKingRank = static_cast<i16>(rank);
      }
    }
  }
  state.LeafMaterial = static_cast<i16>(material);
}

// LeafPositional := White's targets' closeness to the Black king minus
// Black's to the White king, visiting the pieces in the material scan's
// order; TargetFile, TargetRank := the last target. Each target adds exactly
// what ScoreWhiteTarget or ScoreBlackTarget would (a pawn's measured from its
// back-rank square), read from the closeness map of its reference square.
void ScanTargets() {
  const Board& board = state.Ply2Board;
  const int wk_file = ReferenceIndex(state.WhiteKingFile);
  const int wk_rank = ReferenceIndex(state.WhiteKingRank);
  const int bk_file = ReferenceIndex(state.BlackKingFile);
  const int bk_rank = ReferenceIndex(state.BlackKingRank);
  const ClosenessMap* const maps[4] = {
      &kClosenessFrom[bk_file][bk_rank],  // kBlackKing
      &kClosenessFrom[bk_file][8],        // kBlackBackRank
      &kClosenessFrom[wk_file][wk_rank],  // kWhiteKing
      &kClosenessFrom[wk_file][1],        // kWhiteBackRank
  };
  int positional = 0;
  LastTarget last;
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = board[file][rank];
      if (piece.IsEmpty()) continue;
      const TargetRule& rule = kTargetRules[piece.Bits()];
      const int sum = PieceTargets(board, rule, file, rank, *maps[rule.reference], last);
      positional += piece.IsWhite() ? sum : -sum;
    }
  }
  state.LeafPositional = static_cast<i16>(positional);
  if (last.file != 0) {
    state.TargetFile = static_cast<i16>(last.file);
    state.TargetRank = static_cast<i16>(last.rank);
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
