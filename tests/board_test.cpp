// The board's vocabulary: piece codes, squares and their bytes, move codes,
// the walk to the edge, the colours' traits and the order of score pairs;
// the record of moves that keeps the last few full moves.
#include <gtest/gtest.h>

#include <vector>

#include "game/board.h"
#include "game/state.h"

namespace chess {
namespace {

TEST(PieceCodes, LettersKindAndColour) {
  struct Case {
    const char* text;
    bool valid;
    char kind, colour;
    PieceKind piece_kind;
  };
  using enum PieceKind;
  // The refused rows each break one rule: an unknown kind letter, an unknown colour letter, a text
  // too short or too long, the two letters swapped, and upper case.
  const Case cases[] = {
      {"tb", true, 't', 'b', kRook},   {"cb", true, 'c', 'b', kKnight}, {"ab", true, 'a', 'b', kBishop},
      {"db", true, 'd', 'b', kQueen},  {"rb", true, 'r', 'b', kKing},   {"pb", true, 'p', 'b', kPawn},
      {"tn", true, 't', 'n', kRook},   {"cn", true, 'c', 'n', kKnight}, {"an", true, 'a', 'n', kBishop},
      {"dn", true, 'd', 'n', kQueen},  {"rn", true, 'r', 'n', kKing},   {"pn", true, 'p', 'n', kPawn},
      {"xb", false, 0, 0, kNone},      {"tw", false, 0, 0, kNone},      {"t", false, 0, 0, kNone},
      {"tbn", false, 0, 0, kNone},     {"bt", false, 0, 0, kNone},      {"TB", false, 0, 0, kNone},
      {"", true, 0, 0, kNone}};  // "" is the empty square
  for (const Case& c : cases) {
    const std::optional<PieceCode> code = PieceCode::FromText(c.text);
    ASSERT_EQ(code.has_value(), c.valid) << c.text;
    // A refused text has no code to dereference, so its row ends with the validity check.
    if (!code) continue;
    EXPECT_EQ(code->KindLetter(), c.kind) << c.text;
    EXPECT_EQ(code->Kind(), c.piece_kind) << c.text;
    EXPECT_EQ(code->IsWhite(), c.colour == 'b') << c.text;
    EXPECT_EQ(code->IsBlack(), c.colour == 'n') << c.text;
    EXPECT_EQ(code->Text(), c.text);
    // The empty square has neither kind nor colour, so it cannot be rebuilt from the pair as the
    // other codes are below.
    if (code->IsEmpty()) continue;
    // The same code made from its kind and colour.
    EXPECT_EQ(PieceCode(c.piece_kind, c.colour == 'b' ? Colour::kWhite : Colour::kBlack), *code) << c.text;
    EXPECT_EQ(code->ColourOf(), c.colour == 'b' ? Colour::kWhite : Colour::kBlack) << c.text;
  }
  EXPECT_TRUE(PieceCode("").IsEmpty());
  EXPECT_EQ(PieceCode("").Text(), "");
  EXPECT_FALSE(PieceCode("").IsWhite() || PieceCode("").IsBlack());
}

// Numbers run up the ranks of one file before going to the next, so a square is (file - 1) * 8 +
// (rank - 1): h1 is 7 * 8 + 0 = 56.
TEST(Squares, NumberFileRankAndByteAgree) {
  EXPECT_EQ(SquareOf(1, 1), 0);  // a1
  EXPECT_EQ(SquareOf(1, 8), 7);  // a8
  EXPECT_EQ(SquareOf(8, 1), 56);  // h1
  EXPECT_EQ(SquareOf(8, 8), 63);  // h8
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const Square square = SquareOf(file, rank);
      EXPECT_EQ(FileOf(square), file);
      EXPECT_EQ(RankOf(square), rank);
      EXPECT_EQ(SquareOfByte(ByteOf(square)), square);
    }
}

// The byte is the square's place in the board's memory, and a step along a
// line is the same byte offset from every square it stays on the board from.
TEST(Squares, BytesAreTheBoardsMemory) {
  const Board board{};
  const auto* base = reinterpret_cast<const unsigned char*>(&board);
  for (Square square = 0; square < 64; ++square) {
    const int file = FileOf(square), rank = RankOf(square);
    // Files and ranks are indexed from 1 in a 9 by 9 array of one-byte codes, so e4 lies at byte 5
    // * 9 + 4 = 49. King safety reads boards through these offsets and depends on this layout.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&board[file][rank]) - base, ByteOf(square));
    for (const Direction d : kLines) {
      // A step off the board has no target square to compare. Where it stays on, one file to the
      // right is 9 bytes and one rank up is 1.
      if (!OnBoard(file + d.file, rank + d.rank)) continue;
      EXPECT_EQ(ByteOf(SquareOf(file + d.file, rank + d.rank)) - ByteOf(square), ByteStep(d));
    }
  }
}

TEST(MoveCodes, DigitsAndDisplay) {
  // The four decimal digits are from-file, from-rank, to-file and to-rank, so g1 to f3 is 7, 1, 6,
  // 3.
  EXPECT_EQ(MakeMoveCode(7, 1, 6, 3), 7163);
  const MoveSquares squares = DecodeMoveCode(5755);
  EXPECT_EQ(squares.from_file, 5);
  EXPECT_EQ(squares.from_rank, 7);
  EXPECT_EQ(squares.to_file, 5);
  EXPECT_EQ(squares.to_rank, 5);
  EXPECT_EQ(MoveCodeText(7163), "G1F3");
  EXPECT_EQ(MoveCodeText(5254), "E2E4");
  EXPECT_EQ(MoveCodeText(1118), "A1A8");
  EXPECT_EQ(MoveCodeText(8881), "H8H1");
}

// The rays' length to the edge, counted without walking, against a walk
// square by square from every square along every line.
TEST(Rays, StepsToEdgeIsTheLastStepStillOnTheBoard) {
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank)
      for (const Direction d : kLines) {
        // The walk tests the square one step further than it has counted, so it stops on the last
        // square inside. From e4 up and to the right it counts f5, g6 and h7, and gives 3.
        int walked = 0;
        while (OnBoard(file + (walked + 1) * d.file, rank + (walked + 1) * d.rank)) ++walked;
        EXPECT_EQ(StepsToEdge(file, rank, d), walked) << file << "," << rank << " along " << d.file << "," << d.rank;
      }
}

