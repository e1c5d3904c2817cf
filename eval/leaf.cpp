// The leaf scan runs once for every leaf of White's search, so it works on
// bitboards: bit 8 * (file - 1) + (rank - 1) stands for a square, which puts
// a1 at bit 0, a8 at bit 7 and h8 at bit 63, in the order the rule scans the
// squares. A sliding piece's ray ends at the first occupied square or at the
// edge, found by one bit scan; what the ray's squares add is the difference
// of two running sums along its line. Kings, knights and pawns take their sum
// from a table. Nothing is allocated.
#include "eval/leaf.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <utility>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chess {

namespace leaf_detail {

// Everything measured from one reference square (a king's square, or the
// square on its file on the enemy's back rank), by target or piece square.
// Every sum is at most 8 squares of at most 14 each, so a byte holds it.
struct ReferenceTable {
  std::array<std::int8_t, 64> closeness{};
  // through[line][square]: closeness summed along the line from its lowest
  // bit up to and including the square; before[line][square]: up to it.
  std::array<std::array<std::int8_t, 64>, 4> through{}, before{};
  // The sum over the targets of a king, knight or pawn on the square.
  std::array<std::int8_t, 64> king{}, knight{}, white_pawn{}, black_pawn{};
};

}  // namespace leaf_detail

