// The real game program on the user's side of an 80x25 pseudo-terminal, its
// screen kept by a terminal emulator, for the benchmarks that time White's
// answers as a player sees them. CHESS_BINARY (the game's path) and
// CHESS_FLOOR_RESPONDER (floor_responder.cpp's) come from the build.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/vt.h"

namespace chess::bench {

// The game has finished sending when its terminal has been quiet this long;
// its longest answer takes a few milliseconds.
inline constexpr std::int64_t kQuietNanoseconds = 30'000'000;
// How long the game may take to draw its first screen (a profiler or a
// tracer around it slows its start).
inline constexpr std::int64_t kStartNanoseconds = 5'000'000'000;

// Plausible moves for Black in a game against the program; any that is
// illegal when typed is refused, and the next one is typed.
inline constexpr std::string_view kBlackMoves[] = {
    "e7e5", "b8c6", "g8f6", "d7d6", "f8e7", "e8g8", "c8g4", "d8d7", "a7a6", "h7h6", "f8e8",
    "a8d8", "g7g6", "b7b5", "c6d4", "f6e4", "e7f6", "g8g7", "c7c5", "d7e6", "e6d5", "d8c8",
    "c8c7", "e8e7", "g4f5", "f5e4", "f6g5", "a6a5", "b5b4", "h6h5", "g6g5", "f7f6", "c5c4",
    "d6d5", "e5e4", "d4f3", "g7g6", "c7d7", "e7e6", "d5d4", "a5a4", "h5h4", "g5g4",
};

class GameOnTerminal {
 public:
  // Starts the game, or another program in its place; Started() says
  // whether it runs.
  explicit GameOnTerminal(const char* program = CHESS_BINARY);
  // Runs `command` (a program and its arguments, such as valgrind and the
  // game) in the game's place.
  explicit GameOnTerminal(const std::vector<std::string>& command);
  ~GameOnTerminal();
  GameOnTerminal(const GameOnTerminal&) = delete;
  GameOnTerminal& operator=(const GameOnTerminal&) = delete;

  bool Started() const { return pid_ > 0; }
  // When the program was started: just before the fork (monotonic ns).
  std::int64_t StartedAt() const { return started_at_; }

  // Reads what the game sends until the terminal has been quiet for
  // kQuietNanoseconds, waiting up to `first_byte` for anything at all;
  // returns when the last byte arrived (monotonic ns, 0 when nothing came).
  // With `to_screen` false the bytes are only read, not given to the
  // emulator, so that its work does not delay the next read.
  std::int64_t ReadUntilQuiet(std::int64_t first_byte = kQuietNanoseconds, bool to_screen = true);
  // Reads what the game sends until `done` holds for the screen, or for
  // `timeout` ns; whether it held.
  bool ReadUntil(const std::function<bool()>& done, std::int64_t timeout);
  // Types `line` and a line end; returns when the writing began (0 when it
  // failed).
  std::int64_t Type(std::string_view line);
  // Types `keys` as they are, in one write.
  bool TypeKeys(std::string_view keys);
  // Bytes read from the game so far.
  std::uint64_t BytesRead() const { return bytes_read_; }
  const testing::VtScreen& Screen() const { return screen_; }

  // White's move of full move `number` as the move line shows it, in lower
  // case ("f3e5"); empty while the line shows another move.
  std::string WhiteMove(int number) const;
  // The result line; blank while the game goes on.
  std::string ResultLine() const;

  // The program's private dirty memory now (Private_Dirty of
  // /proc/PID/smaps_rollup), in kB; -1 when the kernel does not say.
  long PrivateDirtyKiB() const;

  // Ends the input and waits for the game to end, at most `milliseconds`;
  // its peak resident memory in KiB, or -1 when it did not end.
  long Finish(int milliseconds = 2000);

 private:
  int user_ = -1;
  pid_t pid_ = -1;
  std::int64_t started_at_ = 0;
  bool reaped_ = false;
  std::uint64_t bytes_read_ = 0;
  testing::VtScreen screen_{25, 80};
};

}  // namespace chess::bench
