// The real program under a real interactive bash on a pseudo-terminal, as a
// user runs it: started in the background then brought back with `fg`,
// stopped with Ctrl-Z and killed from the shell, keys pasted just before
// Ctrl-Z, and the terminal's modes after each end equal to those before.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"
#include "tests/support/vt.h"

namespace {

using chess::testing::PtySession;
using chess::testing::VtScreen;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using chess::testing::kPromptShown;
using chess::testing::PromptRow;

// An interactive bash on an 80x25 pseudo-terminal, with job control.
class Shell {
 public:
  Shell()
      : session_(25, 80, [] {
          const char* env[] = {"PS1=$ ", "TERM=dumb", "PATH=/usr/bin:/bin", "HOME=/tmp", nullptr};
          execle("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr), env);
        }) {
    EXPECT_GT(session_.Pid(), 0) << "forkpty";
    EXPECT_TRUE(WaitFor([&] { return Bytes().find("$ ") != std::string::npos; })) << "no shell prompt";
  }
  ~Shell() {
    if (::testing::Test::HasFailure()) std::fprintf(stderr, "%s", session_.Transcript().c_str());
  }
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  void Type(const std::string& keys) { EXPECT_TRUE(session_.Type(keys)) << "typing " << keys.size() << " bytes"; }
  // Waits for the shell's prompt and types a command line.
  void AtPrompt(const std::string& command) {
    WaitFor([&] { return Bytes().ends_with("$ "); });
    Type(command + "\n");
  }
  // Waits for the shell's prompt, types `command` (may be empty), then has the shell print `name=` and
  // the value of `value` (a shell word such as $?), and returns that value.
  // The line as echoed holds `name""=`, so only the printed value matches.
  std::string Run(const std::string& command, const std::string& name, const std::string& value,
                  std::chrono::milliseconds timeout = 5s) {
    // Keys typed while the game still runs would be the game's (and dropped
    // at its end): the shell's prompt comes first.
    const std::size_t from = Bytes().size();
    AtPrompt(command + (command.empty() ? "" : "; ") + "echo \"" + name + "\"\"=" + value + "\"");
    const std::string key = name + "=";
    std::string found = "(nothing)";
    WaitFor(
        [&] {
          const std::string& bytes = Bytes();
          const std::size_t at = bytes.find(key, from);
          if (at == std::string::npos) return false;
          const std::size_t end = bytes.find_first_of("\r\n", at);
          if (end == std::string::npos) return false;
          found = bytes.substr(at + key.size(), end - at - key.size());
          return true;
        },
        timeout);
    return found;
  }
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    return session_.WaitUntil(done, timeout);
  }
  void Watch(std::chrono::milliseconds time) { session_.Watch(time); }
  bool PromptShown() const { return Screen().RowText(19).starts_with(kPromptShown) && Screen().CursorRow() == 19; }
  bool Says(const std::string& text, std::size_t from = 0) const {
    return Bytes().find(text, from) != std::string::npos;
  }
  const VtScreen& Screen() const { return session_.Screen(); }
  std::size_t Seen() const { return Bytes().size(); }

 private:
  const std::string& Bytes() const { return session_.Bytes(); }