namespace {

using leaf_detail::Bitboard;
using leaf_detail::Pieces;
using leaf_detail::ReferenceTable;
using leaf_detail::Side;
using leaf_detail::SideScore;

constexpr Bitboard Mask(int bit) { return Bitboard{1} << bit; }

constexpr int Distance(int a, int b) { return a < b ? b - a : a - b; }
constexpr int Closeness(int dx, int dy) { return dx == dy ? 14 - dx : 14 - dx - dy; }

// A ray direction as its place in kLines (up, right, down, left, up-right,
// up-left, down-right, down-left: the order the rule visits them).
constexpr int LineIndex(Direction d) {
  for (int i = 0; i < 8; ++i)
    if (kLines[i].file == d.file && kLines[i].rank == d.rank) return i;
  return -1;
}

// Whether a ray's squares have ever higher bits (so its first stop is its
// lowest bit) or ever lower ones.
constexpr bool RunsToHigherBits(int ray) { return 8 * kLines[ray].file + kLines[ray].rank > 0; }

// A line through a square: a ray to higher bits and the opposite ray.
struct RayPair {
  int forward, backward;
};
constexpr RayPair kRayPairs[4] = {{LineIndex(kUp), LineIndex(kDown)},
                                  {LineIndex(kRight), LineIndex(kLeft)},
                                  {LineIndex(kUpRight), LineIndex(kDownLeft)},
                                  {LineIndex(kDownRight), LineIndex(kUpLeft)}};
constexpr int kFileLine = 0, kRankLine = 1, kDiagonalLine = 2, kAntiDiagonalLine = 3;
static_assert([] {
  for (const RayPair& pair : kRayPairs)
    if (!RunsToHigherBits(pair.forward) || RunsToHigherBits(pair.backward)) return false;
  return true;
}());

// A pawn's two targets, in the rule's order.
constexpr Direction kWhitePawnSteps[2] = {kUpRight, kUpLeft};
constexpr Direction kBlackPawnSteps[2] = {kDownRight, kDownLeft};

// The squares whose next step along a ray leaves the board.
constexpr auto kEdge = [] {
  std::array<Bitboard, 8> edge{};
  for (int d = 0; d < 8; ++d)
    for (int file = 1; file <= 8; ++file)
      for (int rank = 1; rank <= 8; ++rank)
        if (StepsToEdge(file, rank, kLines[d]) == 0) edge[d] |= Mask(SquareOf(file, rank));
  return edge;
}();

// ray[d][square]: the squares from `square` (not included) to the edge along
// d; for a square on that edge, which has no ray, the square itself. With
// the edge counted as a stop, the first stop on a ray is its last target, or
// the square itself when the ray is empty.
constexpr auto kRayMasks = [] {
  std::array<std::array<Bitboard, 64>, 8> rays{};
  for (int d = 0; d < 8; ++d)
    for (int file = 1; file <= 8; ++file)
      for (int rank = 1; rank <= 8; ++rank) {
        Bitboard ray = 0;
        for (int n = 1; n <= StepsToEdge(file, rank, kLines[d]); ++n)
          ray |= Mask(SquareOf(file + n * kLines[d].file, rank + n * kLines[d].rank));
        rays[d][SquareOf(file, rank)] = ray != 0 ? ray : Mask(SquareOf(file, rank));
      }
  return rays;
}();

// The squares a piece standing on each square reaches one step away (king,
// knight, pawn).
template <std::size_t N>
constexpr std::array<Bitboard, 64> OneStepTargets(const Direction (&steps)[N]) {
  std::array<Bitboard, 64> targets{};
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      for (const Direction step : steps)
        if (OnBoard(file + step.file, rank + step.rank))
          targets[SquareOf(file, rank)] |= Mask(SquareOf(file + step.file, rank + step.rank));
  return targets;
}

constexpr auto kKingTargets = OneStepTargets(kLines);
constexpr auto kKnightTargets = OneStepTargets(kKnightJumps);
constexpr auto kWhitePawnTargets = OneStepTargets(kWhitePawnSteps);
constexpr auto kBlackPawnTargets = OneStepTargets(kBlackPawnSteps);

// One table per reference square.
constexpr int kReferences = 64;

constexpr int SumOver(const std::array<std::int8_t, 64>& closeness, Bitboard squares) {
  int sum = 0;
  for (; squares != 0; squares &= squares - 1) sum += closeness[std::countr_zero(squares)];
  return sum;
}

constexpr ReferenceTable MakeReferenceTable(Square reference) {
  const int rf = FileOf(reference), rr = RankOf(reference);
  ReferenceTable table{};
  for (int bit = 0; bit < 64; ++bit)
    table.closeness[bit] =
        static_cast<std::int8_t>(Closeness(Distance(rf, FileOf(bit)), Distance(rr, RankOf(bit))));
  // Along a line the squares before one have lower bits: running sums in
  // the order of the bits.
  for (int line = 0; line < 4; ++line) {
    const int backward = kRayPairs[line].backward;
    const int step = 8 * kLines[backward].file + kLines[backward].rank;
    for (int bit = 0; bit < 64; ++bit) {
      const int sum = (kEdge[backward] & Mask(bit)) != 0 ? 0 : table.through[line][bit + step];
      table.before[line][bit] = static_cast<std::int8_t>(sum);
      table.through[line][bit] = static_cast<std::int8_t>(sum + table.closeness[bit]);
    }
  }
  for (int bit = 0; bit < 64; ++bit) {
    table.king[bit] = static_cast<std::int8_t>(SumOver(table.closeness, kKingTargets[bit]));
    table.knight[bit] = static_cast<std::int8_t>(SumOver(table.closeness, kKnightTargets[bit]));
    table.white_pawn[bit] = static_cast<std::int8_t>(SumOver(table.closeness, kWhitePawnTargets[bit]));
    table.black_pawn[bit] = static_cast<std::int8_t>(SumOver(table.closeness, kBlackPawnTargets[bit]));
  }
  return table;
}

// One constant per reference square, then the array of them: a compiler
// limits the work of each constant expression.
template <int kReference>
constexpr ReferenceTable kReferenceTable = MakeReferenceTable(kReference);

template <std::size_t... kReference>
constexpr std::array<ReferenceTable, sizeof...(kReference)> MakeReferenceTables(std::index_sequence<kReference...>) {
  return {kReferenceTable<static_cast<int>(kReference)>...};
}

constexpr auto kReferenceTables = MakeReferenceTables(std::make_index_sequence<kReferences>{});

constexpr Bitboard kRank1 = 0x0101010101010101ULL;
constexpr Bitboard kRank8 = kRank1 << 7;

// A code is its kind in bits 0 to 2 (1 rook, 2 knight, 3 bishop, 4 queen,
// 5 king, 6 pawn) and its colour in bit 3 (White) or bit 4 (Black).
static_assert(PieceCode("tb").Bits() == (1 | PieceCode::kWhiteBit) &&
              PieceCode("pn").Bits() == (6 | PieceCode::kBlackBit));
constexpr int kCodeBits = 5;

// bit[i]: the squares whose code has bit i set.
struct CodePlanes {
  std::array<Bitboard, kCodeBits> bit{};
};

#if defined(__SSE2__)
// Two files at a time, sixteen codes in one register: shifting each code's
// bit i to its byte's top bit lets one instruction collect it from all
// sixteen.
CodePlanes ReadCodePlanes(const unsigned char* squares) {
  CodePlanes planes;
  for (int pair = 0; pair < 4; ++pair) {
    const auto* first = reinterpret_cast<const __m128i*>(squares + SquareIndex(2 * pair + 1, 1));
    const auto* second = reinterpret_cast<const __m128i*>(squares + SquareIndex(2 * pair + 2, 1));
    const __m128i codes = _mm_unpacklo_epi64(_mm_loadl_epi64(first), _mm_loadl_epi64(second));
    const int shift = 16 * pair;
    planes.bit[0] |= Bitboard{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi64(codes, 7)))} << shift;
    planes.bit[1] |= Bitboard{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi64(codes, 6)))} << shift;
    planes.bit[2] |= Bitboard{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi64(codes, 5)))} << shift;
    planes.bit[3] |= Bitboard{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi64(codes, 4)))} << shift;
    planes.bit[4] |= Bitboard{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi64(codes, 3)))} << shift;
  }
  return planes;
}
#else
// One file at a time: a multiplication gathers one bit of each of its
// eight codes into one byte.
CodePlanes ReadCodePlanes(const unsigned char* squares) {
  CodePlanes planes;
  for (int file = 1; file <= 8; ++file) {
    const unsigned char* codes = squares + SquareIndex(file, 1);
    std::uint64_t word = 0;
    for (int rank = 0; rank < 8; ++rank) word |= std::uint64_t{codes[rank]} << (8 * rank);
    for (int i = 0; i < kCodeBits; ++i)
      planes.bit[i] |= ((((word >> i) & kRank1) * 0x0102040810204080ULL) >> 56) << (8 * (file - 1));
  }
  return planes;
}
#endif

