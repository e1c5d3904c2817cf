// The board's vocabulary, used by every part of the game: colours, piece
// kinds, piece codes and boards, move codes, directions and the knight's
// jumps, the walk to the board's edge, the weights of the kinds, and the
// fixed score pairs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chess {

using i16 = std::int16_t;

// The two sides. White moves up the board (towards rank 8), Black down.
enum class Colour : std::uint8_t { kWhite, kBlack };

constexpr Colour Opponent(Colour colour) { return colour == Colour::kWhite ? Colour::kBlack : Colour::kWhite; }

// The kinds of piece, kNone for an empty square. The game's rules, the leaf,
// the screen and the weights below know a piece by its kind and colour; the
// two letters of its code are read and written only where a code is text.
enum class PieceKind : std::uint8_t { kNone, kRook, kKnight, kBishop, kQueen, kKing, kPawn };

// The length of a table indexed by kind, kNone included.
inline constexpr int kPieceKinds = 7;

constexpr int KindIndex(PieceKind kind) { return static_cast<int>(kind); }

// A square's contents: two letters, the kind and then the colour, or "" for
// an empty square.
//   kind:   t rook, c knight, a bishop, d queen, r king, p pawn
//   colour: b White, n Black
// So "tb" is a White rook and "pn" a Black pawn. Held in one byte, the kind
// in its low three bits (PieceKind's number) and a colour bit, so that a
// board copy, made for every trial move, is a plain 81-byte copy.
class PieceCode {
 public:
  static constexpr std::uint8_t kKindBits = 0x07;
  static constexpr std::uint8_t kWhiteBit = 0x08;
  static constexpr std::uint8_t kBlackBit = 0x10;

  constexpr PieceCode() = default;
  // A piece of `kind` (not kNone) and `colour`.
  constexpr PieceCode(PieceKind kind, Colour colour)
      : bits_(static_cast<std::uint8_t>(KindIndex(kind) | (colour == Colour::kWhite ? kWhiteBit : kBlackBit))) {}
  // Literal codes are checked when the program is compiled.
  consteval PieceCode(const char (&text)[3])  // NOLINT: implicit by design
      : bits_(Encode(text[0], text[1])) {
    if (bits_ == 0) throw "not a piece code";
  }
  consteval PieceCode(const char (&)[1]) {}  // NOLINT: "" is the empty square

  // The code for two letters typed at run time; nullopt for anything else.
  static std::optional<PieceCode> FromText(std::string_view text);

  constexpr bool operator==(const PieceCode&) const = default;

  constexpr bool IsEmpty() const { return bits_ == 0; }
  constexpr bool IsWhite() const { return (bits_ & kWhiteBit) != 0; }
  constexpr bool IsBlack() const { return (bits_ & kBlackBit) != 0; }
  constexpr bool HasColourBit(std::uint8_t colour_bit) const {
    return (bits_ & colour_bit) != 0;
  }
  constexpr PieceKind Kind() const { return static_cast<PieceKind>(bits_ & kKindBits); }
  // The colour of the piece on a square that is not empty.
  constexpr Colour ColourOf() const { return IsWhite() ? Colour::kWhite : Colour::kBlack; }
  // The first letter of the code's text: 't', 'c', 'a', 'd', 'r', 'p', or
  // '\0' for an empty square. For texts (the test kit's positions).
  constexpr char KindLetter() const { return kKindLetters[KindIndex(Kind())]; }
  // The two letters, or "" for an empty square.
  std::string_view Text() const;
  constexpr std::uint8_t Bits() const { return bits_; }

 private:
  static constexpr char kKindLetters[kPieceKinds] = {'\0', 't', 'c', 'a', 'd', 'r', 'p'};
  static constexpr std::uint8_t Encode(char kind, char colour) {
    for (int k = 1; k < kPieceKinds; ++k) {
      if (kKindLetters[k] != kind) continue;
      if (colour == 'b') return PieceCode(static_cast<PieceKind>(k), Colour::kWhite).bits_;
      if (colour == 'n') return PieceCode(static_cast<PieceKind>(k), Colour::kBlack).bits_;
    }
    return 0;
  }
  std::uint8_t bits_ = 0;
};

// Files and ranks run 1..8; index 0 is unused so that the code reads like the
// rules: Board[file][rank].
using Board = std::array<std::array<PieceCode, 9>, 9>;
static_assert(sizeof(PieceCode) == 1 && sizeof(Board) == 81);

constexpr bool OnBoard(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }

