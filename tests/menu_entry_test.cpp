// The desktop entry's own Exec line, read from the entry the build makes and
// run on an 80x25 pseudo-terminal as a menu's terminal window runs it, with
// the built game first on PATH. However the game ends (its result line,
// Ctrl-D, Ctrl-C, Ctrl-\), the window keeps its final screen and a line
// "Press Enter to close" until Enter is typed or the window is closed.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"
#include "tests/support/vt.h"

namespace {

using chess::testing::PtySession;
using chess::testing::VtScreen;
using namespace std::chrono_literals;

constexpr std::string_view kClosePrompt = "Press Enter to close";

// The value of the Exec key in the [Desktop Entry] group of `path`, its
// string escapes (\s \n \t \r \\) undone; nothing when there is none.
std::optional<std::string> ExecValue(const std::string& path) {
  std::ifstream in(path);
  bool in_entry = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("[")) in_entry = line == "[Desktop Entry]";
    if (!in_entry || !line.starts_with("Exec=")) continue;
    std::string value;
    for (std::size_t i = 5; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char escaped = line[++i];
      value += escaped == 's' ? ' ' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
    return value;
  }
  return std::nullopt;
}

// The arguments of an Exec value as the desktop entry rules split them:
// blanks separate them, a double-quoted argument keeps its blanks, and in it
// a backslash takes the next character (", `, $ or \) as it stands. Nothing
// when a quote is left open or a field code (%f, %u...) appears, which this
// entry has no use for.
std::optional<std::vector<std::string>> ExecArguments(const std::string& value) {
  std::vector<std::string> arguments;
  std::string argument;
  bool open = false, quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char ch = value[i];
    if (quoted) {
      if (ch == '"') quoted = false;
      else argument += ch == '\\' && i + 1 < value.size() ? value[++i] : ch;
    } else if (ch == ' ') {
      if (open) arguments.push_back(argument);
      argument.clear();
      open = false;
    } else {
      if (ch == '%') return std::nullopt;
      if (ch == '"') quoted = true;
      else argument += ch;
      open = true;
    }
  }
  if (quoted) return std::nullopt;
  if (open) arguments.push_back(argument);
  return arguments;
}