Pieces ReadPieces(const Board& board) {
  const CodePlanes planes = ReadCodePlanes(reinterpret_cast<const unsigned char*>(&board));
  const Bitboard kind0 = planes.bit[0], kind1 = planes.bit[1], kind2 = planes.bit[2];
  const Bitboard white = planes.bit[3], black = planes.bit[4];
  const Bitboard rooks = kind0 & ~kind1 & ~kind2, knights = ~kind0 & kind1 & ~kind2;
  const Bitboard bishops = kind0 & kind1 & ~kind2, queens = ~kind0 & ~kind1 & kind2;
  const Bitboard kings = kind0 & ~kind1 & kind2, pawns = ~kind0 & kind1 & kind2;
  return {white | black,
          {rooks & white, knights & white, bishops & white, queens & white, kings & white, pawns & white},
          {rooks & black, knights & black, bishops & black, queens & black, kings & black, pawns & black}};
}

// Each ray's stops: the occupied squares and the squares at its edge.
struct Stops {
  std::array<Bitboard, 8> at{};
  Stops() = default;
  explicit Stops(Bitboard occupied) {
    for (int d = 0; d < 8; ++d) at[d] = occupied | kEdge[d];
  }
  // The ray's last target, or `square` itself when the ray is empty.
  int RayEnd(int direction, int square) const {
    const Bitboard hits = kRayMasks[direction][square] & at[direction];
    return RunsToHigherBits(direction) ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
  }
};

// What a sliding piece on `square` adds along one line: the closeness of
// every square of both rays up to and including their first stop.
inline int LineSum(const ReferenceTable& table, const Stops& stops, int line, int square) {
  // A line's forward ray runs to higher bits, its backward one to lower.
  const int forward = kRayPairs[line].forward, backward = kRayPairs[line].backward;
  const int forward_end = std::countr_zero(kRayMasks[forward][square] & stops.at[forward]);
  const int backward_end = 63 - std::countl_zero(kRayMasks[backward][square] & stops.at[backward]);
  return table.through[line][forward_end] - table.before[line][backward_end] - table.closeness[square];
}

