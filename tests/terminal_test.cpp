// The terminal back end on pipes and pseudo-terminals: what it sends shows
// the screen model; the line editor reads keys from a real terminal (typed
// at the prompt, typed ahead, split across reads) with nothing echoed; plain
// lines come from pipes; resizes, signals and stalled outputs; frames during
// long work; the clock.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/clock.h"
#include "console/console.h"
#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"
#include "tests/support/vt.h"

namespace chess::console {
namespace {

using chess::testing::DrawEveryColour;
using chess::testing::DrawSampleBoard;
using chess::testing::VtScreen;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
    read_end = fds[0];
    write_end = fds[1];
    fcntl(read_end, F_SETPIPE_SZ, 1 << 20);
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// A bare pseudo-terminal pair whose failures fail the test.
struct Pty : chess::testing::PtyPair {
  Pty(int rows, int columns) : PtyPair(rows, columns) {
    if (!Opened()) ADD_FAILURE() << "openpty";
  }
  void Type(std::string_view keys) const { EXPECT_TRUE(PtyPair::Type(keys)) << "typing " << keys.size() << " bytes"; }
};

// Everything readable on fd, waiting until it has been quiet for quiet_ms.
std::string Drain(int fd, int quiet_ms) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, quiet_ms) <= 0) return bytes;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

void SendSignalSoon(pthread_t target, int signal_number, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  pthread_kill(target, signal_number);
}

// ---- Output -------------------------------------------------------------------

TEST(TerminalOutput, PresentSendsTheModelAndCountsIt) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  DrawSampleBoard(screen);
  terminal.Present(screen);
  terminal.Present(screen);  // nothing changed: no frame
  const std::string bytes = Drain(out.read_end, 0);
  EXPECT_EQ(bytes.size(), terminal.BytesSent());
  EXPECT_EQ(terminal.Frames(), 1U);
  VtScreen vt;
  vt.Feed(bytes);
  EXPECT_EQ(Differences(vt, screen), "");
}

TEST(TerminalOutput, TheSizeIsTheOutputTerminalsOrTheInputTerminalsBehindAPipe) {
  Pty pty(30, 100);
  Pipe pipe;
  struct Case {
    const char* name;
    int input;
    int output;
    int rows;
    int columns;
  };
  const Case cases[] = {
      {"output terminal", -1, pty.slave, 30, 100},
      {"output through a pipe, input a terminal (chess | tee log)", pty.slave, pipe.write_end, 30, 100},
      {"no terminal at all", pipe.read_end, pipe.write_end, kRows, kColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalBackend terminal(c.input, c.output);
    EXPECT_EQ(terminal.TerminalRows(), c.rows);
    EXPECT_EQ(terminal.TerminalColumns(), c.columns);
  }
}

TEST(TerminalOutput, FinishResetsColoursAndLeavesTheCursorBelowTheGame) {
  Pipe out;
  {
    TerminalBackend terminal(-1, out.write_end);
    Screen screen;
    terminal.Finish(screen);
    EXPECT_EQ(terminal.BytesSent(), 0U);  // nothing shown, nothing to tidy
  }
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  DrawSampleBoard(screen);
  terminal.Present(screen);
  screen.Locate(18, 1);
  screen.Print("1 - 0. A RESULT LINE.");
  screen.Beep();
  terminal.Finish(screen);
  VtScreen vt;
  vt.SetCurrentColour(3);
  vt.Feed(Drain(out.read_end, 0));
  EXPECT_EQ(Differences(vt, screen), "");
  EXPECT_EQ(vt.Bells(), 2U);
  EXPECT_EQ(vt.CurrentColour(), VtScreen::kDefaultColour);
  EXPECT_GE(vt.Resets(), 1);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorRow(), 20);
  EXPECT_EQ(vt.CursorColumn(), 1);
}

// After a termination request the last screen is not drawn: only the short
// reset goes out.
TEST(TerminalOutput, AfterATerminationOnlyTheShortResetIsSent) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  DrawSampleBoard(screen);
  terminal.Present(screen);
  Drain(out.read_end, 0);
  screen.Locate(18, 1);
  screen.Print("NOT SHOWN");
  RequestTermination(SIGTERM);
  terminal.Finish(screen);
  ClearTerminationRequest();
  EXPECT_EQ(Drain(out.read_end, 0), "\x1b[0m\x1b[?25h\x1b[20H");
}

