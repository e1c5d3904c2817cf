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
// Every change to the game must leave every screen of every game as it was.
// The fixtures are recorded anew only for a change meant to alter the screen
// of every game, in a commit of its own, from a build whose only change is
// that one: Golden.DISABLED_RecordTheFixtures writes both files into the
// current folder, never into the source tree.
//
// Beside the games' digests, tests/golden/prompts.txt keeps for every game a
// short record of each of Black's prompts: of its screen and of the frames
// before it (see PromptRecord). A game that differs is reported with the first
// prompt that differs, the moves played up to it, its screen as text and the
// cells that differ, as far as the record can tell them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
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

// A whole game's moves by full-move number, kept from the game's record as
// the game goes (the record keeps only the last few).
class MovesPlayed {
 public:
  // Notes the entries of the moves the game may have written since the last
  // look: the previous full move and the current one.
  void Note(const GameState& game) {
    for (int move = std::max(1, game.MoveNumber - 1); move <= game.MoveNumber; ++move) {
      if (moves_.size() <= static_cast<std::size_t>(move)) moves_.resize(static_cast<std::size_t>(move) + 1);
      moves_[static_cast<std::size_t>(move)] = game.GameRecord[move];
    }
  }

  // The moves so far, as "2.e2e4 e7e5 3.g1f3".
  std::string Text() const {
    std::string text;
    for (std::size_t move = 1; move < moves_.size(); ++move) {
      const MovePair& pair = moves_[move];
      if (pair.White == 0 && pair.Black == 0) continue;  // before a loaded position
      if (!text.empty()) text += ' ';
      text += std::to_string(move);
      text += '.';
      text += MoveCodeText(pair.White);
      if (pair.Black == 0) continue;
      text += ' ';
      text += MoveCodeText(pair.Black);
    }
    return text;
  }

 private:
  std::vector<MovePair> moves_;
};

// A screen shown at one of Black's prompts, with the move number then, the
// moves played up to it, and the digest and number of the mid-search frames
// shown since the previous prompt.
struct Prompt {
  int move;
  std::string moves;
  console::Screen screen;
  std::uint64_t frames_digest;
  int frames;
};