// A piece's kind, the low three bits of its code.
constexpr int kRook = 1, kKnight = 2, kBishop = 3, kQueen = 4, kKing = 5, kPawn = 6;
constexpr int kMaterialOf[8] = {0, 5, 3, 3, 9, 0, 1, 0};

// The pieces of one kind of a side.
Bitboard& OfKind(Side& side, int kind) {
  switch (kind) {
    case kRook: return side.rooks;
    case kKnight: return side.knights;
    case kBishop: return side.bishops;
    case kQueen: return side.queens;
    case kKing: return side.kings;
    default: return side.pawns;
  }
}

// What one piece of `kind` on `square` adds to its side's positional score.
template <bool kWhite>
inline int PieceScore(int kind, int square, const Stops& stops, const ReferenceTable& table,
               const ReferenceTable& pawn_table) {
  switch (kind) {
    case kRook: return LineSum(table, stops, kFileLine, square) + LineSum(table, stops, kRankLine, square);
    case kBishop:
      return LineSum(table, stops, kDiagonalLine, square) + LineSum(table, stops, kAntiDiagonalLine, square);
    case kQueen:
      return LineSum(table, stops, kFileLine, square) + LineSum(table, stops, kRankLine, square) +
             LineSum(table, stops, kDiagonalLine, square) + LineSum(table, stops, kAntiDiagonalLine, square);
    case kKnight: return table.knight[square];
    case kKing: return table.king[square];
    case kPawn: return kWhite ? pawn_table.white_pawn[square] : pawn_table.black_pawn[square];
    default: return 0;
  }
}

// The material and the targets of one side, measured from `table` (the
// enemy king) and, for its pawns, from `pawn_table`: every piece as
// PieceScore counts it, each kind a constant so that its case is chosen
// when the code is compiled.
// A piece's score is also written to `by_square`, when given, at its square.
template <bool kWhite, int kKind>
inline void AddKind(SideScore& score, Bitboard pieces, const Stops& stops, const ReferenceTable& table,
                    const ReferenceTable& pawn_table, std::int16_t* by_square) {
  for (; pieces != 0; pieces &= pieces - 1) {
    const int square = std::countr_zero(pieces);
    const int piece = PieceScore<kWhite>(kKind, square, stops, table, pawn_table);
    score.material += kMaterialOf[kKind];
    score.positional += piece;
    if (by_square != nullptr) by_square[square] = static_cast<std::int16_t>(piece);
  }
}

template <bool kWhite>
SideScore ScoreSide(const Side& side, const Stops& stops, const ReferenceTable& table,
                const ReferenceTable& pawn_table, std::int16_t* by_square = nullptr) {
  SideScore score;
  AddKind<kWhite, kRook>(score, side.rooks, stops, table, pawn_table, by_square);
  AddKind<kWhite, kBishop>(score, side.bishops, stops, table, pawn_table, by_square);
  AddKind<kWhite, kQueen>(score, side.queens, stops, table, pawn_table, by_square);
  AddKind<kWhite, kKnight>(score, side.knights, stops, table, pawn_table, by_square);
  AddKind<kWhite, kKing>(score, side.kings, stops, table, pawn_table, by_square);
  AddKind<kWhite, kPawn>(score, side.pawns, stops, table, pawn_table, by_square);
  return score;
}

// What a ray of the sliding piece on `square` adds more on `after` than on
// `before`: ray 2 * line + 1 runs to higher bits and changes the `through`
// term of its line's sum (LineSum), ray 2 * line the `before` term.
inline int RayChange(const ReferenceTable& table, int ray, int square, const Stops& after, const Stops& before) {
  const int line = ray >> 1;
  if ((ray & 1) != 0) {
    const int d = kRayPairs[line].forward;
    return table.through[line][std::countr_zero(kRayMasks[d][square] & after.at[d])] -
           table.through[line][std::countr_zero(kRayMasks[d][square] & before.at[d])];
  }
  const int d = kRayPairs[line].backward;
  return table.before[line][63 - std::countl_zero(kRayMasks[d][square] & before.at[d])] -
         table.before[line][63 - std::countl_zero(kRayMasks[d][square] & after.at[d])];
}

