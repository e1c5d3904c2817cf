// The real program in a pseudo-terminal: its first screen cell by cell, a
// few moves typed at the prompt, and every way out (end of input, Ctrl-C,
// termination signals, a terminal too small, pipes for input and output).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/vt.h"

namespace {

using chess::testing::VtScreen;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kPrompt = "Black's Move (coordinate notation)? ";
constexpr int kPromptColumn = 37;  // just after the prompt

struct Options {
  int rows = 25;
  int columns = 80;
  bool stdin_pipe = false;   // else the terminal
  bool stdout_pipe = false;  // else the terminal
  std::string stdin_bytes;   // what the input pipe holds before it is closed
  // Runs the game under a small job-control shell in the terminal's session,
  // so that Ctrl-Z stops it for real (a stop in a session leader's own,
  // orphaned process group is discarded by the kernel).
  bool job_control = false;
};

// The shell: starts the game as the terminal's foreground job; reports on
// report_fd when it stops ('S', then 'y' if the terminal modes are back as
// the shell left them); continues it on a byte from control_fd; ends with the
// game's status.
[[noreturn]] void RunJobShell(int report_fd, int control_fd) {
  signal(SIGTTOU, SIG_IGN);
  termios original{};
  tcgetattr(STDIN_FILENO, &original);
  const pid_t game = fork();
  if (game == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    execl(CHESS_BINARY, "chess", static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(game, game);
  tcsetpgrp(STDIN_FILENO, game);
  for (;;) {
    int status = 0;
    if (waitpid(game, &status, WUNTRACED) < 0) _exit(126);
    if (WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      termios now{};
      tcgetattr(STDIN_FILENO, &now);
      const bool restored = now.c_lflag == original.c_lflag && now.c_iflag == original.c_iflag &&
                            now.c_cc[VREPRINT] == original.c_cc[VREPRINT];
      const char report[2] = {'S', restored ? 'y' : 'n'};
      if (write(report_fd, report, 2) != 2) _exit(125);
      char go = 0;
      if (read(control_fd, &go, 1) != 1) {
        kill(game, SIGKILL);
        _exit(124);
      }
      tcsetpgrp(STDIN_FILENO, game);
      kill(game, SIGCONT);
      continue;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

class Game {
 public:
  explicit Game(const Options& options) : vt_(25, 80) {
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int report[2] = {-1, -1};
    int control[2] = {-1, -1};
    if (options.stdin_pipe && pipe(in_pipe) != 0) ADD_FAILURE() << "pipe";
    if (options.stdout_pipe && pipe(out_pipe) != 0) ADD_FAILURE() << "pipe";
    if (options.job_control && (pipe(report) != 0 || pipe(control) != 0)) ADD_FAILURE() << "pipe";
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      ADD_FAILURE() << "forkpty";
      return;
    }
    if (pid_ == 0) {
      if (options.stdin_pipe) dup2(in_pipe[0], STDIN_FILENO);
      if (options.stdout_pipe) dup2(out_pipe[1], STDOUT_FILENO);
      for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], report[0], control[1]})
        if (fd >= 0) close(fd);
      if (options.job_control) RunJobShell(report[1], control[0]);
      execl(CHESS_BINARY, "chess", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int fd : {in_pipe[0], out_pipe[1], report[1], control[0]})
      if (fd >= 0) close(fd);
    if (options.stdin_pipe) {
      const std::string& bytes = options.stdin_bytes;
      EXPECT_EQ(write(in_pipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      close(in_pipe[1]);
    }
    screen_fd_ = options.stdout_pipe ? out_pipe[0] : master_;
    if (options.stdout_pipe) stdout_fd_ = out_pipe[0];
    report_fd_ = report[0];
    control_fd_ = control[1];
  }

  ~Game() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, stdout_fd_, report_fd_, control_fd_})
      if (fd >= 0) close(fd);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pid_t Pid() const { return pid_; }
  const VtScreen& Screen() const { return vt_; }
  const std::string& ScreenBytes() const { return screen_bytes_; }
  const std::string& TerminalBytes() const { return terminal_bytes_; }
  const std::string& Reports() const { return reports_; }

  void Type(const std::string& keys) {
    EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void Continue() { EXPECT_EQ(write(control_fd_, "c", 1), 1); }

  // Reads the program's output until `done` holds; false after the timeout.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      Pump(20);
    }
    return true;
  }

  bool PromptShown() const {
    return vt_.RowText(19).starts_with(kPrompt) && vt_.CursorRow() == 19 &&
           vt_.CursorColumn() == kPromptColumn;
  }

  // The exit status, or -1 when the program did not exit by itself in time.
  int WaitForExit(std::chrono::milliseconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      Pump(5);
    }
    reaped_ = true;
    for (int i = 0; i < 20 && Pump(20); ++i) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // One wait for output; returns whether anything was read.
  bool Pump(int timeout_ms) {
    pollfd fds[3];
    int count = 0;
    for (int fd : {master_, stdout_fd_, report_fd_})
      if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(count), timeout_ms) <= 0) return false;
    bool got = false;
    for (int i = 0; i < count; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[8192];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        CloseAfterEnd(fds[i].fd);
        continue;
      }
      got = true;
      const std::string_view bytes(buffer, static_cast<std::size_t>(n));
      if (fds[i].fd == report_fd_) {
        reports_ += bytes;
        continue;
      }
      if (fds[i].fd == master_) terminal_bytes_ += bytes;
      if (fds[i].fd == screen_fd_) {
        screen_bytes_ += bytes;
        vt_.Feed(bytes);
      }
    }
    return got;
  }

  void CloseAfterEnd(int fd) {
    for (int* owned : {&master_, &stdout_fd_, &report_fd_}) {
      if (*owned == fd) {
        close(fd);
        *owned = -1;
      }
    }
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int master_ = -1;
  int stdout_fd_ = -1;
  int screen_fd_ = -1;
  int report_fd_ = -1;
  int control_fd_ = -1;
  VtScreen vt_;
  std::string screen_bytes_;
  std::string terminal_bytes_;
  std::string reports_;
};