// What one colour's pieces are called and where they stand and go: the code
// of each kind, the colour bit of its own and of the enemy's pieces, the
// direction its pawns move and its ranks.
template <Colour C>
struct ColourTraits {
  static constexpr bool kIsWhite = C == Colour::kWhite;
  static constexpr std::uint8_t kOwnBit = kIsWhite ? PieceCode::kWhiteBit : PieceCode::kBlackBit;
  static constexpr std::uint8_t kEnemyBit = kIsWhite ? PieceCode::kBlackBit : PieceCode::kWhiteBit;
  static constexpr PieceCode kRook{PieceKind::kRook, C};
  static constexpr PieceCode kKnight{PieceKind::kKnight, C};
  static constexpr PieceCode kBishop{PieceKind::kBishop, C};
  static constexpr PieceCode kQueen{PieceKind::kQueen, C};
  static constexpr PieceCode kKing{PieceKind::kKing, C};
  static constexpr PieceCode kPawn{PieceKind::kPawn, C};
  static constexpr int kForward = kIsWhite ? +1 : -1;  // a pawn's rank step
  static constexpr int kBackRank = kIsWhite ? 1 : 8;   // king and rooks start here
  static constexpr int kStartRank = kIsWhite ? 2 : 7;  // pawns start here
  static constexpr int kDoubleRank = kIsWhite ? 4 : 5; // a pawn's double step ends here
  static constexpr int kLastRank = kIsWhite ? 8 : 1;   // a pawn arriving here becomes a queen
};

// A square as one number 0..63, file by file: 8 * (file - 1) + (rank - 1),
// so a1 is 0, a8 is 7, h1 is 56 and h8 is 63. This is the order in which
// the board is scanned (file by file, each file from rank 1 up), and a
// square's bit in a 64-bit set of squares.
using Square = int;

constexpr Square SquareOf(int file, int rank) { return 8 * (file - 1) + (rank - 1); }
// Squares are never negative: shifts and masks serve for the division.
constexpr int FileOf(Square square) { return (square >> 3) + 1; }
constexpr int RankOf(Square square) { return (square & 7) + 1; }
// No square: where a square may be named or not (the second square an en
// passant capture empties).
inline constexpr Square kNoSquare = -1;

// A board's 81 bytes run file by file: square (file, rank) is byte
// 9 * file + rank, so a step of one rank is one byte and a step of one file
// nine. File 0 and rank 0 are unused and always empty. Code that reads a
// board as bytes (the king tests, the leaf's board reader) turns a square
// into its byte here and nowhere else.
constexpr int ByteOf(Square square) { return 9 * FileOf(square) + RankOf(square); }
// The square whose byte is `byte` (a byte of file 1..8 and rank 1..8).
constexpr Square SquareOfByte(int byte) { return SquareOf(byte / 9, byte % 9); }

// A move as one number whose four decimal digits are its from-file,
// from-rank, to-file and to-rank: g1-f3 is 7163. The code names the two
// squares and nothing else; a typed line that names no square gives a code
// with a 0 or 9 among its digits, which no move has.
using MoveCode = i16;

constexpr MoveCode MakeMoveCode(int from_file, int from_rank, int to_file, int to_rank) {
  return static_cast<MoveCode>(from_file * 1000 + from_rank * 100 + to_file * 10 + to_rank);
}

// The four digits of a code. Codes the game forms are never negative; the
// digits of a negative one come out negative.
struct MoveSquares {
  int from_file, from_rank, to_file, to_rank;
};

constexpr MoveSquares DecodeMoveCode(MoveCode code) {
  return {code / 1000 % 10, code / 100 % 10, code / 10 % 10, code % 10};
}

// "G1F3" for 7163: file letters from the first and third digits, ranks as
// they are ('?' for a file digit that names no file).
std::string MoveCodeText(MoveCode code);

// What kind of move a legal move is, which says how it is played.
enum class MoveKind : std::uint8_t {
  kPieceMove,         // a piece other than a pawn to an empty square
  kPieceCapture,      // a piece other than a pawn takes the piece on its square
  kPush,              // a pawn one square forward to an empty square
  kPawnCapture,       // a pawn one square diagonally forward, taking a piece
  kPushPromotion,     // a push onto the last rank: the pawn becomes a queen
  kCapturePromotion,  // a pawn capture onto the last rank: the pawn becomes a queen
  kDoubleStep,        // a pawn two squares forward from its starting rank
  kCastleA,           // castling towards the a-file
  kCastleH,           // castling towards the h-file
  kEnPassant,         // a pawn takes a pawn that has just passed it with a double step
};

// A legal move as the generation pass found it: enough to play it.
struct TriedMove {
  MoveCode code = 0;
  MoveKind kind = MoveKind::kPieceMove;
  std::int8_t from = 0, to = 0;  // Squares; for castling, the king's
  std::int8_t captured = 0;      // en passant: the Square of the pawn taken
};