// A closed output ends the program with status 4, quietly and at once.
TEST(TerminalOutputDeathTest, ClosedOutputEndsWithStatusFour) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto present_and_exit = [](int in, int out) {
    std::thread([] {
      std::this_thread::sleep_for(5s);
      _exit(97);  // looped or hung
    }).detach();
    TerminalBackend terminal(in, out);
    terminal.Start();
    Screen screen;
    DrawEveryColour(screen);
    int status = 99;
    try {
      terminal.Present(screen);
    } catch (const ProgramExit& exit) {
      status = exit.status;
      std::fprintf(stderr, "%s\n", exit.message.c_str());  // the reason, for the death test to match
    }
    terminal.Finish(screen);  // must neither throw nor hang
    _exit(status);
  };
  {
    SCOPED_TRACE("pipe without reader (EPIPE)");
    Pipe out;
    close(out.read_end);
    out.read_end = -1;
    EXPECT_EXIT(present_and_exit(-1, out.write_end), ::testing::ExitedWithCode(kExitOutputClosed),
                "^chess: standard output closed\n$");
  }
  {
    SCOPED_TRACE("descriptor closed before the start (EBADF)");
    Pipe out;
    const int closed = dup(out.write_end);
    ASSERT_GE(closed, 0);
    close(closed);
    EXPECT_EXIT(present_and_exit(-1, closed), ::testing::ExitedWithCode(kExitOutputClosed),
                "^chess: standard output closed\n$");
  }
  {
    SCOPED_TRACE("descriptor open for reading only (EBADF)");
    const int read_only = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only, 0);
    EXPECT_EXIT(present_and_exit(-1, read_only), ::testing::ExitedWithCode(kExitOutputClosed),
                "^chess: cannot write the screen: Bad file descriptor\n$");
    close(read_only);
  }
  {
    SCOPED_TRACE("terminal hung up (EIO)");
    Pty pty(25, 80);
    close(pty.master);
    pty.master = -1;
    EXPECT_EXIT(present_and_exit(-1, pty.slave), ::testing::ExitedWithCode(kExitOutputClosed),
                "^chess: the terminal hung up\n$");
  }
}

// A full pipe made non-blocking by someone else: the write loop waits for
// room, and gives up as soon as a termination is requested; the closing
// bytes are tried only for a bounded time.
TEST(TerminalOutput, AStalledOutputNeverHoldsATerminationUp) {
  Pipe out;
  fcntl(out.write_end, F_SETPIPE_SZ, 4096);
  fcntl(out.write_end, F_SETFL, O_NONBLOCK);
  const std::string fill(65536, 'x');
  while (write(out.write_end, fill.data(), fill.size()) > 0) {
  }
  const std::string frame(1000, 'y');
  std::thread requester([] {
    std::this_thread::sleep_for(100ms);
    RequestTermination(SIGTERM);
  });
  auto start = SteadyClock::now();
  const WriteResult frame_result = WriteAll(out.write_end, frame, WritePolicy::kFrame);
  requester.join();
  EXPECT_EQ(frame_result.outcome, WriteOutcome::kDropped);
  EXPECT_LT(SteadyClock::now() - start, 300ms);

  start = SteadyClock::now();
  const WriteResult closing = WriteAll(out.write_end, frame, WritePolicy::kClosing);
  const auto waited = SteadyClock::now() - start;
  EXPECT_EQ(closing.outcome, WriteOutcome::kDropped);
  EXPECT_GE(waited, std::chrono::nanoseconds(kClosingWaitNanoseconds) - 10ms);
  EXPECT_LT(waited, std::chrono::nanoseconds(kClosingWaitNanoseconds) + 200ms);
  EXPECT_EQ(WriteAll(out.write_end, frame, WritePolicy::kMessage).outcome, WriteOutcome::kDropped);
  ClearTerminationRequest();

  // Room again: everything goes out.
  Drain(out.read_end, 0);
  const WriteResult written = WriteAll(out.write_end, frame, WritePolicy::kFrame);
  EXPECT_EQ(written.outcome, WriteOutcome::kWritten);
  EXPECT_EQ(written.written, frame.size());
}

