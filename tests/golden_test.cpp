// Golden games: seeded whole games through the real game cycle whose every
// shown screen is reduced to a digest and compared with the digests recorded
// in tests/golden/games.txt. The screen is digested at every present (before
// each of Black's lines is read, and at the end) and in the middle of White's
// searches (at every 97th leaf), so any change to a move, a score, a count,
// a colour, the panel or the cursor shows as a changed digest.
//
// Black plays at random among its legal moves by the game's own generator,
// now and then typing a line that is refused first. The clock is a function
// of the game's progress (half a millisecond per leaf searched, 3.75 s per
// line typed), not of how often it is read, and the games cross midnight.
//
// The recorded games are never recorded anew: every change to the game must
// leave every screen of every game as it was. A game that differs is played
// again and reported with what differs in its summary, the moves it played
// and the screens it showed at Black's prompts, as text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/cycle.h"
#include "game/state.h"
#include "tests/support/generated_moves.h"
#include "tests/support/position.h"
#include "tests/support/scripted.h"

namespace chess {
namespace {

constexpr int kMoveCap = 150;       // Black's prompt of this move ends the input
constexpr int kLeavesPerDigest = 97;

class Digest {
 public:
  void Add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001B3ULL;
    }
  }
  void Add(const std::string& text) {
    Add(text.size());
    for (unsigned char ch : text) Add(ch);
  }
  void Add(const console::Screen& screen) {
    for (int row = 1; row <= console::kRows; ++row)
      for (int column = 1; column <= console::kColumns; ++column) {
        const console::Cell& cell = screen.At(row, column);
        Add(static_cast<std::uint64_t>(static_cast<unsigned char>(cell.ch)) << 8 |
            static_cast<std::uint64_t>(static_cast<std::uint8_t>(cell.colour)));
      }
    Add(static_cast<std::uint64_t>(screen.CursorRow()) << 32 | static_cast<std::uint64_t>(screen.CursorColumn()));
    Add(static_cast<std::uint64_t>(screen.Colour() + 1));
    Add(screen.Beeps());
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// Lines Black types now and then before its real move; most are refused.
const std::vector<std::string> kOddLines = {"",      "zzzzzzzzzz", "resign", "e7",        "  E7E5  ",
                                            "a2a1q", "h8h1",       "\t",     "e1e1e1e1e", "0000"};

class GoldenGame final : public testing::PlayerBackend {
 public:
  GoldenGame(std::uint32_t seed, const GameState& game) : rng_(seed), clock_(86'380.0), game_(game) {}

  // Keeps every screen shown at a present, with its move number, in `shown`.
  void KeepScreens(std::vector<std::pair<int, console::Screen>>& shown) { shown_ = &shown; }

  void Present(const console::Screen& screen) override {
    leaves_ += leaf_open_ ? 1 : 0;
    leaf_open_ = false;
    search_leaves_ = 0;
    ++presents_;
    digest_.Add(screen);
    if (shown_ != nullptr) shown_->emplace_back(game_.MoveNumber, screen);
  }

  // Every leaf of White's search is a step of long work; a leaf counts as
  // searched once the next step or present comes. The search's screen is
  // looked at every kLeavesPerDigest leaves of each search.
  bool FrameDue() override {
    leaves_ += leaf_open_ ? 1 : 0;
    leaf_open_ = true;
    return ++search_leaves_ % kLeavesPerDigest == 0;
  }
  void ShowFrame(const console::Screen& screen) override {
    ++frames_;
    digest_.Add(screen);
  }

  float SecondsSinceMidnight() override {
    return static_cast<float>(std::fmod(clock_ + 0.0005 * static_cast<double>(leaves_), 86'400.0));
  }

  std::string Summary(const console::ProgramExit& exit) {
    digest_.Add(static_cast<std::uint64_t>(exit.status));
    digest_.Add(exit.message);
    std::ostringstream out;
    out << std::hex << digest_.Value() << std::dec << " " << presents_ << " " << frames_ << " " << exit.status
        << " " << game_.MoveNumber;
    return out.str();
  }

 protected:
  // Black's line at a prompt: now and then an odd one, else a legal move.
  bool NextLine(std::string& line) override {
    clock_ += 3.75;
    if (game_.MoveNumber >= kMoveCap) return false;
    std::uniform_int_distribution<int> odd(0, 7);
    if (odd(rng_) == 0) {
      std::uniform_int_distribution<std::size_t> pick(0, kOddLines.size() - 1);
      line = kOddLines[pick(rng_)];
    } else {
      line = testing::MoveText(ChooseBlackMove());
    }
    return true;
  }

 private:
  // A legal move by the game's own generator, uniformly.
  int ChooseBlackMove() {
    const std::vector<int> moves = testing::GeneratedBlackMoves(game_);
    if (moves.empty()) return 1111;  // refused; the game has already ended by then
    std::uniform_int_distribution<std::size_t> pick(0, moves.size() - 1);
    return moves[pick(rng_)];
  }

  std::mt19937 rng_;
  double clock_;  // seconds since the midnight before the game, leaves not counted
  Digest digest_;
  int presents_ = 0;
  int frames_ = 0;
  long leaves_ = 0;          // every leaf searched in the game so far
  bool leaf_open_ = false;   // a leaf is being searched
  long search_leaves_ = 0;   // leaves of the current search
  const GameState& game_;
  std::vector<std::pair<int, console::Screen>>* shown_ = nullptr;
};

struct GoldenCase {
  std::string name;
  std::string fen;  // White to move at full move 2; empty for the set-up
  int games;
};

const std::vector<GoldenCase> kCases = {
    {"setup", "", 160},
    {"castling", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 2", 20},
    {"pawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 2", 20},
    {"en_passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 2", 10},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 2", 10},
    {"queens", "3qk3/8/8/8/8/8/8/3QK3 w - - 0 2", 10},
};

// Plays one golden game into `game`; returns its summary. With `shown`, keeps
// the screens of its presents there.
std::string PlayGolden(const GoldenCase& c, int seed, GameState& game,
                       std::vector<std::pair<int, console::Screen>>* shown = nullptr) {
  if (c.fen.empty()) {
    SetUpGame(game);
  } else {
    if (!testing::LoadFen(c.fen, game)) return "bad fixture";
    --game.MoveNumber;  // the cycle counts the record's move as its own
  }
  GoldenGame backend(static_cast<std::uint32_t>(seed * 7919 + static_cast<int>(c.name.size())), game);
  if (shown != nullptr) backend.KeepScreens(*shown);
  console::UseBackend(backend);
  const console::ProgramExit exit = ContinueGame(game);
  return backend.Summary(exit);
}

std::string FixturePath() { return std::string(CHESS_SOURCE_DIR) + "/tests/golden/games.txt"; }

// A screen as text: each row between bars, and under every row that is not
// blank the colour of each cell (a hex digit, '.' for the starting colour).
std::string ScreenText(const console::Screen& screen) {
  std::ostringstream out;
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string text = screen.RowText(row);
    out << (row < 10 ? " " : "") << row << " |" << text << "|\n";
    if (text == std::string(console::kColumns, ' ')) continue;
    std::string colours;
    for (int column = 1; column <= console::kColumns; ++column) {
      const int colour = screen.At(row, column).colour;
      colours += colour < 0 ? '.' : "0123456789abcdef"[colour];
    }
    out << "   |" << colours << "|\n";
  }
  out << "cursor at row " << screen.CursorRow() << ", column " << screen.CursorColumn() << "; colour "
      << screen.Colour() << "; " << screen.Beeps() << " beeps\n";
  return out.str();
}

// The parts of a summary that differ, by name.
std::string DifferingParts(const std::string& played, const std::string& recorded) {
  static const char* const kParts[] = {"digest", "presents", "mid-search frames", "exit status",
                                       "final move number"};
  std::istringstream p(played), r(recorded);
  std::string differing;
  for (const char* part : kParts) {
    std::string a, b;
    p >> a;
    r >> b;
    if (a != b) differing += std::string(differing.empty() ? "" : ", ") + part + " " + a + " (recorded " + b + ")";
  }
  return differing;
}

// A differing game played again: what differs, its moves, and the screens of
// its last two prompts, as text.
std::string Explain(const GoldenCase& c, int seed, const std::string& played, const std::string& recorded) {
  GameState game;
  std::vector<std::pair<int, console::Screen>> shown;
  PlayGolden(c, seed, game, &shown);
  std::ostringstream out;
  out << c.name << " " << seed << " differs: " << DifferingParts(played, recorded) << "\nmoves:";
  for (int move = 1; move <= game.MoveNumber; ++move) {
    const MovePair& pair = game.GameRecord[move];
    if (pair.White == 0 && pair.Black == 0) continue;  // before a loaded position
    out << " " << move << "." << MoveCodeText(pair.White) << " " << MoveCodeText(pair.Black);
  }
  out << "\n";
  const std::size_t first = shown.size() > 2 ? shown.size() - 2 : 0;
  for (std::size_t i = first; i < shown.size(); ++i)
    out << "the screen at Black's prompt of move " << shown[i].first << ":\n" << ScreenText(shown[i].second);
  return out.str();
}

TEST(Golden, EveryScreenOfEveryGameAsRecorded) {
  std::map<std::string, std::string> played;
  std::map<std::string, std::pair<const GoldenCase*, int>> by_name;
  for (const GoldenCase& c : kCases)
    for (int seed = 1; seed <= c.games; ++seed) {
      const std::string name = c.name + " " + std::to_string(seed);
      GameState game;
      played[name] = PlayGolden(c, seed, game);
      by_name[name] = {&c, seed};
    }

  std::ifstream in(FixturePath());
  ASSERT_TRUE(in.good()) << "cannot read " << FixturePath();
  std::map<std::string, std::string> recorded;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    recorded[line.substr(0, colon)] = line.substr(colon + 2);
  }
  ASSERT_EQ(recorded.size(), played.size());
  int differing = 0;
  for (const auto& [game, summary] : played) {
    const auto it = recorded.find(game);
    ASSERT_NE(it, recorded.end()) << game << " is not recorded";
    if (it->second == summary) continue;
    // The first three are played again and explained; the rest are named.
    if (++differing <= 3) {
      const auto& [golden_case, seed] = by_name[game];
      ADD_FAILURE() << Explain(*golden_case, seed, summary, it->second);
    } else {
      ADD_FAILURE() << game << ": played " << summary << ", recorded " << it->second;
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace chess
