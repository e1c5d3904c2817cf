// libFuzzer target for Black's move entry. The input's first byte picks a
// position; the rest is the typed line. The line is decoded and looked up
// in the table of Black's probe, and the result is checked against an independent
// statement of the rules: a line is played exactly when it names a legal
// move, the board then changes as that move says, and a refused line changes
// nothing. Any broken invariant stops the run with __builtin_trap.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/entry.h"
#include "game/state.h"
#include "movegen/castling.h"
#include "movegen/generators.h"
#include "tests/support/position.h"
#include "tests/support/reference_rules.h"

namespace {

using chess::Board;
using chess::GameState;
using chess::i16;
namespace testing = chess::testing;

// Black to move in every position. The quiet-move counter is set to a value
// that a played pawn step visibly resets.
constexpr const char* kPositions[] = {
    // After White's first move: every piece at home.
    "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 0 1",
    // Castling on both sides; b8 is attacked, which does not stop the a-side.
    "r3k2r/8/8/8/8/8/1R6/4K3 b kq - 0 20",
    // Castling on the h-side would pass the attacked f8.
    "r3k2r/8/8/8/8/8/5R2/4K3 b kq - 0 20",
    // The record keeps both rights, but the a8 rook is gone.
    "4k2r/8/8/8/8/8/8/4K3 b kq - 0 20",
    // In check on the e-file: no castling, only replies to the check.
    "r3k2r/8/8/8/8/8/4R3/4K3 b kq - 0 20",
    // En passant d4 takes e3, after White's e2e4.
    "rnbqkbnr/ppp1pppp/8/8/3pP3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 3",
    // En passant from both sides of the e-pawn.
    "4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 30",
    // En passant would open the fourth rank to the rook on h4.
    "8/8/8/8/kpP4R/8/8/4K3 b - c3 0 40",
    // White's last move has the double step's code, but a rook made it.
    "4k3/8/8/8/3pR3/8/8/4K3 b - e3 0 30",
    // Promotions by step and by capture on both wings.
    "4k3/8/8/8/8/8/1p4p1/R3K2N b - - 0 30",
    // Check by a bishop: blocks, captures and king steps.
    "rnbqkbnr/ppp2ppp/3p4/1B2p3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
    // Checkmated: no line may be played.
    "rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 3",
    // Stalemated: no line may be played.
    "k7/8/1Q6/8/8/8/8/4K3 b - - 0 50",
    // A rook pinned on the e-file moves only along it.
    "4k3/4r3/8/8/4Q3/8/8/4K3 b - - 0 30",
    // Double check by knight and rook: only the king moves.
    "4k3/8/3N4/8/8/8/8/4RK2 b - - 0 30",
};
constexpr i16 kQuietMovesBefore = 17;

struct Fixture {
  std::unique_ptr<GameState> start;  // the state as the game has it at Black's prompt
  testing::ReferencePosition reference;
  std::set<int> legal;  // Black's legal move codes
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = [] {
    std::vector<Fixture> all;
    for (const char* fen : kPositions) {
      Fixture f;
      f.start = std::make_unique<GameState>();
      GameState& game = *f.start;
      FUZZ_CHECK(testing::LoadFen(fen, game));
      game.QuietMoves = kQuietMovesBefore;
      f.reference = testing::ReferenceOfGame(game, false, game.GameRecord[game.MoveNumber].White);
      f.legal = testing::ReferenceLegalMoves(f.reference);
      // A position with White to move would not be one the game can reach.
      FUZZ_CHECK(!testing::ReferenceKingAttacked(game.GameBoard, true));
      all.push_back(std::move(f));
    }
    return all;
  }();
  return fixtures;
}

// The line after the trimming of blanks and tabs that the entry applies.
std::string Trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// An accepted line names the move: from-file letter (either case), from-rank
// digit, to-file letter first, then the to-rank digit as its last character.
bool LineNamesMove(const std::string& line, int code) {
  const std::string t = Trimmed(line);
  if (t.size() < 4) return false;
  auto lower = [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); };
  return lower(t[0]) == 'a' + code / 1000 - 1 && t[1] == '0' + code / 100 % 10 &&
         lower(t[2]) == 'a' + code / 10 % 10 - 1 && t.back() == '0' + code % 10;
}

