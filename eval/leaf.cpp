// The leaf scan runs once for every leaf of White's search, so it works on
// 64-bit sets of squares, a square's bit being its Square number (a1 0,
// a8 7, h8 63: the order the rule scans the board in). A sliding piece's
// ray ends at the first occupied square or at the edge, found by one bit
// scan; what the ray's squares add is the difference of two running sums
// along its line. Kings, knights and pawns take their sum from a table.
// Directions are numbered as kLines orders them. Nothing is allocated.
//
// The result is the plain rule's (eval/leaf_rule.h) and the tests prove it
// so; the tables are built from the rule's own KingProximity.
#include "eval/leaf.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <utility>

#include "eval/leaf_rule.h"

namespace chess {

namespace leaf_detail {

// Everything measured from one reference square (a king's square, or the
// square on its file on the enemy's back rank), by target or piece square.
// Every sum is at most 8 squares of at most 14 each, so a byte holds it.
struct ReferenceTable {
  std::array<std::int8_t, 64> closeness{};
  // through[line][square]: closeness summed along the line from its lowest
  // square up to and including `square`; before[line][square]: up to it.
  std::array<std::array<std::int8_t, 64>, 4> through{}, before{};
  // The sum over the targets of a king, knight or pawn on the square.
  std::array<std::int8_t, 64> king{}, knight{}, white_pawn{}, black_pawn{};
};

}  // namespace leaf_detail

namespace {

using leaf_detail::Bitboard;
using leaf_detail::Pieces;
using leaf_detail::ReferenceTable;
using leaf_detail::References;
using leaf_detail::Side;
using leaf_detail::SideScore;

constexpr Bitboard Mask(Square square) { return Bitboard{1} << square; }

constexpr int Distance(int a, int b) { return a < b ? b - a : a - b; }

// ---- Directions and lines ---------------------------------------------------

// A direction as its place in kLines (up, right, down, left, up-right,
// up-left, down-right, down-left).
constexpr int DirectionIndex(Direction d) {
  for (int i = 0; i < 8; ++i)
    if (kLines[i].file == d.file && kLines[i].rank == d.rank) return i;
  return -1;
}
constexpr int kUpIndex = DirectionIndex(kUp), kDownIndex = DirectionIndex(kDown);
constexpr int kRightIndex = DirectionIndex(kRight), kLeftIndex = DirectionIndex(kLeft);
constexpr int kUpRightIndex = DirectionIndex(kUpRight), kDownLeftIndex = DirectionIndex(kDownLeft);
constexpr int kDownRightIndex = DirectionIndex(kDownRight), kUpLeftIndex = DirectionIndex(kUpLeft);

// A step along direction d changes the Square number by this much.
constexpr int SquareStep(int d) { return 8 * kLines[d].file + kLines[d].rank; }
// Whether a ray's squares have ever higher numbers (so its first stop is its
// lowest square) or ever lower ones.
constexpr bool RunsUp(int d) { return SquareStep(d) > 0; }

// A line through a square: the ray to higher squares and the opposite one.
struct Line {
  int forward, backward;
};
constexpr Line kLinesThrough[4] = {
    {kUpIndex, kDownIndex}, {kRightIndex, kLeftIndex}, {kUpRightIndex, kDownLeftIndex}, {kDownRightIndex, kUpLeftIndex}};
constexpr int kFileLine = 0, kRankLine = 1, kDiagonalLine = 2, kAntiDiagonalLine = 3;
static_assert([] {
  for (const Line& line : kLinesThrough)
    if (!RunsUp(line.forward) || RunsUp(line.backward)) return false;
  return true;
}());

// The line of each direction.
constexpr auto kLineOf = [] {
  std::array<int, 8> line{};
  for (int l = 0; l < 4; ++l) line[kLinesThrough[l].forward] = line[kLinesThrough[l].backward] = l;
  return line;
}();

// The direction opposite to each.
constexpr auto kOpposite = [] {
  std::array<int, 8> opposite{};
  for (const Line& line : kLinesThrough) {
    opposite[line.forward] = line.backward;
    opposite[line.backward] = line.forward;
  }
  return opposite;
}();

// A pawn's two targets.
constexpr Direction kWhitePawnSteps[2] = {kUpRight, kUpLeft};
constexpr Direction kBlackPawnSteps[2] = {kDownRight, kDownLeft};

// ---- Tables of squares ------------------------------------------------------

// The squares whose next step along a direction leaves the board.
constexpr auto kEdge = [] {
  std::array<Bitboard, 8> edge{};
  for (int d = 0; d < 8; ++d)
    for (Square square = 0; square < 64; ++square)
      if (StepsToEdge(FileOf(square), RankOf(square), kLines[d]) == 0) edge[d] |= Mask(square);
  return edge;
}();

// kRay[d][square]: the squares from `square` (not included) to the edge
// along d; for a square on that edge, which has no ray, the square itself.
// With the edge counted as a stop, the first stop on a ray is its last
// target, or the square itself when the ray is empty.
constexpr auto kRay = [] {
  std::array<std::array<Bitboard, 64>, 8> rays{};
  for (int d = 0; d < 8; ++d)
    for (Square square = 0; square < 64; ++square) {
      Bitboard ray = 0;
      for (int n = 1; n <= StepsToEdge(FileOf(square), RankOf(square), kLines[d]); ++n)
        ray |= Mask(square + n * SquareStep(d));
      rays[d][square] = ray != 0 ? ray : Mask(square);
    }
  return rays;
}();

// The squares a piece standing on each square reaches one step away (king,
// knight, pawn).
template <std::size_t N>
constexpr std::array<Bitboard, 64> OneStepTargets(const Direction (&steps)[N]) {
  std::array<Bitboard, 64> targets{};
  for (Square square = 0; square < 64; ++square)
    for (const Direction step : steps)
      if (OnBoard(FileOf(square) + step.file, RankOf(square) + step.rank))
        targets[square] |= Mask(SquareOf(FileOf(square) + step.file, RankOf(square) + step.rank));
  return targets;
}

constexpr auto kKingTargets = OneStepTargets(kLines);
constexpr auto kKnightTargets = OneStepTargets(kKnightJumps);
constexpr auto kWhitePawnTargets = OneStepTargets(kWhitePawnSteps);
constexpr auto kBlackPawnTargets = OneStepTargets(kBlackPawnSteps);

// ---- Reference tables -------------------------------------------------------

constexpr int SumOver(const std::array<std::int8_t, 64>& closeness, Bitboard squares) {
  int sum = 0;
  for (; squares != 0; squares &= squares - 1) sum += closeness[std::countr_zero(squares)];
  return sum;
}

constexpr ReferenceTable MakeReferenceTable(Square reference) {
  ReferenceTable table{};
  for (Square square = 0; square < 64; ++square)
    table.closeness[square] = static_cast<std::int8_t>(
        KingProximity(FileOf(reference), RankOf(reference), FileOf(square), RankOf(square)));
  // Along a line the squares before one have lower numbers: running sums in
  // the order of the squares.
  for (int line = 0; line < 4; ++line) {
    const int backward = kLinesThrough[line].backward;
    for (Square square = 0; square < 64; ++square) {
      const bool first = (kEdge[backward] & Mask(square)) != 0;
      const int sum = first ? 0 : table.through[line][square + SquareStep(backward)];
      table.before[line][square] = static_cast<std::int8_t>(sum);
      table.through[line][square] = static_cast<std::int8_t>(sum + table.closeness[square]);
    }
  }
  for (Square square = 0; square < 64; ++square) {
    table.king[square] = static_cast<std::int8_t>(SumOver(table.closeness, kKingTargets[square]));
    table.knight[square] = static_cast<std::int8_t>(SumOver(table.closeness, kKnightTargets[square]));
    table.white_pawn[square] = static_cast<std::int8_t>(SumOver(table.closeness, kWhitePawnTargets[square]));
    table.black_pawn[square] = static_cast<std::int8_t>(SumOver(table.closeness, kBlackPawnTargets[square]));
  }
  return table;
}

// One constant per reference square, then the array of them: a compiler
// limits the work of each constant expression.
template <Square kReference>
constexpr ReferenceTable kReferenceTable = MakeReferenceTable(kReference);

template <std::size_t... kReference>
constexpr std::array<ReferenceTable, 64> MakeReferenceTables(std::index_sequence<kReference...>) {
  return {kReferenceTable<static_cast<Square>(kReference)>...};
}

constexpr auto kReferenceTables = MakeReferenceTables(std::make_index_sequence<64>{});

// What the pieces of one colour are measured from: the enemy king's square,
// and for pawns the square on its file on the enemy's back rank (rank 8 for
// White's pawns, rank 1 for Black's).
template <Colour C>
References MeasuredFrom(Square enemy_king) {
  constexpr int kEnemyBackRank = C == Colour::kWhite ? 8 : 1;
  return {&kReferenceTables[enemy_king], &kReferenceTables[SquareOf(FileOf(enemy_king), kEnemyBackRank)]};
}

// ---- Reading the board ------------------------------------------------------

// A code's byte holds its kind's number in its low three bits and its
// colour in one bit each (board.h): five planes of bits in all.
constexpr int kWhitePlane = std::countr_zero(PieceCode::kWhiteBit);
constexpr int kBlackPlane = std::countr_zero(PieceCode::kBlackBit);
constexpr int kCodeBits = kBlackPlane + 1;
static_assert(PieceCode::kKindBits == (1 << kWhitePlane) - 1 && kBlackPlane == kWhitePlane + 1);

// The kind of the piece on a square (kNone: empty).
PieceKind KindAt(const Board& board, Square square) { return board[FileOf(square)][RankOf(square)].Kind(); }

// bit[i]: the squares whose code has bit i set.
struct CodePlanes {
  std::array<Bitboard, kCodeBits> bit{};
};

// One file at a time: its eight codes, rank 1 in the lowest byte, form one
// word; bit i of every byte, shifted to the byte's lowest bit, is gathered by
// one multiplication into the top byte, rank 1 lowest, which is the file's
// eight squares of plane i.
CodePlanes ReadCodePlanes(const unsigned char* squares) {
  constexpr Bitboard kRank1 = 0x0101010101010101ULL;
  CodePlanes planes;
  for (int file = 1; file <= 8; ++file) {
    const unsigned char* codes = squares + ByteOf(SquareOf(file, 1));
    std::uint64_t word = 0;
    for (int rank = 0; rank < 8; ++rank) word |= std::uint64_t{codes[rank]} << (8 * rank);
    for (int i = 0; i < kCodeBits; ++i)
      planes.bit[i] |= ((((word >> i) & kRank1) * 0x0102040810204080ULL) >> 56) << (8 * (file - 1));
  }
  return planes;
}

// The squares of the pieces of one kind: those whose kind bits are the
// kind's number.
template <PieceKind kKind>
Bitboard KindPlane(const CodePlanes& planes) {
  Bitboard squares = ~Bitboard{0};
  for (int i = 0; i < kWhitePlane; ++i) squares &= ((KindIndex(kKind) >> i) & 1) != 0 ? planes.bit[i] : ~planes.bit[i];
  return squares;
}

Pieces ReadPieces(const Board& board) {
  const CodePlanes planes = ReadCodePlanes(reinterpret_cast<const unsigned char*>(&board));
  const Bitboard white = planes.bit[kWhitePlane], black = planes.bit[kBlackPlane];
  const Bitboard rooks = KindPlane<PieceKind::kRook>(planes), knights = KindPlane<PieceKind::kKnight>(planes);
  const Bitboard bishops = KindPlane<PieceKind::kBishop>(planes), queens = KindPlane<PieceKind::kQueen>(planes);
  const Bitboard kings = KindPlane<PieceKind::kKing>(planes), pawns = KindPlane<PieceKind::kPawn>(planes);
  return {white | black,
          {rooks & white, knights & white, bishops & white, queens & white, kings & white, pawns & white},
          {rooks & black, knights & black, bishops & black, queens & black, kings & black, pawns & black}};
}

// The pieces of one kind of a side.
Bitboard& OfKind(Side& side, PieceKind kind) {
  switch (kind) {
    case PieceKind::kRook: return side.rooks;
    case PieceKind::kKnight: return side.knights;
    case PieceKind::kBishop: return side.bishops;
    case PieceKind::kQueen: return side.queens;
    case PieceKind::kKing: return side.kings;
    default: return side.pawns;
  }
}

// ---- Scoring pieces ---------------------------------------------------------

// Each ray's stops: the occupied squares and the squares at its edge.
struct Stops {
  std::array<Bitboard, 8> at{};
  explicit Stops(Bitboard occupied) {
    for (int d = 0; d < 8; ++d) at[d] = occupied | kEdge[d];
  }
  // The ray's last target, or `square` itself when the ray is empty.
  int RayEnd(int d, Square square) const {
    const Bitboard hits = kRay[d][square] & at[d];
    return RunsUp(d) ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
  }
};

// What the ray of a sliding piece on `square` along d adds: the closeness
// of its squares up to and including its first stop.
inline int RaySum(const ReferenceTable& table, const Stops& stops, int d, Square square) {
  const int line = kLineOf[d];
  const int end = stops.RayEnd(d, square);
  return RunsUp(d) ? table.through[line][end] - table.through[line][square]
                   : table.before[line][square] - table.before[line][end];
}

// What a sliding piece on `square` adds along one line, both rays: the two
// RaySums, with the square's own term cancelled once.
inline int LineSum(const ReferenceTable& table, const Stops& stops, int line, Square square) {
  const int forward_end = stops.RayEnd(kLinesThrough[line].forward, square);
  const int backward_end = stops.RayEnd(kLinesThrough[line].backward, square);
  return table.through[line][forward_end] - table.before[line][backward_end] - table.closeness[square];
}

// What one piece of colour C and `kind` on `square` adds to its side's
// positional score, measured from `refs`.
template <Colour C>
inline int PieceScore(PieceKind kind, Square square, const Stops& stops, const References& refs) {
  const ReferenceTable& table = *refs.king;
  switch (kind) {
    case PieceKind::kRook: return LineSum(table, stops, kFileLine, square) + LineSum(table, stops, kRankLine, square);
    case PieceKind::kBishop:
      return LineSum(table, stops, kDiagonalLine, square) + LineSum(table, stops, kAntiDiagonalLine, square);
    case PieceKind::kQueen:
      return LineSum(table, stops, kFileLine, square) + LineSum(table, stops, kRankLine, square) +
             LineSum(table, stops, kDiagonalLine, square) + LineSum(table, stops, kAntiDiagonalLine, square);
    case PieceKind::kKnight: return table.knight[square];
    case PieceKind::kKing: return table.king[square];
    case PieceKind::kPawn: return C == Colour::kWhite ? refs.pawns->white_pawn[square] : refs.pawns->black_pawn[square];
    default: return 0;
  }
}

// Adds the material and scores of the pieces of one kind, each kind a
// constant so that PieceScore's case is chosen when the code is compiled.
// A piece's score is also written to `by_square`, when given, at its square.
template <Colour C, PieceKind kKind>
inline void AddKind(SideScore& score, Bitboard pieces, const Stops& stops, const References& refs,
                    std::int16_t* by_square) {
  for (; pieces != 0; pieces &= pieces - 1) {
    const Square square = std::countr_zero(pieces);
    const int piece = PieceScore<C>(kKind, square, stops, refs);
    score.material += MaterialWeight(kKind);
    score.positional += piece;
    if (by_square != nullptr) by_square[square] = static_cast<std::int16_t>(piece);
  }
}

// The material and positional sums of one side's pieces.
template <Colour C>
SideScore ScoreSide(const Side& side, const Stops& stops, const References& refs,
                    std::int16_t* by_square = nullptr) {
  SideScore score;
  AddKind<C, PieceKind::kRook>(score, side.rooks, stops, refs, by_square);
  AddKind<C, PieceKind::kBishop>(score, side.bishops, stops, refs, by_square);
  AddKind<C, PieceKind::kQueen>(score, side.queens, stops, refs, by_square);
  AddKind<C, PieceKind::kKnight>(score, side.knights, stops, refs, by_square);
  AddKind<C, PieceKind::kKing>(score, side.kings, stops, refs, by_square);
  AddKind<C, PieceKind::kPawn>(score, side.pawns, stops, refs, by_square);
  return score;
}

ScorePair PairOf(const SideScore& white, const SideScore& black) {
  return {static_cast<i16>(white.material - black.material), static_cast<i16>(white.positional - black.positional)};
}

[[maybe_unused]] bool OneKingEach(const Pieces& pieces) {
  return std::has_single_bit(pieces.white.kings) && std::has_single_bit(pieces.black.kings);
}

// ---- The steps of a reply's correction ---------------------------------------

// A plain reply (not castling, not en passant) on the candidate's board:
// the pieces before and after, and what moved.
struct PlainReply {
  const Pieces& before;
  Pieces after;
  Square from, to;
  PieceKind moved_kind, arriving_kind, captured_kind;  // captured: kNone for none
};

// The pieces after the reply: the moved piece leaves `from`, the piece that
// arrives on `to` (the same, or the queen a pawn becomes) is added, and a
// White piece taken there is removed.
// Example: Black's pawn e2 takes a rook on d1 and becomes a queen: pawns
// lose e2, queens gain d1, White's rooks lose d1, occupied loses e2.
Pieces PiecesAfter(const Pieces& before, Square from, Square to, PieceKind moved_kind, PieceKind arriving_kind,
                   PieceKind captured_kind) {
  Pieces after = before;
  OfKind(after.black, moved_kind) &= ~Mask(from);
  OfKind(after.black, arriving_kind) |= Mask(to);
  if (captured_kind != PieceKind::kNone) OfKind(after.white, captured_kind) &= ~Mask(to);
  after.occupied = (before.occupied & ~Mask(from)) | Mask(to);
  return after;
}

// What the captured White piece took with it: its material and what it
// added on the candidate's board.
// Example: a White knight on f3 (3 material, its eight targets from the
// Black king) taken: White's pair loses 3 and the knight's sum.
void RemoveCaptured(SideScore& white, PieceKind captured_kind, int captured_score) {
  white.material -= MaterialWeight(captured_kind);
  white.positional -= captured_score;
}

// What the moved Black piece adds now: its score on `from` on the
// candidate's board goes, the arriving piece's score on `to` on the reply's
// board comes, and a promotion turns a pawn's material into a queen's.
// Example: a Black rook a8-a5 on an open file: it loses the sum of its rays
// from a8 and gains the sum of its four rays from a5, material unchanged.
void MovePiece(SideScore& black, const PlainReply& reply, int from_score, const Stops& after,
               const References& measured_from) {
  black.material += MaterialWeight(reply.arriving_kind) - MaterialWeight(reply.moved_kind);
  black.positional += PieceScore<Colour::kBlack>(reply.arriving_kind, reply.to, after, measured_from) - from_score;
}

// The sliding pieces that stay where they were, by colour and by the lines
// they move along.
struct StayingSliders {
  Bitboard white_straight, white_diagonal, black_straight, black_diagonal;
};

// What the opened or closed rays change for the pieces that stay: only a
// ray through a changed square (`from` emptied, `to` filled) changes, and
// only for the first sliding piece seen from that square along a direction
// d, whose ray towards the square runs the other way. A ray that sees both
// changed squares is counted once.
class RayChanges {
 public:
  RayChanges(const PlainReply& reply, const Stops& before, const Stops& after, const References& white_from,
             const References& black_from)
      : before_(before), after_(after), white_table_(*white_from.king), black_table_(*black_from.king) {
    const Side& w = reply.after.white;
    const Side& k = reply.after.black;
    const Bitboard moved = Mask(reply.to);
    sliders_ = {w.rooks | w.queens, w.bishops | w.queens, (k.rooks | k.queens) & ~moved,
                (k.bishops | k.queens) & ~moved};
    common_ = reply.before.occupied & reply.after.occupied;
  }