// Whether the move advances a pawn, which starts the fifty-move count again.
constexpr bool IsPawnAdvance(MoveKind kind) {
  return kind == MoveKind::kPush || kind == MoveKind::kPushPromotion || kind == MoveKind::kDoubleStep;
}

// One step across the board, (file step, rank step); "up" is towards rank 8.
struct Direction {
  int file;
  int rank;
};

inline constexpr Direction kUp{0, 1}, kDown{0, -1}, kRight{1, 0}, kLeft{-1, 0};
inline constexpr Direction kUpRight{1, 1}, kUpLeft{-1, 1}, kDownRight{1, -1}, kDownLeft{-1, -1};

// The eight lines from a square: the four straight ones, then the four
// diagonals.
inline constexpr Direction kLines[8] = {kUp, kRight, kDown, kLeft, kUpRight, kUpLeft, kDownRight, kDownLeft};
constexpr bool IsDiagonal(Direction d) { return d.file != 0 && d.rank != 0; }

// How far apart in bytes two squares one step `d` apart are.
constexpr int ByteStep(Direction d) { return ByteOf(SquareOf(2 + d.file, 2 + d.rank)) - ByteOf(SquareOf(2, 2)); }

// The knight's eight jumps, in the order every part of the game visits them.
inline constexpr Direction kKnightJumps[8] = {{-2, 1}, {-1, 2}, {1, 2},   {2, 1},
                                              {2, -1}, {1, -2}, {-1, -2}, {-2, -1}};

// How many steps along the line `d` (a step of at most one file and one
// rank) stay on the board from the square (file, rank). Counted without a
// loop, since the generation pass asks it for every ray it walks.
constexpr int StepsToEdge(int file, int rank, Direction d) {
  const int file_room = d.file > 0 ? 8 - file : d.file < 0 ? file - 1 : 8;
  const int rank_room = d.rank > 0 ? 8 - rank : d.rank < 0 ? rank - 1 : 8;
  return file_room < rank_room ? file_room : rank_room;
}

// The weights of the kinds, as tables in PieceKind's order: none, rook,
// knight, bishop, queen, king, pawn.
//
// A leaf's material: queen 9, rook 5, bishop and knight 3, pawn 1, king 0.
inline constexpr int kMaterialWeights[kPieceKinds] = {0, 5, 3, 3, 9, 0, 1};
constexpr int MaterialWeight(PieceKind kind) { return kMaterialWeights[KindIndex(kind)]; }

// Mating material, for the draw test on the game's board and for the draw
// pair of a candidate: knight 4, bishop 5, rook, queen and pawn 10, king 0.
// A side whose pieces weigh less than 10 (a lone minor piece, two knights,
// bishop and knight) cannot force mate.
inline constexpr int kMatingWeights[kPieceKinds] = {0, 10, 4, 5, 10, 0, 10};
inline constexpr int kEnoughMaterial = 10;

constexpr int MatingWeight(PieceCode code) { return kMatingWeights[KindIndex(code.Kind())]; }

// True when neither side on `board` has mating material.
constexpr bool NeitherSideCanMate(const Board& board) {
  int white = 0, black = 0;
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const PieceCode code = board[file][rank];
      (code.IsWhite() ? white : black) += MatingWeight(code);
    }
  return white < kEnoughMaterial && black < kEnoughMaterial;
}

// A score pair (material, positional), seen from White's side and compared
// material first.
struct ScorePair {
  i16 material;
  i16 positional;
  constexpr bool operator==(const ScorePair&) const = default;
};

// Whether `a` is strictly below `b`: lower material, or equal material and a
// lower positional score (both signed).
constexpr bool Below(ScorePair a, ScorePair b) {
  return a.material < b.material || (a.material == b.material && a.positional < b.positional);
}

constexpr ScorePair Negated(ScorePair pair) {
  return {static_cast<i16>(-pair.material), static_cast<i16>(-pair.positional)};
}

// The start of a candidate's running minimum over Black's replies: above
// every pair a leaf can score, so the first reply always replaces it. One
// side's pieces weigh at most 103 (nine queens, two rooks, two bishops, two
// knights). White's at most 16 pieces each reach fewer than 64 squares, and
// a square scores at most 14 towards the enemy king, so the positional score
// stays below 16 * 64 * 14 = 14336.
inline constexpr ScorePair kMinimumStart{103, 14336};
// A candidate after which Black is checkmated.
inline constexpr ScorePair kMatesBlack{102, 0};
// A candidate that stalemates Black or leaves neither side mating material.
inline constexpr ScorePair kDrawn{0, 0};

}  // namespace chess
