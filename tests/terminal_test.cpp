// The terminal back end: what it sends, fed through a small terminal
// emulator, must show the screen model cell by cell; it sends little for
// little change; it reads lines safely from pipes and terminals.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/vt.h"

namespace chess::console {
namespace {

using chess::testing::VtScreen;
using namespace std::chrono_literals;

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

struct Pty {
  int master = -1;
  int slave = -1;
  Pty(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty";
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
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

char Shown(char ch) { return ch >= 0x20 && ch <= 0x7e ? ch : '?'; }

// Every cell the terminal can show (all but its bottom-right one) must hold
// the model's character, and a non-blank one the model's colour.
std::string Differences(const VtScreen& vt, const Screen& screen) {
  std::string report;
  int count = 0;
  for (int row = 1; row <= std::min(vt.Rows(), kRows); ++row) {
    for (int column = 1; column <= std::min(vt.Columns(), kColumns); ++column) {
      if (row == vt.Rows() && column == vt.Columns()) continue;
      const Cell& cell = screen.At(row, column);
      const char want = Shown(cell.ch);
      const bool same = vt.Char(row, column) == want &&
                        (want == ' ' || vt.Colour(row, column) == cell.colour);
      if (same) continue;
      if (++count <= 8) {
        std::ostringstream line;
        line << "(" << row << "," << column << ") shows '" << vt.Char(row, column) << "' colour "
             << vt.Colour(row, column) << ", model '" << want << "' colour " << int{cell.colour}
             << "\n";
        report += line.str();
      }
    }
  }
  if (count > 8) report += std::to_string(count) + " cells differ\n";
  return report;
}

// A first screen like the game's: coordinates in the starting colour, pieces
// in 11 and 2, text in 3, a beep.
void DrawBoardLike(Screen& screen) {
  screen.Clear();
  for (int rank = 8; rank >= 1; --rank) {
    screen.Locate(10 - rank, 10);
    screen.PrintInteger(rank);
    screen.Locate(10 - rank, 1);
    screen.PrintInteger(rank);
    screen.Locate(1, 11 - rank);
    screen.Print(std::string(1, static_cast<char>('A' + 8 - rank)));
    screen.Locate(10, 11 - rank);
    screen.Print(std::string(1, static_cast<char>('A' + 8 - rank)));
  }
  for (int file = 1; file <= 8; ++file) {
    for (int row : {2, 3, 8, 9}) {
      screen.Locate(row, file + 2);
      screen.SetColour(row < 5 ? 2 : 11);
      screen.Print(row == 3 || row == 8 ? "P" : std::string(1, "RNBQKBNR"[file - 1]));
      screen.SetColour(3);
    }
  }
  screen.Locate(1, 25);
  screen.PrintLine("A TITLE LINE");
  screen.Locate(19, 1);
  screen.Print("Black's Move (coordinate notation)? ");
  screen.Beep();
}

// Every palette colour and the starting colour, on every row, up to the
// last column, and the bottom-right cell too.
void DrawFull(Screen& screen) {
  screen.Clear();
  for (int row = 1; row <= kRows; ++row) {
    screen.Locate(row, 1);
    for (int column = 1; column <= kColumns; ++column) {
      const int colour = (row + column) % 17 - 1;
      if (colour >= 0) screen.SetColour(colour);
      screen.Print(std::string(1, static_cast<char>('!' + (row * 7 + column) % 90)));
    }
  }
}

TEST(TerminalRender, FirstPresentDrawsTheModel) {
  struct Case {
    const char* name;
    void (*draw)(Screen&);
  };
  const Case cases[] = {{"board", DrawBoardLike}, {"full", DrawFull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe out;
    TerminalBackend terminal(-1, out.write_end);
    Screen screen;
    c.draw(screen);
    terminal.Present(screen);
    const std::string bytes = Drain(out.read_end, 0);
    EXPECT_EQ(bytes.size(), terminal.BytesSent());

    VtScreen vt;
    vt.SetCurrentColour(4);  // left in red by an earlier program
    vt.Feed(bytes);
    EXPECT_EQ(Differences(vt, screen), "");
    EXPECT_EQ(vt.FullClears(), 1);
    EXPECT_EQ(vt.Scrolls(), 0);
    EXPECT_EQ(vt.BottomRightWrites(), 0);
    EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
    EXPECT_EQ(vt.CursorRow(), std::min(screen.CursorRow(), kRows));
    EXPECT_EQ(vt.CursorColumn(), screen.CursorColumn());
    EXPECT_EQ(vt.Bells(), screen.Beeps());
    // Cells in the starting colour are drawn with SGR 39; the normal screen,
    // never the alternate one, is used.
    bool starting_colour_used = false;
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column)
        starting_colour_used |= screen.At(row, column).ch != ' ' &&
                                screen.At(row, column).colour == kStartingColour;
    EXPECT_EQ(bytes.find("\x1b[39m") != std::string::npos, starting_colour_used);
    EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos);
  }
}

TEST(TerminalRender, ControlBytesInTheModelAreNeverSentRaw) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  screen.Locate(5, 5);
  screen.Print(std::string("a\x1b[2Jb\x07\x80\n", 9));
  terminal.Present(screen);
  VtScreen vt;
  vt.Feed(Drain(out.read_end, 0));
  EXPECT_EQ(vt.Text(5, 5, 9), "a?[2Jb???");
  EXPECT_EQ(vt.FullClears(), 1);
  EXPECT_EQ(vt.Bells(), 0U);
}

// Random edits, cleared screens and colour changes: after every Present the
// terminal shows the model.
TEST(TerminalRender, TerminalFollowsTheModelThroughRandomEdits) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  VtScreen vt;
  std::mt19937 random(20240601);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 400; ++round) {
    if (pick(0, 30) == 0) screen.Clear();
    const int edits = pick(0, 12);
    for (int e = 0; e < edits; ++e) {
      screen.Locate(pick(1, kRows), pick(1, kColumns));
      screen.SetColour(pick(0, 15));
      std::string text;
      const int length = pick(1, 30);
      for (int i = 0; i < length; ++i)
        text += pick(0, 3) == 0 ? ' ' : static_cast<char>(pick(0x21, 0x7e));
      if (pick(0, 1) == 0)
        screen.Print(text);
      else
        screen.PrintLine(text);
      if (pick(0, 20) == 0) screen.Beep();
    }
    terminal.Present(screen);
    vt.Feed(Drain(out.read_end, 0));
    ASSERT_EQ(Differences(vt, screen), "") << "round " << round;
    ASSERT_EQ(vt.CursorRow(), screen.CursorRow());
    ASSERT_EQ(vt.CursorColumn(), screen.CursorColumn());
  }
  EXPECT_EQ(vt.Bells(), screen.Beeps());
  EXPECT_EQ(vt.FullClears(), 1);
  EXPECT_EQ(vt.Scrolls(), 0);
  EXPECT_EQ(vt.BottomRightWrites(), 0);
  EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
}