// ---- Taking over the terminal ---------------------------------------------------

TEST(TerminalStart, RefusesATerminalSmallerThanTheGame) {
  struct Case {
    int rows;
    int columns;
    const char* size;  // as the message gives it, or nullptr when the game fits
  };
  const Case cases[] = {
      {20, 70, "70 columns by 20 rows"}, {19, 80, "80 columns by 19 rows"}, {1, 1, "1 column by 1 row"},
      {1, 79, "79 columns by 1 row"},    {24, 1, "1 column by 24 rows"},    {20, 80, nullptr},
      {24, 80, nullptr},                 {50, 200, nullptr},
      // A side reported as 0 is not known: it counts as large enough, and the
      // other side is checked on its own.
      {0, 60, "60 columns wide"},        {18, 0, "18 rows high"},           {0, 1, "1 column wide"},
      {0, 80, nullptr},                  {24, 0, nullptr},                  {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Pty pty(c.rows, c.columns);
    TerminalBackend terminal(pty.slave, pty.slave);
    if (c.size == nullptr) {
      EXPECT_NO_THROW(terminal.Start());
      terminal.Finish(Screen{});
      continue;
    }
    try {
      terminal.Start();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, kExitTerminalTooSmall);
      EXPECT_EQ(exit.message, std::string("chess: the terminal is ") + c.size + "; the game needs at least 80 by 20");
    }
    EXPECT_EQ(Drain(pty.master, 20), "");  // the user's screen is left alone
  }
}

// A terminal resized to 60 columns that reports 0 rows had the whole board
// drawn into its 60 columns: its width alone is too small for the game.
TEST(TerminalStart, AResizeToAWidthAloneIsCheckedOnIt) {
  Pty pty(25, 80);
  TerminalBackend terminal(-1, pty.slave);
  terminal.Start();
  Screen screen;
  DrawSampleBoard(screen);
  terminal.Present(screen);
  Drain(pty.master, 20);
  winsize size{};
  size.ws_col = 60;
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
  ASSERT_EQ(raise(SIGWINCH), 0);  // what the kernel sends a terminal's foreground
  terminal.Present(screen);
  VtScreen vt(25, 60);
  vt.Feed(Drain(pty.master, 20));
  EXPECT_EQ(terminal.TerminalColumns(), 60);
  EXPECT_EQ(vt.RowText(1), std::string(kTooSmallNotice) + std::string(60 - kTooSmallNotice.size(), ' '));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(vt.RowText(row), std::string(60, ' ')) << "row " << row;
  terminal.Finish(screen);
}

// The line editor's modes: no canonical mode, no echo, keyboard signals on,
// CR passed as typed; given back as they were found.
TEST(TerminalStart, InputTerminalGetsTheEditorsModesAndIsRestored) {
  // Flow control and the flush on a signal key as a terminal starts, and the
  // other way round, as a user may have set them: both given back as found.
  struct Case {
    const char* name;
    tcflag_t iflag_on, iflag_off, lflag_on, lflag_off;
  };
  const Case cases[] = {
      {"flow control on, flush on signal keys", IXON | ICRNL, 0, ICANON | ECHO | ECHOE | IEXTEN, NOFLSH},
      {"flow control off, no flush", ICRNL, IXON, ICANON | ECHO | ECHOE | IEXTEN | NOFLSH, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty(25, 80);
    termios before{};
    tcgetattr(pty.slave, &before);
    before.c_iflag = (before.c_iflag | c.iflag_on) & ~c.iflag_off;
    before.c_lflag = (before.c_lflag | c.lflag_on) & ~c.lflag_off;
    tcsetattr(pty.slave, TCSANOW, &before);
    tcgetattr(pty.slave, &before);
    {
      TerminalBackend terminal(pty.slave, pty.slave);
      terminal.Start();
      EXPECT_TRUE(terminal.EditsLines());
      termios during{};
      tcgetattr(pty.slave, &during);
      EXPECT_EQ(during.c_lflag & (ICANON | ECHO | IEXTEN), 0U);
      // The keyboard's signals only on the game's controlling terminal; this
      // one is not the test's, so the game reads Ctrl-C and Ctrl-\ itself.
      ASSERT_LT(tcgetsid(pty.slave), 0);
      EXPECT_EQ(during.c_lflag & ISIG, 0U);
      EXPECT_NE(during.c_lflag & NOFLSH, 0U);  // Ctrl-C, Ctrl-Z and Ctrl-\ keep type-ahead
      EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0U);  // Ctrl-S and Ctrl-Q are plain keys
      terminal.Finish(Screen{});
    }
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
}

// Lines typed ahead past the end of the game went on to the shell.
TEST(TerminalStart, KeysTypedAheadAndNeverReadAreDroppedAtTheEnd) {
  Pty pty(25, 80);
  {
    TerminalBackend terminal(pty.slave, pty.slave);
    terminal.Start();
    pty.Type("e7e5\rd7d6\recho pasted\r");
    terminal.Finish(Screen{});
  }
  pollfd ready{pty.slave, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 100), 0) << "the shell would read: " << Drain(pty.slave, 10);
}

