// Whole games through the real game cycle on the scripted console: the seven
// result lines, the order of the end-of-game rules, the fifty-move count,
// repetition, and a game from the standard position to its result.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/scripted.h"
#include "eval/panel.h"
#include "game/cycle.h"
#include "game/endgame.h"
#include "game/screen.h"
#include "tests/support/generated_moves.h"
#include "tests/support/position.h"

namespace chess {
namespace {

// Plays Black: the lines of a script, repeated, or (with no script) Black's
// first legal move. Ends the input after `cap` moves.
class BlackPlayer : public testing::PlayerBackend {
 public:
  explicit BlackPlayer(std::vector<std::string> script = {}, int cap = 400)
      : script_(std::move(script)), cap_(cap) {}

  int moves() const { return moves_; }
  // White's move at each of Black's prompts, from the first (the record keeps
  // only the last few moves, so the player keeps the whole game's).
  const std::vector<int>& white_moves() const { return white_moves_; }
  // The game whose Black this player is.
  void Watch(const GameState& game) { game_ = &game; }

  virtual void OnPrompt() {}

 protected:
  bool NextLine(std::string& line) override {
    if (moves_ >= cap_) return false;
    ++moves_;
    if (game_ != nullptr) white_moves_.push_back(game_->GameRecord[game_->MoveNumber].White);
    OnPrompt();
    if (!script_.empty()) {
      line = script_[next_++ % script_.size()];
    } else {
      const std::vector<int> codes = testing::GeneratedBlackMoves(*game_);
      line = codes.empty() ? "" : testing::MoveText(codes.front());
    }
    return true;
  }