TEST(TerminalRender, SmallChangesSendFewBytes) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  DrawBoardLike(screen);
  DrawBoardLike(screen);  // from the second draw on, the coordinates are in colour 3
  terminal.Present(screen);
  Drain(out.read_end, 0);

  auto sent_by = [&](auto change) {
    const std::uint64_t before = terminal.BytesSent();
    change();
    terminal.Present(screen);
    Drain(out.read_end, 0);
    return terminal.BytesSent() - before;
  };
  // Nothing changed: nothing sent.
  EXPECT_EQ(sent_by([] {}), 0U);
  // The same board drawn again after a clear, as the game does twice a move.
  EXPECT_EQ(sent_by([&] {
              const int row = screen.CursorRow();
              const int column = screen.CursorColumn();
              DrawBoardLike(screen);
              screen.Locate(row, column);
            }),
            1U);  // the beep
  // A blank cell changing colour looks the same.
  EXPECT_EQ(sent_by([&] {
              screen.Locate(20, 40);
              screen.SetColour(14);
              screen.Print(" ");
              screen.Locate(19, 37);
            }),
            0U);
  // One piece moved: two cells and the cursor back.
  EXPECT_LE(sent_by([&] {
              screen.Locate(3, 7);
              screen.Print(" ");
              screen.Locate(5, 7);
              screen.SetColour(2);
              screen.Print("P");
              screen.SetColour(3);
              screen.Locate(19, 37);
            }),
            30U);
  // A statistics figure ticking up: a digit, and the cursor back to the prompt.
  screen.Locate(5, 25);
  screen.Print("POSITIONS : 12345");
  screen.Locate(19, 37);
  sent_by([] {});
  EXPECT_LE(sent_by([&] {
              screen.Locate(5, 37);
              screen.Print("12346");
              screen.Locate(19, 37);
            }),
            17U);
}

