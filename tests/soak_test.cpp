// Whole-game soak: many seeded games through the real game cycle, Black
// choosing uniformly at random among its legal moves at its own prompt.
// After every half-move the game's state is checked against an independent
// statement of the rules: the board, both kings, the move sets of both sides,
// the piece count and quiet-move counter, the castling rights, and finally
// that the game ends exactly when, and how, the end-of-game rules say.
//
// Most games start from the set-up. A few start from small positions (loaded
// as text and continued), where random play reaches what games from the
// set-up rarely do: promotions, castling on both sides, the fifty-move limit,
// stalemate and the material draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/cycle.h"
#include "game/endgame.h"
#include "game/screen.h"
#include "game/state.h"
#include "eval/search.h"
#include "movegen/generators.h"
#include "tests/support/generated_moves.h"
#include "tests/support/position.h"
#include "tests/support/reference_rules.h"
#include "tests/support/scripted.h"

namespace chess {
namespace {

using testing::ReferenceKingAttacked;
using testing::ReferenceLegalMoves;
using testing::ReferencePlay;
using testing::ReferencePosition;

constexpr int kMoveCap = 400;  // full moves; Black's prompt of this move ends the input
constexpr int kFirstWhiteMove = 7163;

// A fault found during a game; ends that game at once.
struct SoakFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string CodesText(const std::set<int>& codes) {
  std::string text;
  for (int code : codes) text += testing::MoveText(code) + " ";
  return text;
}


// Moves of note, counted to show what the games went through.
struct Events {
  long full_moves = 0, castlings = 0, en_passants = 0, promotions = 0;
  std::map<std::string, int> results;
};

// The search's steps without its panel: the candidate table alone counts here.
class IgnoringObserver final : public SearchObserver {
 public:
  void SearchStarted(SearchStatistics&) override {}
  void LeafSearched(SearchStatistics&) override {}
  void SearchEnded(SearchStatistics&) override {}
};

// One seeded game, seen from Black's chair. The game reads the clock first at
// the top of every cycle (after Black's move and the counter's increment) and
// calls ReadLine at Black's prompt (after White's move): the checks run there.
class SoakGame final : public testing::PlayerBackend {
 public:
  // Black of `game`, a game from the set-up.
  static SoakGame FromSetUp(std::uint32_t seed, const GameState& game) {
    return SoakGame(seed, game, testing::ReferenceStartingPosition());
  }

  // Black of `game`, a loaded position with White to move in the cycle
  // after MoveNumber.
  static SoakGame FromLoadedState(std::uint32_t seed, const GameState& game) {
    SoakGame soak(seed, game, testing::ReferenceOfGame(game, true, game.GameRecord[game.MoveNumber].Black));
    soak.cycle_ = soak.answered_ = game.MoveNumber;
    soak.black_move_ = game.GameRecord[game.MoveNumber].Black;
    soak.quiet_ = game.QuietMoves;
    soak.count_ = testing::Occupied(game.GameBoard);
    return soak;
  }

  float SecondsSinceMidnight() override {
    if (game_.MoveNumber != cycle_) StartOfCycle();
    return 0.0F;
  }

  bool NextLine(std::string& line) override {
    if (game_.MoveNumber != cycle_) Fail("Black's prompt without a new cycle");
    if (answered_ == cycle_) Fail("the game refused Black's legal move " + testing::MoveText(black_move_));
    if (!expected_end_.empty()) Fail("the game went on past the end \"" + expected_end_ + "\"");
    AfterWhiteMove();
    if (!expected_end_.empty()) Fail("the game went on past the end \"" + expected_end_ + "\"");
    if (cycle_ >= kMoveCap) {
      capped_ = true;
      return false;
    }
    ChooseBlackMove();
    line = testing::MoveText(black_move_);
    return true;
  }

