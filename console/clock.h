// Owns the clocks: the monotonic reading for timing, and the game's seconds since midnight that run on it.
#pragma once

#include <cstdint>

namespace chess::console {

inline constexpr double kDaySeconds = 86'400.0;

// Nanoseconds since an arbitrary start; never goes back, and setting the
// wall clock does not move it.
std::int64_t MonotonicNanoseconds();
// The same clock read where it is cheapest, at the resolution of the
// system's tick (a few milliseconds): White's search reads the game's clock
// at every leaf.
std::int64_t CoarseMonotonicNanoseconds();

// Seconds since midnight UTC by the wall clock, now; no time zone is read.
double WallSecondsSinceMidnight();

// Seconds since midnight UTC as the panel shows them: the wall clock is read once,
// at the start, and from then on the reading advances with the monotonic
// clock, reduced modulo a day. So the figures derived from two readings are
// real elapsed time whatever happens to the wall clock (a daylight-saving
// change, a clock set back or forward), and a reading that wraps past
// midnight is covered by the panel's rule for a negative difference.
class DayClock {
 public:
  DayClock();  // starts from the wall clock and the monotonic clock, now
  // Reads `start_seconds` (0 to 86,400) at monotonic time `start_ns`.
  DayClock(double start_seconds, std::int64_t start_ns);

  // The reading at monotonic time `now_ns`: 0 <= reading < 86,400.
  float At(std::int64_t now_ns) const;
  // The coarse clock read at every leaf of White's search mostly gives the
  // reading it gave before: the conversion is done once per tick.
  float Now() const {
    const std::int64_t now_ns = CoarseMonotonicNanoseconds();
    if (now_ns != last_ns_) {
      last_ns_ = now_ns;
      last_reading_ = At(now_ns);
    }
    return last_reading_;
  }

 private:
  double start_seconds_;
  std::int64_t start_ns_;
  mutable std::int64_t last_ns_;
  mutable float last_reading_;
};

}  // namespace chess::console