TEST(TerminalRender, EveryBeepIsOneBell) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  VtScreen vt;
  std::uint64_t expected = 0;
  for (int beeps : {0, 1, 2, 7, 1000, 0, 3}) {
    for (int i = 0; i < beeps; ++i) screen.Beep();
    expected += static_cast<std::uint64_t>(beeps);
    terminal.Present(screen);
    vt.Feed(Drain(out.read_end, 0));
    EXPECT_EQ(vt.Bells(), expected) << "after " << beeps << " beeps";
  }
}

// On a terminal, only the rows it has are drawn, and its bottom-right cell
// is never written (it could scroll the screen).
TEST(TerminalRender, RendersOnlyWhatTheTerminalHas) {
  struct Case {
    int rows;
    int columns;
  };
  for (const Case c : {Case{24, 80}, Case{25, 80}, Case{20, 80}, Case{30, 100}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    Pty pty(c.rows, c.columns);
    termios raw{};
    tcgetattr(pty.slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.slave, TCSANOW, &raw);
    TerminalBackend terminal(-1, pty.slave);
    EXPECT_EQ(terminal.TerminalRows(), c.rows);
    EXPECT_EQ(terminal.TerminalColumns(), c.columns);
    Screen screen;
    DrawFull(screen);
    screen.Locate(3, 3);
    terminal.Present(screen);
    VtScreen vt(c.rows, c.columns);
    vt.Feed(Drain(pty.master, 100));
    EXPECT_EQ(Differences(vt, screen), "");
    EXPECT_EQ(vt.BottomRightWrites(), 0);
    EXPECT_EQ(vt.Scrolls(), 0);
    EXPECT_THAT(vt.Unknown(), ::testing::IsEmpty());
    if (c.rows > kRows) {
      EXPECT_EQ(vt.RowText(kRows + 1), std::string(c.columns, ' '));
    }
  }
}

TEST(TerminalRender, FinishResetsColoursAndLeavesTheCursorBelowTheGame) {
  Pipe out;
  {
    TerminalBackend terminal(-1, out.write_end);
    Screen screen;
    terminal.Finish(screen);
    EXPECT_EQ(terminal.BytesSent(), 0U);  // nothing shown, nothing to tidy
  }
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  DrawBoardLike(screen);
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

// A closed output ends the program with status 4, quietly and at once (the
// child is killed by the alarm if it loops).
TEST(TerminalOutputDeathTest, ClosedOutputEndsWithStatusFour) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto present_and_exit = [](int in, int out) {
    alarm(5);
    TerminalBackend terminal(in, out);
    terminal.Start();
    Screen screen;
    DrawFull(screen);
    int status = 99;
    try {
      terminal.Present(screen);
    } catch (const ProgramExit& exit) {
      status = exit.message.empty() ? exit.status : 98;
    }
    terminal.Finish(screen);  // must neither throw nor hang
    _exit(status);
  };
  {
    SCOPED_TRACE("pipe without reader (EPIPE)");
    Pipe out;
    close(out.read_end);
    out.read_end = -1;
    EXPECT_EXIT(present_and_exit(-1, out.write_end), ::testing::ExitedWithCode(kExitOutputClosed), "");
  }
  {
    SCOPED_TRACE("terminal hung up (EIO)");
    Pty pty(25, 80);
    close(pty.master);
    pty.master = -1;
    EXPECT_EXIT(present_and_exit(-1, pty.slave), ::testing::ExitedWithCode(kExitOutputClosed), "");
  }
}

TEST(TerminalStart, RefusesATerminalSmallerThanTheGame) {
  struct Case {
    int rows;
    int columns;
    bool fits;
  };
  for (const Case c : {Case{20, 70, false}, Case{19, 80, false}, Case{20, 80, true},
                       Case{24, 80, true}, Case{50, 200, true}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Pty pty(c.rows, c.columns);
    TerminalBackend terminal(pty.slave, pty.slave);
    if (c.fits) {
      EXPECT_NO_THROW(terminal.Start());
      terminal.Finish(Screen{});
      continue;
    }
    try {
      terminal.Start();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, kExitTerminalTooSmall);
      EXPECT_EQ(exit.message, "chess: the terminal is " + std::to_string(c.columns) +
                                  " columns by " + std::to_string(c.rows) +
                                  " rows; the game needs at least 80 by 20");
    }
    EXPECT_EQ(Drain(pty.master, 20), "");  // the user's screen is left alone
  }
}

TEST(TerminalStart, InputTerminalGetsCanonicalModeWithEchoAndIsRestored) {
  Pty pty(25, 80);
  termios before{};
  tcgetattr(pty.slave, &before);
  cfmakeraw(&before);  // a terminal left raw by an earlier program
  tcsetattr(pty.slave, TCSANOW, &before);
  {
    TerminalBackend terminal(pty.slave, pty.slave);
    terminal.Start();
    termios during{};
    tcgetattr(pty.slave, &during);
    for (tcflag_t flag : {ICANON, ECHOE, ECHOK, ISIG, ECHOCTL})
      EXPECT_NE(during.c_lflag & flag, 0U) << "local flag " << flag;
    EXPECT_NE(during.c_iflag & ICRNL, 0U);
    terminal.Finish(Screen{});
  }
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// ---- Line input -------------------------------------------------------------

std::vector<std::string> LinesOf(const std::string& input) {
  Pipe in;
  Pipe out;
  EXPECT_EQ(write(in.write_end, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in.write_end);
  in.write_end = -1;
  TerminalBackend terminal(in.read_end, out.write_end);
  Screen screen;
  std::vector<std::string> lines;
  std::string line;
  while (terminal.ReadLine(screen, line)) {
    lines.push_back(line);
    if (lines.size() > 20) break;
  }
  EXPECT_FALSE(terminal.ReadLine(screen, line)) << "end of input stays";
  return lines;
}

TEST(TerminalInput, SplitsLinesAndStripsLineEnds) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string input;
    Lines lines;
  };
  const Case cases[] = {
      {"e7e5\n", {"e7e5"}},
      {"e7e5\r\nd7d6\r\n", {"e7e5", "d7d6"}},
      {"e7e5", {"e7e5"}},  // a last line without its line end
      {"e7e5\r", {"e7e5"}},
      {"", {}},
      {"\n\n", {"", ""}},
      {"a\rb\r\r\n", {"a\rb\r"}},
      {std::string("e\0" "7\x01\xff\n", 6), {std::string("e\0" "7\x01\xff", 5)}},
      {"  e7 e5\t\n", {"  e7 e5\t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    EXPECT_EQ(LinesOf(c.input), c.lines);
  }
}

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
      // A long run of leading blanks keeps only its first 64, so the move survives.
      {std::string(10000, ' ') + "e7e5\n", std::string(64, ' ') + "e7e5"},
      {std::string(70, '\t') + "e7" + std::string(70, ' ') + "\n",
       std::string(64, '\t') + "e7" + std::string(70, ' ')},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = LinesOf(c.input + "next\n");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].size(), c.line.size());
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1], "next");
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
  DrawBoardLike(screen);
  std::string line;
  ASSERT_TRUE(terminal.ReadLine(screen, line));
  EXPECT_EQ(line, "e7e5");
  terminal.Present(screen);
  VtScreen vt;
  vt.Feed(Drain(out.read_end, 0));
  EXPECT_EQ(vt.Text(19, 37, 4), "e7e5");
  EXPECT_EQ(Differences(vt, screen), "");
}

