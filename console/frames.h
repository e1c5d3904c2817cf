// Owns the pacing of frames during long work: none before 40 ms, then at most 25 a second.
#pragma once

#include <cstdint>

namespace chess::console {

// Long work sends its first frame once it has lasted this long...
inline constexpr std::int64_t kFirstFrameNanoseconds = 40'000'000;
// ...and then at most one frame per interval: 25 frames a second.
inline constexpr std::int64_t kFrameIntervalNanoseconds = 40'000'000;

// A reply ready within 40 ms thus reaches the terminal as one frame with the
// final screen; a longer search shows the panel live.
class FramePacer {
 public:
  // The display was brought up to date outside long work (a line read, a
  // present): the next step of long work starts a new stretch of it.
  void Reset() { started_ = false; }
  bool Started() const { return started_; }

  // A step of long work at monotonic time now_ns. Returns whether a frame
  // is due now.
  bool Due(std::int64_t now_ns) {
    if (!started_) {
      started_ = true;
      last_frame_ns_ = now_ns - kFrameIntervalNanoseconds + kFirstFrameNanoseconds;
      return false;
    }
    if (now_ns - last_frame_ns_ < kFrameIntervalNanoseconds) return false;
    last_frame_ns_ = now_ns;
    return true;
  }

 private:
  bool started_ = false;
  std::int64_t last_frame_ns_ = 0;  // the last frame, or when the first may go
};

}  // namespace chess::console