  // After the game returned: the result must be the one the rules give at
  // the point where the game stopped.
  void CheckEnd(const console::ProgramExit& exit, const console::Screen& screen) {
    if (exit.status == console::kExitEndOfInput) {
      if (!capped_) Fail("input ended before the cap: " + exit.message);
      result_ = "(move cap)";
      return;
    }
    if (exit.status != console::kExitGameOver) Fail("unexpected exit: " + exit.message);
    if (game_.MoveNumber != cycle_) Fail("the game ended outside a cycle");
    // White's entry is written only after the end tests before White's move.
    if (game_.GameRecord[cycle_].White != 0) {
      if (answered_ == cycle_) Fail("the game ended after Black's move was accepted");
      AfterWhiteMove();
    }
    std::string row = screen.RowText(kResultRow);
    row.erase(row.find_last_not_of(' ') + 1);
    if (expected_end_.empty()) Fail("the game ended with \"" + row + "\" where no rule applies");
    if (row != expected_end_) Fail("result \"" + row + "\", expected \"" + expected_end_ + "\"");
    result_ = row;
  }

  void AddTo(Events& events) const {
    events.full_moves += static_cast<long>(halfmoves_.size() / 2);
    events.castlings += castlings_;
    events.en_passants += en_passants_;
    events.promotions += promotions_;
    ++events.results[result_];
  }

  // Where the game stood, for a failure report that can be replayed.
  std::string Describe() const {
    std::ostringstream out;
    out << "move " << cycle_ << ", board " << testing::BoardFen(game_.GameBoard) << ", moves played:";
    for (std::size_t i = 0; i < halfmoves_.size(); ++i) out << (i % 2 == 0 ? "  " : " ") << testing::MoveText(halfmoves_[i]);
    return out.str();
  }

 private:
  SoakGame(std::uint32_t seed, const GameState& game, const ReferencePosition& start)
      : rng_(seed), game_(game), position_(start) {}

  [[noreturn]] static void Fail(const std::string& what) { throw SoakFailure(what); }

  // Top of cycle n: Black's move n - 1 has been played and the counter
  // incremented; White's castling rights have been updated from the board.
  void StartOfCycle() {
    if (game_.MoveNumber != cycle_ + 1) Fail("move number jumped from " + std::to_string(cycle_));
    if (answered_ != cycle_) Fail("a new cycle without Black's move");
    if (game_.GameRecord[cycle_].Black != black_move_) Fail("Black's move is not in the record");
    cycle_ = game_.MoveNumber;
    CheckBoard("after Black's move");
    if (ReferenceKingAttacked(game_.GameBoard, false)) Fail("Black's king is attacked with White to move");
    quiet_ += 1;
    CountPieces();
    ExpectCounters("at the top of the cycle");
    if (game_.WhiteCastle.a_side != position_.white_a || game_.WhiteCastle.h_side != position_.white_h)
      Fail("White's castling rights differ from the rules");

    // The end tests before White's move, in their order.
    white_moves_ = ReferenceLegalMoves(position_);
    expected_end_.clear();
    if (white_moves_.empty()) {
      expected_end_ = ReferenceKingAttacked(position_.board, true) ? kWhiteMatedMessage : kWhiteStalematedMessage;
      return;
    }
    TestDrawRules();
    ScoreWhiteCandidates();
  }

  // The table White's search makes of the position it is about to search,
  // by the search's own steps (the clock is read as the search starts).
  void ScoreWhiteCandidates() {
    WhiteSearch search;
    const CastlingRights black = game_.BlackCastle;
    IgnoringObserver observer;
    GenerateWhiteMoves(game_, [&](const TriedMove& move, const Board& ply1) {
      RecordCandidate(search, move, ply1, black, observer);
    });
    candidates_ = search.candidates;
  }