TEST(Colours, TraitsMirrorEachOther) {
  using White = ColourTraits<Colour::kWhite>;
  using Black = ColourTraits<Colour::kBlack>;
  EXPECT_EQ(Opponent(Colour::kWhite), Colour::kBlack);
  EXPECT_EQ(Opponent(Colour::kBlack), Colour::kWhite);
  EXPECT_EQ(White::kForward, -Black::kForward);
  // Mirrored ranks add up to 9, as rank r for one side is rank 9 - r for the other: start ranks 2
  // and 7, double-step ranks 4 and 5.
  EXPECT_EQ(White::kBackRank + Black::kBackRank, 9);
  EXPECT_EQ(White::kStartRank + Black::kStartRank, 9);
  EXPECT_EQ(White::kDoubleRank + Black::kDoubleRank, 9);
  EXPECT_EQ(White::kLastRank, Black::kBackRank);
  // Checking White alone is enough: with the sums above and the opposite forward steps, the same
  // relation follows for Black, 7 - 2 = 5.
  EXPECT_EQ(White::kDoubleRank, White::kStartRank + 2 * White::kForward);
  const PieceCode white[] = {White::kRook, White::kKnight, White::kBishop, White::kQueen, White::kKing, White::kPawn};
  const PieceCode black[] = {Black::kRook, Black::kKnight, Black::kBishop, Black::kQueen, Black::kKing, Black::kPawn};
  for (int k = 0; k < 6; ++k) {
    // The bit that marks a side's own pieces must be the one its opponent looks for as enemy, so
    // each piece is tested from both sides.
    EXPECT_TRUE(white[k].HasColourBit(White::kOwnBit) && black[k].HasColourBit(White::kEnemyBit));
    EXPECT_TRUE(black[k].HasColourBit(Black::kOwnBit) && white[k].HasColourBit(Black::kEnemyBit));
    EXPECT_EQ(white[k].KindLetter(), black[k].KindLetter());
    // The letters follow the order of the two arrays above; reordering one means reordering all
    // three.
    EXPECT_EQ(white[k].KindLetter(), "tcadrp"[k]);
    EXPECT_EQ(white[k].Kind(), black[k].Kind());
    EXPECT_TRUE(white[k].IsWhite() && black[k].IsBlack());
  }
}

TEST(ScorePairs, BelowIsMaterialFirstThenPositionalAndStrict) {
  struct Case {
    ScorePair a, b;
    bool below;
  };
  // The large positional values show that they never outweigh material: (1, 900) is below (2,
  // -900). Equal pairs are not below each other, so a tie leaves a running minimum unchanged. The
  // last row pair checks the special scores: a mate of Black must still be able to lower the
  // starting minimum.
  const Case cases[] = {
      {{1, 900}, {2, -900}, true},   {{2, -900}, {1, 900}, false}, {{3, 4}, {3, 5}, true},
      {{3, 5}, {3, 5}, false},       {{-1, 0}, {0, -5}, true},     {{0, -5}, {-1, 0}, false},
      {kMatesBlack, kMinimumStart, true}, {Negated(kMinimumStart), kDrawn, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Below(c.a, c.b), c.below) << c.a.material << "," << c.a.positional << " vs " << c.b.material << ","
                                        << c.b.positional;
}

// A long game written into the record as the cycle writes it (White's entry,
// then Black's attempts) reads back, at every move, as a full record would
// for every move the rules look at, and as 0 for entries not yet written.
TEST(MoveRecords, TheLastMovesReadAsAFullRecord) {
  constexpr int kKept = MoveRecord::kRecordMoves;
  MoveRecord record;
  const MoveRecord& reader = record;
  std::vector<MovePair> full(2001);
  EXPECT_EQ(reader[0].White, 0);
  EXPECT_EQ(reader[0].Black, 0);
  for (int n = 1; n <= 2000; ++n) {
    const auto white = static_cast<MoveCode>(1000 + n % 7919);
    const auto black = static_cast<MoveCode>(-n);
    record[n].White = white;
    full[static_cast<std::size_t>(n)].White = white;
    ASSERT_EQ(reader[n].Black, 0) << "Black's entry of move " << n << " before Black's attempt";
    record[n].Black = 1234;  // a refused attempt, then the move played
    record[n].Black = black;
    full[static_cast<std::size_t>(n)].Black = black;
    for (int back = 0; back < kKept && n - back >= 0; ++back) {
      const MovePair& kept = reader[n - back];
      ASSERT_EQ(kept.White, full[static_cast<std::size_t>(n - back)].White) << "move " << n - back << " at " << n;
      ASSERT_EQ(kept.Black, full[static_cast<std::size_t>(n - back)].Black) << "move " << n - back << " at " << n;
    }
    if (n >= kKept) {
      ASSERT_EQ(reader[n - kKept].White, 0) << "move " << n - kKept << " is no longer kept at " << n;
    }
    ASSERT_EQ(reader[n + 1].White, 0);
  }
}

}  // namespace
}  // namespace chess