class GoldenGame final : public testing::PlayerBackend {
 public:
  GoldenGame(std::uint32_t seed, const GameState& game) : rng_(seed), clock_(86'380.0), game_(game) {}

  // Keeps every screen shown at a present, with its move and moves, in `shown`.
  void KeepScreens(std::vector<Prompt>& shown) { shown_ = &shown; }

  void Present(const console::Screen& screen) override {
    leaves_ += leaf_open_ ? 1 : 0;
    leaf_open_ = false;
    search_leaves_ = 0;
    ++presents_;
    digest_.Add(screen);
    moves_.Note(game_);
    if (shown_ != nullptr) shown_->push_back({game_.MoveNumber, moves_.Text(), screen, frames_since_.Value(),
                                              frames_ - frames_before_});
    frames_since_ = Digest{};
    frames_before_ = frames_;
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
    frames_since_.Add(screen);
  }

  float SecondsSinceMidnight() override {
    return static_cast<float>(std::fmod(clock_ + 0.0005 * static_cast<double>(leaves_), 86'400.0));
  }

  // The whole game's moves, as "2.e2e4 e7e5 3.g1f3".
  std::string MovesText() {
    moves_.Note(game_);
    return moves_.Text();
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
  Digest frames_since_;    // of the frames since the last present
  int frames_before_ = 0;  // frames before the last present
  long leaves_ = 0;          // every leaf searched in the game so far
  bool leaf_open_ = false;   // a leaf is being searched
  long search_leaves_ = 0;   // leaves of the current search
  const GameState& game_;
  MovesPlayed moves_;
  std::vector<Prompt>* shown_ = nullptr;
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
// the screens of its presents there; with `moves`, the moves played.
std::string PlayGolden(const GoldenCase& c, int seed, GameState& game, std::vector<Prompt>* shown = nullptr,
                       std::string* moves = nullptr) {
  if (c.fen.empty()) {
    SetUpGame(game);
  } else {
    if (!testing::LoadFen(c.fen, game)) return "bad fixture";
    --game.MoveNumber;  // the cycle counts the record's move as its own
  }
  GoldenGame backend(static_cast<std::uint32_t>(seed * 7919 + static_cast<int>(c.name.size())), game);
  if (shown != nullptr) backend.KeepScreens(*shown);
  console::Console console(backend);
  const console::ProgramExit exit = ContinueGame(game, console);
  if (moves != nullptr) *moves = backend.MovesText();
  return backend.Summary(exit);
}

// The lines "name: words" of a fixture in tests/golden, by name.
std::map<std::string, std::string> ReadFixture(const std::string& file) {
  const std::string path = std::string(CHESS_SOURCE_DIR) + "/tests/golden/" + file;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::map<std::string, std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(": ");
    if (colon == std::string::npos) {
      ADD_FAILURE() << file << ": " << line;
      continue;
    }
    lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

// The colour of each cell of `row` from `first` to `last`: a hex digit, '.'
// for the starting colour.
std::string ColoursText(const console::Screen& screen, int row, int first, int last) {
  std::string colours;
  for (int column = first; column <= last; ++column) {
    const int colour = screen.At(row, column).colour;
    colours += colour < 0 ? '.' : "0123456789abcdef"[colour];
  }
  return colours;
}

// A screen as text: each row between bars, and under every row that is not
// blank the colours of its cells.
std::string ScreenText(const console::Screen& screen) {
  std::ostringstream out;
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string text = screen.RowText(row);
    const std::string colours = ColoursText(screen, row, 1, console::kColumns);
    out << (row < 10 ? " " : "") << row << " |" << text << "|\n";
    if (text != std::string(console::kColumns, ' ') || colours != std::string(console::kColumns, '.'))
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

// What prompts.txt keeps of one prompt, written as one word of base-32
// digits: a 20-bit digest of the whole screen (its cells, cursor, colour and
// beeps; 4 digits), a check digit of the mid-search frames shown since the
// game's previous prompt (their number and screens), the rows whose cells
// changed since then (since the blank screen, at the first; 5 digits of 5
// rows each, the lowest bit the first row), and a check digit of each row so
// changed, in row order. A row that did not change is known cell by cell from
// the previous prompt's screen; of a changed row only its check digit is kept.
struct PromptRecord {
  std::uint32_t digest = 0;
  std::uint32_t frames = 0;
  std::uint32_t changed = 0;                    // bit row-1 for each changed row
  std::array<int, console::kRows + 1> check{};  // [row], of changed rows only
  bool operator==(const PromptRecord&) const = default;
};

constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";
constexpr int kDigestDigits = 4;
constexpr int kRowsPerDigit = 5;
constexpr int kMaskDigits = console::kRows / kRowsPerDigit;

bool Changed(const PromptRecord& record, int row) { return (record.changed >> (row - 1) & 1U) != 0; }

std::uint32_t ScreenDigest(const console::Screen& screen) {
  Digest digest;
  digest.Add(screen);
  const std::uint64_t value = digest.Value();
  return static_cast<std::uint32_t>((value ^ value >> 20 ^ value >> 40 ^ value >> 60) & 0xFFFFF);
}

// A row's cells folded to one base-32 digit.
int RowCheck(const console::Screen& screen, int row) {
  std::uint32_t hash = 0x811C9DC5U;
  for (int column = 1; column <= console::kColumns; ++column) {
    const console::Cell& cell = screen.At(row, column);
    for (const unsigned value : {static_cast<unsigned>(static_cast<unsigned char>(cell.ch)),
                                 static_cast<unsigned>(static_cast<std::uint8_t>(cell.colour))})
      hash = (hash ^ value) * 0x01000193U;
  }
  return static_cast<int>((hash * 0x9E3779B1U) >> 27);
}

bool RowDiffers(const console::Screen& a, const console::Screen& b, int row) {
  for (int column = 1; column <= console::kColumns; ++column)
    if (!(a.At(row, column) == b.At(row, column))) return true;
  return false;
}

// The check digit of the frames before a prompt.
std::uint32_t FramesCheck(const Prompt& prompt) {
  Digest digest;
  digest.Add(prompt.frames_digest);
  digest.Add(static_cast<std::uint64_t>(prompt.frames));
  return static_cast<std::uint32_t>(digest.Value() >> 59);
}

PromptRecord RecordOf(const console::Screen& previous, const Prompt& prompt) {
  const console::Screen& screen = prompt.screen;
  PromptRecord record;
  record.digest = ScreenDigest(screen);
  record.frames = FramesCheck(prompt);
  for (int row = 1; row <= console::kRows; ++row)
    if (RowDiffers(previous, screen, row)) {
      record.changed |= 1U << (row - 1);
      record.check[row] = RowCheck(screen, row);
    }
  return record;
}

std::vector<PromptRecord> RecordsOf(const std::vector<Prompt>& shown) {
  std::vector<PromptRecord> records;
  const console::Screen blank;
  for (std::size_t i = 0; i < shown.size(); ++i)
    records.push_back(RecordOf(i == 0 ? blank : shown[i - 1].screen, shown[i]));
  return records;
}

std::string Word(const PromptRecord& record) {
  std::string word;
  for (int i = kDigestDigits - 1; i >= 0; --i) word += kDigits[record.digest >> (5 * i) & 0x1F];
  word += kDigits[record.frames];
  for (int i = 0; i < kMaskDigits; ++i) word += kDigits[record.changed >> (kRowsPerDigit * i) & 0x1F];
  for (int row = 1; row <= console::kRows; ++row)
    if (Changed(record, row)) word += kDigits[static_cast<std::size_t>(record.check[row])];
  return word;
}

// The words of a line of prompts.txt; false if one is not a record.
bool ParseWords(const std::string& line, std::vector<PromptRecord>& records) {
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    const auto digit = [&](std::size_t i) {
      return i < word.size() && kDigits.find(word[i]) != std::string_view::npos
                 ? static_cast<std::uint32_t>(kDigits.find(word[i]))
                 : 0;
    };
    PromptRecord record;
    std::size_t next = 0;
    for (; next < kDigestDigits; ++next) record.digest = record.digest << 5 | digit(next);
    record.frames = digit(next++);
    for (int i = 0; i < kMaskDigits; ++i, ++next) record.changed |= digit(next) << (kRowsPerDigit * i);
    for (int row = 1; row <= console::kRows; ++row)
      if (Changed(record, row)) record.check[row] = static_cast<int>(digit(next++));
    if (Word(record) != word) return false;  // too short, too long, or a digit out of range
    records.push_back(record);
  }
  return true;
}

// Each run of cells of `row` that differs between the recorded screen and the
// shown one, with the text and colours of both.
std::string CellRuns(const console::Screen& recorded, const console::Screen& shown, int row) {
  std::ostringstream out;
  for (int column = 1; column <= console::kColumns; ++column) {
    if (recorded.At(row, column) == shown.At(row, column)) continue;
    const int first = column;
    while (column < console::kColumns && !(recorded.At(row, column + 1) == shown.At(row, column + 1))) ++column;
    const int length = column - first + 1;
    out << "  row " << row << (length == 1 ? ", column " : ", columns ") << first;
    if (length > 1) out << "-" << column;
    out << ": recorded \"" << recorded.Text(row, first, length) << "\" (colours "
        << ColoursText(recorded, row, first, column) << "), shown \"" << shown.Text(row, first, length)
        << "\" (colours " << ColoursText(shown, row, first, column) << ")\n";
  }
  return out.str();
}

// What differs in the screen at a prompt whose record differs, given the
// screen of the previous prompt, whose record matched: that screen's cells
// are then the recorded ones (a row that differs and that both changed
// escapes its check digit and the digest together about once in 33 million).
// The cells of every row the record keeps unchanged since then are known, so
// they are compared one by one; of the rows it changed only the check digits
// and whether this game changed them tell that they differ.
std::string DifferingCells(const console::Screen& previous, const console::Screen& screen,
                           const PromptRecord& recorded) {
  std::string cells, unchanged_here, checks, agreeing;
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string name = std::to_string(row);
    if (!Changed(recorded, row)) {
      cells += CellRuns(previous, screen, row);
    } else if (!RowDiffers(previous, screen, row)) {
      unchanged_here += (unchanged_here.empty() ? "" : ", ") + name;
    } else if (RowCheck(screen, row) != recorded.check[row]) {
      checks += (checks.empty() ? "" : ", ") + name;
    } else {
      agreeing += (agreeing.empty() ? "" : ", ") + name;
    }
  }
  std::ostringstream out;
  if (!cells.empty()) out << "cells that differ (in rows the recording keeps as at the previous prompt):\n" << cells;
  if (!unchanged_here.empty())
    out << "rows that the recording changed since the previous prompt and this game did not (so they differ; "
           "their recorded cells are not kept): "
        << unchanged_here << "\n";
  if (!checks.empty())
    out << "rows that both changed since the previous prompt, whose check digit differs (so they differ; their "
           "recorded cells are not kept): "
        << checks << "\n";
  if (cells.empty() && unchanged_here.empty() && checks.empty())
    out << "no row is seen to differ: the cursor, the colour or the beeps differ, or a row whose check digit "
           "agrees does\n";
  if (!agreeing.empty())
    out << "rows that both changed, whose check digit agrees (a difference escapes it 1 time in 32): " << agreeing
        << "\n";
  return out.str();
}

// Empty when the prompts of `game` are as recorded; else the first prompt
// that differs, the moves played up to it, whether its screen or the frames
// before it differ, its screen as text and what differs in it.
std::string ComparePrompts(const std::string& game, const std::vector<Prompt>& shown,
                           const std::vector<PromptRecord>& recorded) {
  const std::vector<PromptRecord> played = RecordsOf(shown);
  std::size_t first = 0;
  while (first < played.size() && first < recorded.size() && played[first] == recorded[first]) ++first;
  if (first == played.size() && first == recorded.size()) return {};
  std::ostringstream out;
  if (first == played.size() || first == recorded.size()) {
    out << game << ": prompts 1-" << first << " are as recorded, but the game showed " << played.size()
        << " prompts and the recording has " << recorded.size() << "\n";
    if (first > 0)
      out << "moves played up to the last prompt (move " << shown[first - 1].move << "): " << shown[first - 1].moves
          << "\nthe screen at that prompt:\n" << ScreenText(shown[first - 1].screen);
    return out.str();
  }
  const Prompt& prompt = shown[first];
  PromptRecord screen_part = recorded[first];
  screen_part.frames = played[first].frames;
  const bool screen_differs = !(screen_part == played[first]);
  out << game << ": prompt " << first + 1 << " of " << played.size() << " (Black's prompt of move " << prompt.move
      << ") differs from the recording";
  if (first > 0) out << "; prompts 1-" << first << " are as recorded";
  out << "\nmoves played up to it: " << prompt.moves << "\nthe " << prompt.frames
      << " mid-search frames shown since the previous prompt "
      << (played[first].frames == recorded[first].frames ? "agree with their check digit"
                                                         : "differ by their check digit (the frames are not recorded)")
      << "\nits screen " << (screen_differs ? "differs" : "is as recorded") << "\n";
  if (screen_differs)
    out << DifferingCells(first == 0 ? console::Screen{} : shown[first - 1].screen, prompt.screen, recorded[first]);
  out << "the screen at that prompt:\n" << ScreenText(prompt.screen);
  return out.str();
}

const GoldenCase* FindCase(const std::string& name) {
  for (const GoldenCase& c : kCases)
    if (c.name == name) return &c;
  return nullptr;
}

TEST(Golden, EveryScreenOfEveryGameAsRecorded) {
  const std::map<std::string, std::string> games = ReadFixture("games.txt");
  const std::map<std::string, std::string> prompts = ReadFixture("prompts.txt");
  std::size_t played = 0;
  int differing = 0;
  for (const GoldenCase& c : kCases)
    for (int seed = 1; seed <= c.games; ++seed, ++played) {
      const std::string name = c.name + " " + std::to_string(seed);
      GameState game;
      std::vector<Prompt> shown;
      std::string moves;
      const std::string summary = PlayGolden(c, seed, game, &shown, &moves);
      const auto recorded = games.find(name);
      const auto recorded_prompts = prompts.find(name);
      ASSERT_NE(recorded, games.end()) << name << " is not in games.txt";
      ASSERT_NE(recorded_prompts, prompts.end()) << name << " is not in prompts.txt";
      std::vector<PromptRecord> records;
      ASSERT_TRUE(ParseWords(recorded_prompts->second, records)) << "prompts.txt, " << name;
      const std::string report = ComparePrompts(name, shown, records);
      if (recorded->second == summary && report.empty()) continue;
      // The first three are explained; the rest are named.
      if (++differing > 3) {
        ADD_FAILURE() << name << ": played " << summary << ", recorded " << recorded->second
                      << (report.empty() ? "" : "; a prompt's screen differs");
        continue;
      }
      ADD_FAILURE() << name << ", in games.txt: "
                    << (recorded->second == summary ? "as recorded" : DifferingParts(summary, recorded->second))
                    << "\n"
                    << (report.empty() ? "every prompt is as recorded in prompts.txt, so what differs is the "
                                         "game's exit, or a mid-search frame whose difference escaped the check "
                                         "digit of its prompt (1 time in 32)\nmoves: " +
                                             moves
                                       : report);
    }
  EXPECT_EQ(games.size(), played);
  EXPECT_EQ(prompts.size(), played);
  EXPECT_EQ(differing, 0);
}

const char kGamesHeader[] = "# game seed: digest presents mid-search-frames exit-status final-move-number\n";
const char kPromptsHeader[] =
    "# game seed: a word for each of Black's prompts, in base-32 digits: the screen's digest (4 digits), a\n"
    "# check digit of the mid-search frames since the previous prompt, the rows changed since then (5 digits\n"
    "# of 5 rows, the lowest bit first), and a check digit of each changed row. Recorded beside games.txt\n"
    "# by Golden.DISABLED_RecordTheFixtures, from the same games.\n";

// Writes games.txt and prompts.txt for every golden game into the current
// folder, in the order the fixtures keep (by name). Run only by hand, from
// the build folder: ./tests/golden_test --gtest_also_run_disabled_tests
// --gtest_filter=Golden.DISABLED_RecordTheFixtures
TEST(Golden, DISABLED_RecordTheFixtures) {
  std::map<std::string, std::string> games, prompts;
  for (const GoldenCase& c : kCases)
    for (int seed = 1; seed <= c.games; ++seed) {
      const std::string name = c.name + " " + std::to_string(seed);
      GameState game;
      std::vector<Prompt> shown;
      games[name] = PlayGolden(c, seed, game, &shown);
      std::string words;
      for (const PromptRecord& record : RecordsOf(shown)) {
        if (!words.empty()) words += ' ';
        words += Word(record);
      }
      prompts[name] = words;
    }
  for (const auto& [file, header, lines] : {std::tuple{"games.txt", kGamesHeader, &games},
                                           std::tuple{"prompts.txt", kPromptsHeader, &prompts}}) {
    std::ofstream out(file, std::ios::binary);
    out << header;
    for (const auto& [name, line] : *lines) out << name << ": " << line << "\n";
    out.close();
    EXPECT_TRUE(out.good()) << "cannot write " << file;
  }
}

// The report on a game whose prompts differ, shown by altering the record of
// one prompt of a golden game in an in-memory copy of prompts.txt.
TEST(Golden, ReportNamesTheGameThePromptAndTheCellsThatDiffer) {
  const GoldenCase* castling = FindCase("castling");
  ASSERT_NE(castling, nullptr);
  GameState game;
  std::vector<Prompt> shown;
  PlayGolden(*castling, 3, game, &shown);
  std::vector<PromptRecord> recorded;
  ASSERT_TRUE(ParseWords(ReadFixture("prompts.txt").at("castling 3"), recorded));
  ASSERT_EQ(ComparePrompts("castling 3", shown, recorded), "");

  // The fifth prompt, the first row that changed there and one that did not.
  constexpr std::size_t kAt = 4;
  ASSERT_GT(shown.size(), kAt + 1);
  const console::Screen& before = shown[kAt - 1].screen;
  const console::Screen& screen = shown[kAt].screen;
  int changed = 1, kept = 1;
  while (changed <= console::kRows && !RowDiffers(before, screen, changed)) ++changed;
  while (kept <= console::kRows && RowDiffers(before, screen, kept)) ++kept;
  ASSERT_LE(changed, console::kRows);
  ASSERT_LE(kept, console::kRows);
  int first = 1;
  while (before.At(changed, first) == screen.At(changed, first)) ++first;
  int last = first;
  while (last < console::kColumns && !(before.At(changed, last + 1) == screen.At(changed, last + 1))) ++last;
  const std::string cells = "row " + std::to_string(changed) + (first == last ? ", column " : ", columns ") +
                            std::to_string(first) + (first == last ? "" : "-" + std::to_string(last)) +
                            ": recorded \"" + before.Text(changed, first, last - first + 1) + "\"";
  const std::string named = "castling 3: prompt 5 of " + std::to_string(shown.size()) +
                            " (Black's prompt of move " + std::to_string(shown[kAt].move) +
                            ") differs from the recording; prompts 1-4 are as recorded\n"
                            "moves played up to it: " + shown[kAt].moves + "\n";
  const std::string frames = "the " + std::to_string(shown[kAt].frames) +
                             " mid-search frames shown since the previous prompt ";
  const std::string as_text = "the screen at that prompt:\n" + ScreenText(screen);
  const std::string not_kept = "(so they differ; their recorded cells are not kept): ";

  struct Alteration {
    const char* what;
    std::function<void(std::vector<PromptRecord>&)> alter;
    std::vector<std::string> said;
  };
  const std::vector<Alteration> alterations = {
      {"a changed row recorded as kept",
       [&](auto& r) { r[kAt].changed &= ~(1U << (changed - 1)); },
       {named, frames + "agree with their check digit\nits screen differs\n",
        "cells that differ (in rows the recording keeps as at the previous prompt):\n  " + cells, as_text}},
      {"a changed row's check digit",
       [&](auto& r) { r[kAt].check[changed] = (r[kAt].check[changed] + 1) % 32; },
       {named, "whose check digit differs " + not_kept + std::to_string(changed) + "\n", as_text}},
      {"a kept row recorded as changed",
       [&](auto& r) { r[kAt].changed |= 1U << (kept - 1); },
       {named, "and this game did not " + not_kept + std::to_string(kept) + "\n", as_text}},
      {"the digest alone",
       [&](auto& r) { r[kAt].digest ^= 1; },
       {named, "no row is seen to differ: the cursor, the colour or the beeps differ", as_text}},
      {"the frames' check digit",
       [&](auto& r) { r[kAt].frames = (r[kAt].frames + 1) % 32; },
       {named, frames + "differ by their check digit (the frames are not recorded)\nits screen is as recorded\n",
        as_text}},
      {"the last prompt left out",
       [&](auto& r) { r.pop_back(); },
       {"castling 3: prompts 1-" + std::to_string(shown.size() - 1) + " are as recorded, but the game "
        "showed " + std::to_string(shown.size()) + " prompts and the recording has " +
        std::to_string(shown.size() - 1)}},
  };
  for (const Alteration& alteration : alterations) {
    std::vector<PromptRecord> altered = recorded;
    alteration.alter(altered);
    const std::string report = ComparePrompts("castling 3", shown, altered);
    for (const std::string& part : alteration.said)
      EXPECT_NE(report.find(part), std::string::npos) << alteration.what << ": no\n" << part << "\nin\n" << report;
  }
}

// A word of prompts.txt reads back as the record it was written from; a word
// cut short, too long or with a digit out of range is refused.
TEST(Golden, PromptWordsReadBackOrAreRefused) {
  PromptRecord record;
  record.digest = 0xFEDCB;
  record.frames = 12;
  record.changed = 1U << 0 | 1U << 15 | 1U << 24;
  record.check[1] = 31;
  record.check[16] = 0;
  record.check[25] = 7;
  const std::string word = Word(record);
  EXPECT_EQ(word, "vrebc1001gv07");  // 31 27 14 11, the frames, rows 1 / 16 / 25, their checks
  std::vector<PromptRecord> read;
  ASSERT_TRUE(ParseWords(word + "  " + word, read));
  EXPECT_EQ(read, std::vector<PromptRecord>(2, record));
  for (const std::string& bad : std::vector<std::string>{"vrebc1001gv0", "vrebc1001gv070", "vrebc1001gw07", "vrebc",
                                                          "VREBC1001gv07"}) {
    read.clear();
    EXPECT_FALSE(ParseWords(bad, read)) << bad;
  }
}

}  // namespace
}  // namespace chess
