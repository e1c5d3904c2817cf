// The real program in a pseudo-terminal: its first screen cell by cell,
// moves typed, edited and pasted at the prompt, resizes, and every way out
// (end of input, Ctrl-C, termination signals with the output stalled, a
// terminal too small, pipes for input and output, a closed standard error).
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/renderer.h"
#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"
#include "tests/support/vt.h"

namespace {

using chess::testing::ModesOffDefault;
using chess::testing::PtySession;
using chess::testing::VtScreen;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using chess::testing::kPromptShown;
using chess::testing::PromptRow;
constexpr int kPromptColumn = 37;  // just after the prompt

// What standard input is, besides the terminal or a pipe.
enum class StandardInput {
  kAsChosen,           // the terminal, or the pipe of `stdin_pipe`
  kDirectory,          // a directory, opened for reading
  kWriteOnlyTerminal,  // the terminal, opened for writing only
  kClosed,             // none at all (`chess <&-`)
};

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
  bool ignore_tstp = false;      // the shell starts the game with Ctrl-Z ignored
  bool stdout_null = false;      // standard output to /dev/null
  bool stderr_closed = false;    // standard error a pipe nobody reads any more
  bool stdout_stalled = false;   // standard output a full non-blocking pipe
  // Runs the game three times in a loop of `bash -c`, as a script would.
  bool shell_loop = false;
  bool ignore_hup = false;     // the game starts with SIGHUP ignored, as under nohup
  bool stderr_to_file = false;  // standard error into a file, read by StandardError()
  std::string written_before;   // sent to the terminal just before the game starts
  bool block_signals = false;   // the parent blocks the signals the game relies on before exec
  unsigned alarm_seconds = 0;   // the parent sets an alarm before exec
  // The terminal keeps unread output at a signal key (NOFLSH) even once the
  // game has given its modes back: a test that reads only after it has typed
  // Ctrl-Z then sees what a terminal reading at once would have shown.
  bool noflsh = false;
  StandardInput stdin_kind = StandardInput::kAsChosen;
  // The game runs in a session of its own, as `setsid -w chess` starts it:
  // the terminal is its standard streams but not its controlling terminal.
  bool no_controlling_terminal = false;
  const char* term = nullptr;  // the game's TERM, when not the test kit's
  bool term_unset = false;     // the game starts with no TERM at all
};

// What a parent blocked in the round that found the game deaf to them.
sigset_t SignalsAParentBlocks() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, signal_number);
  return set;
}

