// The statistics panel beside the board, redrawn into the screen model after
// every leaf of White's search. The terminal is brought up to date only at
// the rate the console layer's Idle allows.
#include "eval/panel.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "game/state.h"

namespace chess {

namespace {

constexpr int kLabelColumn = 25;  // every label is 24 characters, so values start at column 49
constexpr std::string_view kPositionsLabel = "ANALIZED POSITIONS    : ";
constexpr std::string_view kMaterialLabel = "MATERIAL DIFFERENCE   : ";
constexpr std::string_view kPositionalLabel = "POSITIONAL DIFFERENCE : ";
constexpr std::string_view kBarLabel = "POSITIONAL HEURISTICS : ";
constexpr std::string_view kMoveTimeLabel = "ELAPSED MOVE TIME     : ";
constexpr std::string_view kTotalTimeLabel = "TOTAL ELAPSED TIME    : ";
static_assert(kPositionsLabel.size() == 24 && kMaterialLabel.size() == 24 &&
              kPositionalLabel.size() == 24 && kBarLabel.size() == 24 &&
              kMoveTimeLabel.size() == 24 && kTotalTimeLabel.size() == 24);

constexpr int kBarRow = 10;
constexpr int kBarColumn = 50;                                // the first mark
constexpr int kBarRoom = console::kColumns - kBarColumn + 1;  // columns 50..80
constexpr double kPointsPerMark = 40.0;

// The clock restarts at 0 at midnight.
constexpr float kSecondsPerDay = 86400.0F;
constexpr int kMaxSeconds = 32767;  // seconds beyond 16 bits stay here
constexpr int kMinSeconds = -32768;

// kBarRoom marks followed by kBarRoom blanks: the kBarRoom cells starting at
// kBarRoom - n are a bar of n marks with the rest of the row blanked.
struct BarCells {
  char cells[2 * kBarRoom];
};
constexpr BarCells MakeBarCells(char mark) {
  BarCells bar{};
  for (int i = 0; i < 2 * kBarRoom; ++i) bar.cells[i] = i < kBarRoom ? mark : ' ';
  return bar;
}
constexpr BarCells kPlusBar = MakeBarCells('+');
constexpr BarCells kMinusBar = MakeBarCells('-');

// A count of seconds held to 16 bits instead of wrapping.
i16 SaturatedSeconds(int seconds) {
  if (seconds > kMaxSeconds) return static_cast<i16>(kMaxSeconds);
  if (seconds < kMinSeconds) return static_cast<i16>(kMinSeconds);
  return static_cast<i16>(seconds);
}

// Seconds rounded to the nearest whole one (a half to the even neighbour),
// held to 16 bits; an unreadable value (NaN) counts as too large.
i16 RoundedSeconds(float seconds) {
  const float whole = std::nearbyint(seconds);
  if (!(whole <= static_cast<float>(kMaxSeconds))) return static_cast<i16>(kMaxSeconds);
  if (whole < static_cast<float>(kMinSeconds)) return static_cast<i16>(kMinSeconds);
  return static_cast<i16>(whole);
}

}  // namespace

// Rows 5 to 13 from column 25: counts this leaf in PositionsAnalysed, shows
// it, the running pair (BestMaterial, BestPositional) and its bar, and the
// times; MoveSeconds := clock - MoveStartTime. Numbers overwrite only their
// own cells, so a shorter number leaves a longer one's last digits.
void ShowSearchStatistics() {
  using namespace console;

  Locate(5, kLabelColumn);
  ++state.PositionsAnalysed;
  Print(kPositionsLabel);
  PrintInteger(state.PositionsAnalysed);
  PrintLine();

  Locate(7, kLabelColumn);
  Print(kMaterialLabel);
  PrintInteger(state.BestMaterial);
  PrintLine();

  Locate(8, kLabelColumn);
  Print(kPositionalLabel);
  PrintInteger(state.BestPositional);
  PrintLine();

  Locate(kBarRow, kLabelColumn);
  PrintLine(kBarLabel);

  Locate(12, kLabelColumn);
  float elapsed = Clock() - state.MoveStartTime;
  if (elapsed < 0.0F) elapsed += kSecondsPerDay;  // the search ran past midnight
  state.MoveSeconds = RoundedSeconds(elapsed);
  Print(kMoveTimeLabel);
  PrintInteger(state.MoveSeconds);
  PrintLine("s");

  Locate(13, kLabelColumn);
  Print(kTotalTimeLabel);
  PrintInteger(SaturatedSeconds(state.MoveSeconds + state.TotalSeconds));
  PrintLine("s");

  // One mark per 40 points, rounded like the seconds; the bar stops at the
  // row's end and the rest of the row is blanked, which removes any longer
  // earlier bar.
  const long marks = std::lrint(std::fabs(state.BestPositional / kPointsPerMark));
  const int shown = marks < kBarRoom ? static_cast<int>(marks) : kBarRoom;
  const BarCells& bar = state.BestPositional < 0 ? kMinusBar : kPlusBar;
  Locate(kBarRow, kBarColumn);
  Print(std::string_view(bar.cells + (kBarRoom - shown), kBarRoom));

  Idle();
}

}  // namespace chess
