// The panel's figures are taken at every leaf, but its text is written into
// the screen model only when something looks at the model (a frame, a line
// read, a test), through the screen's deferred writer. What the model then
// holds is what writing the panel at every leaf would have left: the labels,
// the bar of the latest leaf, and on each number row every earlier number
// whose last digits a shorter later one leaves showing.
#include "eval/panel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "game/state.h"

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

constexpr int kPositionsRow = 5;
constexpr int kMaterialRow = 7;
constexpr int kPositionalRow = 8;
constexpr int kBarRow = 10;
constexpr int kMoveTimeRow = 12;
constexpr int kTotalTimeRow = 13;
constexpr int kValueColumn = kLabelColumn + 24;  // every label is 24 characters
constexpr int kBarColumn = kValueColumn + 1;                  // the first mark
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

// Cells PrintInteger(value) covers: the sign place, the digits, a blank.
int IntegerCells(int value) {
  unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  if (magnitude < 10) return 3;  // most figures are short: no loop for them
  if (magnitude < 100) return 4;
  if (magnitude < 1000) return 5;
  if (magnitude < 10000) return 6;
  int cells = 7;
  for (magnitude /= 100000; magnitude != 0; magnitude /= 10) ++cells;
  return cells;
}

// The numbers one row has been given since its text was last written, as
// far as they still show: each is wider than the one after it and the last
// is the latest, since a number covers every earlier one that is no wider.
class NumberRow {
 public:
  void Add(int value) {
    // Most leaves leave a row's number as it was.
    if (size_ > 0 && numbers_[size_ - 1].value == value) return;
    const int cells = IntegerCells(value);
    while (size_ > 0 && numbers_[size_ - 1].cells <= cells) --size_;
    numbers_[size_++] = {value, cells};
  }
  int Latest() const { return numbers_[size_ - 1].value; }

  // The label, then the numbers from the widest to the latest, each one
  // followed by `suffix` as the panel prints it.
  void Write(console::Screen& screen, int row, std::string_view label, std::string_view suffix) {
    screen.Locate(row, kLabelColumn);
    screen.Print(label);
    for (int i = 0; i < size_; ++i) {
      screen.Locate(row, kValueColumn);
      screen.PrintInteger(numbers_[i].value);
      screen.Print(suffix);
    }
    size_ = 0;
  }

 private:
  struct Number {
    int value;
    int cells;
  };
  std::array<Number, 12> numbers_{};  // widths 3 to 12, all different
  int size_ = 0;
};

// The figures of the leaves since the panel's text was last written.
struct PendingPanel {
  NumberRow positions, material, positional, move_time, total_time;
};
PendingPanel pending;

// Writes the panel as the latest leaf left it, rows in the order they are
// printed, so the cursor ends where printing them leaves it.
void WritePanel(console::Screen& screen) {
  pending.positions.Write(screen, kPositionsRow, kPositionsLabel, "");
  const int best_positional = pending.positional.Latest();
  pending.material.Write(screen, kMaterialRow, kMaterialLabel, "");
  pending.positional.Write(screen, kPositionalRow, kPositionalLabel, "");
  screen.Locate(kBarRow, kLabelColumn);
  screen.Print(kBarLabel);
  pending.move_time.Write(screen, kMoveTimeRow, kMoveTimeLabel, "s");
  pending.total_time.Write(screen, kTotalTimeRow, kTotalTimeLabel, "s");

  // One mark per 40 points, rounded like the seconds; the bar stops at the
  // row's end and the rest of the row is blanked, which removes any longer
  // earlier bar.
  const long marks = std::lrint(std::fabs(best_positional / kPointsPerMark));
  const int shown = marks < kBarRoom ? static_cast<int>(marks) : kBarRoom;
  const BarCells& bar = best_positional < 0 ? kMinusBar : kPlusBar;
  screen.Locate(kBarRow, kBarColumn);
  screen.Print(std::string_view(bar.cells + (kBarRoom - shown), kBarRoom));
}

}  // namespace

void ShowSearchStatistics() {
  ++state.PositionsAnalysed;
  float elapsed = console::Clock() - state.MoveStartTime;
  if (elapsed < 0.0F) elapsed += kSecondsPerDay;  // the search ran past midnight
  state.MoveSeconds = RoundedSeconds(elapsed);

  pending.positions.Add(state.PositionsAnalysed);
  pending.material.Add(state.BestMaterial);
  pending.positional.Add(state.BestPositional);
  pending.move_time.Add(state.MoveSeconds);
  pending.total_time.Add(SaturatedSeconds(state.MoveSeconds + state.TotalSeconds));
  console::TheScreen().Defer(WritePanel);

  console::Idle();
}

}  // namespace chess