// The shell: starts the game as the terminal's foreground job; reports on
// report_fd when it stops ('S', then 'y' if the terminal modes are back as
// the shell left them); continues it on a byte from control_fd, in the
// foreground ('c', as `fg`) or in the background ('b', as `bg`); ends with
// the game's status.
[[noreturn]] void RunJobShell(int report_fd, int control_fd, bool ignore_tstp) {
  signal(SIGTTOU, SIG_IGN);
  termios original{};
  tcgetattr(STDIN_FILENO, &original);
  const pid_t game = fork();
  if (game == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    if (ignore_tstp) signal(SIGTSTP, SIG_IGN);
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
      if (go != 'b') tcsetpgrp(STDIN_FILENO, game);
      kill(game, SIGCONT);
      continue;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// As `setsid -w chess`: the game in a new session, without a controlling
// terminal; this process waits and ends with the game's status. It ignores
// the keyboard's signals itself, so that only the game can end by them.
[[noreturn]] void RunWithoutControllingTerminal() {
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  const pid_t game = fork();
  if (game == 0) {
    for (int signal_number : {SIGINT, SIGQUIT, SIGTSTP}) signal(signal_number, SIG_DFL);
    if (setsid() < 0) _exit(126);
    execl(CHESS_BINARY, "chess", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(game, &status, 0) < 0) _exit(125);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

class Game {
 public:
  explicit Game(const Options& options) {
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int report[2] = {-1, -1};
    int control[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (options.stdin_pipe && pipe(in_pipe) != 0) ADD_FAILURE() << "pipe";
    if ((options.stdout_pipe || options.stdout_stalled) && pipe(out_pipe) != 0) ADD_FAILURE() << "pipe";
    if (options.stderr_closed && pipe(err_pipe) != 0) ADD_FAILURE() << "pipe";
    if (options.stderr_closed) {
      close(err_pipe[0]);
      err_pipe[0] = -1;
    }
    if (options.stdout_stalled) {
      // Full, and non-blocking for the game too (the flag is the pipe's).
      fcntl(out_pipe[1], F_SETPIPE_SZ, 4096);
      fcntl(out_pipe[1], F_SETFL, O_NONBLOCK);
      const std::string fill(65536, 'x');
      while (write(out_pipe[1], fill.data(), fill.size()) > 0) {
      }
    }
    if (options.job_control && (pipe(report) != 0 || pipe(control) != 0)) ADD_FAILURE() << "pipe";
    if (options.stderr_to_file) {
      char name[] = "/tmp/chess-stderr-XXXXXX";
      stderr_fd_ = mkstemp(name);
      if (stderr_fd_ < 0) ADD_FAILURE() << "mkstemp";
      unlink(name);
    }
    session_.emplace(options.rows, options.columns, [&] {
      // With no standard stream left on the terminal, its side is kept open
      // all the same, so that the test's reading end sees no hang-up: by a
      // process of its own, since the game closes every descriptor it did
      // not get as a standard stream. It ends when the game does.
      if (options.stderr_closed && fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(0);
        closefrom(3);  // the terminal alone, not the pipes' ends
        pause();
        _exit(0);
      }
      if (options.stdin_pipe) dup2(in_pipe[0], STDIN_FILENO);
      if (options.stdout_pipe || options.stdout_stalled) dup2(out_pipe[1], STDOUT_FILENO);
      if (options.stdout_null) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
      }
      if (options.stderr_closed) dup2(err_pipe[1], STDERR_FILENO);
      if (options.stderr_to_file) {
        dup2(stderr_fd_, STDERR_FILENO);
        close(stderr_fd_);
      }
      if (options.stdin_kind == StandardInput::kClosed) close(STDIN_FILENO);
      if (options.stdin_kind == StandardInput::kDirectory || options.stdin_kind == StandardInput::kWriteOnlyTerminal) {
        const int input = options.stdin_kind == StandardInput::kDirectory ? open("/", O_RDONLY | O_DIRECTORY)
                                                                          : open(ttyname(STDIN_FILENO), O_WRONLY);
        dup2(input, STDIN_FILENO);
        close(input);
      }
      if (options.ignore_hup) signal(SIGHUP, SIG_IGN);
      if (options.term != nullptr) setenv("TERM", options.term, 1);
      if (options.term_unset) unsetenv("TERM");
      // A fault's signal leaves no core file in the build's folder.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (options.block_signals) {
        const sigset_t blocked = SignalsAParentBlocks();
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
      }
      if (options.alarm_seconds != 0) alarm(options.alarm_seconds);
      termios modes{};
      if (options.noflsh && tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_lflag |= NOFLSH;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
      }
      const std::string& before = options.written_before;
      if (!before.empty() && write(STDOUT_FILENO, before.data(), before.size()) < 0) _exit(126);
      for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], report[0], control[1], err_pipe[1]})
        if (fd >= 0) close(fd);
      if (options.job_control) RunJobShell(report[1], control[0], options.ignore_tstp);
      if (options.no_controlling_terminal) RunWithoutControllingTerminal();
      if (options.shell_loop) {
        execl("/bin/bash", "bash", "-c", "for i in 1 2 3; do \"$0\"; done; echo LOOP-RAN-ON", CHESS_BINARY,
              static_cast<char*>(nullptr));
        _exit(127);
      }
      execl(CHESS_BINARY, "chess", static_cast<char*>(nullptr));
    });
    for (int fd : {in_pipe[0], out_pipe[1], report[1], control[0], err_pipe[1]})
      if (fd >= 0) close(fd);
    if (!session_->Started()) {
      ADD_FAILURE() << "forkpty";
      for (int fd : {in_pipe[1], out_pipe[0], report[0], control[1]})
        if (fd >= 0) close(fd);
      return;
    }
    if (options.stdout_stalled) {
      stalled_fd_ = out_pipe[0];  // kept open and never read
      out_pipe[0] = -1;
    }
    if (options.stdin_pipe) {
      const std::string& bytes = options.stdin_bytes;
      EXPECT_EQ(write(in_pipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      close(in_pipe[1]);
    }
    // The emulator shows the game's standard output: the terminal, the
    // output pipe, or nothing when that goes elsewhere.
    session_->TerminalToScreen(!options.stdout_pipe && !options.stdout_null && !options.stdout_stalled);
    if (options.stdout_pipe) stdout_source_ = session_->AddSource(out_pipe[0], true);
    if (report[0] >= 0) report_source_ = session_->AddSource(report[0], false);
    control_fd_ = control[1];
  }

  ~Game() {
    session_.reset();
    for (int fd : {control_fd_, stalled_fd_, stderr_fd_})
      if (fd >= 0) close(fd);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pid_t Pid() const { return session_->Pid(); }
  const VtScreen& Screen() const { return session_->Screen(); }
  const std::string& ScreenBytes() const { return session_->ScreenBytes(); }
  const std::string& TerminalBytes() const { return session_->Bytes(); }
  std::string Transcript() const { return session_->Transcript(); }
  const std::string& Reports() const { return report_source_ < 0 ? no_reports_ : session_->Bytes(report_source_); }

  void Type(const std::string& keys) { EXPECT_TRUE(session_->Type(keys)) << "typing " << keys.size() << " bytes"; }
  void Continue() { EXPECT_EQ(write(control_fd_, "c", 1), 1); }        // `fg`
  void ContinueInBackground() { EXPECT_EQ(write(control_fd_, "b", 1), 1); }  // `bg`

  // What the game wrote on standard error (with stderr_to_file).
  std::string StandardError() const {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    for (off_t at = 0; (n = pread(stderr_fd_, buffer, sizeof buffer, at)) > 0; at += n)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  // The terminal's window closes: the game's side of it hangs up.
  void HangUp() { session_->Close(0); }
  // The reader of the game's standard output pipe goes away.
  void CloseOutputPipe() {
    if (stdout_source_ >= 0) session_->Close(stdout_source_);
  }
  // The terminal's output is suspended as by XOFF, whatever the game's modes.
  void SuspendOutput() {
    const int slave = open(ptsname(session_->Master()), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    EXPECT_EQ(tcflow(slave, TCOOFF), 0);
    close(slave);
  }
  // The terminal's output goes on again.
  void ResumeOutput() {
    const int slave = open(ptsname(session_->Master()), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    EXPECT_EQ(tcflow(slave, TCOON), 0);
    close(slave);
  }
  // Whether the game has read every key typed so far.
  bool KeysRead() const {
    const int slave = open(ptsname(session_->Master()), O_RDWR | O_NOCTTY);
    int waiting = -1;
    const bool asked = slave >= 0 && ioctl(slave, FIONREAD, &waiting) == 0;
    if (slave >= 0) close(slave);
    return asked && waiting == 0;
  }
  // The game's terminal, opened on its side: kept open, its modes can be
  // read after the game has ended.
  int OpenTerminal() const { return open(ptsname(session_->Master()), O_RDWR | O_NOCTTY); }
  // The modes of the game's terminal now.
  termios Modes() const {
    termios modes{};
    EXPECT_EQ(tcgetattr(session_->Master(), &modes), 0);
    return modes;
  }

  // The window takes a new size: the kernel tells the game with SIGWINCH.
  void Resize(int rows, int columns) { EXPECT_TRUE(session_->Resize(rows, columns)); }

  // Reads what comes for a while.
  void Watch(std::chrono::milliseconds time) { session_->Watch(time); }

  bool Signaled() const { return session_->Signaled(); }
  // Reads the program's output until `done` holds; false after the timeout.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    return session_->WaitUntil(done, timeout);
  }

  bool PromptShown() const {
    const VtScreen& vt = Screen();
    return vt.RowText(19).starts_with(kPromptShown) && vt.CursorRow() == 19 && vt.CursorColumn() == kPromptColumn;
  }

  // The exit status as a shell shows it (128 + N for a process killed by
  // signal N), or -1 when the program did not end by itself in time.
  // With `read_output` false nothing the program sends is read meanwhile.
  int WaitForExit(std::chrono::milliseconds timeout = 10s, bool read_output = true) {
    return session_->WaitForExit(timeout, read_output);
  }

 private:
  std::optional<PtySession> session_;
  int stdout_source_ = -1;
  int report_source_ = -1;
  int stalled_fd_ = -1;
  int stderr_fd_ = -1;
  int control_fd_ = -1;
  const std::string no_reports_;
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
  EXPECT_TRUE(vt.RowText(19).starts_with(kPromptShown));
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

  // A move that is not Black's: the prompt is asked again, on a clean row.
  game.Type("e2e4");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e2e4"); })) << vt.RowText(19);
  game.Type("\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("") && game.PromptShown(); }))
      << vt.RowText(19);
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
    // The game dies by the signal, as a shell expects (128 + N).
    EXPECT_EQ(game.WaitForExit(), c.status);
    EXPECT_TRUE(game.Signaled());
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

// The game to the prompt of Black's third move, whose answer h7h6 White
// mates at once (f7f6, g7g5: Qh5 or Qd3-g6 follows).
void PlayToTheMatingMove(Game& game) {
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type("f7f6\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  game.Type("g7g5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 3 ." && game.PromptShown(); }));
}

bool ShowsMate(const VtScreen& vt) { return vt.RowText(18).find("CHECK MATE. WHITE WINS.") != std::string::npos; }

// Ctrl-Z just as White mated ended the game, in about one try in ten, with
// only the short reset sent: the final frame gave up while the stop was
// pending and nothing came back to it. The result line now always reaches the
// terminal, before the stop or after it, and the status is the game's. The
// time from the move to the result line is measured first; fifty tries then
// sweep Ctrl-Z over it (the window, on a machine measured, lies a third to a
// half of the way). The first stop is answered by `fg`, or by `bg`: a game
// continued in the background as it ends waits, stopped, for `fg` to draw.
void SweepCtrlZOverTheMate(bool background_first) {
  Options options;
  options.job_control = true;
  options.noflsh = true;  // Ctrl-Z may come after the game's end, before the test reads
  auto answer = Clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    Game game(options);
    PlayToTheMatingMove(game);
    const auto start = Clock::now();
    game.Type("h7h6\r");
    ASSERT_TRUE(game.WaitUntil([&] { return ShowsMate(game.Screen()); }));
    answer = std::min(answer, Clock::now() - start);
    EXPECT_EQ(game.WaitForExit(), 0);
  }
  constexpr int kTries = 50;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const auto delay = answer * (10 + attempt * 90 / (kTries - 1)) / 100;
    SCOPED_TRACE("Ctrl-Z " + std::to_string(delay / 1us) + " us after the move, White answers in " +
                 std::to_string(answer / 1us) + " us");
    Game game(options);
    const VtScreen& vt = game.Screen();
    PlayToTheMatingMove(game);
    game.Type("h7h6\r");
    std::this_thread::sleep_for(delay);
    game.Type("\x1a");
    // Every stop is answered by `fg` until the game ends (the first by `bg`
    // when asked).
    std::size_t stops = 0;
    int status = -1;
    const auto deadline = Clock::now() + 10s;
    while ((status = game.WaitForExit(20ms)) < 0 && Clock::now() < deadline) {
      if (game.Reports().size() < 2 * (stops + 1)) continue;
      EXPECT_EQ(game.Reports().substr(2 * stops, 2), "Sy") << "terminal modes not restored";
      if (background_first && stops == 0)
        game.ContinueInBackground();
      else
        game.Continue();
      ++stops;
    }
    ASSERT_EQ(status, 0) << game.Reports();
    ASSERT_TRUE(ShowsMate(vt)) << game.Transcript();
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
  }
}

TEST(PtyGame, CtrlZAsWhiteMatesKeepsTheResultLine) { SweepCtrlZOverTheMate(false); }

TEST(PtyGame, CtrlZThenBgAsWhiteMatesKeepsTheResultLine) { SweepCtrlZOverTheMate(true); }

// ---- The line editor, resizes and the old faults --------------------------------

constexpr const char* kEightMoves = "e7e6\rd7d5\rb8c6\rc8d7\rg8f6\rf8e7\re8g8\ra7a6\r";

// The same game played through pipes: the screen at the prompt after the
// eight moves, as a reference.
VtScreen ScreenThroughPipes(const std::string& lines) {
  Options options;
  options.stdin_pipe = true;
  options.stdout_pipe = true;
  options.stdin_bytes = lines;
  Game game(options);
  EXPECT_EQ(game.WaitForExit(), 2);
  return game.Screen();
}

// Item 1 of the old faults: pasted lines (or lines typed while White thinks)
// were echoed by the terminal and garbled the board. Now each is played as
// its own entry and the screen stays exact.
TEST(PtyEditor, EightMovesPastedInOneWriteAreAllPlayed) {
  Game game({});
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type(kEightMoves);
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 9 ." && game.PromptShown(); }))
      << vt.RowText(16);
  game.Watch(100ms);
  std::string lines = kEightMoves;
  for (char& ch : lines)
    if (ch == '\r') ch = '\n';
  const VtScreen reference = ScreenThroughPipes(lines);
  for (int row = 1; row <= 19; ++row) EXPECT_EQ(vt.RowText(row), reference.RowText(row)) << "row " << row;
  for (int row = 20; row <= 25; ++row) EXPECT_EQ(vt.RowText(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(vt.Scrolls(), 0);
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

// Items 2 and 5: a refused line's text stayed on the prompt row, and keys
// such as the arrows showed as '?'. Row 19 shows exactly the line edited.
TEST(PtyEditor, ThePromptRowShowsExactlyTheLineBeingEdited) {
  Game game({});
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type(std::string(100, 'z') + "\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow(""); })) << vt.RowText(19);
  game.Type("e7");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7"); })) << vt.RowText(19);
  game.Type("\rresign\r?\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow(""); })) << vt.RowText(19);
  // Arrows, Home, End, a function key, Ctrl-R, then Up (the line "?") and
  // Down (back to the line being typed, the cursor at its end).
  game.Type("7e\x1b[D\x1b[D" "e\x1b[C\x1b[C\x1bOF5\x1b[H\x1b[15~\x12\x1b[A");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("?"); })) << vt.RowText(19);
  game.Type("\x1b[B");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7e5") && vt.CursorColumn() == 41; }))
      << vt.RowText(19);
  EXPECT_EQ(vt.RowText(20), std::string(80, ' '));
  // Ctrl-L draws everything again, the line being typed included.
  const int clears = vt.FullClears();
  game.Type("\x0c");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.FullClears() == clears + 1 && vt.RowText(19) == PromptRow("e7e5"); }));
  ExpectFirstScreen(vt);
  game.Type("\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  EXPECT_EQ(vt.Scrolls(), 0);
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

// Items 3 and 4: a resize hid a half-typed move, and a terminal shrunk below
// 80x20 scrolled. Below the game's size the notice alone shows and keys
// wait; back at 80x25 everything is drawn again with the half-typed line,
// and the move played is the one shown.
TEST(PtyEditor, ResizeBelowTheGameShowsTheNoticeAndBackRepaintsTheHalfTypedLine) {
  Game game({});
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type("b8");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("b8"); }));
  const int clears = vt.FullClears();

  game.Resize(18, 70);
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(1).starts_with("Terminal too small: 80x20 needed"); }))
      << vt.RowText(1);
  game.Type("c");  // kept until there is room again
  game.Watch(100ms);
  EXPECT_TRUE(vt.RowText(1).starts_with("Terminal too small: 80x20 needed"));
  for (int row = 2; row <= 18; ++row) EXPECT_EQ(vt.RowText(row), std::string(70, ' ')) << "row " << row;

  game.Resize(25, 80);
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("b8c") && vt.CursorColumn() == 40; }))
      << vt.RowText(19);
  EXPECT_GE(vt.FullClears(), clears + 2);
  EXPECT_EQ(vt.Text(1, 3, 8), "ABCDEFGH");
  EXPECT_EQ(vt.Text(9, 3, 8), "RNBQKB R");
  EXPECT_EQ(vt.Text(16, 1, 8), " 1 .G1F3");
  game.Type("6\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  EXPECT_EQ(vt.Char(4, 5), 'N');  // the knight on c6
  EXPECT_EQ(vt.Colour(4, 5), 2);
  EXPECT_EQ(vt.Char(2, 4), ' ');  // b8 left
  EXPECT_EQ(vt.Scrolls(), 0);
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

// Item 4, with the output through a pipe (`chess | cat`): the size that
// counts is the input terminal's.
TEST(PtyEditor, OutputThroughAPipeStillChecksTheTerminalsSize) {
  Options options;
  options.rows = 18;
  options.columns = 70;
  options.stdout_pipe = true;
  Game game(options);
  EXPECT_EQ(game.WaitForExit(), 3);
  EXPECT_THAT(game.TerminalBytes(), ::testing::HasSubstr("chess: the terminal is 70 columns by 18 rows"));
}

// Item 9: with the output through a pipe into the same terminal, the
// terminal's echo put a refused line on row 20. Nothing is echoed now.
TEST(PtyEditor, OutputThroughAPipeGetsNoEchoFromTheTerminal) {
  Options options;
  options.stdout_pipe = true;
  Game game(options);
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type("zzzz\re7e5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  EXPECT_EQ(vt.RowText(20), std::string(80, ' '));
  EXPECT_EQ(game.TerminalBytes(), "");  // the terminal showed nothing of its own
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

// Item 6: a termination signal did not end a game whose output was stalled.
// Now it ends it within a second, by that signal.
TEST(PtyWaysOut, SigtermEndsTheGameWhileItsOutputIsStalled) {
  {
    SCOPED_TRACE("a terminal whose output is suspended");
    Game game({});
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.SuspendOutput();  // as XOFF would, had the game left flow control on
    game.Watch(50ms);
    game.Type("e7e5\r");  // a frame, then White's reply: both stall
    game.Watch(200ms);
    const auto start = Clock::now();
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.WaitForExit(3s), 128 + SIGTERM);
    EXPECT_TRUE(game.Signaled());
    EXPECT_LT(Clock::now() - start, 1s);
  }
  {
    SCOPED_TRACE("a terminal that nobody reads");
    Game game({});
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    // Repaints, one per read, until the terminal's buffers are full and the
    // game's write waits.
    for (int i = 0; i < 150; ++i) {
      game.Type("\x0c");
      std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(100ms);
    const auto start = Clock::now();
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.WaitForExit(3s, false), 128 + SIGTERM);
    EXPECT_TRUE(game.Signaled());
    EXPECT_LT(Clock::now() - start, 1s);
  }
  {
    SCOPED_TRACE("a full non-blocking pipe");
    Options options;
    options.stdout_stalled = true;
    Game game(options);
    game.Watch(300ms);
    const auto start = Clock::now();
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.WaitForExit(3s), 128 + SIGTERM);
    EXPECT_TRUE(game.Signaled());
    EXPECT_LT(Clock::now() - start, 1s);
  }
}

// Item 7: Ctrl-C ended one game of a script's loop and the loop went on.
// The game now dies by SIGINT, so the shell stops the loop too.
TEST(PtyWaysOut, CtrlCStopsAShellLoopOfGames) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  Options options;
  options.shell_loop = true;
  Game game(options);
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  const int clears = game.Screen().FullClears();
  game.Type("\x03");
  EXPECT_EQ(game.WaitForExit(), 128 + SIGINT);
  EXPECT_TRUE(game.Signaled());
  EXPECT_EQ(game.Screen().FullClears(), clears) << "a second game started";
  EXPECT_THAT(game.TerminalBytes(), ::testing::Not(::testing::HasSubstr("LOOP-RAN-ON")));
}

