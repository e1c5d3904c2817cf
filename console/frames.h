// When long work (White's search) may send a frame: only once it has lasted
// long enough for a player to see it, then at a limited rate, so that a reply
// ready sooner reaches the terminal as one frame with the final screen.
#pragma once

#include <cstdint>

namespace chess::console {

// Long work sends its first frame once it has lasted this long...
inline constexpr std::int64_t kFirstFrameNanoseconds = 40'000'000;
// ...and then at most one frame per interval: 25 frames a second.
inline constexpr std::int64_t kFrameIntervalNanoseconds = 40'000'000;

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