  // Example: a White rook on a1, b1 and c1 empty, a Black knight d1-e3:
  // looking left from d1 the first square occupied on both boards is a1,
  // a rook, so its ray to the right now runs on past d1 (to the next stop,
  // say h1) and White gains the closeness of e1 to h1.
  template <int... kD>
  void LookFromEmptied(Square emptied, std::integer_sequence<int, kD...>) {
    (Look<kD, true>(emptied), ...);
  }
  // Example: a Black knight g8-f6 in front of a White bishop on b2 (c3, d4,
  // e5 empty): looking down-left from f6 finds the bishop, whose up-right
  // ray now stops on f6 and loses g7 and h8. A piece on the line of `from`
  // and `to`, beyond both, is found from both: its ray is counted from `from`.
  template <int... kD>
  void LookFromFilled(Square filled, std::integer_sequence<int, kD...>) {
    (Look<kD, false>(filled), ...);
  }

  int white = 0, black = 0;  // what White's and Black's positional scores gain

 private:
  // The first square occupied on both boards (or the edge) from `changed`
  // along kD; when it holds a sliding piece moving along kD's line, that
  // piece's ray back towards `changed` is counted again.
  template <int kD, bool kEmptied>
  void Look(Square changed) {
    constexpr bool kDiagonal = IsDiagonal(kLines[kD]);
    const Bitboard white_sliders = kDiagonal ? sliders_.white_diagonal : sliders_.white_straight;
    const Bitboard movers = white_sliders | (kDiagonal ? sliders_.black_diagonal : sliders_.black_straight);
    // Most rays hold no piece that moves along them. A changed square on the
    // edge has itself for its ray and holds no piece that stays: passed over too.
    const Bitboard ray = kRay[kD][changed];
    if ((ray & movers) == 0) return;
    const Bitboard hits = ray & (common_ | kEdge[kD]);
    const Square piece = RunsUp(kD) ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
    if ((movers & Mask(piece)) == 0) return;
    if constexpr (kEmptied) {
      seen_from_emptied_[kD] = piece;
    } else if (seen_from_emptied_[kD] == piece) {
      return;
    }
    constexpr int kBack = kOpposite[kD];
    if ((white_sliders & Mask(piece)) != 0)
      white += RaySum(white_table_, after_, kBack, piece) - RaySum(white_table_, before_, kBack, piece);
    else
      black += RaySum(black_table_, after_, kBack, piece) - RaySum(black_table_, before_, kBack, piece);
  }

