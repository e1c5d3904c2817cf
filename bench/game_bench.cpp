// The real game program on a pseudo-terminal: Black types a list of moves
// (those that are refused are simply skipped by the game), and each answer
// is timed from the typed line end until White's reply has been sent and the
// game waits for the next move. Reports the slowest answer and the game
// process's peak resident memory; fails when that reaches 8 MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace chess::bench {
namespace {

constexpr long kMemoryLimitKiB = 8 * 1024;

// Plausible moves for Black in a game against the program; any that is
// illegal when typed is refused, and the next one is typed.
constexpr std::string_view kBlackMoves[] = {
    "e7e5", "b8c6", "g8f6", "d7d6", "f8e7", "e8g8", "c8g4", "d8d7", "a7a6", "h7h6", "f8e8",
    "a8d8", "g7g6", "b7b5", "c6d4", "f6e4", "e7f6", "g8g7", "c7c5", "d7e6", "e6d5", "d8c8",
    "c8c7", "e8e7", "g4f5", "f5e4", "f6g5", "a6a5", "b5b4", "h6h5", "g6g5", "f7f6", "c5c4",
    "d6d5", "e5e4", "d4f3", "g7g6", "c7d7", "e7e6", "d5d4", "a5a4", "h5h4", "g5g4",
};

std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct GameFigures {
  int answers = 0;            // moves White answered
  double slowest_answer = 0;  // seconds
  double total_answer = 0;    // seconds, over the answers
  long peak_kib = 0;          // the game process's peak resident memory
  std::string error;
};

// The game on the user's side of a pseudo-terminal.
class GameOnTerminal {
 public:
  GameOnTerminal() {
    user_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (user_ < 0 || grantpt(user_) != 0 || unlockpt(user_) != 0) return;
    const char* terminal_name = ptsname(user_);
    if (terminal_name == nullptr) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int terminal = open(terminal_name, O_RDWR);
      if (terminal < 0) _exit(126);
      ioctl(terminal, TIOCSCTTY, 0);
      winsize size{};
      size.ws_row = 24;
      size.ws_col = 80;
      ioctl(terminal, TIOCSWINSZ, &size);
      dup2(terminal, STDIN_FILENO);
      dup2(terminal, STDOUT_FILENO);
      dup2(terminal, STDERR_FILENO);
      if (terminal > STDERR_FILENO) close(terminal);
      close(user_);
      execl(CHESS_BINARY, CHESS_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GameOnTerminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (user_ >= 0) close(user_);
  }
  GameOnTerminal(const GameOnTerminal&) = delete;
  GameOnTerminal& operator=(const GameOnTerminal&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads what the game sent; counts its beeps (each redraw of the board
  // beeps) and notes when output last came. Returns false once the game has
  // closed the terminal.
  bool Drain() {
    char buffer[65536];
    for (;;) {
      pollfd output{user_, POLLIN, 0};
      if (poll(&output, 1, 0) <= 0) return true;
      if ((output.revents & POLLIN) == 0) return false;
      const ssize_t n = read(user_, buffer, sizeof buffer);
      if (n <= 0) return false;
      last_output_ = MonotonicNow();
      beeps_ += std::count(buffer, buffer + n, '\a');
    }
  }

  // Waits for the game's answer: output with a beep (the board redrawn),
  // then 30 ms of quiet (the game waits for the next line). Returns when the
  // answer's last byte came; 0 when no beep came within `timeout_ns` (a
  // refused line is asked again without a redraw); -1 once the game closed
  // the terminal.
  std::int64_t WaitForAnswer(std::int64_t timeout_ns) {
    const long beeps_before = beeps_;
    const std::int64_t end = MonotonicNow() + timeout_ns;
    for (;;) {
      if (!Drain()) return -1;
      const std::int64_t now = MonotonicNow();
      if (beeps_ != beeps_before && now - last_output_ > 30'000'000) return last_output_;
      if (beeps_ == beeps_before && now > end) return 0;
    }
  }

  void Type(std::string_view text) { (void)!write(user_, text.data(), text.size()); }
  long Beeps() const { return beeps_; }

  // Ends the input and waits for the game to end; the peak memory in KiB.
  long Finish() {
    Type("\x04");  // end of input at the prompt
    int status = 0;
    rusage usage{};
    for (int tries = 0; tries < 2000; ++tries) {
      Drain();
      const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) {
        reaped_ = true;
        return usage.ru_maxrss;
      }
      usleep(1000);
    }
    return -1;
  }

 private:
  int user_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  long beeps_ = 0;
  std::int64_t last_output_ = 0;
};

GameFigures PlayGame() {
  GameFigures figures;
  GameOnTerminal game;
  if (!game.Started()) {
    figures.error = "cannot start the game on a pseudo-terminal";
    return figures;
  }
  constexpr std::int64_t kSecond = 1'000'000'000;
  // White's first move, then Black's first prompt.
  if (game.WaitForAnswer(5 * kSecond) <= 0) {
    figures.error = "the game never asked for Black's move";
    return figures;
  }
  for (std::string_view move : kBlackMoves) {
    game.Drain();
    game.Type(move);
    const std::int64_t typed = MonotonicNow();
    game.Type("\n");
    const std::int64_t answered = game.WaitForAnswer(kSecond / 10);
    if (answered < 0) break;      // the game ended
    if (answered == 0) continue;  // refused: no redraw
    const double seconds = static_cast<double>(answered - typed) * 1e-9;
    ++figures.answers;
    figures.total_answer += seconds;
    figures.slowest_answer = std::max(figures.slowest_answer, seconds);
  }
  figures.peak_kib = game.Finish();
  if (figures.peak_kib < 0) figures.error = "the game did not end at the end of its input";
  return figures;
}

void BM_RealGameOnTerminal(benchmark::State& st) {
  GameFigures last;
  long peak = 0;
  double slowest = 0;
  int answers = 0;
  for (auto _ : st) {
    last = PlayGame();
    if (!last.error.empty()) {
      st.SkipWithError(last.error.c_str());
      return;
    }
    peak = std::max(peak, last.peak_kib);
    slowest = std::max(slowest, last.slowest_answer);
    answers += last.answers;
    // The time of one iteration is the mean time of an answer.
    st.SetIterationTime(last.answers > 0 ? last.total_answer / last.answers : 0.0);
  }
  st.counters["answers"] = benchmark::Counter(answers, benchmark::Counter::kAvgIterations);
  st.counters["slowest_answer_ms"] = benchmark::Counter(slowest * 1e3);
  st.counters["peak_rss_KiB"] = benchmark::Counter(static_cast<double>(peak));
#if !defined(__SANITIZE_ADDRESS__)
  // A game built with AddressSanitizer needs several times the memory.
  if (peak >= kMemoryLimitKiB) st.SkipWithError("the game's peak memory reached 8 MiB");
#endif
}

BENCHMARK(BM_RealGameOnTerminal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chess::bench
