// The real game under valgrind: memcheck and callgrind run a whole game to
// its result, through a pipe and on a pseudo-terminal, with no error. The
// game knows valgrind's processor by valgrind's own client request and then
// enters only the layers of its sandbox that valgrind can run under (see
// console/sandbox.h). Skipped, saying why, where valgrind is not installed
// or the build has AddressSanitizer (which valgrind cannot run); labelled
// `valgrind`.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/screen.h"
#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kValgrind = "/usr/bin/valgrind";
// Under valgrind the game runs some fifty times slower, and valgrind itself
// takes a second or two to start.
constexpr auto kStepTimeout = 120s;

// A whole game: White mates on its fourth move (D3G6).
const std::vector<std::string> kMatedInFour = {"f7f6", "g7g5", "h7h6"};
constexpr const char* kResult = "1 - 0. CHECK MATE. WHITE WINS.";

class Valgrind : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run a build with AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "valgrind cannot run a build with AddressSanitizer";
#endif
#endif
    if (access(kValgrind, X_OK) != 0)
      GTEST_SKIP() << kValgrind << " is not installed (Debian's valgrind): the game is not run under valgrind";
    char name[] = "/tmp/chess-valgrind-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    scratch_ = name;
  }
  void TearDown() override {
    std::error_code error;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, error);
  }

  // valgrind's command line for `tool`, its log in the scratch folder.
  std::vector<std::string> Command(const std::string& tool) const {
    std::vector<std::string> argv = {kValgrind, "--tool=" + tool, "--log-file=" + scratch_ + "/valgrind.log"};
    if (tool == "memcheck") {
      argv.insert(argv.end(), {"--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite"});
    } else {
      argv.push_back("--callgrind-out-file=" + scratch_ + "/callgrind.out");
    }
    argv.push_back(CHESS_BINARY);
    return argv;
  }
  std::string Log() const {
    std::ifstream in(scratch_ + "/valgrind.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string scratch_;
};

[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Plays `lines` through a pipe to `argv`; its exit status and output.
struct PipeGame {
  int status = -1;
  std::string output;
};
PipeGame PlayThroughPipe(const std::vector<std::string>& argv, const std::vector<std::string>& lines) {
  PipeGame game;
  char name[] = "/tmp/chess-valgrind-output-XXXXXX";
  const int output = mkstemp(name);
  unlink(name);
  int input[2];
  if (output < 0 || pipe(input) != 0) return game;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    close(input[1]);
    Exec(argv);
  }
  close(input[0]);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (write(input[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "write";
  close(input[1]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) game.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(output, buffer, sizeof buffer, at);
    if (n <= 0) break;
    game.output.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  close(output);
  return game;
}

TEST_F(Valgrind, MemcheckAndCallgrindRunAWholeGameThroughAPipe) {
  if (IsSkipped()) return;
  for (const char* tool : {"memcheck", "callgrind"}) {
    SCOPED_TRACE(tool);
    const PipeGame game = PlayThroughPipe(Command(tool), kMatedInFour);
    EXPECT_EQ(game.status, 0) << "99: memcheck found an error\n" << Log();
    EXPECT_NE(game.output.find(kResult), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Valgrind cannot continue"), std::string::npos) << Log();
  }
  EXPECT_GT(std::filesystem::file_size(scratch_ + "/callgrind.out"), 0U) << "callgrind wrote no profile";
}

// On a terminal of its own the game takes its modes, waits for keys and
// draws frames: all of it under memcheck, to the result line. At its first
// prompt the kernel shows the layers it entered: no new privileges and no
// process to be made, without the filter, which valgrind cannot run under.
TEST_F(Valgrind, MemcheckRunsAWholeGameOnATerminal) {
  if (IsSkipped()) return;
  const std::vector<std::string> argv = Command("memcheck");
  chess::testing::PtySession session(25, 80, [&argv] { Exec(argv); });
  ASSERT_TRUE(session.Started());
  const auto at_prompt = [&session](int number) {
    std::string move_line = " ";
    move_line += std::to_string(number);
    move_line += " .";
    return session.WaitUntil(
        [&] {
          const auto& screen = session.Screen();
          return screen.RowText(chess::kMoveLineRow).starts_with(move_line) &&
                 screen.RowText(chess::kPromptRow).starts_with(chess::testing::kPromptShown);
        },
        kStepTimeout);
  };
  ASSERT_TRUE(at_prompt(1)) << session.Transcript() << Log();
  std::string status;
  std::ifstream proc("/proc/" + std::to_string(session.Pid()) + "/status");
  for (std::string line; std::getline(proc, line);)
    if (line.starts_with("NoNewPrivs:") || line.starts_with("Seccomp:")) {
      status += line + "\n";
    }
  EXPECT_EQ(status, "NoNewPrivs:\t1\nSeccomp:\t0\n");
  for (std::size_t i = 0; i < kMatedInFour.size(); ++i) {
    ASSERT_TRUE(session.Type(kMatedInFour[i] + "\r"));
    if (i + 1 < kMatedInFour.size()) {
      ASSERT_TRUE(at_prompt(static_cast<int>(i) + 2)) << session.Transcript();
    }
  }
  EXPECT_EQ(session.WaitForExit(kStepTimeout, true), 0) << "99: memcheck found an error\n" << Log();
  EXPECT_EQ(session.Screen().RowText(chess::kResultRow).find(kResult), 0U) << session.Transcript();
}

}  // namespace