 private:
  std::vector<std::string> script_;
  std::size_t next_ = 0;
  int cap_;
  int moves_ = 0;
  std::vector<int> white_moves_;
  const GameState* game_ = nullptr;
};

struct Ending {
  console::ProgramExit exit;
  std::string check_row;
  std::string result_row;
  std::string prompt_row;
  std::uint64_t beeps = 0;  // the game's beeps
};

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Plays `game` to its end; Black is `black`.
Ending Play(GameState& game, BlackPlayer& black) {
  black.Watch(game);
  console::Console console(black);
  Ending ending;
  ending.exit = ContinueGame(game, console);
  ending.check_row = Trimmed(console.screen.RowText(kCheckRow));
  ending.result_row = Trimmed(console.screen.RowText(kResultRow));
  ending.prompt_row = Trimmed(console.screen.RowText(kPromptRow));
  ending.beeps = console.screen.Beeps();
  return ending;
}

// Plays `game` from a position, White to move, with the first cycle numbered
// `first_move` (never 1, which would force g1-f3).
Ending PlayFrom(GameState& game, const char* fen, BlackPlayer& black, int first_move = 2) {
  game = testing::GameFromFen(fen);
  game.MoveNumber = static_cast<i16>(first_move - 1);
  return Play(game, black);
}

struct ResultCase {
  const char* name;
  const char* fen;
  std::vector<std::string> black;
  const char* result;
  bool check;
  int last_move;  // MoveNumber when the game ended
};

class ResultLines : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultLines, ReachedThroughTheCycle) {
  const ResultCase& c = GetParam();
  BlackPlayer black(c.black);
  GameState game;
  const Ending ending = PlayFrom(game, c.fen, black);
  EXPECT_EQ(ending.exit.status, 0);
  EXPECT_EQ(ending.result_row, c.result);
  EXPECT_EQ(ending.check_row, c.check ? "CHECK!" : "");
  EXPECT_EQ(game.MoveNumber, c.last_move);
  // The program ends right after the result line; the prompt is never written.
  EXPECT_EQ(ending.prompt_row, "");
}

// The fortress: Black's king on b7 guards its rook, which walks a8-b8-c8 (or
// a8-b8 for the repetition); White's lone king can capture nothing.
const std::vector<std::string> kRookWalk = {"a8b8", "b8c8", "c8a8"};

INSTANTIATE_TEST_SUITE_P(
    Seven, ResultLines,
    ::testing::Values(
        ResultCase{"WhiteMated", "k7/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", {}, kWhiteMatedMessage, true, 2},
        ResultCase{"WhiteStalemated", "k7/8/8/8/8/1q6/8/K7 w - - 0 1", {}, kWhiteStalematedMessage, false, 2},
        ResultCase{"BlackMated", "7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", {}, kBlackMatedMessage, true, 2},
        ResultCase{"BlackStalemated", "8/8/8/8/8/8/4K2p/7k w - - 0 1", {}, kBlackStalematedMessage, false, 2},
        ResultCase{"Insufficient", "4k3/8/8/8/8/8/8/2b1K1N1 w - - 0 1", {}, kInsufficientMessage, false, 2},
        ResultCase{"FiftyMoves", "r7/1k6/8/8/8/8/8/7K w - - 0 1", kRookWalk, kFiftyMovesMessage, false, 51},
        ResultCase{"Repetition", "r7/1k6/8/8/8/8/8/7K w - - 0 1", {"a8b8", "b8a8"}, kRepetitionMessage, false, 7},
        // The order of the rules: a stalemate with insufficient material is a stalemate.
        ResultCase{"StalemateBeforeMaterial", "8/8/8/8/8/8/2k5/K1n5 w - - 0 1", {}, kWhiteStalematedMessage, false, 2}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST(EndOfGame, BlackStalematedAfterWhitesOnlyGoodMove) {
  BlackPlayer black;
  GameState game;
  PlayFrom(game, "8/8/8/8/8/8/4K2p/7k w - - 0 1", black);
  EXPECT_EQ(game.GameRecord[2].White, 5262);  // Ke2-f2
  EXPECT_EQ(black.moves(), 0);
}

TEST(EndOfGame, RepetitionOnlyBeforeBlacksMove) {
  BlackPlayer black({"a8b8", "b8a8"});
  GameState game;
  PlayFrom(game, "r7/1k6/8/8/8/8/8/7K w - - 0 1", black);
  // White's move 7 was chosen and played: the test before White's move 7 did not apply.
  EXPECT_NE(game.GameRecord[7].White, 0);
  EXPECT_EQ(game.GameRecord[7].White, game.GameRecord[5].White);
  EXPECT_EQ(black.moves(), 5);
}

TEST(FiftyMoves, CaptureByWhiteIsCountedFromItsMove) {
  // White's king takes the knight on g2 at move 2; the draw comes before White's move 52.
  BlackPlayer black(kRookWalk);
  GameState game;
  const Ending ending = PlayFrom(game, "r7/1k6/8/8/8/8/6n1/7K w - - 0 1", black);
  ASSERT_FALSE(black.white_moves().empty());
  EXPECT_EQ(black.white_moves().front(), 8172);
  EXPECT_EQ(ending.result_row, kFiftyMovesMessage);
  EXPECT_EQ(game.MoveNumber, 52);
  EXPECT_EQ(game.GameRecord[52].White, 0);
  EXPECT_EQ(game.PieceCount, 3);
}

TEST(FiftyMoves, CaptureByBlackIsCountedFromTheNextCycle) {
  // As after a capture by Black at move 1: the board holds one piece fewer than
  // the last count, and QuietMoves holds an older count.
  BlackPlayer black(kRookWalk);
  GameState game = testing::GameFromFen("r7/1k6/8/8/8/8/8/7K w - - 0 1");
  game.PieceCount = 4;
  game.QuietMoves = 30;
  game.MoveNumber = 1;
  const Ending ending = Play(game, black);
  EXPECT_EQ(ending.result_row, kFiftyMovesMessage);
  EXPECT_EQ(game.MoveNumber, 1 + 51);
  EXPECT_EQ(game.GameRecord[52].White, 0);
}

TEST(FiftyMoves, PawnStepResetsTheCount) {
  // 48 quiet moves so far: without Black's pawn step at move 2 the draw would come
  // before White's move 3.
  BlackPlayer black({"h7h6", "a8b8", "b8c8", "c8a8"}, 3);
  GameState game = testing::GameFromFen("r7/1k5p/8/8/8/8/8/7K w - - 0 1");
  game.QuietMoves = 48;
  game.MoveNumber = 1;
  const Ending ending = Play(game, black);
  EXPECT_EQ(ending.exit.status, console::kExitEndOfInput);
  EXPECT_EQ(ending.result_row, "");
  EXPECT_EQ(game.MoveNumber, 5);
  EXPECT_EQ(game.QuietMoves, 3);
}

struct MaterialCase {
  const char* fen;
  bool drawn;
};

class MaterialTable : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialTable, InsufficientWhenBothSidesAreBelowTen) {
  GameState game = testing::GameFromFen(GetParam().fen);
  const GameResult result = TestDrawRules(game);
  EXPECT_EQ(result.has_value(), GetParam().drawn);
  if (result) {
    EXPECT_EQ(*result, kInsufficientMessage);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weights, MaterialTable,
    ::testing::Values(MaterialCase{"4k3/8/8/8/8/8/8/2b1K1N1 w - - 0 1", true},   // knight against bishop
                      MaterialCase{"4k3/8/8/8/8/8/8/2B1K1N1 w - - 0 1", true},   // bishop and knight
                      MaterialCase{"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", true},   // two knights
                      MaterialCase{"4k3/8/8/8/8/8/8/n1B1K1N1 w - - 0 1", true},  // bishop and knight against a knight
                      MaterialCase{"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},   // two bishops
                      MaterialCase{"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", false},     // a single pawn
                      MaterialCase{"4k3/p7/8/8/8/8/8/4K3 w - - 0 1", false},     // Black's pawn
                      MaterialCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},       // bare kings
                      MaterialCase{"4kr2/8/8/8/8/8/8/4K3 w - - 0 1", false}));   // a rook

TEST(EndOfGame, InsufficientMaterialBeforeFiftyMoves) {
  GameState game = testing::GameFromFen("4k3/8/8/8/8/8/8/2b1K1N1 w - - 0 1");
  game.QuietMoves = 50;
  EXPECT_EQ(TestDrawRules(game), GameResult(kInsufficientMessage));
}

struct RepetitionCase {
  std::vector<std::pair<int, int>> moves;  // White, Black of moves 1, 2, ...
  int move_number;
  bool before_white;
  bool drawn;
};

class Repetition : public ::testing::TestWithParam<RepetitionCase> {};

// Each case as written, and again late in a long game (the record keeps only
// the last few moves, in slots that a long game has reused many times).
TEST_P(Repetition, ComparesMoveCodes) {
  for (const int earlier : {0, 4093, 32750 - GetParam().move_number}) {
    GameState game;
    for (int move = 1; move <= earlier; ++move) game.GameRecord[move] = MovePair{1111, 2222};
    for (std::size_t i = 0; i < GetParam().moves.size(); ++i)
      game.GameRecord[earlier + static_cast<int>(i) + 1] = MovePair{static_cast<i16>(GetParam().moves[i].first),
                                                                    static_cast<i16>(GetParam().moves[i].second)};
    game.MoveNumber = static_cast<i16>(earlier + GetParam().move_number);
    const GameResult result =
        GetParam().before_white ? TestRepetitionBeforeWhite(game) : TestRepetitionBeforeBlack(game);
    EXPECT_EQ(result, GetParam().drawn ? GameResult(kRepetitionMessage) : std::nullopt) << earlier << " moves before";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Repetition,
    ::testing::Values(
        // g1f3 f3g1 g1f3 f3g1 against b8c6 c6b8 b8c6 c6b8: drawn before White's move 5.
        RepetitionCase{{{7163, 2836}, {6371, 3628}, {7163, 2836}, {6371, 3628}}, 5, true, true},
        RepetitionCase{{{7163, 2836}, {6371, 3628}, {7163, 2836}, {6371, 3628}}, 4, true, false},
        // g1f3 b1c3 c3b1 b1c3 c3b1 against g8f6 f6g8 g8f6 f6g8: not before White's move 5 ...
        RepetitionCase{{{7163, 7866}, {2133, 6678}, {3321, 7866}, {2133, 6678}}, 5, true, false},
        // ... but before Black's move 5.
        RepetitionCase{{{7163, 7866}, {2133, 6678}, {3321, 7866}, {2133, 6678}, {3321, 0}}, 5, false, true},
        RepetitionCase{{{7163, 7866}, {2133, 6678}, {3321, 7866}, {2133, 6678}}, 4, false, false}));

// Black always plays its first legal move, so the game is fixed: from move
// 12 both sides move one piece to and fro, and the game is drawn by
// repetition before Black's move 15. No move gives check, so the beeps are
// the two redraws of each of the 15 cycles.
TEST(WholeGame, FromTheStandardPositionToAResultLine) {
  BlackPlayer black;
  GameState game;
  SetUpGame(game);
  const Ending ending = Play(game, black);
  ASSERT_EQ(ending.exit.status, 0) << ending.exit.message;
  EXPECT_EQ(ending.result_row, kRepetitionMessage);
  EXPECT_EQ(ending.check_row, "");
  ASSERT_FALSE(black.white_moves().empty());
  EXPECT_EQ(black.white_moves().front(), 7163);
  EXPECT_EQ(game.MoveNumber, 15);
  EXPECT_NE(game.GameRecord[15].White, 0);  // ended after White's move 15
  EXPECT_EQ(black.moves(), 14);
  EXPECT_EQ(ending.beeps, 30U);
}

// One cycle from the set-up: the search's table holds the fixed first move
// in row 15, which the cycle plays, and Black's typed line is played from
// the probe's table.
TEST(OneCycle, WhitePlaysFromItsSearchAndBlackFromItsProbe) {
  BlackPlayer black({"e7e5"}, 1);
  console::Console console(black);
  StatisticsPanel panel(console);
  GameState game;
  SetUpGame(game);
  const WhiteSearch search = SearchWhiteMoves(game, panel);
  EXPECT_EQ(search.candidates.Count(), 20);
  EXPECT_EQ(search.statistics.PositionsAnalysed, 400);
  EXPECT_EQ(search.candidates.RowAt(15).CandMove.code, 7163);
  std::string line;
  ASSERT_FALSE(RunCycle(game, console, line).has_value());
  EXPECT_EQ(game.GameRecord[1].White, 7163);
  EXPECT_EQ(game.GameRecord[1].Black, 5755);
  EXPECT_EQ(testing::BoardFen(game.GameBoard), "rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R");
  EXPECT_EQ(game.QuietMoves, 0);  // Black's double step
}

}  // namespace
}  // namespace chess