// The line of each ray direction.
constexpr auto kLineOfDirection = [] {
  std::array<int, 8> line{};
  for (int l = 0; l < 4; ++l) line[kRayPairs[l].forward] = line[kRayPairs[l].backward] = l;
  return line;
}();

// The sliding pieces that stay where they were, by the lines they move along.
struct Sliders {
  Bitboard white_straight, white_diagonal, black_straight, black_diagonal;
};

// What the sliding pieces that stay add more on `after` than on `before`,
// when only `from` and `to` differ and `common` holds the squares occupied
// on both. A piece's ray changes only when a changed square on it is in the
// piece's sight (with a square occupied on both between them, the ray stops
// there on both), and then the piece is the first square of `common` seen
// from the changed square the other way: at most one piece per direction
// from each changed square, and the ray counted once when it sees both.
struct SeenChanges {
  int white = 0, black = 0;
  int seen_square[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // from `from`, by direction

  template <int kDirection, bool kFrom>
  void Look(int changed, Bitboard common, const Sliders& sliders, const Stops& after, const Stops& before,
            const ReferenceTable& white_table, const ReferenceTable& black_table) {
    constexpr bool kDiagonal = IsDiagonal(kLines[kDirection]);
    const Bitboard white_sliders = kDiagonal ? sliders.white_diagonal : sliders.white_straight;
    const Bitboard black_sliders = kDiagonal ? sliders.black_diagonal : sliders.black_straight;
    const Bitboard movers = white_sliders | black_sliders;
    // Most rays hold no piece that moves along them. A changed square on the
    // ray's edge has the square itself for its ray, and holds no sliding
    // piece that stays, so it is passed over here too.
    const Bitboard ray_squares = kRayMasks[kDirection][changed];
    if ((ray_squares & movers) == 0) return;
    const Bitboard hits = ray_squares & (common | kEdge[kDirection]);
    const int square = RunsToHigherBits(kDirection) ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
    if ((movers & Mask(square)) == 0) return;
    if constexpr (kFrom) {
      seen_square[kDirection] = square;
    } else {
      // The same piece seen the same way from `from`: the same ray.
      if (seen_square[kDirection] == square) return;
    }
    // The piece's ray towards the changed square runs against kDirection.
    const int ray = 2 * kLineOfDirection[kDirection] + (RunsToHigherBits(kDirection) ? 0 : 1);
    if ((white_sliders & Mask(square)) != 0)
      white += RayChange(white_table, ray, square, after, before);
    else
      black += RayChange(black_table, ray, square, after, before);
  }

  template <bool kFrom, int... kDirection>
  void LookAll(std::integer_sequence<int, kDirection...>, int changed, Bitboard common, const Sliders& sliders,
               const Stops& after, const Stops& before, const ReferenceTable& white_table,
               const ReferenceTable& black_table) {
    (Look<kDirection, kFrom>(changed, common, sliders, after, before, white_table, black_table), ...);
  }

  SeenChanges(int from, int to, Bitboard common, const Sliders& sliders, const Stops& after, const Stops& before,
              const ReferenceTable& white_table, const ReferenceTable& black_table) {
    LookAll<true>(std::make_integer_sequence<int, 8>{}, from, common, sliders, after, before, white_table,
                  black_table);
    LookAll<false>(std::make_integer_sequence<int, 8>{}, to, common, sliders, after, before, white_table,
                   black_table);
  }
};

// The code on a square.
unsigned CodeAt(const Board& board, Square square) { return board[FileOf(square)][RankOf(square)].Bits(); }

ScorePair PairOf(const SideScore& white, const SideScore& black) {
  return {static_cast<i16>(white.material - black.material), static_cast<i16>(white.positional - black.positional)};
}

}  // namespace

ScorePair EvaluateLeaf(const Board& board) {
  const Pieces pieces = ReadPieces(board);
  assert(std::has_single_bit(pieces.white.kings) && std::has_single_bit(pieces.black.kings));
  const Square white_king = std::countr_zero(pieces.white.kings);
  const Square black_king = std::countr_zero(pieces.black.kings);
  const Stops stops(pieces.occupied);
  const SideScore white = ScoreSide<true>(pieces.white, stops, kReferenceTables[black_king],
                                      kReferenceTables[SquareOf(FileOf(black_king), 8)]);
  const SideScore black = ScoreSide<false>(pieces.black, stops, kReferenceTables[white_king],
                                       kReferenceTables[SquareOf(FileOf(white_king), 1)]);
  return PairOf(white, black);
}