// A line that was played names a legal move, and the board and the quiet
// count changed as that move says.
void CheckPlayed(const Fixture& fixture, const GameState& game, const std::string& line,
                 const chess::TriedMove& move, chess::MoveCode code, const Board& board_before) {
  const Board& board = game.GameBoard;
  FUZZ_CHECK(move.code == code);
  FUZZ_CHECK(fixture.legal.count(code) == 1);
  FUZZ_CHECK(LineNamesMove(line, code));
  FUZZ_CHECK(board == testing::ReferencePlay(fixture.reference, code).board);
  FUZZ_CHECK(!testing::ReferenceKingAttacked(board, false));
  // A pawn's step straight ahead restarts the quiet count; nothing else does here.
  const chess::MoveSquares m = chess::DecodeMoveCode(code);
  const bool pawn_step = board_before[m.from_file][m.from_rank] == "pn" && m.from_file == m.to_file;
  FUZZ_CHECK(game.QuietMoves == (pawn_step ? 0 : kQuietMovesBefore));
}

// Not found: only a code that is no legal move (code 1 included) is not
// found, and it changes nothing.
void CheckRefused(const Fixture& fixture, const GameState& game, chess::MoveCode code, const Board& board_before) {
  FUZZ_CHECK(fixture.legal.count(code) == 0);
  FUZZ_CHECK(game.GameBoard == board_before);
  FUZZ_CHECK(game.QuietMoves == kQuietMovesBefore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<Fixture>& fixtures = Fixtures();
  const Fixture& fixture = fixtures[data[0] % fixtures.size()];
  // The game as it is at Black's prompt.
  GameState game = *fixture.start;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);

  chess::LoseCastlingRightsSeenAway(game, chess::Colour::kBlack);
  FUZZ_CHECK(game.BlackCastle.a_side == fixture.reference.black_a);
  FUZZ_CHECK(game.BlackCastle.h_side == fixture.reference.black_h);
  const Board board_before = game.GameBoard;
  const i16 pieces_before = game.PieceCount;
  const chess::CastlingRights white_before = game.WhiteCastle, black_before = game.BlackCastle;

  // The entry's steps for one line: the probe's table, the line's code, the
  // move of that code played from the table if there is one.
  const chess::BlackMoveTable moves = chess::GenerateBlackMoves(game);
  // The table holds every legal move (an en passant capture once for every
  // own pawn the pass meets) and nothing else.
  std::set<int> found;
  for (const chess::TriedMove& legal : moves.Rows()) found.insert(legal.code);
  FUZZ_CHECK(found == fixture.legal);
  const chess::MoveCode code = chess::DecodeEntryText(line);
  const chess::TriedMove* move = chess::FindBlackMove(moves, code);
  if (move != nullptr) chess::PlayGameMove(game, chess::Colour::kBlack, *move);

  const Board& board = game.GameBoard;
  FUZZ_CHECK(testing::Count(board, "rb") == 1 && testing::Count(board, "rn") == 1);
  FUZZ_CHECK(game.PieceCount == pieces_before);
  FUZZ_CHECK(game.WhiteCastle.a_side == white_before.a_side && game.WhiteCastle.h_side == white_before.h_side);
  FUZZ_CHECK(game.BlackCastle.a_side == black_before.a_side && game.BlackCastle.h_side == black_before.h_side);

  if (move != nullptr)
    CheckPlayed(fixture, game, line, *move, code, board_before);
  else
    CheckRefused(fixture, game, code, board_before);
  return 0;
}
