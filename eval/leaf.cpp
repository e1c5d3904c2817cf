// Leaf evaluation: the material balance of Ply2Board and an attack map
// weighted by closeness to the enemy king, folded into the running minimum of
// the White candidate being scored. Runs once for every leaf of White's
// search, so it reads the board directly and allocates nothing.
#include "eval/leaf.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "eval/panel.h"
#include "game/state.h"

namespace chess {

namespace {

struct Step {
  int file;
  int rank;
};

// Directions as (file step, rank step); "up" is towards rank 8.
constexpr Step kStraight[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // up, right, down, left
constexpr Step kUpDiagonals[] = {{1, 1}, {-1, 1}};                // up-right, up-left
constexpr Step kDownDiagonals[] = {{1, -1}, {-1, -1}};            // down-right, down-left
constexpr Step kKnightJumps[] = {{-2, 1}, {-1, 2}, {1, 2},   {2, 1},
                                 {2, -1}, {1, -2}, {-1, -2}, {-2, -1}};

// A sliding piece runs each direction up to and including the first occupied
// square; kings, pawns and knights reach only the first square.
enum class Reach { kRay, kOneSquare };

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

constexpr bool OnBoard(int file, int rank) {
  return static_cast<unsigned>(file - 1) < 8U && static_cast<unsigned>(rank - 1) < 8U;
}

constexpr int Distance(int a, int b) { return a < b ? b - a : a - b; }

// A White pawn's target, measured from the Black king's file on rank 8.
void ScoreWhitePawnTarget() {
  state.LeafPositional = static_cast<i16>(
      state.LeafPositional +
      KingProximity(state.BlackKingFile, 8, state.TargetFile, state.TargetRank));
}

// A Black pawn's target, measured from the White king's file on rank 1.
void ScoreBlackPawnTarget() {
  state.LeafPositional = static_cast<i16>(
      state.LeafPositional -
      KingProximity(state.WhiteKingFile, 1, state.TargetFile, state.TargetRank));
}

// Scores, with `Score`, every square the piece on (file, rank) reaches in the
// given directions, one direction after the other. Each target passes through
// TargetFile, TargetRank. A square's occupant, of either colour, is itself a
// target and ends the ray.
template <void (*Score)(), Reach kReach, std::size_t N>
inline void ScoreDirections(int file, int rank, const Step (&steps)[N]) {
  for (const Step& step : steps) {
    int f = file + step.file;
    int r = rank + step.rank;
    while (OnBoard(f, r)) {
      state.TargetFile = static_cast<i16>(f);
      state.TargetRank = static_cast<i16>(r);
      Score();
      if (kReach == Reach::kOneSquare || !state.Ply2Board[f][r].IsEmpty()) break;
      f += step.file;
      r += step.rank;
    }
  }
}

// All targets of the piece on (file, rank), rows of directions in their
// fixed order: straight lines, then upward diagonals, then downward ones,
// knight jumps last.
inline void ScorePieceTargets(PieceCode piece, int file, int rank) {
  constexpr auto kRay = Reach::kRay;
  constexpr auto kOne = Reach::kOneSquare;
  switch (piece.Bits()) {
    case BitsOf("tb"):
      ScoreDirections<ScoreWhiteTarget, kRay>(file, rank, kStraight);
      break;
    case BitsOf("db"):
      ScoreDirections<ScoreWhiteTarget, kRay>(file, rank, kStraight);
      ScoreDirections<ScoreWhiteTarget, kRay>(file, rank, kUpDiagonals);
      ScoreDirections<ScoreWhiteTarget, kRay>(file, rank, kDownDiagonals);
      break;
    case BitsOf("rb"):
      ScoreDirections<ScoreWhiteTarget, kOne>(file, rank, kStraight);
      ScoreDirections<ScoreWhiteTarget, kOne>(file, rank, kUpDiagonals);
      ScoreDirections<ScoreWhiteTarget, kOne>(file, rank, kDownDiagonals);
      break;
    case BitsOf("ab"):
      ScoreDirections<ScoreWhiteTarget, kRay>(file, rank, kUpDiagonals);
      ScoreDirections<ScoreWhiteTarget, kRay>(file, rank, kDownDiagonals);
      break;
    case BitsOf("pb"):
      ScoreDirections<ScoreWhitePawnTarget, kOne>(file, rank, kUpDiagonals);
      break;
    case BitsOf("cb"):
      ScoreDirections<ScoreWhiteTarget, kOne>(file, rank, kKnightJumps);
      break;
    case BitsOf("tn"):
      ScoreDirections<ScoreBlackTarget, kRay>(file, rank, kStraight);
      break;
    case BitsOf("dn"):
      ScoreDirections<ScoreBlackTarget, kRay>(file, rank, kStraight);
      ScoreDirections<ScoreBlackTarget, kRay>(file, rank, kUpDiagonals);
      ScoreDirections<ScoreBlackTarget, kRay>(file, rank, kDownDiagonals);
      break;
    case BitsOf("rn"):
      ScoreDirections<ScoreBlackTarget, kOne>(file, rank, kStraight);
      ScoreDirections<ScoreBlackTarget, kOne>(file, rank, kUpDiagonals);
      ScoreDirections<ScoreBlackTarget, kOne>(file, rank, kDownDiagonals);
      break;
    case BitsOf("an"):
      ScoreDirections<ScoreBlackTarget, kRay>(file, rank, kUpDiagonals);
      ScoreDirections<ScoreBlackTarget, kRay>(file, rank, kDownDiagonals);
      break;
    case BitsOf("pn"):
      ScoreDirections<ScoreBlackPawnTarget, kOne>(file, rank, kDownDiagonals);
      break;
    case BitsOf("cn"):
      ScoreDirections<ScoreBlackTarget, kOne>(file, rank, kKnightJumps);
      break;
    default:
      break;
  }
}

}  // namespace

// 14 on the reference square and 14 - d on its diagonals; elsewhere the value
// falls by one for every file and every rank of distance.
int KingProximity(int reference_file, int reference_rank, int target_file, int target_rank) {
  const int dx = Distance(reference_file, target_file);
  const int dy = Distance(reference_rank, target_rank);
  return dx == dy ? 14 - dx : 14 - dx - dy;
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

// Scores Ply2Board into LeafMaterial and LeafPositional (finding both kings on
// the way), lowers (BestMaterial, BestPositional) to the leaf's pair when the
// leaf is strictly lower, material first, then redraws the panel.
void EvaluateLeaf() {
  const Board& board = state.Ply2Board;
  state.LeafMaterial = 0;
  state.LeafPositional = 0;

  // Material scan, a1, a2, ..., a8, b1, ..., h8; the kings' squares are the
  // reference points of the target scan.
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

  // Target scan, same order.
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode piece = board[file][rank];
      if (!piece.IsEmpty()) ScorePieceTargets(piece, file, rank);
    }
  }

  if (state.LeafMaterial < state.BestMaterial ||
      (state.LeafMaterial == state.BestMaterial && state.LeafPositional < state.BestPositional)) {
    state.BestMaterial = state.LeafMaterial;
    state.BestPositional = state.LeafPositional;
  }

  ShowSearchStatistics();
}

}  // namespace chess
