// The monotonic clock and the game's clock of seconds since midnight.
#include "console/clock.h"

#include <cmath>
#include <ctime>

namespace chess::console {

// The clock steady_clock reads, asked directly: the C++ library binds its
// call to the C library's lazily, and the first reading, deep in White's
// search, took the dynamic loader's symbol lookup (some 4 kB of stack) below
// anything else the game touches, memory the game then kept.
std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The one call of the game that only some systems have: Linux's coarse monotonic clock
// (a few nanoseconds to read, ticks of a few milliseconds), which the panel
// reads at every leaf. Where it does not exist the plain monotonic clock serves.
std::int64_t CoarseMonotonicNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
  return MonotonicNanoseconds();
}

// UTC's midnight: the panel shows only differences of readings, and it
// needs no time zone, so neither TZ nor /etc/localtime is read.
double WallSecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr auto day = static_cast<std::int64_t>(kDaySeconds);
  const std::int64_t seconds = (static_cast<std::int64_t>(now.tv_sec) % day + day) % day;
  return static_cast<double>(seconds) + static_cast<double>(now.tv_nsec) * 1e-9;
}

DayClock::DayClock() : DayClock(WallSecondsSinceMidnight(), CoarseMonotonicNanoseconds()) {}

DayClock::DayClock(double start_seconds, std::int64_t start_ns)
    : start_seconds_(start_seconds), start_ns_(start_ns), last_ns_(start_ns), last_reading_(At(start_ns)) {}

float DayClock::At(std::int64_t now_ns) const {
  const double elapsed = static_cast<double>(now_ns - start_ns_) * 1e-9;
  double reading = start_seconds_ + elapsed;
  if (reading < 0.0 || reading >= kDaySeconds) {  // past a midnight: the rare, dearer case
    reading = std::fmod(reading, kDaySeconds);
    if (reading < 0.0) reading += kDaySeconds;
  }
  const auto shown = static_cast<float>(reading);
  // Rounding to float must not reach the next midnight.
  return shown < static_cast<float>(kDaySeconds) ? shown : std::nextafter(static_cast<float>(kDaySeconds), 0.0F);
}

}  // namespace chess::console
