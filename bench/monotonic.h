// The benchmarks' one clock for timing: monotonic nanoseconds.
#pragma once

#include <cstdint>
#include <ctime>

namespace chess::bench {

inline std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace chess::bench
