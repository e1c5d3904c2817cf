#include "game/state.h"

namespace chess {

GameState state;

std::optional<PieceCode> PieceCode::FromText(std::string_view text) {
  static constexpr PieceCode kAll[] = {"tb", "cb", "ab", "db", "rb", "pb",
                                       "tn", "cn", "an", "dn", "rn", "pn", ""};
  for (PieceCode code : kAll)
    if (code.Text() == text) return code;
  return std::nullopt;
}

std::string_view PieceCode::Text() const {
  static constexpr std::string_view kWhite[8] = {"", "tb", "cb", "ab", "db", "rb", "pb", ""};
  static constexpr std::string_view kBlack[8] = {"", "tn", "cn", "an", "dn", "rn", "pn", ""};
  if (IsWhite()) return kWhite[bits_ & 7];
  if (IsBlack()) return kBlack[bits_ & 7];
  return "";
}

std::string_view Flag::Text() const {
  switch (letter_) {
    case 't': return "t";
    case 'f': return "f";
    default: return "";
  }
}

void CopyGameToPly1() { state.Ply1Board = state.GameBoard; }

void CopyPly1ToPly2() { state.Ply2Board = state.Ply1Board; }

void SetUpGameBoard() {
  static constexpr PieceCode kWhiteBack[9] = {"", "tb", "cb", "ab", "db", "rb", "ab", "cb", "tb"};
  static constexpr PieceCode kBlackBack[9] = {"", "tn", "cn", "an", "dn", "rn", "an", "cn", "tn"};
  for (int file = 1; file <= 8; ++file) {
    state.GameBoard[file][1] = kWhiteBack[file];
    state.GameBoard[file][8] = kBlackBack[file];
  }
  for (int file = 1; file <= 8; ++file) {
    state.GameBoard[file][2] = "pb";
    state.GameBoard[file][7] = "pn";
  }
}

std::string MoveCodeText(i16 code) {
  auto digit = [code](int place) { return (code / place) % 10; };
  auto file_letter = [](int d) { return d >= 1 && d <= 8 ? static_cast<char>('A' + d - 1) : '?'; };
  auto rank_digit = [](int d) { return static_cast<char>('0' + (d < 0 ? -d : d)); };
  return {file_letter(digit(1000)), rank_digit(digit(100)), file_letter(digit(10)),
          rank_digit(digit(1))};
}

}  // namespace chess
