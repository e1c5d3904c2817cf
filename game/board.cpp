/*
 * Converts piece codes to and from their two-letter text, and move codes to squares such as G1F3.
 */
#include "game/board.h"

namespace chess {

std::optional<PieceCode> PieceCode::FromText(std::string_view text) {
  // The empty text is listed too, so "" gives the empty square's code and not nullopt.
  static constexpr PieceCode kAll[] = {"tb", "cb", "ab", "db", "rb", "pb",
                                       "tn", "cn", "an", "dn", "rn", "pn", ""};
  for (PieceCode code : kAll)
    if (code.Text() == text) return code;
  return std::nullopt;
}

std::string_view PieceCode::Text() const {
  // Both tables must keep PieceKind's order, since the kind's number is the index.
  static constexpr std::string_view kWhite[kPieceKinds] = {"", "tb", "cb", "ab", "db", "rb", "pb"};
  static constexpr std::string_view kBlack[kPieceKinds] = {"", "tn", "cn", "an", "dn", "rn", "pn"};
  if (IsWhite()) return kWhite[KindIndex(Kind())];
  if (IsBlack()) return kBlack[KindIndex(Kind())];
  return "";
}

std::string MoveCodeText(MoveCode code) {
  const MoveSquares m = DecodeMoveCode(code);
  auto file_letter = [](int d) { return d >= 1 && d <= 8 ? static_cast<char>('A' + d - 1) : '?'; };
  // A negative code decodes to negative digits, so the sign is dropped to stay within '0' to '9'.
  auto rank_digit = [](int d) { return static_cast<char>('0' + (d < 0 ? -d : d)); };
  return {file_letter(m.from_file), rank_digit(m.from_rank), file_letter(m.to_file), rank_digit(m.to_rank)};
}

}  // namespace chess