// ---- Lines from pipes -------------------------------------------------------------

std::vector<std::string> LinesOf(const std::string& input) {
  Pipe in;
  Pipe out;
  std::thread writer([&] {
    EXPECT_EQ(write(in.write_end, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in.write_end);
    in.write_end = -1;
  });
  TerminalBackend terminal(in.read_end, out.write_end);
  Screen screen;
  std::vector<std::string> lines;
  std::string line;
  while (terminal.ReadLine(screen, line)) {
    lines.push_back(line);
    if (lines.size() > 20) break;
  }
  EXPECT_FALSE(terminal.ReadLine(screen, line)) << "end of input stays";
  writer.join();
  return lines;
}

// Long lines arrive in many reads; the kept part is the same.
TEST(TerminalInput, KeepsTheStartAndTheLastNonBlankOfALongLine) {
  const std::string start = "e7e" + std::string(4092, 'x');  // 4095 bytes
  struct Case {
    std::string input;
    std::string line;
  };
  const Case cases[] = {
      {start + "\n", start},
      {start + "5\n", start + "5"},
      {start + "   \t \n", start},
      {start + std::string(100000, 'y') + "5" + std::string(5000, ' ') + "\n", start + "5"},
      {start + "q5\t" + std::string(9000, ' ') + "\r\n", start + "5"},
      {std::string(10000, ' ') + "e7e5\n", std::string(64, ' ') + "e7e5"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = LinesOf(c.input + "next\n" + "last");
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].size(), c.line.size());
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1], "next");
    EXPECT_EQ(lines[2], "last");
  }
}

// With a pipe for input nothing was echoed: the typed line reaches the
// terminal through the screen model.
TEST(TerminalInput, LineFromAPipeIsShownFromTheModel) {
  Pipe in;
  Pipe out;
  ASSERT_EQ(write(in.write_end, "e7e5\n", 5), 5);
  TerminalBackend terminal(in.read_end, out.write_end);
  Screen screen;
  DrawSampleBoard(screen);
  std::string line;
  ASSERT_TRUE(terminal.ReadLine(screen, line));
  EXPECT_EQ(line, "e7e5");
  terminal.Present(screen);
  VtScreen vt;
  vt.Feed(Drain(out.read_end, 0));
  EXPECT_EQ(vt.Text(19, 37, 4), "e7e5");
  EXPECT_EQ(Differences(vt, screen), "");
}

// A termination signal ends a blocked read at once; the console layer then
// ends the program with 128 + the signal.
TEST(TerminalInput, TerminationSignalEndsABlockedRead) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    signal(signal_number, SIG_DFL);
    Pipe in;  // stays open and empty: the read waits
    Pipe out;
    TerminalBackend terminal(in.read_end, out.write_end);
    terminal.Start();
    Screen screen;
    std::thread sender(SendSignalSoon, pthread_self(), signal_number, 50ms);
    const auto start = SteadyClock::now();
    std::string line;
    const bool got = terminal.ReadLine(screen, line);
    const auto waited = SteadyClock::now() - start;
    sender.join();
    EXPECT_FALSE(got);
    EXPECT_LT(waited, 2s);
    EXPECT_EQ(TerminationSignal(), signal_number);
    ClearTerminationRequest();
    terminal.Finish(screen);
  }
}

