/*
 * Converts between FEN text and the game's own state, in both directions. LoadFen fills a
 * GameState, turning each letter into a two-letter piece code through FromFenLetter; BoardFen goes
 * back from a board through FenLetter. Boards are indexed [file][rank] from 1 to 8, so a square's
 * letter and digit become its two indices.
 */
#include "tests/support/position.h"

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace chess::testing {

namespace {

// The code is kind, then colour: 'K' gives "rb" and 'n' gives "cn". The letter r is a rook in FEN
// but the king in the codes, so the two alphabets must not be mixed.
std::optional<PieceCode> FromFenLetter(char letter) {
  const bool white = std::isupper(static_cast<unsigned char>(letter)) != 0;
  const char colour = white ? 'b' : 'n';
  char kind = '\0';
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'r': kind = 't'; break;
    case 'n': kind = 'c'; break;
    case 'b': kind = 'a'; break;
    case 'q': kind = 'd'; break;
    case 'k': kind = 'r'; break;
    case 'p': kind = 'p'; break;
    default: return std::nullopt;
  }
  const char text[2] = {kind, colour};
  return PieceCode::FromText(std::string_view(text, 2));
}

char FenLetter(PieceCode code) {
  // The low three bits give the kind, 1 to 6; the '?' at 0 and 7 keeps every masked value inside
  // the array.
  static constexpr char kLetters[] = {'?', 'r', 'n', 'b', 'q', 'k', 'p', '?'};
  const char letter = kLetters[code.Bits() & 7];
  return code.IsWhite() ? static_cast<char>(std::toupper(letter)) : letter;
}

int CountOccupied(const Board& board) {
  int n = 0;
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) n += board[f][r].IsEmpty() ? 0 : 1;
  return n;
}

}  // namespace

bool LoadFen(std::string_view fen, GameState& game) {
  // The old game is dropped first, so after a false return `game` holds whatever was placed before
  // the error.
  game = GameState{};
  std::istringstream in{std::string(fen)};
  std::string placement, side = "w", castling = "-", en_passant = "-";
  // Fields the record lacks keep these defaults. The side and the halfmove count are read only to
  // reach the fields behind them.
  int halfmoves = 0, fullmove = 1;
  in >> placement >> side >> castling >> en_passant >> halfmoves >> fullmove;
  if (placement.empty()) return false;
  int file = 1, rank = 8;
  for (char ch : placement) {
    if (ch == '/') {
      // `file` is the next square to fill, so 9 means a full rank: "4P3" takes it from 1 to 5, 6
      // and 9.
      if (file != 9 || rank == 1) return false;
      --rank;
      file = 1;
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
      if (file > 9) return false;
    } else {
      auto code = FromFenLetter(ch);
      if (!code || file > 8) return false;
      game.GameBoard[file][rank] = *code;
      ++file;
    }
  }
  if (rank != 1 || file != 9) return false;
  game.PieceCount = static_cast<i16>(CountOccupied(game.GameBoard));
  auto kept = [&castling](char right) { return castling.find(right) != std::string::npos; };
  game.WhiteCastle = {kept('Q'), kept('K')};
  game.BlackCastle = {kept('q'), kept('k')};
  game.MoveNumber = static_cast<i16>(fullmove < 1 ? 1 : fullmove);
  if (en_passant.size() == 2 && en_passant[0] >= 'a' && en_passant[0] <= 'h') {
    const int ep_file = en_passant[0] - 'a' + 1;
    if (en_passant[1] == '3') {  // White just played a double step; Black to move
      // An e3 field gives 5254, under the current number because Black has yet to answer.
      game.GameRecord[game.MoveNumber].White = static_cast<i16>(ep_file * 1000 + 200 + ep_file * 10 + 4);
    } else if (en_passant[1] == '6') {  // Black just played one; White to move
      // An e6 field gives 5755, one entry back because White's move opens a new number.
      game.GameRecord[game.MoveNumber - 1].Black =
          static_cast<i16>(ep_file * 1000 + 700 + ep_file * 10 + 5);
    }
  }
  (void)side;
  (void)halfmoves;
  return true;
}

GameState GameFromFen(std::string_view fen) {
  GameState game;
  if (!LoadFen(fen, game)) throw std::invalid_argument("malformed position: " + std::string(fen));
  return game;
}

std::string BoardFen(const Board& board) {
  std::string fen;
  for (int rank = 8; rank >= 1; --rank) {
    int empty = 0;
    for (int file = 1; file <= 8; ++file) {
      if (board[file][rank].IsEmpty()) {
        ++empty;
        continue;
      }
      if (empty > 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += FenLetter(board[file][rank]);
    }
    // Writes the empty run that reaches the h-file, which no piece has ended.
    if (empty > 0) fen += static_cast<char>('0' + empty);
    if (rank > 1) fen += '/';
  }
  return fen;
}

// The caller keeps the square within a1 to h8; a wrong length or an unknown code throws.
void Put(Board& board, std::string_view square, std::string_view code) {
  auto piece = PieceCode::FromText(code);
  if (square.size() != 2 || !piece) throw std::invalid_argument("bad square or code");
  board[square[0] - 'a' + 1][square[1] - '0'] = *piece;
}

std::string_view At(const Board& board, std::string_view square) {
  if (square.size() != 2) throw std::invalid_argument("bad square");
  return board[square[0] - 'a' + 1][square[1] - '0'].Text();
}

int Occupied(const Board& board) { return CountOccupied(board); }

int Count(const Board& board, PieceCode code) {
  int n = 0;
  for (int f = 1; f <= 8; ++f)
    for (int r = 1; r <= 8; ++r) n += board[f][r] == code ? 1 : 0;
  return n;
}

std::string MoveText(int code) {
  return {static_cast<char>('a' + code / 1000 - 1), static_cast<char>('0' + code / 100 % 10),
          static_cast<char>('a' + code / 10 % 10 - 1), static_cast<char>('0' + code % 10)};
}

}  // namespace chess::testing