// Item 8: `printf 'e7e5\n' | chess 2>&1 >/dev/null | true` ended by SIGPIPE
// (141) instead of the documented 2.
TEST(PtyWaysOut, AClosedStandardErrorKeepsTheStatus) {
  Options options;
  options.stdin_pipe = true;
  options.stdin_bytes = "e7e5\n";
  options.stdout_null = true;
  options.stderr_closed = true;
  Game game(options);
  EXPECT_EQ(game.WaitForExit(), 2);
  EXPECT_FALSE(game.Signaled());
}

// Item 10: a parent that ignores Ctrl-Z had the game stop all the same.
TEST(PtyWaysOut, AnInheritedIgnoredCtrlZStaysIgnored) {
  Options options;
  options.job_control = true;
  options.ignore_tstp = true;
  Game game(options);
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type("\x1a");
  game.Watch(300ms);
  EXPECT_EQ(game.Reports(), "") << "the game stopped";
  game.Type("e7e5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

// `printf '\033[7;4;44m'; chess` drew the whole board reversed, underlined,
// on blue, and a game killed between frames (`chess | tee game.log`, then
// Ctrl-C) left the shell's next lines cyan. The repaint starts from the
// default attributes, the game's rows are drawn on black and the last game
// row on the terminal's own background, and every frame ends in them.
TEST(PtyGame, AttributesNeitherLeakInNorOut) {
  Options options;
  options.written_before = "\x1b[7;4;44m";
  Game game(options);
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  auto expect_plain = [&] {
    for (int row = 1; row <= 20; ++row)
      for (int column = 1; column <= 80; ++column) {
        // Bold on White's pieces (light cyan) only, and no other attribute.
        const bool white_piece = vt.Char(row, column) != ' ' && vt.Colour(row, column) == 11;
        ASSERT_EQ(vt.Attributes(row, column), white_piece ? 1U << 1 : 0U) << "(" << row << "," << column << ")";
        ASSERT_EQ(vt.Background(row, column), chess::console::Painted(row, column) ? 0 : VtScreen::kDefaultColour)
            << "(" << row << "," << column << ")";
      }
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
    EXPECT_EQ(vt.CurrentBackground(), VtScreen::kDefaultColour);
    EXPECT_FALSE(vt.CurrentStyled());
  };
  expect_plain();
  ExpectFirstScreen(vt);
  game.Type("e7e5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
  expect_plain();
  // Killed between frames, with no closing reset: nothing is left coloured.
  kill(game.Pid(), SIGKILL);
  EXPECT_EQ(game.WaitForExit(), 128 + SIGKILL);
  EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
  EXPECT_EQ(vt.CurrentBackground(), VtScreen::kDefaultColour);
  EXPECT_FALSE(vt.CurrentStyled());
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
}

// A terminal left by an earlier program in the line-drawing set (G0, and G1
// shifted out), insert mode, origin mode in a scroll region, autowrap off
// and with its cursor hidden showed the notice, the prompt and the typed
// move as line glyphs, every row moved and shifted, and no cursor. The first
// repaint undoes them all, and the game goes on as on a fresh terminal.
TEST(PtyGame, ModesAnEarlierProgramLeftAreUndone) {
  Options options;
  options.written_before = "\x1b(0\x1b)0\x0e\x1b[4h\x1b[5;15r\x1b[?6h\x1b[?7l\x1b[?25l";
  Game game(options);
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }, 3s)) << vt.RowText(19);
  ExpectFirstScreen(vt);
  game.Type("e7e5");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7e5"); }, 3s)) << vt.RowText(19);
  game.Type("\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }, 3s));
  EXPECT_EQ(vt.Char(3, 7), ' ');  // the pawn left e7
  EXPECT_EQ(ModesOffDefault(vt), "");
  game.Type("\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
  EXPECT_EQ(ModesOffDefault(vt), "");  // as the repaint left them
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
}

// ESC (or Alt-[) then a pause waited for ever and ate the next key: row 19
// showed "7e5". A sequence left unfinished ends after a pause longer than
// the escape timeout, and what follows is typed.
TEST(PtyEditor, AnEscapeSequenceLeftUnfinishedEndsAfterAPause) {
  for (const char* begun : {"\x1b", "\x1b[", "\x1b]11;rgb:1e1e"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(begun)));
    Game game({});
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.Type(begun);
    // Once the game has read it, its clock measures the pause from then.
    ASSERT_TRUE(game.WaitUntil([&] { return game.KeysRead(); }));
    game.Watch(300ms);
    game.Type("e7e5");
    ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7e5"); })) << vt.RowText(19);
    game.Type("\r");
    ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }));
    game.Type("\x04");
    EXPECT_EQ(game.WaitForExit(), 2);
  }
}