void SendSignalSoon(pthread_t target, int signal_number, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  pthread_kill(target, signal_number);
}

// A termination signal ends a blocked read at once; the console layer then
// ends the program with 128 + the signal.
TEST(TerminalInput, TerminationSignalEndsABlockedRead) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    signal(signal_number, SIG_DFL);
    Pipe in;  // stays open and empty: read() blocks
    Pipe out;
    TerminalBackend terminal(in.read_end, out.write_end);
    terminal.Start();
    Screen screen;
    std::thread sender(SendSignalSoon, pthread_self(), signal_number, 50ms);
    const auto start = std::chrono::steady_clock::now();
    std::string line;
    const bool got = terminal.ReadLine(screen, line);
    const auto waited = std::chrono::steady_clock::now() - start;
    sender.join();
    EXPECT_FALSE(got);
    EXPECT_LT(waited, 2s);
    try {
      CheckTermination();
      ADD_FAILURE() << "no termination requested";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, kExitSignalBase + signal_number);
    }
    ClearTerminationRequest();
    terminal.Finish(screen);
  }
}

// A resize, or a return from a stop, has the whole screen drawn anew; a read
// that was waiting goes on afterwards.
TEST(TerminalInput, ResizeRepaintsAndTheReadGoesOn) {
  for (int signal_number : {SIGWINCH, SIGCONT}) {
    SCOPED_TRACE(signal_number);
    Pipe in;
    Pipe out;
    TerminalBackend terminal(in.read_end, out.write_end);
    terminal.Start();
    Screen screen;
    DrawBoardLike(screen);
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
  }
}