  // Black's prompt of move n: White's move n has been played.
  void AfterWhiteMove() {
    const int white = game_.GameRecord[cycle_].White;
    std::set<int> candidates;
    int best = 0, best_material = -32768, best_positional = -32768;
    for (const Candidate& row : candidates_.Rows()) {
      candidates.insert(row.CandMove.code);
      if (row.CandScore.material > best_material ||
          (row.CandScore.material == best_material && row.CandScore.positional > best_positional)) {
        best = row.CandMove.code;
        best_material = row.CandScore.material;
        best_positional = row.CandScore.positional;
      }
    }
    if (candidates != white_moves_)
      Fail("White's candidates " + CodesText(candidates) + "differ from the legal moves " + CodesText(white_moves_));
    if (candidates.count(white) == 0) Fail("White played " + std::to_string(white) + ", not one of its candidates");
    if (cycle_ == 1 && white != kFirstWhiteMove) Fail("White's first move is not g1f3");
    if (cycle_ > 1 && white != best)
      Fail("White played " + testing::MoveText(white) + ", the first best candidate is " + testing::MoveText(best));

    Play(white);
    CountPieces();
    CheckBoard("after White's move");
    if (ReferenceKingAttacked(game_.GameBoard, true)) Fail("White's move left its king attacked");
    if (game_.BlackCastle.a_side != position_.black_a || game_.BlackCastle.h_side != position_.black_h)
      Fail("Black's castling rights differ from the rules");

    // The end tests before Black's move, in their order.
    black_moves_ = ReferenceLegalMoves(position_);
    expected_end_.clear();
    if (black_moves_.empty()) {
      expected_end_ = ReferenceKingAttacked(position_.board, false) ? kBlackMatedMessage : kBlackStalematedMessage;
      return;
    }
    TestDrawRules();
    ExpectCounters("at Black's prompt");
  }

  // The pieces are counted after White's move and at the top of each full
  // move, after the full move was counted: a capture since the last count
  // restarts the quiet count.
  void CountPieces() {
    const int occupied = testing::Occupied(position_.board);
    if (occupied != count_) {
      quiet_ = 0;
      count_ = occupied;
    }
  }

  // Material, then the fifty-move limit, then repetition.
  void TestDrawRules() {
    if (testing::ReferenceInsufficientMaterial(position_.board)) {
      expected_end_ = kInsufficientMessage;
      return;
    }
    if (quiet_ == 50) {
      expected_end_ = kFiftyMovesMessage;
      return;
    }
    if (LastEightAreTwoRounds()) expected_end_ = kRepetitionMessage;
  }

  // The last eight half-moves are two rounds of the same four.
  bool LastEightAreTwoRounds() const {
    const std::size_t n = halfmoves_.size();
    if (n < 8) return false;
    for (std::size_t i = n - 4; i < n; ++i)
      if (halfmoves_[i] != halfmoves_[i - 4]) return false;
    return true;
  }

  // The rules' position after the move, and its effect on the counters: a
  // pawn's step straight ahead (single, double or promoting) restarts the
  // quiet count when played; captures restart it through the piece count.
  void Play(int code) {
    const Board& b = position_.board;
    const int ff = code / 1000, fr = code / 100 % 10, tf = code / 10 % 10, tr = code % 10;
    const char kind = b[ff][fr].KindLetter();
    if (kind == 'p' && ff == tf) quiet_ = 0;
    if (kind == 'p' && (tr == 1 || tr == 8)) ++promotions_;
    if (kind == 'p' && ff != tf && b[tf][tr].IsEmpty()) ++en_passants_;
    if (kind == 'r' && (tf - ff == 2 || ff - tf == 2)) ++castlings_;
    position_ = ReferencePlay(position_, code);
    halfmoves_.push_back(code);
  }

  void CheckBoard(const char* when) {
    if (game_.GameBoard != position_.board)
      Fail(std::string(when) + ": board " + testing::BoardFen(game_.GameBoard) + ", the rules give " +
           testing::BoardFen(position_.board));
    if (testing::Count(game_.GameBoard, "rb") != 1 || testing::Count(game_.GameBoard, "rn") != 1)
      Fail(std::string(when) + ": not one king of each colour");
  }

  void ExpectCounters(const char* when) {
    if (game_.QuietMoves != quiet_ || game_.PieceCount != count_)
      Fail(std::string(when) + ": QuietMoves " + std::to_string(game_.QuietMoves) + ", PieceCount " +
           std::to_string(game_.PieceCount) + "; the rules give " + std::to_string(quiet_) + ", " +
           std::to_string(count_));
  }

  // Black's moves by the game's own generator must be the rules' set; one of
  // them is chosen uniformly.
  void ChooseBlackMove() {
    const std::vector<int> moves = testing::GeneratedBlackMoves(game_);
    const std::set<int> generated(moves.begin(), moves.end());
    if (generated != black_moves_)
      Fail("Black's generated moves " + CodesText(generated) + "differ from the legal moves " + CodesText(black_moves_));

    std::uniform_int_distribution<std::size_t> pick(0, black_moves_.size() - 1);
    black_move_ = *std::next(black_moves_.begin(), static_cast<std::ptrdiff_t>(pick(rng_)));
    Play(black_move_);
    answered_ = cycle_;
  }

