#include "game/entry.h"

#include "console/console.h"
#include "game/screen.h"
#include "game/state.h"
#include "movegen/generators.h"

namespace chess {

namespace {

// 1 to 8 for a file letter in either case, 0 for anything else.
i16 FileNumber(char ch) {
  if (ch >= 'A' && ch <= 'H') return static_cast<i16>(ch - 'A' + 1);
  if (ch >= 'a' && ch <= 'h') return static_cast<i16>(ch - 'a' + 1);
  return 0;
}

// The digit's value, 0 for anything else.
i16 RankNumber(char ch) { return ch >= '0' && ch <= '9' ? static_cast<i16>(ch - '0') : i16{0}; }

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

void DecodeEntryText() {
  std::string& text = state.EntryText;
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  text = text.substr(begin, end - begin);

  const std::size_t n = text.size();
  // A character that is not a file letter names no file: the code then names
  // no square, rather than a file kept from an earlier entry.
  state.EntryFromFile = n >= 1 ? FileNumber(text[0]) : i16{0};
  state.EntryFromRank = n >= 2 ? RankNumber(text[1]) : i16{0};
  state.EntryToFile = n >= 3 ? FileNumber(text[2]) : i16{0};
  state.EntryToRank = n >= 1 ? RankNumber(text[n - 1]) : i16{0};
  const MoveCode code =
      MakeMoveCode(state.EntryFromFile, state.EntryFromRank, state.EntryToFile, state.EntryToRank);
  state.MoveRequest = code;
  state.GameRecord[state.MoveNumber].Black = code;
}

void EnterBlackMove() {
  do {
    console::Locate(kPromptRow, 1);
    console::InputLine(kBlackPrompt, state.EntryText);
    DecodeEntryText();
    GenerateBlackMoves();
  } while (state.MoveRequest != -1);
}

}  // namespace chess