// A key's first bytes read, then the game held up by a stalled screen for
// longer than the escape timeout while the rest of the key arrived: the
// rest was typed as text (Up gave "[A", Delete "~") and the move after it
// was refused. Bytes already waiting are read before a sequence may end,
// also when a signal (a resize) is what ends the wait for them. A lone ESC
// that nothing followed during the stall ends by its timeout once the
// screen takes output again: the read after the stall waited for the next
// key instead, took "e" for Alt-e and left "e75".
TEST(PtyEditor, AKeyWhoseRestWaitedWhileTheScreenStalledIsReadWhole) {
  struct Case {
    const char* name;
    std::string head;  // read before the stall, with "e7" before it
    std::string rest;  // arrives during the stall (nothing: the game is given time to end the key first)
    bool resize = false;  // a SIGWINCH comes during the stall too
  };
  const Case cases[] = {
      {"CSI cursor key, cut after ESC (Up)", "\x1b", "[A"},
      {"the same, and a resize during the stall", "\x1b", "[A", true},
      {"CSI cut after its '[' (End)", "\x1b[", "F"},
      {"CSI cut inside its number (Delete)", "\x1b[3", "~"},
      {"paste end marker", "\x1b[20", "1~"},
      {"X10 mouse report", "\x1b[M", " !!"},
      {"SS3 (Up)", "\x1bO", "A"},
      {"Linux console F1", "\x1b[[", "A"},
      {"control string (OSC)", "\x1b]11;rgb:", "0000/0000/0000\a"},
      {"Alt combination", "\x1b", "x"},
      {"a lone ESC, nothing more", "\x1b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game({});
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.SuspendOutput();
    game.Type("e7" + c.head);
    // Read at once; the frame that shows "e7" then waits for the screen.
    ASSERT_TRUE(game.WaitUntil([&] { return game.KeysRead(); }, 3s));
    std::this_thread::sleep_for(30ms);
    if (!c.rest.empty()) game.Type(c.rest);
    if (c.resize) kill(game.Pid(), SIGWINCH);
    std::this_thread::sleep_for(300ms);  // longer than the escape timeout
    game.ResumeOutput();
    if (c.rest.empty()) {
      // The stalled frame shown, the game finds the timeout long past.
      ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7"); }, 3s)) << vt.RowText(19);
      game.Watch(300ms);
    }
    game.Type("e5");
    if (!game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7e5"); }, 3s)) {
      ADD_FAILURE() << vt.RowText(19);
      continue;  // the other kinds of key all the same
    }
    game.Type("\r");
    ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }, 3s));
    game.Type("\x04");
    EXPECT_EQ(game.WaitForExit(), 2);
  }
}

