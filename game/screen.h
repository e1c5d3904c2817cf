// Where everything goes on the 25x80 screen: the board, the move line, the
// check notice, the result line.
#pragma once

#include <string_view>

#include "console/console.h"
#include "eval/panel.h"
#include "game/state.h"

namespace chess {

// Palette indices of the 16-colour text palette.
inline constexpr int kWhitePieceColour = 11;  // light cyan
inline constexpr int kBlackPieceColour = 2;   // green
inline constexpr int kTextColour = 3;         // cyan

inline constexpr int kMoveLineRow = 16;
inline constexpr int kCheckRow = 17;
inline constexpr int kResultRow = 18;
inline constexpr int kPromptRow = 19;

inline constexpr std::string_view kTitleLine = "CONSOLE CHESS - YOU PLAY BLACK";
inline constexpr std::string_view kNoticeLine = "Type moves like e7e5; Ctrl-D quits.";
static_assert(kLabelColumn + kTitleLine.size() - 1 <= console::kColumns &&
                  kLabelColumn + kNoticeLine.size() - 1 <= console::kColumns,
              "the heading lines fit on their rows");

// Clears the screen and draws `board` (the game's board) with its
// coordinates, the title and the notice line; beeps once.
void DrawScreen(const Board& board);
// At the cursor: number MoveNumber - 1, ".", White's move, next print zone,
// Black's move, line end (the line shown during White's search).
void ShowPreviousMovePair(const GameState& game);
// At the cursor: number MoveNumber, ".", White's move of that number, line end.
void ShowWhiteMove(const GameState& game);
// Row 17: "CHECK!" and a beep.
void ShowCheckNotice();
// Row 18: the result message and a line end.
void ShowResultLine(std::string_view message);

}  // namespace chess
