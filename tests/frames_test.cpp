// When long work sends frames: not before it has lasted 40 ms, then at most
// 25 a second; on the scripted back end, whole games whose searches are
// short send one frame per reply, long ones show the panel live, and every
// beep is shown.
#include "console/frames.h"

#include <csignal>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/scripted.h"
#include "game/cycle.h"

namespace chess::console {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(FramePacer, NoFrameBeforeFortyMillisecondsThenTwentyFiveASecond) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> steps_ms;  // monotonic times of the steps
    std::vector<bool> due;
  };
  const Case cases[] = {
      {"short work", {100, 101, 110, 139}, {false, false, false, false}},
      {"the first frame at 40 ms", {100, 139, 140, 141}, {false, false, true, false}},
      {"then one per 40 ms", {0, 40, 60, 79, 80, 200, 210, 240}, {false, true, false, false, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer;
    std::vector<bool> due;
    for (std::int64_t t : c.steps_ms) due.push_back(pacer.Due(t * kMs));
    EXPECT_EQ(due, c.due);
  }
  // A present between two stretches of work starts the count again.
  FramePacer pacer;
  EXPECT_FALSE(pacer.Due(0));
  EXPECT_TRUE(pacer.Due(50 * kMs));
  pacer.Reset();
  EXPECT_FALSE(pacer.Started());
  EXPECT_FALSE(pacer.Due(60 * kMs));
  EXPECT_FALSE(pacer.Due(99 * kMs));
  EXPECT_TRUE(pacer.Due(100 * kMs));
}

// A termination request during long work: seen at the first step, and
// within 64 steps when it comes later, and the frame the step asks for then
// ends the game with the signal's status.
TEST(LongWork, ATerminationRequestIsSeenWithinSixtyFourSteps) {
  ClearTerminationRequest();
  testing::ScriptedBackend script;  // never a frame of its own: no frame time passes
  Console console(script);
  EXPECT_FALSE(console.FrameDue());
  RequestTermination(SIGTERM);
  int steps = 1;
  while (!console.FrameDue() && steps < 1000) ++steps;
  EXPECT_LE(steps, 1 + 64);
  try {
    console.ShowFrame();
    ADD_FAILURE() << "the frame after a termination request did not end the game";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitSignalBase + SIGTERM);
  }
  // A console made after the request sees it at its first step.
  Console later(script);
  EXPECT_TRUE(later.FrameDue());
  ClearTerminationRequest();
}

struct Played {
  int presents = 0;
  int reads = 0;
  std::uint64_t beeps = 0;
  std::uint64_t beeps_shown = 0;
};

// A game from the set-up: two of Black's moves, then the input ends. Every
// leaf of White's searches takes `leaf_ns` of the frames' time.
Played PlayWithLeafTime(std::int64_t leaf_ns) {
  testing::ScriptedBackend script;
  script.QueueLines({"e7e5", "d7d6"});
  script.SetIdleTime(leaf_ns);
  Console console(script);
  const ProgramExit exit = RunGame(console);
  EXPECT_EQ(exit.status, kExitEndOfInput);
  Played played{script.Presents(), script.Reads(), console.screen.Beeps(), script.BeepsShown()};
  return played;
}

TEST(ScriptedFrames, ShortSearchesSendOneFramePerReplyLongOnesShowThePanelLive) {
  const Played fast = PlayWithLeafTime(1'000);  // 1 us a leaf: every search well under 40 ms
  EXPECT_EQ(fast.reads, 2);
  EXPECT_EQ(fast.presents, 3) << "one frame at each of the three prompts";
  EXPECT_EQ(fast.beeps_shown, fast.beeps);

  const Played slow = PlayWithLeafTime(1 * kMs);  // 1 ms a leaf: searches of a second or more
  EXPECT_EQ(slow.reads, 2);
  EXPECT_GT(slow.presents, 3 + 20);
  EXPECT_EQ(slow.beeps_shown, slow.beeps);
}

}  // namespace
}  // namespace chess::console