// USR1, USR2, XCPU, VTALRM, PROF, IO, SYS, ALRM and the faults sent by kill
// left the terminal raw (-icanon -echo -icrnl -ixon), coloured, the cursor on
// row 19. Every signal whose default action ends the process now gives the
// terminal back (modes, colours, cursor), says why and ends the game by that
// signal; for the faults only what is async-signal-safe, from the handler.
TEST(PtyWaysOut, EveryTerminatingSignalGivesTheTerminalBack) {
  const chess::testing::PtyPair fresh(25, 80);
  ASSERT_TRUE(fresh.Opened());
  termios found{};
  ASSERT_EQ(tcgetattr(fresh.slave, &found), 0);
  const int cases[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                       SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,  SIGTRAP, SIGRTMIN, SIGRTMAX,
                       SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,   SIGILL};
  for (const int signal_number : cases) {
    SCOPED_TRACE(std::string("signal ") + std::to_string(signal_number) + " (" + strsignal(signal_number) + ")");
    Options options;
    options.stderr_to_file = true;
    Game game(options);
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    const int terminal = game.OpenTerminal();
    ASSERT_GE(terminal, 0);
    kill(game.Pid(), signal_number);
    EXPECT_EQ(game.WaitForExit(3s), 128 + signal_number);
    EXPECT_TRUE(game.Signaled());
    EXPECT_EQ(game.StandardError(), "chess: ended by signal " + std::to_string(signal_number) + "\n");
    termios left{};
    EXPECT_EQ(tcgetattr(terminal, &left), 0);
    close(terminal);
    EXPECT_EQ(left.c_lflag, found.c_lflag);
    EXPECT_EQ(left.c_iflag, found.c_iflag);
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
    EXPECT_TRUE(vt.CursorVisible());
    EXPECT_EQ(vt.CursorRow(), 20);
    EXPECT_EQ(vt.CursorColumn(), 1);
    EXPECT_EQ(vt.Char(9, 7), 'K');  // the screen is left whole
  }
}