// The cells of the screen after White's first move (g1 to f3), as the
// prompt waits for Black's reply.
void ExpectFirstScreen(const VtScreen& vt) {
  constexpr int kText = 3;
  constexpr int kWhite = 11;
  constexpr int kBlack = 2;
  EXPECT_EQ(vt.Text(1, 3, 8), "ABCDEFGH");
  EXPECT_EQ(vt.Text(10, 3, 8), "ABCDEFGH");
  for (int row = 2; row <= 9; ++row) {
    const char digit = static_cast<char>('0' + 10 - row);
    EXPECT_EQ(vt.Char(row, 2), digit) << "row " << row;
    EXPECT_EQ(vt.Char(row, 11), digit) << "row " << row;
    EXPECT_EQ(vt.Colour(row, 2), kText) << "row " << row;
  }
  EXPECT_EQ(vt.Colour(1, 3), kText);
  EXPECT_EQ(vt.Text(2, 3, 8), "RNBQKBNR");
  EXPECT_EQ(vt.Text(3, 3, 8), "PPPPPPPP");
  EXPECT_EQ(vt.Text(8, 3, 8), "PPPPPPPP");
  EXPECT_EQ(vt.Text(9, 3, 8), "RNBQKB R");
  EXPECT_EQ(vt.Text(7, 3, 8), "     N  ");
  for (int column = 3; column <= 10; ++column) {
    for (int row : {2, 3}) EXPECT_EQ(vt.Colour(row, column), kBlack) << row << "," << column;
    for (int row : {8, 9}) {
      if (vt.Char(row, column) != ' ') {
        EXPECT_EQ(vt.Colour(row, column), kWhite) << row << "," << column;
      }
    }
  }
  EXPECT_EQ(vt.Colour(7, 8), kWhite);
  // A Black pawn on h7 and the White king on e1.
  EXPECT_EQ(vt.Char(3, 10), 'P');
  EXPECT_EQ(vt.Colour(3, 10), kBlack);
  EXPECT_EQ(vt.Char(9, 7), 'K');
  EXPECT_EQ(vt.Colour(9, 7), kWhite);
  // The two heading lines.
  EXPECT_NE(vt.Text(1, 25, 20), std::string(20, ' '));
  EXPECT_NE(vt.Text(2, 25, 20), std::string(20, ' '));
  EXPECT_EQ(vt.Colour(1, 25), kText);
  EXPECT_EQ(vt.Text(16, 1, 8), " 1 .G1F3");
  EXPECT_TRUE(vt.RowText(19).starts_with(kPrompt));
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
  EXPECT_EQ(vt.Scrolls(), 0);
  EXPECT_EQ(vt.BottomRightWrites(), 0);
}

TEST(PtyGame, FirstScreenThenEndOfInput) {
  Game game({});
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); })) << game.Screen().RowText(19);
  ExpectFirstScreen(game.Screen());
  const std::size_t prompt_end = game.ScreenBytes().size();

  game.Type("\x04");  // VEOF on an empty line
  EXPECT_EQ(game.WaitForExit(), 2);
  const std::string tail = game.ScreenBytes().substr(prompt_end);
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  const VtScreen& vt = game.Screen();
  EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
  EXPECT_TRUE(vt.CursorVisible());
  // The message was written where the game left the cursor: row 20, column 1.
  EXPECT_TRUE(vt.RowText(20).starts_with("chess: end of input")) << vt.RowText(20);
  ExpectFirstScreen(vt);  // the last screen stays
}

TEST(PtyGame, PlaysMovesTypedAtThePrompt) {
  Game game({});
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  const VtScreen& vt = game.Screen();

  game.Type("e7e5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }))
      << vt.RowText(16);
  EXPECT_EQ(vt.Char(3, 7), ' ');  // e7 left
  EXPECT_NE(vt.Char(5, 7), ' ');  // e5 taken (by the pawn, or by a White capture)

  // A move that is not Black's: the prompt is written again over the entry.
  game.Type("e2e4\r");
  ASSERT_TRUE(game.WaitUntil([&] {
    return vt.RowText(19).starts_with(std::string(kPrompt) + "e2e4") && game.PromptShown();
  })) << vt.RowText(19);
  EXPECT_EQ(vt.Text(16, 1, 4), " 2 .");

  game.Type("d7d6\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 3 ." && game.PromptShown(); }))
      << vt.RowText(16);
  EXPECT_EQ(vt.Char(2, 2), '8');
  EXPECT_EQ(vt.Char(4, 6), 'P');  // the pawn on d6
  EXPECT_EQ(vt.Colour(4, 6), 2);
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());

  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