TEST(MenuEntry, ExecSplitsAsTheDesktopEntryRulesSay) {
  using Arguments = std::vector<std::string>;
  EXPECT_EQ(ExecArguments("chess"), Arguments{"chess"});
  EXPECT_EQ(ExecArguments(R"(sh -c "a; b \"c\" \$d \\e")"), (Arguments{"sh", "-c", R"(a; b "c" $d \e)"}));
  EXPECT_EQ(ExecArguments("a  b"), (Arguments{"a", "b"}));
  EXPECT_EQ(ExecArguments(R"(sh -c "open)"), std::nullopt);
  EXPECT_EQ(ExecArguments("chess %f"), std::nullopt);
}

// The entry's Exec line running on a pseudo-terminal, `chess` found first
// in the folder of the game just built.
class MenuWindow {
 public:
  explicit MenuWindow(const std::vector<std::string>& arguments)
      : session_(25, 80, [&arguments] {
          const std::string game = CHESS_BINARY;
          clearenv();
          setenv("PATH", (game.substr(0, game.rfind('/')) + ":/usr/bin:/bin").c_str(), 1);
          setenv("LC_ALL", "C", 1);
          const rlimit no_core{0, 0};  // Ctrl-\ leaves no core file behind
          setrlimit(RLIMIT_CORE, &no_core);
          std::vector<char*> argv;
          for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
          argv.push_back(nullptr);
          execvp(argv[0], argv.data());
        }) {}
  ~MenuWindow() {
    if (::testing::Test::HasFailure()) std::fprintf(stderr, "%s", session_.Transcript().c_str());
  }
  MenuWindow(const MenuWindow&) = delete;
  MenuWindow& operator=(const MenuWindow&) = delete;

  PtySession& Session() { return session_; }
  const VtScreen& Screen() const { return session_.Screen(); }
  bool Shows(std::string_view text, int row) const { return Screen().RowText(row).find(text) != std::string::npos; }
  // The row that shows the closing line, or 0.
  int ClosePromptRow() const {
    for (int row = 1; row <= Screen().Rows(); ++row)
      if (Shows(kClosePrompt, row)) return row;
    return 0;
  }
  bool WaitFor(const std::function<bool()>& done) { return session_.WaitUntil(done, 10s); }
  // Waits for Black's empty prompt under the move line that starts `move_line`.
  bool AtBlacksPrompt(const std::string& move_line) {
    return WaitFor(
        [&] { return Screen().Text(16, 1, 4) == move_line && Screen().RowText(19) == chess::testing::PromptRow(""); });
  }

 private:
  PtySession session_;
};

std::vector<std::string> EntryArguments() {
  const std::optional<std::string> exec = ExecValue(CHESS_DESKTOP_ENTRY);
  EXPECT_TRUE(exec.has_value()) << "no Exec line in " << CHESS_DESKTOP_ENTRY;
  const std::optional<std::vector<std::string>> arguments = ExecArguments(exec.value_or(""));
  EXPECT_TRUE(arguments.has_value()) << "the Exec line does not split: " << exec.value_or("");
  return arguments.value_or(std::vector<std::string>{});
}

struct Ending {
  const char* name;
  std::vector<std::string> keys;  // each typed once the previous move is answered
  const char* result_row;         // what row 18 shows at the end, or "" for nothing
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class MenuEntryEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(MenuEntryEnding, KeepsTheFinalScreenUntilEnter) {
  const Ending& ending = GetParam();
  const std::vector<std::string> arguments = EntryArguments();
  ASSERT_FALSE(arguments.empty());
  MenuWindow window(arguments);
  ASSERT_TRUE(window.AtBlacksPrompt(" 1 ."));
  for (std::size_t i = 0; i < ending.keys.size(); ++i) {
    ASSERT_TRUE(window.Session().Type(ending.keys[i]));
    if (i + 1 == ending.keys.size()) break;
    std::string move_line = " ";
    move_line += std::to_string(i + 2);
    move_line += " .";
    ASSERT_TRUE(window.AtBlacksPrompt(move_line));
  }
  ASSERT_TRUE(window.WaitFor([&] { return window.ClosePromptRow() > 0; })) << "no closing line";
  // The game has ended; the window stays, with the game's last screen above
  // the closing line.
  window.Session().Watch(300ms);
  EXPECT_EQ(window.Session().WaitForExit(0ms, true), -1) << "the window closed by itself";
  EXPECT_GE(window.ClosePromptRow(), 20);
  EXPECT_EQ(window.Screen().RowText(1).substr(0, 10), "  ABCDEFGH");
  EXPECT_TRUE(window.Shows(ending.result_row, 18)) << window.Screen().RowText(18);
  // Below the prompt's row only the game's own lines (its reason, on standard
  // error) come before the closing line: nothing of the shell's, such as the
  // "Quit" a shell prints for a command that a signal ended.
  for (int row = 20; row < window.ClosePromptRow(); ++row) {
    const std::string text = window.Screen().RowText(row);
    EXPECT_TRUE(text.starts_with("chess: ") || text.find_first_not_of(' ') == std::string::npos)
        << "row " << row << ": " << text;
  }
  ASSERT_TRUE(window.Session().Type("\r"));
  EXPECT_EQ(window.Session().WaitForExit(5s, true), 0) << "Enter did not close the window";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MenuEntryEnding,
    ::testing::Values(Ending{"result_line", {"f7f6\r", "g7g5\r", "h7h6\r"}, "CHECK MATE. WHITE WINS."},
                      Ending{"ctrl_d", {"\x04"}, ""}, Ending{"ctrl_c", {"\x03"}, ""},
                      Ending{"ctrl_backslash", {"\x1c"}, ""}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Closing the window (the terminal hangs up) while the closing line waits
// ends it too.
TEST(MenuEntry, ClosingTheWindowAtTheClosingLineEndsIt) {
  const std::vector<std::string> arguments = EntryArguments();
  ASSERT_FALSE(arguments.empty());
  MenuWindow window(arguments);
  ASSERT_TRUE(window.AtBlacksPrompt(" 1 ."));
  ASSERT_TRUE(window.Session().Type("\x04"));
  ASSERT_TRUE(window.WaitFor([&] { return window.ClosePromptRow() > 0; })) << "no closing line";
  window.Session().Close(0);
  EXPECT_NE(window.Session().WaitForExit(5s, false), -1) << "the window's program outlived its terminal";
}

}  // namespace