// A fault's reset could lose its ESC[0m with no test failing: the faults
// were sent at the prompt only, when the last frame had reset the colours
// already. Sent while a frame is half written (a cyan one, cut by a terminal
// nobody reads), the reset still leaves nothing coloured.
TEST(PtyWaysOut, AFaultWhileAFrameIsHalfWrittenLeavesNothingColoured) {
  constexpr int kAttempts = 5;  // until the cut falls where the frame has set a colour
  Options options;
  options.stderr_to_file = true;  // the reason, "chess: ended by signal 11", is not the screen's
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    Game game(options);
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    for (int i = 0; i < 150; ++i) {  // repaints, until the game's write waits
      game.Type("\x0c");
      std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(100ms);
    kill(game.Pid(), SIGSEGV);
    ASSERT_EQ(game.WaitForExit(3s), 128 + SIGSEGV);
    // What the terminal showed as the fault came: all but the handler's
    // reset, which begins with the last CAN.
    const std::string& bytes = game.ScreenBytes();
    const std::size_t reset = bytes.rfind('\x18');
    ASSERT_NE(reset, std::string::npos) << "no reset";
    VtScreen cut;
    cut.Feed(std::string_view(bytes).substr(0, reset));
    if (cut.CurrentColour() == VtScreen::kDefaultColour && !cut.CurrentStyled()) continue;
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
    EXPECT_FALSE(vt.CurrentStyled());
    EXPECT_TRUE(vt.CursorVisible());
    EXPECT_EQ(vt.CursorRow(), 20);
    EXPECT_EQ(vt.CursorColumn(), 1);
    EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
    return;
  }
  ADD_FAILURE() << "no frame was cut in colour in " << kAttempts << " attempts";
}

// `timeout -s ALRM 2 chess` did not end the game, and an alarm the parent set
// was cancelled by the write loop's own timer. The game sets no timer, and
// SIGALRM ends it as the other termination signals do.
TEST(PtyWaysOut, AnAlarmTheParentSetEndsTheGame) {
  Options options;
  options.alarm_seconds = 1;
  options.stderr_to_file = true;
  Game game(options);
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type("e7e5\r");  // frames, and a search, before the alarm
  EXPECT_EQ(game.WaitForExit(10s), 128 + SIGALRM);
  EXPECT_TRUE(game.Signaled());
  EXPECT_EQ(game.StandardError(), "chess: ended by signal " + std::to_string(SIGALRM) + "\n");
  EXPECT_EQ(game.Screen().CurrentColour(), VtScreen::kDefaultColour);
}

// Started by a parent that blocked INT, TERM, HUP, QUIT, TSTP, CONT and WINCH
// before exec, the game ignored Ctrl-C, Ctrl-Z, kill and resizes. It unblocks
// the signals it relies on at the start.
TEST(PtyWaysOut, AParentsBlockedSignalsAreUnblocked) {
  Options options;
  options.block_signals = true;
  options.job_control = true;
  Game game(options);
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Resize(15, 60);
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(1).starts_with("Terminal too small: 80x20 needed"); }))
      << vt.RowText(1);
  game.Resize(25, 80);
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown() && vt.Char(9, 7) == 'K'; }));
  game.Type("\x1a");
  ASSERT_TRUE(game.WaitUntil([&] { return game.Reports().size() >= 2; })) << "not stopped";
  EXPECT_EQ(game.Reports(), "Sy");
  game.Continue();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  game.Type("\x03");
  EXPECT_EQ(game.WaitForExit(), 128 + SIGINT);
}

// `setsid -w chess`, then Ctrl-C: the game forced the keyboard's signals on,
// so the kernel sent SIGINT to the terminal's own session and the game, in
// another, read on as an orphan. Without a controlling terminal the game
// reads Ctrl-C and Ctrl-\ itself and ends as their signals end it (status and
// reason); Ctrl-Z, with no job control there, does nothing.
TEST(PtyWaysOut, WithoutAControllingTerminalTheGameReadsTheSignalKeys) {
  struct Case {
    const char* name;
    std::string keys;  // typed at the first prompt
    int status;
    std::string reason;
  };
  const Case cases[] = {
      {"Ctrl-C", "e7e5\r\x03", 128 + SIGINT, "chess: ended by signal 2\n"},
      {"Ctrl-backslash", "e7e5\r\x1c", 128 + SIGQUIT, "chess: ended by signal 3\n"},
      {"Ctrl-Z", "\x1a" "e7e5\r\x04", 2, "chess: end of input at Black's prompt; game abandoned\n"},
  };
  const chess::testing::PtyPair fresh(25, 80);
  ASSERT_TRUE(fresh.Opened());
  termios found{};
  ASSERT_EQ(tcgetattr(fresh.slave, &found), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.no_controlling_terminal = true;
    options.stderr_to_file = true;
    Game game(options);
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    EXPECT_EQ(game.Modes().c_lflag & ISIG, 0U) << "the kernel would send the signals elsewhere";
    const int terminal = game.OpenTerminal();  // its modes can be read once the game has ended
    ASSERT_GE(terminal, 0);
    game.Type(c.keys);
    EXPECT_EQ(game.WaitForExit(), c.status);
    EXPECT_EQ(game.StandardError(), c.reason);
    EXPECT_EQ(vt.Text(16, 1, 4), " 2 .") << "White's answer to e7e5";
    termios left{};
    EXPECT_EQ(tcgetattr(terminal, &left), 0);
    close(terminal);
    EXPECT_EQ(left.c_lflag, found.c_lflag);
    EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
  }
}

// ---- Flow control, piped input and the reasons for an end -----------------------

// Ctrl-S froze the game until Ctrl-Q: the terminal's flow control was left on.
// Now both are keys that do nothing, and the modes are put back at the end.
TEST(PtyGame, CtrlSAndCtrlQAreKeysThatDoNothing) {
  Game game({});
  const VtScreen& vt = game.Screen();
  ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
  const termios during = game.Modes();
  EXPECT_EQ(during.c_iflag & IXON, 0U) << "flow control left on";
  EXPECT_NE(during.c_lflag & NOFLSH, 0U) << "a signal key would drop type-ahead";
  game.Type("\x13");
  game.Type("e7e5\r");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }, 3s))
      << "White's reply did not arrive after Ctrl-S";
  game.Type("\x11" "d7");
  ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("d7"); })) << vt.RowText(19);
  game.Type("\x15\x04");
  EXPECT_EQ(game.WaitForExit(), 2);
}