TEST(PtyGame, InterruptAndTerminationSignalsEndTheGameAtOnce) {
  struct Case {
    const char* name;
    std::string keys;  // typed at the prompt
    int signal_number;  // else sent to the program
    int status;
  };
  const Case cases[] = {
      {"Ctrl-C", "\x03", 0, 130},
      {"Ctrl-C while White answers a move", "e7e5\r\x03", 0, 130},
      {"Ctrl-backslash", "\x1c", 0, 131},
      {"SIGTERM", "", SIGTERM, 143},
      {"SIGHUP", "", SIGHUP, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game({});
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    const std::size_t prompt_end = game.ScreenBytes().size();
    const auto start = Clock::now();
    if (c.signal_number != 0)
      kill(game.Pid(), c.signal_number);
    else
      game.Type(c.keys);
    EXPECT_EQ(game.WaitForExit(), c.status);
    // Well within a second, even on a loaded machine (the goal is 0.1 s).
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_NE(game.ScreenBytes().find("\x1b[0m", prompt_end), std::string::npos);
    const std::string expected_message =
        "chess: ended by signal " + std::to_string(c.status - 128);
    EXPECT_TRUE(game.Screen().RowText(20).starts_with(expected_message))
        << game.Screen().RowText(20);
    EXPECT_EQ(game.Screen().Char(9, 7), 'K');  // the screen is left whole
  }
}

TEST(PtyGame, RefusesATerminalTooSmall) {
  struct Case {
    int rows;
    int columns;
  };
  for (const Case c : {Case{20, 70}, Case{19, 80}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Options options;
    options.rows = c.rows;
    options.columns = c.columns;
    Game game(options);
    EXPECT_EQ(game.WaitForExit(), 3);
    EXPECT_THAT(game.TerminalBytes(),
                ::testing::HasSubstr("chess: the terminal is " + std::to_string(c.columns) +
                                     " columns by " + std::to_string(c.rows) +
                                     " rows; the game needs at least 80 by 20"));
    EXPECT_EQ(game.Screen().FullClears(), 0);  // the screen was not touched
  }
}

// Input and output may be pipes: the same screen protocol goes to standard
// output, and the moves are read from the pipe.
TEST(PtyGame, WorksWithPipesForInputAndOutput) {
  struct Case {
    const char* name;
    bool stdin_pipe;
    bool stdout_pipe;
  };
  const Case cases[] = {
      {"input from a pipe", true, false},
      {"both pipes", true, true},
      {"output to a pipe", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.stdin_pipe = c.stdin_pipe;
    options.stdout_pipe = c.stdout_pipe;
    options.stdin_bytes = "e7e5\r\nd7d6\n";
    Game game(options);
    const VtScreen& vt = game.Screen();
    if (!c.stdin_pipe) {
      ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
      game.Type("e7e5\r");
      ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
      game.Type("d7d6\r");
      ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 3 ." && game.PromptShown(); }));
      game.Type("\x04");
    }
    EXPECT_EQ(game.WaitForExit(), 2);
    EXPECT_EQ(vt.Text(16, 1, 4), " 3 .") << vt.RowText(16);
    EXPECT_EQ(vt.Char(4, 6), 'P');
    EXPECT_EQ(vt.Colour(4, 6), 2);
    EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
    EXPECT_THAT(game.TerminalBytes(), ::testing::HasSubstr("chess: end of input"));
  }
}

// Ctrl-Z gives the terminal back as it was and stops the game; when it goes
// on, the whole screen is drawn again and the prompt waits as before.
TEST(PtyGame, CtrlZStopsAndTheGameGoesOnWhenContinued) {
  Options options;
  options.job_control = true;
  Game game(options);
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  const VtScreen& vt = game.Screen();
  const std::size_t prompt_end = game.ScreenBytes().size();
  const int clears = vt.FullClears();

  game.Type("\x1a");
  ASSERT_TRUE(game.WaitUntil([&] { return game.Reports().size() >= 2; })) << "not stopped";
  EXPECT_EQ(game.Reports(), "Sy") << "terminal modes not restored";
  EXPECT_NE(game.ScreenBytes().find("\x1b[0m", prompt_end), std::string::npos);
  EXPECT_EQ(vt.CursorRow(), 20);
  EXPECT_EQ(vt.CursorColumn(), 1);

  game.Continue();
  ASSERT_TRUE(game.WaitUntil([&] { return vt.FullClears() > clears && game.PromptShown(); }));
  ExpectFirstScreen(vt);
  game.Type("e7e5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

}  // namespace
