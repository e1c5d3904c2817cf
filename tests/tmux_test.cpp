// A whole game in a real terminal emulator: tmux, 80x25, with an interactive
// bash in it. Black's lines are typed with send-keys; at every prompt every
// cell and colour of the pane (capture-pane -e) and its cursor must equal the
// screen model of the same game played through the game cycle here. The game
// is also shrunk below 80x20 and back, stopped with Ctrl-Z and brought back
// with fg, and the terminal's modes after it ends must equal those before.
// The first step that does not come within a few seconds ends the test.
//
// tmux must be installed (CI installs it); only CHESS_ALLOW_NO_TMUX=1 lets
// the test skip when it is missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/line_editor.h"
#include "game/cycle.h"
#include "game/state.h"
#include "tests/support/keeper.h"
#include "tests/support/generated_moves.h"
#include "tests/support/position.h"
#include "tests/support/vt.h"

namespace chess {
namespace {

using chess::testing::VtScreen;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kMoveCap = 60;  // a game that lasts longer is not the one looked for

// The model's side: the game cycle on a back end that picks Black's lines
// (now and then one that is refused) and keeps the screen at every prompt.
class ModelGame final : public console::Backend {
 public:
  ModelGame(std::uint32_t seed, const GameState& game) : rng_(seed), game_(game) {}

  void Present(const console::Screen&) override {}
  float SecondsSinceMidnight() override { return 0.0F; }
  bool ReadLine(console::Screen& screen, std::string& line) override {
    if (game_.MoveNumber >= kMoveCap) return false;
    console::ClearInputArea(screen);  // as the line editor does when a read begins
    prompts.push_back(screen);
    std::uniform_int_distribution<int> odd(0, 9);
    if (odd(rng_) == 0) {
      line = "zzzz";
    } else {
      const std::vector<int> moves = testing::GeneratedBlackMoves(game_);
      std::uniform_int_distribution<std::size_t> pick(0, moves.empty() ? 0 : moves.size() - 1);
      line = moves.empty() ? "zzzz" : testing::MoveText(moves[pick(rng_)]);
    }
    lines.push_back(line);
    screen.RecordEcho(line);
    return true;
  }

  std::vector<console::Screen> prompts;  // the screen as each line is asked for
  std::vector<std::string> lines;        // the line typed at each prompt

