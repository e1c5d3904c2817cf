// The panel is written into the screen model only when the model is about to
// be shown: when the back end says a frame is due, and at the search's end.
// What the model then holds is what printing the panel at every leaf would
// have left, leftover digits included: the two score rows keep the numbers
// of the leaves in between that would still show (NumberRow,
// eval/statistics.h). The count of positions only grows, and the seconds are
// read from the clock only when the panel is written, so on those rows the
// latest number covers every earlier one.
#include "eval/panel.h"

#include <cmath>

#include "console/clock.h"
#include "game/screen.h"

namespace chess {

namespace {

constexpr std::string_view kPositionsLabel = "ANALIZED POSITIONS    : ";
constexpr std::string_view kMaterialLabel = "MATERIAL DIFFERENCE   : ";
constexpr std::string_view kPositionalLabel = "POSITIONAL DIFFERENCE : ";
constexpr std::string_view kBarLabel = "POSITIONAL HEURISTICS : ";
constexpr std::string_view kMoveTimeLabel = "ELAPSED MOVE TIME     : ";
constexpr std::string_view kTotalTimeLabel = "TOTAL ELAPSED TIME    : ";
static_assert(kPositionsLabel.size() == 24 && kMaterialLabel.size() == 24 &&
              kPositionalLabel.size() == 24 && kBarLabel.size() == 24 &&
              kMoveTimeLabel.size() == 24 && kTotalTimeLabel.size() == 24);

constexpr int kValueColumn = kLabelColumn + 24;  // every label is 24 characters
constexpr int kBarColumn = kValueColumn + 1;                  // the first mark
constexpr int kBarRoom = console::kColumns - kBarColumn + 1;  // columns 50..80
constexpr double kPointsPerMark = 40.0;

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

// Cells PrintInteger(value) covers: the sign place, the digits, a blank.
int IntegerCells(int value) {
  unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  int cells = 3;
  for (magnitude /= 10; magnitude != 0; magnitude /= 10) ++cells;
  return cells;
}

// The whole seconds since the search's start, by the clock now.
i16 ReadMoveSeconds(console::Console& console, float start) {
  float elapsed = console.Clock() - start;
  if (elapsed < 0.0F) elapsed += static_cast<float>(console::kDaySeconds);  // the search ran past midnight
  return RoundedSeconds(elapsed);
}

// The label at (row, kLabelColumn), then the kept numbers from the widest
// to the latest, each at the row's value column; then none is kept.
void WriteNumbers(console::Screen& screen, int row, std::string_view label, panel_detail::NumberRow& numbers) {
  screen.Locate(row, kLabelColumn);
  screen.Print(label);
  for (int i = 0; i < numbers.Size(); ++i) {
    screen.Locate(row, kValueColumn);
    screen.PrintInteger(numbers.At(i));
  }
  numbers.Clear();
}

// A row holding one number: the label, the number, the suffix.
void WriteNumber(console::Screen& screen, int row, std::string_view label, int value, std::string_view suffix) {
  screen.Locate(row, kLabelColumn);
  screen.Print(label);
  screen.PrintInteger(value);
  screen.Print(suffix);
}

// One mark per 40 points, rounded like the seconds; the bar stops at the
// row's end and the rest of the row is blanked, which removes any longer
// earlier bar.
void WriteBar(console::Screen& screen, int positional) {
  const long marks = std::lrint(std::fabs(positional / kPointsPerMark));
  const int shown = marks < kBarRoom ? static_cast<int>(marks) : kBarRoom;
  const BarCells& bar = positional < 0 ? kMinusBar : kPlusBar;
  screen.Locate(kBarRow, kBarColumn);
  screen.Print(std::string_view(bar.cells + (kBarRoom - shown), kBarRoom));
}

// Reads the clock and writes the panel as the latest leaf left it, rows in
// the order they are printed, so the cursor ends where printing them leaves
// it.
void WritePanel(SearchStatistics& s, console::Console& console) {
  console::Screen& screen = console.screen;
  s.MoveSeconds = ReadMoveSeconds(console, s.MoveStartTime);
  s.positions_written = s.PositionsAnalysed;
  WriteNumber(screen, kPositionsRow, kPositionsLabel, s.PositionsAnalysed, "");
  const int positional = s.positional_row.Latest();
  WriteNumbers(screen, kMaterialRow, kMaterialLabel, s.material_row);
  WriteNumbers(screen, kPositionalRow, kPositionalLabel, s.positional_row);
  screen.Locate(kBarRow, kLabelColumn);
  screen.Print(kBarLabel);
  WriteNumber(screen, kMoveTimeRow, kMoveTimeLabel, s.MoveSeconds, "s");
  WriteNumber(screen, kTotalTimeRow, kTotalTimeLabel, SaturatedSeconds(s.MoveSeconds + s.TotalSeconds), "s");
  WriteBar(screen, positional);
}

}  // namespace

namespace panel_detail {

void NumberRow::AddNew(int value) {
  const int cells = IntegerCells(value);
  while (size_ > 0 && numbers_[size_ - 1].cells <= cells) --size_;
  numbers_[size_++] = {value, cells};
}

}  // namespace panel_detail

void StatisticsPanel::SearchStarted(SearchStatistics& statistics) {
  statistics.MoveStartTime = console_.Clock();
}

void StatisticsPanel::LeafSearched(SearchStatistics& statistics) {
  statistics.material_row.Add(statistics.RunningMinimum.material);
  statistics.positional_row.Add(statistics.RunningMinimum.positional);
  if (!console_.FrameDue()) return;
  WritePanel(statistics, console_);
  console_.ShowFrame();
}

void StatisticsPanel::SearchEnded(SearchStatistics& statistics) {
  // A search without leaves shows no panel; one whose last leaf was written
  // for a frame already shows its final panel.
  if (statistics.PositionsAnalysed == 0)
    statistics.MoveSeconds = ReadMoveSeconds(console_, statistics.MoveStartTime);
  else if (statistics.positions_written != statistics.PositionsAnalysed)
    WritePanel(statistics, console_);
}

}  // namespace chess