ReplyLeaves::ReplyLeaves(const Board& candidate) : candidate_(candidate), pieces_(ReadPieces(candidate)) {
  assert(std::has_single_bit(pieces_.white.kings) && std::has_single_bit(pieces_.black.kings));
  white_king_ = std::countr_zero(pieces_.white.kings);
  black_king_ = std::countr_zero(pieces_.black.kings);
  black_king_table_ = &kReferenceTables[black_king_];
  black_back_rank_table_ = &kReferenceTables[SquareOf(FileOf(black_king_), 8)];
  white_king_table_ = &kReferenceTables[white_king_];
  white_back_rank_table_ = &kReferenceTables[SquareOf(FileOf(white_king_), 1)];
  const Stops stops(pieces_.occupied);
  white_ = ScoreSide<true>(pieces_.white, stops, *black_king_table_, *black_back_rank_table_);
  black_ = ScoreSide<false>(pieces_.black, stops, *white_king_table_, *white_back_rank_table_,
                            black_piece_score_.data());
}

ScorePair ReplyLeaves::Score(const Board& reply, Square from, Square to) const {
  const int moved_kind = static_cast<int>(CodeAt(candidate_, from) & 7);
  const int captured_kind = static_cast<int>(CodeAt(candidate_, to) & 7);
  const bool castling = moved_kind == kKing && (FileOf(to) - FileOf(from) == 2 || FileOf(from) - FileOf(to) == 2);
  const bool en_passant = moved_kind == kPawn && FileOf(to) != FileOf(from) && captured_kind == 0;
  // Castling and en passant change more squares: they are scanned in full.
  if (castling || en_passant) return EvaluateLeaf(reply);
  assert(captured_kind != kKing);
  // The same piece arrives, or the queen it is promoted to.
  const int arriving_kind = static_cast<int>(CodeAt(reply, to) & 7);

  Pieces pieces = pieces_;
  OfKind(pieces.black, moved_kind) &= ~Mask(from);
  OfKind(pieces.black, arriving_kind) |= Mask(to);
  if (captured_kind != 0) OfKind(pieces.white, captured_kind) &= ~Mask(to);
  pieces.occupied = (pieces.occupied & ~Mask(from)) | Mask(to);
  const Stops before(pieces_.occupied), after(pieces.occupied);
  if (moved_kind == kKing) {
    // Every White piece is measured from the king's new square.
    const SideScore white = ScoreSide<true>(pieces.white, after, kReferenceTables[to],
                                        kReferenceTables[SquareOf(FileOf(to), 8)]);
    const SideScore black = ScoreSide<false>(pieces.black, after, *white_king_table_, *white_back_rank_table_);
    return PairOf(white, black);
  }

  const Bitboard common = pieces_.occupied & pieces.occupied;
  // The moved piece is counted on its own.
  const Side& w = pieces.white;
  const Side& k = pieces.black;
  const Sliders sliders{w.rooks | w.queens, w.bishops | w.queens, (k.rooks | k.queens) & ~Mask(to),
                        (k.bishops | k.queens) & ~Mask(to)};
  const SeenChanges seen(from, to, common, sliders, after, before, *black_king_table_, *white_king_table_);

  SideScore white = white_;
  if (captured_kind != 0) {
    white.material -= kMaterialOf[captured_kind];
    white.positional -= PieceScore<true>(captured_kind, to, before, *black_king_table_, *black_back_rank_table_);
  }
  white.positional += seen.white;

  SideScore black = black_;
  black.material += kMaterialOf[arriving_kind] - kMaterialOf[moved_kind];
  black.positional += PieceScore<false>(arriving_kind, to, after, *white_king_table_, *white_back_rank_table_) -
                      black_piece_score_[from] + seen.black;
  return PairOf(white, black);
}

}  // namespace chess