 private:
  std::mt19937 rng_;
  const GameState& game_;
};

struct Model {
  std::vector<console::Screen> prompts;
  std::vector<std::string> lines;
  console::Screen last;  // the screen as the program ends
  int status = -1;
};

// The first seeded game that ends with a result line: a whole game.
Model WholeGame() {
  for (std::uint32_t seed = 1; seed < 200; ++seed) {
    GameState played;
    SetUpGame(played);
    ModelGame game(seed, played);
    console::Console console(game);
    const console::ProgramExit exit = ContinueGame(played, console);
    if (exit.status != console::kExitGameOver) continue;
    return Model{game.prompts, game.lines, console.screen, exit.status};
  }
  return Model{};
}

using chess::testing::ShellQuoted;

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// How long a step may take: the game answers in milliseconds, so a step
// that takes this long is a fault, and the test ends at the first one.
constexpr auto kStepWait = 5s;

// Starts a keeper that ends the tmux server of `dir`'s socket and removes
// `dir` once the test's process is gone, however it ends: a test killed at
// its ctest TIMEOUT runs no destructor. The keeper is a shell in a session
// of its own, outside the test's process tree (which ctest kills whole),
// reading a pipe whose other end only this process holds. Returns that end.
int StartKeeper(const std::string& dir) {
  return chess::testing::StartKeeper("env -i PATH=/usr/bin:/bin tmux -S " + ShellQuoted(dir + "/socket") +
                                     " kill-server; rm -rf " + ShellQuoted(dir));
}

// One tmux server of its own, one 80x25 window running an interactive bash.
// Nothing of the caller's environment is used: tmux runs with a known locale
// and /bin/sh as its shell, bash with an empty environment but for its
// prompt, PATH and a home, history and socket in the test's scratch folder,
// which is removed at the end, as the server is ended, even when the test
// is killed.
class Tmux {
 public:
  Tmux() {
    char dir[] = "/tmp/chess-tmux-XXXXXX";
    if (mkdtemp(dir) != nullptr) dir_ = dir;
    if (!dir_.empty()) keeper_ = StartKeeper(dir_);
    const std::string shell = "env -i PS1='$ ' PATH=/usr/bin:/bin HOME=" + ShellQuoted(dir_) + " HISTFILE=" +
                              ShellQuoted(dir_ + "/history") + " bash --norc --noprofile -i";
    Run("-f /dev/null new-session -d -s game -x 80 -y 25 -c " + ShellQuoted(dir_) + " " + ShellQuoted(shell));
    shell_pid_ = std::atoi(Run("display -p -t game '#{pane_pid}'").c_str());
  }
  // Never throws: the server is ended, its shell waited for (it writes its
  // history as it ends), and the scratch folder removed.
  ~Tmux() {
    Run("kill-server");
    const auto deadline = Clock::now() + 5s;
    while (shell_pid_ > 0 && kill(shell_pid_, 0) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    std::error_code error;
    while (!dir_.empty() && std::filesystem::remove_all(dir_, error) == static_cast<std::uintmax_t>(-1) &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    if (keeper_ >= 0) close(keeper_);  // the keeper ends: nothing is left for it to do
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Run(const std::string& arguments) const {
    return Output("env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 SHELL=/bin/sh tmux -S " + ShellQuoted(dir_ + "/socket") + " " +
                  arguments + " 2>&1");
  }
  void Keys(const std::string& text) const { Run("send-keys -t game -l " + ShellQuoted(text)); }
  void Key(const std::string& name) const { Run("send-keys -t game " + name); }
  void Line(const std::string& text) const {
    Keys(text);
    Key("Enter");
  }
  void Resize(int columns, int rows) const {
    Run("resize-window -t game -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  // The pane as a terminal shows it: every cell and its colours (trailing
  // blanks kept, since they show a background).
  VtScreen Pane(int rows = 25, int columns = 80) const {
    VtScreen vt(rows, columns);
    std::istringstream lines(Run("capture-pane -t game -p -e -N"));
    std::string line;
    for (int row = 1; row <= rows && std::getline(lines, line); ++row) {
      vt.Feed("\x1b[" + std::to_string(row) + ";1H");
      vt.Feed(line);
    }
    return vt;
  }
  std::pair<int, int> Cursor() const {  // row, column, 1-based
    int x = 0;
    int y = 0;
    std::sscanf(Run("display -p -t game '#{cursor_x} #{cursor_y}'").c_str(), "%d %d", &x, &y);
    return {y + 1, x + 1};
  }
  std::string File(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  int shell_pid_ = 0;
  int keeper_ = -1;  // the keeper's pipe: closed, by us or by the kernel, it ends the server
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kStepWait) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// What differs between the pane and the model (cells, colours, cursor), or "".
std::string PaneDiffers(const Tmux& tmux, const console::Screen& model, int rows = console::kRows) {
  const VtScreen pane = tmux.Pane();
  std::string differences = testing::Differences(pane, model);
  if (rows < console::kRows) {  // below the game's rows the shell has written
    differences.clear();
    for (int row = 1; row <= rows; ++row)
      if (pane.RowText(row) != model.RowText(row)) differences += "row " + std::to_string(row) + " ";
    return differences;
  }
  const auto [row, column] = tmux.Cursor();
  if (row != model.CursorRow() || column != model.CursorColumn())
    differences += "cursor at " + std::to_string(row) + "," + std::to_string(column);
  return differences;
}

TEST(Tmux, AWholeGameShowsTheModelAtEveryPrompt) {
  if (!HaveTmux()) {
    if (std::getenv("CHESS_ALLOW_NO_TMUX") != nullptr) GTEST_SKIP() << "tmux is not installed";
    FAIL() << "tmux is not installed (apt-get install tmux; CHESS_ALLOW_NO_TMUX=1 skips this test)";
  }
  const Model model = WholeGame();
  ASSERT_EQ(model.status, console::kExitGameOver) << "no seeded game ended with a result line";
  ASSERT_GE(model.prompts.size(), 4U);
  RecordProperty("prompts", static_cast<int>(model.prompts.size()));

  Tmux tmux;
  ASSERT_TRUE(WaitFor([&] { return tmux.Pane().RowText(1).starts_with("$ "); })) << "no shell in tmux";
  tmux.Line("stty -g > before");
  ASSERT_TRUE(WaitFor([&] { return !tmux.File("before").empty(); }));
  tmux.Line(ShellQuoted(CHESS_BINARY));

  for (std::size_t i = 0; i < model.prompts.size(); ++i) {
    SCOPED_TRACE("prompt " + std::to_string(i + 1) + ", then " + model.lines[i]);
    const console::Screen& screen = model.prompts[i];
    std::string differences;
    ASSERT_TRUE(WaitFor([&] { return (differences = PaneDiffers(tmux, screen)).empty(); })) << differences;
    if (i == 1) {
      // Below 80x20 the notice alone; back at 80x25 the whole screen again.
      tmux.Resize(70, 18);
      ASSERT_TRUE(WaitFor([&] {
        const VtScreen pane = tmux.Pane(18, 70);
        return pane.RowText(1).starts_with("Terminal too small: 80x20 needed") &&
               pane.RowText(10) == std::string(70, ' ');
      })) << tmux.Pane(18, 70).RowText(1);
      tmux.Resize(80, 25);
      ASSERT_TRUE(WaitFor([&] { return (differences = PaneDiffers(tmux, screen)).empty(); })) << differences;
    }
    if (i == 2) {
      // Stopped with Ctrl-Z, then brought back with fg: drawn again whole.
      tmux.Key("C-z");
      ASSERT_TRUE(WaitFor([&] { return tmux.Run("capture-pane -t game -p").find("Stopped") != std::string::npos; }));
      tmux.Line("fg");
      ASSERT_TRUE(WaitFor([&] { return (differences = PaneDiffers(tmux, screen)).empty(); })) << differences;
    }
    tmux.Line(model.lines[i]);
  }
  std::string differences;
  ASSERT_TRUE(WaitFor([&] { return (differences = PaneDiffers(tmux, model.last, 19)).empty(); })) << differences;
  ASSERT_TRUE(WaitFor([&] { return tmux.Run("capture-pane -t game -p").ends_with("$ \n\n\n\n\n") ||
                                   tmux.Pane().RowText(20).starts_with("$ "); }));
  tmux.Line("echo $? > status; stty -g > after");
  ASSERT_TRUE(WaitFor([&] { return !tmux.File("after").empty(); }));
  EXPECT_EQ(tmux.File("status"), "0\n");
  EXPECT_EQ(tmux.File("after"), tmux.File("before")) << "the terminal's modes were not put back";
}

}  // namespace
}  // namespace chess