  PtySession session_;
};

// bash runs with TERM=dumb, so that it sends no sequences of its own; the
// game, which refuses to draw there, gets the terminal the emulator is.
const std::string kGame = std::string("TERM=xterm '") + CHESS_BINARY + "'";

// `chess &` waited, stopped, for `fg`, but its terminal kept echo and
// canonical mode: the line editor never worked. `bg` let it draw over the shell.
TEST(ShellJobs, ABackgroundStartWaitsForFgAndThenEditsTheLine) {
  Shell shell;
  const std::string modes = shell.Run("", "MODES", "$(stty -g)");
  const std::size_t started = shell.Seen();
  shell.Type(kGame + " &\n");
  shell.Watch(500ms);
  EXPECT_EQ(shell.Run("", "STOPPED", "$(jobs -l | grep -c Stopped)"), "1");
  EXPECT_FALSE(shell.Says("ABCDEFGH", started)) << "the game drew from the background";

  shell.AtPrompt("fg");
  ASSERT_TRUE(shell.WaitFor([&] { return shell.PromptShown(); })) << shell.Screen().RowText(19);
  const VtScreen& vt = shell.Screen();
  shell.Type("e7");
  ASSERT_TRUE(shell.WaitFor([&] { return vt.RowText(19) == PromptRow("e7"); })) << vt.RowText(19);
  shell.Type("\x1b[D");
  shell.Type("x");
  ASSERT_TRUE(shell.WaitFor([&] { return vt.RowText(19) == PromptRow("ex7") && vt.CursorColumn() == 39; }))
      << vt.RowText(19) << " cursor at column " << vt.CursorColumn();

  // Stopped again and sent on in the background, it draws nothing.
  const std::size_t before_stop = shell.Seen();
  shell.Type("\x1a");
  ASSERT_TRUE(shell.WaitFor([&] { return shell.Says("Stopped", before_stop); }));
  const int clears = vt.FullClears();
  shell.AtPrompt("bg");
  shell.Watch(500ms);
  EXPECT_EQ(vt.FullClears(), clears) << "the game drew over the shell";
  shell.AtPrompt("fg");
  ASSERT_TRUE(shell.WaitFor([&] { return vt.FullClears() > clears && vt.RowText(19) == PromptRow("ex7"); }))
      << vt.RowText(19);
  shell.Type("\x15\x04");  // erase the line, then end of input
  EXPECT_EQ(shell.Run("", "STATUS", "$?"), "2");
  EXPECT_EQ(shell.Run("", "MODES", "$(stty -g)"), modes);
}

// A game stopped with Ctrl-Z and killed from the shell stayed stopped until
// `fg`. bash follows `kill` of a stopped job with SIGCONT only for TERM and
// HUP (the kernel holds any signal for a stopped process until then); the
// test sends SIGCONT itself every time, which also has bash's `wait` wait
// for the job rather than report it stopped.
TEST(ShellJobs, AStoppedGameKilledFromTheShellEndsWithinASecond) {
  struct Case {
    const char* signal;
    bool background_start;  // stopped as `chess &` waits for fg, else by Ctrl-Z at the prompt
    int status;
  };
  const Case cases[] = {
      {"TERM", false, 128 + SIGTERM}, {"HUP", false, 128 + SIGHUP},  {"INT", false, 128 + SIGINT},
      {"QUIT", false, 128 + SIGQUIT}, {"TERM", true, 128 + SIGTERM}, {"INT", true, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + (c.background_start ? ", started in the background" : ", Ctrl-Z"));
    Shell shell;
    const std::string modes = shell.Run("", "MODES", "$(stty -g)");
    const std::size_t before_stop = shell.Seen();
    if (c.background_start) {
      shell.AtPrompt(kGame + " &");
    } else {
      shell.AtPrompt(kGame);
      ASSERT_TRUE(shell.WaitFor([&] { return shell.PromptShown(); }));
      shell.Type("\x1a");
    }
    ASSERT_TRUE(shell.WaitFor([&] {
      return shell.Run("", "STOPPED", "$(jobs -l | grep -c Stopped)") == "1";
    })) << "not stopped";
    const auto start = Clock::now();
    const std::string status =
        shell.Run(std::string("kill -") + c.signal + " %1; kill -CONT %1; wait %1", "STATUS", "$?", 3s);
    EXPECT_EQ(status, std::to_string(c.status));
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(shell.Run("", "MODES", "$(stty -g)"), modes);
    EXPECT_EQ(shell.Run("", "CORES", "$(ls core* 2>/dev/null | wc -l)"), "0");
    EXPECT_TRUE(shell.Says("chess: ended by signal", before_stop)) << "no reason given";
  }
}

// Keys pasted in the same write as Ctrl-Z were dropped by the terminal (or
// left for the shell); now the game keeps them and uses them after `fg`.
// Keys the game had read and used before the stop were used a second time
// after it (`e`, `7` typed apart, then Ctrl-Z: "e77"), which the first frame
// after `fg` did not show yet: a key typed after `fg` shows the line as the
// game has it once every key before it is used.
TEST(ShellJobs, KeysPastedJustBeforeCtrlZAreKept) {
  struct Case {
    const char* name;
    std::string before;  // typed at the prompt first
    bool apart;          // `before` typed a key at a time, each shown before the next
    std::string pasted;  // then written with Ctrl-Z at its end
    std::string move;    // row 16 after `fg`: the move number shown
    std::string line;    // the line being edited after `fg`
  };
  const Case cases[] = {
      {"half a move", "e7", false, "e5", " 1 .", "e7e5"},
      {"three moves", "", false, "e7e5\rd7d6\rb8c6\r", " 4 .", ""},
      {"keys read one at a time, then Ctrl-Z alone", "e7", true, "", " 1 .", "e7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell;
    shell.Type(kGame + "\n");
    ASSERT_TRUE(shell.WaitFor([&] { return shell.PromptShown(); }));
    const VtScreen& vt = shell.Screen();
    for (std::size_t typed = 0; typed < c.before.size();) {
      const std::size_t next = c.apart ? typed + 1 : c.before.size();
      shell.Type(c.before.substr(typed, next - typed));
      typed = next;
      ASSERT_TRUE(shell.WaitFor([&] { return vt.RowText(19) == PromptRow(c.before.substr(0, typed)); }));
    }
    const std::size_t before_stop = shell.Seen();
    shell.Type(c.pasted + "\x1a");
    ASSERT_TRUE(shell.WaitFor([&] { return shell.Says("Stopped", before_stop); }));
    shell.AtPrompt("fg");
    const auto shown = [&](const std::string& line) {
      return vt.Text(16, 1, 4) == c.move && vt.RowText(19) == PromptRow(line);
    };
    EXPECT_TRUE(shell.WaitFor([&] { return shown(c.line); })) << vt.RowText(16) << "\n" << vt.RowText(19);
    shell.Type("x");
    EXPECT_TRUE(shell.WaitFor([&] { return shown(c.line + "x"); })) << vt.RowText(16) << "\n" << vt.RowText(19);
    shell.Type("\x15\x04");
    EXPECT_EQ(shell.Run("", "STATUS", "$?"), "2");
  }
}

}  // namespace