// Keys with Ctrl-S typed from the instant the game starts, faster than it
// reads them, froze the screen for good in about one start in three: the
// kernel, looking ahead in keys the full input queue had no room for, still
// stopped output on a Ctrl-S just after the game had turned flow control off,
// and no key could start it again. Now the game starts it again itself.
TEST(PtyGame, KeysWithCtrlSTypedFromTheFirstInstantNeverStopTheScreen) {
  std::mt19937 random(33);
  const auto key = [&random] {
    const auto roll = static_cast<unsigned>(random() % 100);
    if (roll < 3) return '\x13';
    if (roll < 5) return '\x11';
    if (roll < 12) return '\r';
    if (roll < 14) return '\x7f';
    return static_cast<char>(' ' + random() % 95);
  };
  const auto keys = [&key](std::size_t count) {
    std::string typed(count, ' ');
    for (char& typed_key : typed) typed_key = key();
    return typed;
  };
  for (int start = 1; start <= 12; ++start) {
    int go[2] = {-1, -1};
    ASSERT_EQ(pipe(go), 0);
    PtySession session(25, 80, [&] {
      // Waits until the first keys are typed, then runs the game.
      close(go[1]);
      char byte = 0;
      if (read(go[0], &byte, 1) != 1) _exit(126);
      close(go[0]);
      execl(CHESS_BINARY, "chess", static_cast<char*>(nullptr));
    });
    close(go[0]);
    ASSERT_TRUE(session.Started());
    ASSERT_EQ(fcntl(session.Master(), F_SETFL, O_NONBLOCK), 0);
    const std::string first = keys(4096);
    EXPECT_GT(write(session.Master(), first.data(), first.size()), 0);
    EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // More keys, as fast as the terminal takes them, while the game starts.
    const auto typing_ends = Clock::now() + 300ms;
    while (Clock::now() < typing_ends) {
      const std::string more = keys(256);
      if (write(session.Master(), more.data(), more.size()) < 0) std::this_thread::sleep_for(1ms);
      session.Pump(0);
    }
    const VtScreen& vt = session.Screen();
    const auto all_read = [&] {
      const int slave = open(ptsname(session.Master()), O_RDWR | O_NOCTTY);
      int waiting = -1;
      const bool asked = slave >= 0 && ioctl(slave, FIONREAD, &waiting) == 0;
      if (slave >= 0) close(slave);
      return asked && waiting == 0;
    };
    ASSERT_TRUE(session.WaitUntil([&] { return vt.Text(1, 3, 8) == "ABCDEFGH" && all_read(); }, 5s))
        << "start " << start << ": the screen stopped, the typed keys not all read";
  }
}

// With the input a pipe, a refused line stayed after the prompt and the next
// one was written over it ("e7zzzzzzzz"). Now the prompt stands alone.
TEST(PtyGame, PipedInputLeavesThePromptAloneAfterARefusedLine) {
  const std::string cases[] = {
      "zzzzzzzzzz\n",
      "zzzzzzzzzz\ne7\n",
      std::string(200, 'z') + "\ne7\ne2e4\n",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    Options options;
    options.stdin_pipe = true;
    options.stdout_pipe = true;
    options.stdin_bytes = input;
    Game game(options);
    EXPECT_EQ(game.WaitForExit(), 2);
    EXPECT_EQ(game.Screen().RowText(19), PromptRow(""));
    EXPECT_EQ(game.Screen().Text(16, 1, 8), " 1 .G1F3");
  }
}

// A closed output pipe and a hang-up ended the game with an empty standard
// error. Every end without a result line now says why, in one line.
TEST(PtyWaysOut, EveryEndWithoutAResultLineSaysWhy) {
  {
    SCOPED_TRACE("the output pipe's reader went away");
    Options options;
    options.stdout_pipe = true;
    options.stderr_to_file = true;
    Game game(options);
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.CloseOutputPipe();
    game.Type("e7e5\r");
    EXPECT_EQ(game.WaitForExit(), 4);
    EXPECT_EQ(game.StandardError(), "chess: standard output closed\n");
  }
  {
    SCOPED_TRACE("a hang-up with SIGHUP ignored");
    Options options;
    options.ignore_hup = true;
    options.stderr_to_file = true;
    Game game(options);
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.HangUp();
    EXPECT_EQ(game.WaitForExit(3s, false), 4);
    EXPECT_EQ(game.StandardError(), "chess: the terminal hung up\n");
  }
}

// A hang-up brings both a failed read and the kernel's SIGHUP, in either
// order; the game died by SIGHUP (129) but sometimes said "the terminal hung
// up", the reason of status 4. Whichever comes first decides, and the status
// and the reason always agree, as the manual pairs them.
TEST(PtyWaysOut, AHangUpsStatusAndReasonAgree) {
  int by_signal = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    Options options;
    options.stderr_to_file = true;
    Game game(options);
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.HangUp();
    const int status = game.WaitForExit(3s, false);
    ASSERT_THAT(status, ::testing::AnyOf(4, 128 + SIGHUP));
    if (status == 4) {
      EXPECT_EQ(game.StandardError(), "chess: the terminal hung up\n");
    } else {
      EXPECT_EQ(game.StandardError(), "chess: ended by signal 1\n");
      ++by_signal;
    }
  }
  RecordProperty("EndedBySighup", by_signal);
}

// A standard input that cannot be read (a directory, a terminal opened for
// writing only) was taken for the end of input (status 2). The game now
// says what failed, with the status of a terminal or stream that failed.
// With none at all the wait for input failed and was taken for a signal:
// the game spun at full speed for ever.
TEST(PtyWaysOut, AnUnreadableStandardInputSaysWhatFailed) {
  struct Case {
    const char* name;
    StandardInput input;
    const char* reason;
  };
  const Case cases[] = {
      {"a directory", StandardInput::kDirectory, "Is a directory"},
      {"a terminal opened for writing only", StandardInput::kWriteOnlyTerminal, "Bad file descriptor"},
      {"none at all", StandardInput::kClosed, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.stdin_kind = c.input;
    options.stderr_to_file = true;
    Game game(options);
    // The game reads only once a key comes; on a directory, or none, at once.
    if (c.input == StandardInput::kWriteOnlyTerminal) {
      ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
      game.Type("e");
    }
    EXPECT_EQ(game.WaitForExit(), 4);
    EXPECT_EQ(game.StandardError(), std::string("chess: cannot read standard input: ") + c.reason + "\n");
    EXPECT_EQ(game.Screen().CurrentColour(), VtScreen::kDefaultColour);
  }
}

}  // namespace