// An input at FD_SETSIZE or above, which pselect() cannot wait for: the
// read itself waits, and a signal ends it with EINTR. -1 when the process
// may not have so many files open.
int InputAboveFdSetSize(int fd) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return -1;
  constexpr rlim_t kWanted = FD_SETSIZE + 8;
  if (files.rlim_cur < kWanted && files.rlim_max >= kWanted) {
    files.rlim_cur = kWanted;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  return fcntl(fd, F_DUPFD, FD_SETSIZE);
}

// A resize, or a return from a stop, has the whole screen drawn anew; a read
// that was waiting goes on afterwards, also when the signal interrupted the
// read itself (EINTR) rather than the wait before it.
TEST(TerminalInput, ResizeRepaintsAndTheReadGoesOn) {
  struct Case {
    int signal_number;
    bool above_fd_set_size;
  };
  for (const Case c : {Case{SIGWINCH, false}, Case{SIGCONT, false}, Case{SIGWINCH, true}}) {
    const int signal_number = c.signal_number;
    SCOPED_TRACE(std::to_string(signal_number) + (c.above_fd_set_size ? ", input above FD_SETSIZE" : ""));
    Pipe in;
    Pipe out;
    const int input = c.above_fd_set_size ? InputAboveFdSetSize(in.read_end) : dup(in.read_end);
    ASSERT_GE(input, c.above_fd_set_size ? FD_SETSIZE : 0) << "no file descriptor that high";
    TerminalBackend terminal(input, out.write_end);
    terminal.Start();
    Screen screen;
    DrawSampleBoard(screen);
    std::thread sender([&, main = pthread_self()] {
      SendSignalSoon(main, signal_number, 50ms);
      std::this_thread::sleep_for(50ms);
      EXPECT_EQ(write(in.write_end, "e7e5\n", 5), 5);
    });
    std::string line;
    const bool got = terminal.ReadLine(screen, line);
    sender.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(line, "e7e5");
    terminal.Present(screen);
    VtScreen vt;
    vt.Feed(Drain(out.read_end, 0));
    EXPECT_EQ(vt.FullClears(), 2);
    EXPECT_EQ(Differences(vt, screen), "");
    terminal.Finish(screen);
    close(input);
  }
}

// A terminal that hangs up while its game waits (no SIGHUP comes, or it is
// ignored): the read's EIO ends the game as a closed terminal.
TEST(TerminalInput, AHungUpTerminalEndsTheGameWithStatusFour) {
  Pty pty(25, 80);
  Pipe out;
  TerminalBackend terminal(pty.slave, out.write_end);
  terminal.Start();
  Screen screen;
  DrawSampleBoard(screen);
  std::thread hang_up([&] {
    std::this_thread::sleep_for(50ms);
    close(pty.master);
    pty.master = -1;
  });
  std::string line;
  try {
    terminal.ReadLine(screen, line);
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitOutputClosed);
  }
  hang_up.join();
  terminal.Finish(screen);
}

// ---- The line editor on a real terminal ---------------------------------------------

struct Edited {
  std::vector<std::string> lines;
  std::string received;  // everything the terminal was sent
  VtScreen vt;
  Screen screen;
};

// Shows a board on a 25x80 pseudo-terminal and reads `lines` lines from it:
// `ahead` is typed before the first read, then each chunk of `chunks` once
// the terminal has been quiet for a moment (a separate read each).
Edited EditOnTerminal(int lines, const std::string& ahead, const std::vector<std::string>& chunks) {
  Pty pty(25, 80);
  Edited result;
  DrawSampleBoard(result.screen);
  TerminalBackend terminal(pty.slave, pty.slave);
  terminal.Start();
  EXPECT_TRUE(terminal.EditsLines());
  terminal.Present(result.screen);
  if (!ahead.empty()) pty.Type(ahead);
  std::thread typist([&] {
    for (const std::string& chunk : chunks) {
      result.received += Drain(pty.master, 30);
      pty.Type(chunk);
    }
  });
  for (int i = 0; i < lines; ++i) {
    std::string line;
    result.screen.Locate(19, 1);
    result.screen.Print(chess::testing::kPromptShown);
    if (!terminal.ReadLine(result.screen, line)) break;
    result.lines.push_back(line);
  }
  typist.join();
  terminal.Present(result.screen);
  result.received += Drain(pty.master, 50);
  terminal.Finish(result.screen);
  result.vt.Feed(result.received);
  return result;
}

