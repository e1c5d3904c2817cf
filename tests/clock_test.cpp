// The clock: the day clock on the monotonic clock, its coarse reading, and
// the terminal's seconds since midnight UTC.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "console/clock.h"
#include "console/terminal.h"

namespace chess::console {
namespace {

TEST(TerminalClock, DayClockRunsOnTheMonotonicClockModuloADay) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  struct Case {
    double start;
    std::int64_t elapsed_ns;
    float reading;
  };
  const Case cases[] = {
      {0.0, 0, 0.0F},
      {3600.0, 90 * kSecond, 3690.0F},
      {86'399.5, kSecond, 0.5F},                    // past midnight: the day starts again
      {86'399.5, kSecond / 4, 86'399.75F},
      {100.0, 3 * 86'400 * kSecond + kSecond, 101.0F},  // days later
      {100.0, -kSecond, 99.0F},
  };
  for (const Case& c : cases) {
    const DayClock clock(c.start, 5 * kSecond);
    EXPECT_NEAR(clock.At(5 * kSecond + c.elapsed_ns), c.reading, 0.01) << c.start << " + " << c.elapsed_ns;
  }
  // Rounding to float never reaches the next midnight.
  const DayClock late(86'400.0 - 1e-6, 0);
  EXPECT_LT(late.At(0), 86'400.0F);
  // The panel's rule for a negative difference gives the real elapsed time
  // across the wrap: 0.5 - 86,399.5 + 86,400 = 1 s.
  const DayClock wrap(86'399.5, 0);
  float elapsed = wrap.At(kSecond) - wrap.At(0);
  if (elapsed < 0.0F) elapsed += 86'400.0F;
  EXPECT_NEAR(elapsed, 1.0F, 0.01F);
}

// The game's clock is read at every leaf of White's search from the coarse
// reading: never ahead of the monotonic clock, and behind it by one tick of
// the system's timer at most (a few milliseconds).
TEST(TerminalClock, CoarseReadingFollowsTheMonotonicClock) {
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t before = MonotonicNanoseconds();
    const std::int64_t coarse = CoarseMonotonicNanoseconds();
    const std::int64_t after = MonotonicNanoseconds();
    ASSERT_LE(coarse, after);
    ASSERT_GE(coarse, before - 20'000'000);
  }
}

// The clock read /etc/localtime and honoured TZ, while the manual says the
// game reads no environment variables. It counts from midnight UTC, whatever
// the time zone says: the panel shows only differences.
TEST(TerminalClock, SecondsSinceMidnightUtcWhateverTheTimeZone) {
  const char* old_zone = std::getenv("TZ");
  const std::string saved = old_zone != nullptr ? old_zone : "";
  for (const char* zone : {"UTC0", "<+10>-10", "<-0330>3:30"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    TerminalBackend terminal(-1, -1);
    const float reading = terminal.SecondsSinceMidnight();
    const long expected = static_cast<long>(std::time(nullptr)) % 86400;
    EXPECT_GE(reading, 0.0F);
    EXPECT_LT(reading, 86400.0F);
    // Within two seconds, across midnight too.
    const double apart = std::fabs(reading - static_cast<double>(expected));
    EXPECT_TRUE(apart < 2.0 || apart > 86398.0) << reading << " vs " << expected;
    // Readings go forward.
    EXPECT_GE(terminal.SecondsSinceMidnight() + (apart > 86398.0 ? 86400.0F : 0.0F), reading);
  }
  if (old_zone != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace chess::console