// ---- The terminal's echo of a typed line -------------------------------------

struct EchoResult {
  std::string line;
  VtScreen vt;
};

// Shows `screen` on a 25x80 pseudo-terminal, reads a line while `keys` are
// typed, presents again and returns what the terminal then shows.
EchoResult TypeLine(Screen& screen, const std::string& keys, bool type_ahead = false) {
  Pty pty(25, 80);
  TerminalBackend terminal(pty.slave, pty.slave);
  terminal.Start();
  terminal.Present(screen);
  std::string received = Drain(pty.master, 50);
  auto type = [&] { EXPECT_EQ(write(pty.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); };
  std::thread typist;
  if (type_ahead) {
    // Typed before the prompt, while echo is off; the line discipline has it
    // once the slave reports it readable.
    type();
    int waiting = 0;
    for (int i = 0; i < 200 && waiting == 0; ++i) {
      ioctl(pty.slave, FIONREAD, &waiting);
      std::this_thread::sleep_for(5ms);
    }
  } else {
    // Typed at the prompt, once the line read has turned echo on.
    typist = std::thread([&] {
      for (int i = 0; i < 400; ++i) {
        termios modes{};
        if (tcgetattr(pty.slave, &modes) == 0 && (modes.c_lflag & ECHO) != 0) break;
        std::this_thread::sleep_for(5ms);
      }
      type();
    });
  }
  EchoResult result;
  const bool got = terminal.ReadLine(screen, result.line);
  if (typist.joinable()) typist.join();
  EXPECT_TRUE(got);
  terminal.Present(screen);
  received += Drain(pty.master, 100);
  result.vt.Feed(received);
  terminal.Finish(screen);
  return result;
}

Screen PromptOnRow(int row, const std::string& earlier_entry = "") {
  Screen screen;
  DrawBoardLike(screen);
  screen.Locate(row, 1);
  screen.Print("Black's Move (coordinate notation)? ");
  screen.Print(earlier_entry);
  screen.Locate(row, 1);
  screen.Print("Black's Move (coordinate notation)? ");
  return screen;
}

TEST(TerminalEcho, AnEchoThatFitsIsKeptWithoutARepaint) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    std::string earlier_entry;
    bool type_ahead;
  };
  const Case cases[] = {
      {"plain", "e7e5\n", "e7e5", "", false},
      {"over an earlier longer entry", "b8c6\n", "b8c6", "x2y4 and more", false},
      // The erase key rubs out what was typed, and the earlier entry under it.
      {"erased", "e7e5xyz\x7f\x7f\x7f\n", "e7e5", "e2e4e2e4e2", false},
      {"killed and retyped", "zzzzzz\x15" "d7d6\n", "d7d6", "", false},
      {"typed ahead, never echoed", "g8f6\n", "g8f6", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen = PromptOnRow(19, c.earlier_entry);
    EchoResult result = TypeLine(screen, c.keys, c.type_ahead);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(screen.Text(19, 37, 4), c.line);
    EXPECT_EQ(Differences(result.vt, screen), "");
    EXPECT_EQ(result.vt.FullClears(), 1);
    EXPECT_EQ(result.vt.Scrolls(), 0);
  }
}

