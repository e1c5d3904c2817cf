// Black's move entry: typed lines, the codes they give, and whether they play.
#include <gtest/gtest.h>

#include "tests/support/scripted.h"
#include "game/entry.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
#include "tests/support/position.h"

namespace chess {
namespace {

// Position after White's g1f3 with Black to move, so e7e5 is playable while e8g8 is still blocked
// by the bishop on f8 and the knight on g8.
constexpr const char* kAfterG1F3 = "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1";

struct EntryCase {
  std::string typed;
  int code;
};

class Decoding : public ::testing::TestWithParam<EntryCase> {};

// Checks decoding alone, with no board, so a code here need not be a playable move.
TEST_P(Decoding, LineGivesCode) {
  EXPECT_EQ(DecodeEntryText(GetParam().typed), GetParam().code);
}

// The code is from-file, from-rank, to-file and to-rank as four decimal digits. The first three
// come from the first three characters after leading blanks, the to-rank from the last character
// before trailing blanks; a character that does not fit gives 0. So "e7-e5" reads e, 7, "-", 5 and
// gives 5705, and "e7" reuses its 7 as the last digit: 5707. Only spaces and tabs are trimmed, so
// a trailing "\r" becomes rank 0. The NUL case passes its length because the literal would
// otherwise stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Lines, Decoding,
    ::testing::Values(EntryCase{"e7e5", 5755}, EntryCase{"E7E5", 5755}, EntryCase{"e7E5", 5755},
                      EntryCase{"e7e55", 5755}, EntryCase{"e7-e5", 5705}, EntryCase{"x2y4", 204},
                      EntryCase{"e7", 5707}, EntryCase{"", 0}, EntryCase{"1", 1},
                      EntryCase{"  e7e5\t ", 5755}, EntryCase{"\te2e4", 5254}, EntryCase{"e7e5\r", 5750},
                      EntryCase{"i7e5", 755}, EntryCase{"e0e9", 5059}, EntryCase{"e7 e5", 5705},
                      EntryCase{"g8f6 and more text 6", 7866}, EntryCase{"  ", 0},
                      EntryCase{std::string("e7\0e5", 5), 5705}, EntryCase{"\x1b[A", 10},
                      EntryCase{"e\xc3\xa9" "7e5", 5005}, EntryCase{"a1" + std::string(100000, 'x') + "8", 1108},
                      // Both ends of the capital files: H is the h-file, I is no file.
                      EntryCase{"H7H5", 8785}, EntryCase{"A2H1", 1281}, EntryCase{"I7E5", 755}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return "line" + std::to_string(info.index); });

class Entering : public ::testing::Test {
 protected:
  // The move table is a snapshot of the position, so it is generated last, after the board,
  // White's recorded move and the castling rights are settled.
  void SetUp() override {
    ASSERT_TRUE(testing::LoadFen(kAfterG1F3, game_));
    game_.GameRecord[1].White = 7163;
    LoseCastlingRightsSeenAway(game_, Colour::kBlack);
    moves_ = GenerateBlackMoves(game_);  // the probe, which the entry looks each line up in
  }
  void Enter() { EnterBlackMove(game_, console_, moves_, line_); }

  // Declared before console_, which is constructed from it; members are initialised in this order.
  testing::ScriptedBackend backend_;
  console::Console console_{backend_};
  GameState game_;
  BlackMoveTable moves_;
  std::string line_;
};

TEST_F(Entering, RefusedLinesAskAgainAndChangeNothing) {
  // Seven refusals, then one legal move. "e7e6e4" decodes to 5754, a pawn step of three ranks.
  backend_.QueueLines({"e7-e5", "x2y4", "e7", "", "1", "e2e4", "e7e6e4", "E7E5"});
  const Board before = game_.GameBoard;
  Enter();
  EXPECT_EQ(backend_.Reads(), 8);
  EXPECT_EQ(game_.GameRecord[1].Black, 5755);
  Board expected = before;
  // Boards are indexed by file, then rank: e7 empties and e5 receives the pawn.
  expected[5][7] = "";
  expected[5][5] = "pn";
  EXPECT_EQ(game_.GameBoard, expected);
  EXPECT_EQ(game_.QuietMoves, 0);
  // The prompt is written over the earlier one on row 19.
  const auto& screen = console_.screen;
  EXPECT_EQ(screen.Text(19, 1, 36), "Black's Move (coordinate notation)? ");
  // The four typed characters cover only the start of the earlier "e7e6e4", whose last two stay on
  // the row.
  EXPECT_EQ(screen.Text(19, 37, 6), "E7E5e4");
}

TEST_F(Entering, RefusedEntryLeavesTheGameAsItWas) {
  backend_.QueueLines({"e7e4", "e8g8"});
  // A nonzero count, so that a wrong reset to 0 would show.
  game_.QuietMoves = 4;
  const GameState before = game_;
  EXPECT_THROW(Enter(), console::ProgramExit);  // input runs out after two refusals
  EXPECT_EQ(game_.GameBoard, before.GameBoard);
  EXPECT_EQ(game_.QuietMoves, 4);
  EXPECT_EQ(game_.BlackCastle.a_side, before.BlackCastle.a_side);
  EXPECT_EQ(game_.BlackCastle.h_side, before.BlackCastle.h_side);
  EXPECT_EQ(game_.GameRecord[1].White, 7163);
  EXPECT_EQ(game_.GameRecord[1].Black, 5878);  // the last attempt's code
}

TEST(EnteringPromotion, TheLastCharacterIsTheRankSoOnlyFourCharactersPromote) {
  // a2a1q reads its "q" as the to-rank (code 1210) and is refused; a2a1 makes a queen.
  GameState game = testing::GameFromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
  testing::ScriptedBackend backend;
  console::Console console(backend);
  const BlackMoveTable moves = GenerateBlackMoves(game);
  backend.QueueLines({"a2a1q", "a2a1"});
  std::string line;
  EnterBlackMove(game, console, moves, line);
  EXPECT_EQ(backend.Reads(), 2);
  EXPECT_EQ(testing::At(game.GameBoard, "a1"), "dn");
  EXPECT_EQ(testing::At(game.GameBoard, "a2"), "");
}

TEST_F(Entering, EndOfInputEndsTheProgram) {
  // No line is queued, so the first read already meets the end of input.
  try {
    Enter();
    FAIL() << "no exit";
  } catch (const console::ProgramExit& exit) {
    EXPECT_EQ(exit.status, console::kExitEndOfInput);
    EXPECT_FALSE(exit.message.empty());
  }
}

}  // namespace
}  // namespace chess