  std::mt19937 rng_;
  const GameState& game_;
  CandidateTable candidates_;   // White's search of the cycle being checked
  ReferencePosition position_;  // the position as the rules have it now
  std::vector<int> halfmoves_;  // every move played in this run, White's and Black's in turn
  std::set<int> white_moves_, black_moves_;
  int cycle_ = 0;     // MoveNumber of the cycle being checked
  int answered_ = 0;  // the move number Black last answered
  int black_move_ = 0;
  int quiet_ = 0, count_ = 32;  // QuietMoves and PieceCount as the rules count them
  std::string expected_end_;    // the result line the rules give now, or ""
  bool capped_ = false;
  std::string result_;
  long castlings_ = 0, en_passants_ = 0, promotions_ = 0;
};

struct SoakCase {
  std::string name;
  // White to move at full move 2, so that the repetition rule, which looks
  // four moves back in the record, never compares the empty entries before
  // the loaded position with each other. Empty for the game's own set-up.
  std::string fen;
  int first_seed;
  int games;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const SoakCase& c, std::ostream* out) { *out << c.name << " from seed " << c.first_seed; }

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, RandomBlackAgainstTheGame) {
  const SoakCase& c = GetParam();
  Events events;
  for (int seed = c.first_seed; seed < c.first_seed + c.games; ++seed) {
    GameState played;
    if (c.fen.empty()) {
      SetUpGame(played);
    } else {
      ASSERT_TRUE(testing::LoadFen(c.fen, played));
      --played.MoveNumber;  // the cycle counts the record's move as its own
    }
    const auto game_seed = static_cast<std::uint32_t>(seed);
    SoakGame game = c.fen.empty() ? SoakGame::FromSetUp(game_seed, played) : SoakGame::FromLoadedState(game_seed, played);
    console::Console console(game);
    try {
      game.CheckEnd(ContinueGame(played, console), console.screen);
    } catch (const SoakFailure& failure) {
      ADD_FAILURE() << c.name << ", seed " << seed << ": " << failure.what() << "\n  at " << game.Describe();
      continue;
    }
    game.AddTo(events);
  }
  std::cout << c.name << " seeds " << c.first_seed << ".." << c.first_seed + c.games - 1 << ": "
            << events.full_moves << " full moves, " << events.castlings << " castlings, " << events.en_passants
            << " en passant, " << events.promotions << " promotions;";
  for (const auto& [result, n] : events.results) std::cout << " " << n << " x " << result << ";";
  std::cout << "\n";
}

std::vector<SoakCase> SoakCases() {
  std::vector<SoakCase> cases;
  // 1,000 games from the set-up, 50 to a case.
  for (int first = 1; first <= 1000; first += 50) cases.push_back({"setup", "", first, 50});
  cases.push_back({"rook_and_king", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 2", 1, 40});
  cases.push_back({"two_bishops", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 2", 1, 40});
  cases.push_back({"pawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 2", 1, 100});
  cases.push_back({"rooks_and_pawns", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 2", 1, 100});
  cases.push_back({"white_queen", "4k3/8/8/8/8/8/8/3QK3 w - - 0 2", 1, 40});
  cases.push_back({"black_queen", "3qk3/8/8/8/8/8/8/4K3 w - - 0 2", 1, 40});
  cases.push_back({"knight_against_pawn", "4k3/4p3/8/8/8/8/8/4KN2 w - - 0 2", 1, 40});
  cases.push_back({"en_passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 2", 1, 50});
  // Drawn before White's first move whatever is chosen: bishop against knight.
  cases.push_back({"minor_pieces", "4k3/8/8/3n4/8/8/8/2B1K3 w - - 0 2", 1, 1});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Games, Soak, ::testing::ValuesIn(SoakCases()),
                         [](const ::testing::TestParamInfo<SoakCase>& param_info) {
                           return param_info.param.name + "_" + std::to_string(param_info.param.first_seed);
                         });

}  // namespace
}  // namespace chess