TEST(TerminalEditor, KeysAtThePromptAreEditedAndNothingIsEchoed) {
  struct Case {
    const char* name;
    std::string ahead;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"typed at the prompt", "", {"e7", "e5", "\r"}, {"e7e5"}},
      {"an arrow split across reads", "", {"e7e5", "\x1b", "[D", "\x1b[", "D-", "\r"}, {"e7-e5"}},
      {"Home, End, function keys, Ctrl-R", "", {"7e5\x1b[H", "e\x1bOF\x1b[15~\x1bOP\x12", "\r"}, {"e7e5"}},
      {"typed ahead, three lines pasted at once", "e7e5\rd7d6\rg8f6\r", {}, {"e7e5", "d7d6", "g8f6"}},
      {"typed ahead and finished at the prompt", "e7", {"e5\r"}, {"e7e5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited edited = EditOnTerminal(static_cast<int>(c.lines.size()), c.ahead, c.chunks);
    EXPECT_EQ(edited.lines, c.lines);
    // The terminal shows the model: the line where the editor put it, no
    // echo of the keys anywhere, no scrolling, no stray sequence.
    EXPECT_EQ(Differences(edited.vt, edited.screen), "");
    EXPECT_EQ(edited.vt.Scrolls(), 0);
    EXPECT_THAT(edited.vt.Unknown(), ::testing::IsEmpty());
    EXPECT_EQ(edited.received.find("^["), std::string::npos);
    EXPECT_EQ(edited.vt.Text(19, 37, static_cast<int>(c.lines.back().size())), c.lines.back());
  }
}

// ---- Frames during long work ----------------------------------------------------------

// A search that is over within 40 ms sends no frame of its own: the reply goes
// out as one frame with the final screen. A longer one shows the panel live,
// at most 25 frames a second. Every beep reaches the terminal.
TEST(TerminalFrames, LongWorkSendsFramesOnlyOnceItHasLastedLongEnough) {
  struct Case {
    const char* name;
    std::chrono::milliseconds work;
    std::uint64_t fewest;  // frames during the work
    std::uint64_t most;
  };
  const Case cases[] = {
      {"short search", 10ms, 0, 0},
      {"long search", 400ms, 5, 400 / 40 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty(25, 80);
    std::string received;
    std::thread reader([&] { received = Drain(pty.master, 300); });
    TerminalBackend terminal(-1, pty.slave);
    Screen screen;
    DrawSampleBoard(screen);
    terminal.Present(screen);
    const std::uint64_t frames_before = terminal.Frames();
    const auto start = SteadyClock::now();
    long calls = 0;
    while (SteadyClock::now() - start < c.work) {
      screen.Locate(5, 25);
      screen.PrintInteger(static_cast<int>(calls++));
      if (calls % 10000 == 0) screen.Beep();
      if (terminal.FrameDue()) terminal.ShowFrame(screen);
    }
    const std::uint64_t during = terminal.Frames() - frames_before;
    EXPECT_GE(during, c.fewest);
    EXPECT_LE(during, c.most);
    screen.Beep();
    terminal.Present(screen);  // the reply, at the prompt
    EXPECT_EQ(terminal.Frames() - frames_before, during + 1);
    reader.join();
    VtScreen vt;
    vt.Feed(received);
    EXPECT_EQ(vt.Bells(), screen.Beeps());
    EXPECT_EQ(Differences(vt, screen), "");
  }
}


// The terminal these tests start the back end on is a pseudo-terminal that
// understands the game's sequences, whatever TERM the caller has (dumb,
// under an editor): set before any test runs, and only changed by the test
// of TERM itself, which puts it back.
const bool kTermSet = setenv("TERM", "xterm", 1) == 0;

// TERM=dumb where the screen shows on a terminal (the output, or the input
// terminal behind a piped output) is refused at start with status 3, and
// nothing is written; with the screen into a file there is nothing to
// refuse; any other value is not looked at.
TEST(TerminalStart, RefusesATerminalThatCannotDrawAndIgnoresAnyOtherTerm) {
  ASSERT_TRUE(kTermSet);
  struct Case {
    const char* name;
    const char* term;  // nullptr: no TERM
    bool to_file;      // the screen into a regular file, the keys from the terminal
    bool refused;
  };
  const Case cases[] = {
      {"dumb", "dumb", false, true},
      {"dumb, the screen into a file", "dumb", true, false},
      {"xterm", "xterm", false, false},
      {"vt100", "vt100", false, false},
      {"unknown", "no-such-terminal", false, false},
      {"empty", "", false, false},
      {"DUMB", "DUMB", false, false},
      {"none", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.term == nullptr)
      unsetenv("TERM");
    else
      setenv("TERM", c.term, 1);
    EXPECT_EQ(TerminalCannotDraw(), c.refused || c.to_file);  // TERM alone; the screen decides the rest
    Pty pty(25, 80);
    char name[] = "/tmp/chess-screen-XXXXXX";
    const int file = c.to_file ? mkstemp(name) : -1;
    if (file >= 0) unlink(name);
    {
      TerminalBackend terminal(pty.slave, c.to_file ? file : pty.slave);
      if (!c.refused) {
        EXPECT_NO_THROW(terminal.Start());
        terminal.Finish(Screen{});
      } else {
        try {
          terminal.Start();
          ADD_FAILURE() << "no exit";
        } catch (const ProgramExit& exit) {
          EXPECT_EQ(exit.status, kExitTerminalTooSmall);
          EXPECT_EQ(exit.message, kCannotDrawMessage);
        }
        EXPECT_EQ(Drain(pty.master, 20), "");  // the user's screen is left alone
      }
    }
    if (file >= 0) close(file);
  }
  setenv("TERM", "xterm", 1);
}


// A frame waiting for a stalled output gives way: to keys on the descriptor
// it is told to watch, with what it wrote so far, and to a resize, whose
// full repaint replaces the rest; the closing bytes and the message give way
// to neither. Before, a frame waited for room whatever came meanwhile.
TEST(TerminalOutput, AStalledFrameGivesWayToKeysAndToAResize) {
  Pty pty(25, 80);
  TerminalBackend terminal(pty.slave, pty.slave);
  terminal.Start();  // the handlers that record a resize
  Pipe out;
  fcntl(out.write_end, F_SETPIPE_SZ, 4096);
  fcntl(out.write_end, F_SETFL, O_NONBLOCK);
  const std::string fill(65536, 'x');
  while (write(out.write_end, fill.data(), fill.size()) > 0) {
  }
  fcntl(out.write_end, F_SETFL, 0);  // a blocking output with no room
  const std::string frame(1000, 'y');
  Pipe keys;

  std::thread typist([&] {
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(write(keys.write_end, "e", 1), 1);
  });
  auto start = SteadyClock::now();
  WriteResult result = WriteAll(out.write_end, frame, WritePolicy::kFrame, keys.read_end);
  typist.join();
  EXPECT_EQ(result.outcome, WriteOutcome::kInput);
  EXPECT_EQ(result.written, 0U);
  EXPECT_LT(SteadyClock::now() - start, 300ms);
  // Keys waiting but not watched: the frame waits on, until a resize.
  const pthread_t self = pthread_self();
  std::thread resizer(SendSignalSoon, self, SIGWINCH, 100ms);
  start = SteadyClock::now();
  result = WriteAll(out.write_end, frame, WritePolicy::kFrame);
  resizer.join();
  EXPECT_EQ(result.outcome, WriteOutcome::kSuperseded);
  EXPECT_GE(SteadyClock::now() - start, 90ms);
  EXPECT_LT(SteadyClock::now() - start, 300ms);
  // With the resize still to be handled, the closing bytes wait for room as
  // before, and neither they nor the message look at the keys.
  EXPECT_EQ(WriteAll(out.write_end, frame, WritePolicy::kClosing, keys.read_end).outcome, WriteOutcome::kDropped);
  TakeSignalEvents();
  terminal.Finish(Screen{});
}

}  // namespace
}  // namespace chess::console
