// Black's move entry on row 19.
#pragma once

namespace chess {

inline constexpr const char* kBlackPrompt = "Black's Move (coordinate notation)";

// Prompts and reads lines until GenerateBlackMoves has played one (MoveRequest -1).
void EnterBlackMove();
// Turns EntryText (trimmed of blanks and tabs at both ends) into a MoveCode:
// sets EntryFromFile .. EntryToRank, MoveRequest and Black's GameRecord entry
// of MoveNumber.
void DecodeEntryText();

}  // namespace chess
