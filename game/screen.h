// Where everything goes on the 25x80 screen: the board, the statistics
// panel, the move line, the check notice, the result line; and the drawing
// of all but the panel.
#pragma once

#include <string_view>

#include "console/screen.h"
#include "game/state.h"

namespace chess {

// Palette indices of the 16-colour text palette.
inline constexpr int kWhitePieceColour = 11;  // light cyan
inline constexpr int kBlackPieceColour = 2;   // green
inline constexpr int kTextColour = 3;         // cyan

// The statistics panel (eval/panel.cpp): every label starts in this column
// beside the board, as do the screen's two heading lines; one row each.
inline constexpr int kLabelColumn = 25;
inline constexpr int kPositionsRow = 5;
inline constexpr int kMaterialRow = 7;
inline constexpr int kPositionalRow = 8;
inline constexpr int kBarRow = 10;
inline constexpr int kMoveTimeRow = 12;
inline constexpr int kTotalTimeRow = 13;

inline constexpr int kMoveLineRow = 16;
inline constexpr int kCheckRow = 17;
inline constexpr int kResultRow = 18;
inline constexpr int kPromptRow = 19;

inline constexpr std::string_view kTitleLine = "CONSOLE CHESS - YOU PLAY BLACK";
inline constexpr std::string_view kNoticeLine = "Type moves like e7e5; Ctrl-D quits.";
static_assert(kLabelColumn + kTitleLine.size() - 1 <= console::kColumns &&
                  kLabelColumn + kNoticeLine.size() - 1 <= console::kColumns,
              "the heading lines fit on their rows");

// Each of these draws on `screen`, the game's screen model.
// Clears the screen and draws `board` (the game's board) with its
// coordinates, the title and the notice line; beeps once.
void DrawScreen(console::Screen& screen, const Board& board);
// At the cursor: number MoveNumber - 1, ".", White's move, next print zone,
// Black's move, line end (the line shown during White's search).
void ShowPreviousMovePair(console::Screen& screen, const GameState& game);
// At the cursor: number MoveNumber, ".", White's move of that number, line end.
void ShowWhiteMove(console::Screen& screen, const GameState& game);
// Row 17: "CHECK!" and a beep.
void ShowCheckNotice(console::Screen& screen);
// Row 18: the result message and a line end.
void ShowResultLine(console::Screen& screen, std::string_view message);

}  // namespace chess
