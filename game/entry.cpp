/*
 * Turns a typed line into a move code and asks again until that code is found in Black's table of
 * legal moves. Decoding refuses nothing itself; the lookup decides whether a line is a move.
 */
#include "game/entry.h"

#include <string>

#include "console/console.h"
#include "game/screen.h"
#include "movegen/generators.h"

namespace chess {

namespace {

// 1 to 8 for a file letter in either case, 0 for anything else.
int FileNumber(char ch) {
  if (ch >= 'A' && ch <= 'H') return ch - 'A' + 1;
  if (ch >= 'a' && ch <= 'h') return ch - 'a' + 1;
  return 0;
}

// The digit's value, 0 for anything else.
int RankNumber(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

MoveCode DecodeEntryText(std::string_view line) {
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  const std::size_t n = line.size();
  const int from_file = n >= 1 ? FileNumber(line[0]) : 0;
  const int from_rank = n >= 2 ? RankNumber(line[1]) : 0;
  const int to_file = n >= 3 ? FileNumber(line[2]) : 0;
  // Read from the last character, not the fourth: "e7e5" gives 5, 7, 5, 5 and so does "e7e-5",
  // while "e7-e5" gets to-file 0 from the dash.
  const int to_rank = n >= 1 ? RankNumber(line[n - 1]) : 0;
  return MakeMoveCode(from_file, from_rank, to_file, to_rank);
}

void EnterBlackMove(GameState& game, console::Console& console, const BlackMoveTable& moves, std::string& entry_text) {
  for (;;) {
    console.screen.Locate(kPromptRow, 1);
    console.InputLine(kBlackPrompt, entry_text);
    const MoveCode code = DecodeEntryText(entry_text);
    // Written before the lookup, so a refused line's code stays in the record until the next line
    // replaces it.
    game.GameRecord[game.MoveNumber].Black = code;
    if (const TriedMove* move = FindBlackMove(moves, code)) {
      PlayGameMove(game, Colour::kBlack, *move);
      return;
    }
  }
}

}  // namespace chess