// Resizes and Ctrl-L while the terminal's output was stalled each queued a
// full repaint, sent one after the other once it drained (three screens
// for five resizes). A newer full repaint now replaces the rest of a pending
// one, and keys typed during the stall are read and edited meanwhile: once
// the output drains, at most a screen and a half reaches the terminal, and
// the keys have played in order.
TEST(PtyEditor, RepaintsAskedForDuringAStallSendOneScreenOnceTheOutputDrains) {
  struct Case {
    const char* name;
    int resizes;
    int repaints;  // Ctrl-L typed
  };
  const Case cases[] = {
      {"five resizes", 5, 0},
      {"five Ctrl-L", 0, 5},
      {"resizes and Ctrl-L together", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game({});
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.Type("e7");
    ASSERT_TRUE(game.WaitUntil([&] { return vt.RowText(19) == PromptRow("e7"); }));
    // What one full repaint of this screen costs, with the output flowing.
    std::size_t from = game.TerminalBytes().size();
    game.Type("\x0c");
    game.Watch(300ms);
    const std::size_t full_repaint = game.TerminalBytes().size() - from;
    ASSERT_GT(full_repaint, 1000U);

    game.SuspendOutput();
    game.Watch(50ms);
    from = game.TerminalBytes().size();
    for (int i = 0; i < std::max(c.resizes, c.repaints); ++i) {
      if (i < c.resizes) game.Resize(i % 2 == 0 ? 24 : 25, 80);
      if (i < c.repaints) game.Type("\x0c");
      if (i == 1) game.Type("e");
      if (i == 2) game.Type("5");
      std::this_thread::sleep_for(60ms);
    }
    if (c.resizes % 2 == 1) game.Resize(25, 80);
    std::this_thread::sleep_for(200ms);
    game.ResumeOutput();
    game.Watch(1s);
    const std::size_t drained = game.TerminalBytes().size() - from;
    ::testing::Test::RecordProperty(std::string(c.name) + " bytes", static_cast<int>(drained));
    EXPECT_LE(drained, full_repaint * 3 / 2) << "a full repaint is " << full_repaint << " bytes";
    EXPECT_EQ(vt.RowText(19), PromptRow("e7e5"));
    EXPECT_EQ(vt.Text(1, 3, 8), "ABCDEFGH");
    game.Type("\r");
    EXPECT_TRUE(game.WaitUntil([&] { return vt.Text(16, 1, 4) == " 2 ." && game.PromptShown(); }, 3s));
    game.Type("\x04");
    EXPECT_EQ(game.WaitForExit(), 2);
  }
}

// At exactly 80x20 the closing line went on row 20, the terminal's last, and
// its line end scrolled row 1 (the file letters and the title) off the
// screen. On a terminal just as high as the game it now takes the prompt's
// row, and the cursor waits on row 20 for the shell: no row scrolls. On a
// taller terminal it stays on row 20.
TEST(PtyWaysOut, AClosingLineScrollsNoRowOfTheGameAwayAtTheSmallestSize) {
  struct Case {
    const char* name;
    int rows;
    int signal_number;  // 0: Ctrl-D
    int status;
    int closing_row;
  };
  const Case cases[] = {
      {"Ctrl-D at 80x20", 20, 0, 2, 19},
      {"SIGTERM at 80x20", 20, SIGTERM, 128 + SIGTERM, 19},
      {"SIGHUP at 80x20", 20, SIGHUP, 128 + SIGHUP, 19},
      {"Ctrl-D at 80x25", 25, 0, 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.rows = c.rows;
    Game game(options);
    const VtScreen& vt = game.Screen();
    game.Resize(c.rows, 80);  // the emulator as high as the terminal
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    game.Type("\x0c");  // drawn whole on the emulator's rows
    game.Watch(200ms);
    ASSERT_TRUE(game.PromptShown());
    const int scrolls = vt.Scrolls();
    if (c.signal_number == 0)
      game.Type("\x04");
    else
      kill(game.Pid(), c.signal_number);
    EXPECT_EQ(game.WaitForExit(), c.status);
    EXPECT_EQ(vt.Scrolls(), scrolls) << game.Transcript();
    EXPECT_EQ(vt.Text(1, 3, 8), "ABCDEFGH");
    EXPECT_EQ(vt.Text(2, 3, 8), "RNBQKBNR");
    EXPECT_EQ(vt.Text(9, 3, 8), "RNBQKB R");
    EXPECT_EQ(vt.Text(16, 1, 8), " 1 .G1F3");
    EXPECT_TRUE(vt.RowText(c.closing_row).starts_with("chess: ")) << vt.RowText(c.closing_row);
    EXPECT_EQ(vt.CursorRow(), c.closing_row + 1);
    EXPECT_EQ(vt.CursorColumn(), 1);
  }
}

// With TERM=dumb (Emacs' M-x shell, some IDE consoles) the escape sequences
// showed as text and the rows ran together. The game now refuses such a
// terminal at start, with one line and status 3, as one too small, and
// touches nothing on it; where the screen goes to no terminal it plays.
// Any other TERM, or none, is not looked at.
TEST(PtyGame, ATerminalThatCannotDrawIsRefusedAndAnyOtherTermIgnored) {
  {
    SCOPED_TRACE("TERM=dumb");
    Options options;
    options.term = "dumb";
    Game game(options);
    EXPECT_EQ(game.WaitForExit(), 3);
    EXPECT_EQ(game.TerminalBytes(),
              "chess: the terminal cannot draw the board (TERM=dumb)\r\n");
  }
  {
    SCOPED_TRACE("TERM=dumb, the screen into a pipe, lines from a pipe");
    Options options;
    options.term = "dumb";
    options.stdin_pipe = true;
    options.stdout_pipe = true;
    options.stdin_bytes = "e7e5\n";
    Game game(options);
    EXPECT_EQ(game.WaitForExit(), 2);
    EXPECT_EQ(game.Screen().Text(16, 1, 8), " 2 .F3E5");
  }
  struct Case {
    const char* name;
    const char* term;  // nullptr: no TERM
  };
  for (const Case& c : {Case{"TERM=vt100", "vt100"}, Case{"an unknown TERM", "no-such-terminal"},
                        Case{"TERM empty", ""}, Case{"TERM=dumb-ish", "dumb-emacs"}, Case{"no TERM", nullptr}}) {
    SCOPED_TRACE(c.name);
    Options options;
    options.term = c.term;
    options.term_unset = c.term == nullptr;
    Game game(options);
    const VtScreen& vt = game.Screen();
    ASSERT_TRUE(game.WaitUntil([&] { return game.PromptShown(); }));
    EXPECT_EQ(vt.Text(1, 3, 8), "ABCDEFGH");
    game.Type("\x04");
    EXPECT_EQ(game.WaitForExit(), 2);
  }
}