TEST(TerminalEcho, AnEchoThatWrapsOrShowsControlKeysForcesARepaint) {
  struct Case {
    const char* name;
    int row;
    std::string keys;
  };
  const Case cases[] = {
      {"long line", 19, std::string(100, 'x') + "\n"},
      {"long line on the last row scrolls", 25, std::string(60, 'e') + "\n"},
      {"control key shown as ^A", 19, "e7\x01" "e5\n"},
      {"tab", 19, "e7\te5\n"},
      {"non-ASCII", 19, "e7\xc3\xa9" "e5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen = PromptOnRow(c.row);
    EchoResult result = TypeLine(screen, c.keys);
    EXPECT_EQ(result.vt.FullClears(), 2);
    EXPECT_EQ(Differences(result.vt, screen), "");
  }
}

// ---- Idle and clock ---------------------------------------------------------

TEST(TerminalIdle, FramesDuringLongWorkAreRateLimited) {
  Pipe out;
  TerminalBackend terminal(-1, out.write_end);
  Screen screen;
  VtScreen vt;
  const auto start = std::chrono::steady_clock::now();
  long calls = 0;
  while (std::chrono::steady_clock::now() - start < 300ms) {
    screen.Locate(5, 25);
    screen.PrintInteger(static_cast<int>(calls++));
    terminal.Idle(screen);
    if (calls % 4096 == 0) vt.Feed(Drain(out.read_end, 0));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  vt.Feed(Drain(out.read_end, 0));
  EXPECT_GE(terminal.Frames(), 2U);
  EXPECT_LE(static_cast<double>(terminal.Frames()), seconds * 1e9 / kFrameIntervalNanoseconds + 2);
  // The last frame showed a figure of the counter, all of its digits.
  const std::string shown = vt.Text(5, 26, 12);
  EXPECT_GT(std::atol(shown.c_str()), 0L) << shown;
}

TEST(TerminalClock, SecondsSinceLocalMidnight) {
  const char* old_zone = std::getenv("TZ");
  const std::string saved = old_zone != nullptr ? old_zone : "";
  struct Case {
    const char* zone;
    long offset;  // seconds east of UTC
  };
  for (const Case c : {Case{"UTC0", 0}, Case{"<+10>-10", 36000}, Case{"<-0330>3:30", -12600}}) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    tzset();
    TerminalBackend terminal(-1, -1);
    const float reading = terminal.SecondsSinceMidnight();
    const long expected = ((static_cast<long>(std::time(nullptr)) + c.offset) % 86400 + 86400) % 86400;
    EXPECT_GE(reading, 0.0F);
    EXPECT_LT(reading, 86400.0F);
    // Within two seconds, across midnight too.
    const double apart = std::fabs(reading - static_cast<double>(expected));
    EXPECT_TRUE(apart < 2.0 || apart > 86398.0) << reading << " vs " << expected;
    // Readings go forward.
    EXPECT_GE(terminal.SecondsSinceMidnight() + (apart > 86398.0 ? 86400.0F : 0.0F), reading);
  }
  if (old_zone != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace chess::console