  const Stops& before_;
  const Stops& after_;
  const ReferenceTable& white_table_;
  const ReferenceTable& black_table_;
  StayingSliders sliders_{};
  Bitboard common_ = 0;
  Square seen_from_emptied_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // by direction
};

// The rays changed by a plain reply that does not move the king. A capture
// leaves `to` occupied on both boards, so no ray through it changes: only
// `from` is looked from.
RayChanges ChangedRays(const PlainReply& reply, const Stops& before, const Stops& after,
                       const References& white_from, const References& black_from) {
  RayChanges rays(reply, before, after, white_from, black_from);
  rays.LookFromEmptied(reply.from, std::make_integer_sequence<int, 8>{});
  if (reply.captured_kind == PieceKind::kNone) rays.LookFromFilled(reply.to, std::make_integer_sequence<int, 8>{});
  return rays;
}

}  // namespace

ScorePair EvaluateLeaf(const Board& board) {
  const Pieces pieces = ReadPieces(board);
  assert(OneKingEach(pieces));
  const Stops stops(pieces.occupied);
  const SideScore white = ScoreSide<Colour::kWhite>(
      pieces.white, stops, MeasuredFrom<Colour::kWhite>(std::countr_zero(pieces.black.kings)));
  const SideScore black = ScoreSide<Colour::kBlack>(
      pieces.black, stops, MeasuredFrom<Colour::kBlack>(std::countr_zero(pieces.white.kings)));
  return PairOf(white, black);
}

ReplyLeaves::ReplyLeaves(const Board& candidate) : candidate_(candidate), pieces_(ReadPieces(candidate)) {
  assert(OneKingEach(pieces_));
  white_from_ = MeasuredFrom<Colour::kWhite>(std::countr_zero(pieces_.black.kings));
  black_from_ = MeasuredFrom<Colour::kBlack>(std::countr_zero(pieces_.white.kings));
  const Stops stops(pieces_.occupied);
  white_ = ScoreSide<Colour::kWhite>(pieces_.white, stops, white_from_, piece_score_.data());
  black_ = ScoreSide<Colour::kBlack>(pieces_.black, stops, black_from_, piece_score_.data());
}

ScorePair ReplyLeaves::Score(const Board& reply, Square from, Square to) const {
  const PieceKind moved_kind = KindAt(candidate_, from), captured_kind = KindAt(candidate_, to);
  const int files_crossed = Distance(FileOf(from), FileOf(to));
  // Castling moves a rook too, en passant takes a pawn from a third square:
  // both are scanned in full.
  if ((moved_kind == PieceKind::kKing && files_crossed == 2) ||
      (moved_kind == PieceKind::kPawn && files_crossed == 1 && captured_kind == PieceKind::kNone))
    return EvaluateLeaf(reply);
  assert(captured_kind != PieceKind::kKing);
  const PieceKind arriving_kind = KindAt(reply, to);  // the moved piece, or the queen a pawn becomes
  const PlainReply plain{pieces_, PiecesAfter(pieces_, from, to, moved_kind, arriving_kind, captured_kind),
                         from,    to,
                         moved_kind, arriving_kind, captured_kind};
  const Stops before(pieces_.occupied), after(plain.after.occupied);
  if (moved_kind == PieceKind::kKing) {
    // Every White piece is measured from the king's new square.
    return PairOf(ScoreSide<Colour::kWhite>(plain.after.white, after, MeasuredFrom<Colour::kWhite>(to)),
                  ScoreSide<Colour::kBlack>(plain.after.black, after, black_from_));
  }
  const RayChanges rays = ChangedRays(plain, before, after, white_from_, black_from_);
  SideScore white = white_, black = black_;
  if (captured_kind != PieceKind::kNone) RemoveCaptured(white, captured_kind, piece_score_[to]);
  MovePiece(black, plain, piece_score_[from], after, black_from_);
  white.positional += rays.white;
  black.positional += rays.black;
  return PairOf(white, black);
}

}  // namespace chess
