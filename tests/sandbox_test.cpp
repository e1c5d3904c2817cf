// The sandbox: in a forked child, after the entry the game calls, every act
// only an attacker would need fails or ends the child by SIGSYS with its
// reason, while what the game does in play still works; Landlock holds on
// its own; the filter made at build time is libseccomp's; and in the real
// game, at its prompt, the kernel shows every layer, calls made from inside
// the game are refused, the limits hold without seccomp, and a layer that
// cannot be entered stops the game before it starts.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <seccomp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/call_filter_made.h"
#include "console/sandbox.h"
#include "console/sandbox_rules.h"
#include "console/signals.h"
#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using chess::console::EnterLandlock;
using chess::console::EnterSandbox;
using chess::console::kGameEntersSandbox;
namespace made = chess::console::made;

// ---- In a forked child ----------------------------------------------------------

// What the test makes before the child starts: a scratch folder with a file
// in it, a Unix socket listening there, a pseudo-terminal.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/chess-sandbox-XXXXXX";
    if (mkdtemp(name) == nullptr) ADD_FAILURE() << "mkdtemp";
    folder = name;
    existing = folder + "/existing";
    std::ofstream(existing) << "a file the game must not read\n";
    created = folder + "/created";
    made_folder = folder + "/folder";
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/listening", folder.c_str());
    EXPECT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener, 4), 0);
  }
  ~Scratch() {
    close(listener);
    for (const std::string& path : {existing, created, std::string(address.sun_path)}) unlink(path.c_str());
    rmdir(made_folder.c_str());
    rmdir(folder.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Whether anyone connected to the listening socket.
  bool Connected() const {
    const int connection = accept(listener, nullptr, nullptr);
    if (connection >= 0) close(connection);
    return connection >= 0;
  }

  std::string folder, existing, created, made_folder;
  sockaddr_un address{};
  int listener = -1;
  chess::testing::PtyPair terminal{25, 80};
};

// What the child made before it entered the sandbox, on its standard
// streams: the sandbox closes every other descriptor.
struct Prepared {
  const Scratch* scratch;
  int terminal;     // the scratch pseudo-terminal, as standard input
  int unix_socket;  // not yet connected, as standard output
};

// An act in the sandbox: true when the call was refused by the filter
// (failed with ENOSYS); for the acts that end the game, SIGSYS comes first.
using Act = bool (*)(const Prepared&);

struct ChildEnd {
  int status = -1;     // as a shell shows it: 128 + N for signal N
  std::string errors;  // what the child wrote on standard error
};

// Forks a child that installs the game's signal handlers, takes the scratch
// terminal as its standard input and a new Unix socket as its standard
// output, enters the sandbox as the game does and runs `act`; it exits with
// 0 when the act was refused, 1 when it went through, 2 when the sandbox
// could not be entered.
ChildEnd RunInSandbox(const Scratch& scratch, Act act) {
  int errors[2];
  if (pipe(errors) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(errors[0]);
    dup2(errors[1], STDERR_FILENO);
    chess::console::InstallSignalHandlers();
    if (dup2(scratch.terminal.slave, STDIN_FILENO) != STDIN_FILENO) _exit(2);
    if (dup2(socket(AF_UNIX, SOCK_STREAM, 0), STDOUT_FILENO) != STDOUT_FILENO) _exit(2);
    const Prepared prepared{&scratch, STDIN_FILENO, STDOUT_FILENO};
    if (!EnterSandbox().call_filter) _exit(2);
    _exit(act(prepared) ? 0 : 1);
  }
  close(errors[1]);
  ChildEnd end;
  char buffer[256];
  for (ssize_t n = 0; (n = read(errors[0], buffer, sizeof buffer)) > 0;) end.errors.append(buffer, static_cast<std::size_t>(n));
  close(errors[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child)
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return end;
}

bool RefusedByFilter(long result) { return result < 0 && errno == ENOSYS; }

TEST(Sandbox, EveryForbiddenActFailsOrEndsTheChildBySigsys) {
  // The sanitizers' run-time needs calls of its own (sigaltstack, /proc)
  // when it reports; builds with them never enter the sandbox.
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  struct Case {
    const char* name;
    Act act;
    const char* ending_call;  // the call SIGSYS names, or nullptr for an act that fails
  };
  const Case cases[] = {
      {"opening an existing file", [](const Prepared& p) { return open(p.scratch->existing.c_str(), O_RDONLY) < 0; },
       "openat"},
      {"creating a file",
       [](const Prepared& p) { return open(p.scratch->created.c_str(), O_CREAT | O_WRONLY, 0600) < 0; }, "openat"},
      {"running /bin/true",
       [](const Prepared&) { return execl("/bin/true", "true", static_cast<char*>(nullptr)) < 0; }, "execve"},
      {"a TCP socket", [](const Prepared&) { return socket(AF_INET, SOCK_STREAM, 0) < 0; }, "socket"},
      {"connecting to a Unix socket the test listens on",
       [](const Prepared& p) {
         const auto* address = reinterpret_cast<const sockaddr*>(&p.scratch->address);
         return connect(p.unix_socket, address, sizeof p.scratch->address) < 0;
       },
       "connect"},
      {"a fork",
       [](const Prepared&) {
         const pid_t pid = fork();
         if (pid == 0) _exit(0);
         return pid < 0;
       },
       "clone"},
      {"tracing the test", [](const Prepared&) { return ptrace(PTRACE_ATTACH, getppid(), nullptr, nullptr) < 0; },
       "ptrace"},
      {"reading the test's memory",
       [](const Prepared&) {
         char byte = 0;
         iovec local{&byte, 1};
         iovec remote{&byte, 1};
         return process_vm_readv(getppid(), &local, 1, &remote, 1, 0) < 0;
       },
       "process_vm_readv"},
      {"making a folder", [](const Prepared& p) { return RefusedByFilter(mkdir(p.scratch->made_folder.c_str(), 0700)); },
       nullptr},
      {"signalling the test", [](const Prepared&) { return RefusedByFilter(kill(getppid(), 0)); }, nullptr},
      {"typing into a terminal (TIOCSTI)",
       [](const Prepared& p) { return RefusedByFilter(ioctl(p.terminal, TIOCSTI, "x")); }, nullptr},
      {"mapping memory that can be executed",
       [](const Prepared&) {
         void* memory = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return memory == MAP_FAILED && errno == ENOSYS;
       },
       nullptr},
  };
  const Scratch scratch;
  ASSERT_TRUE(scratch.terminal.Opened());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInSandbox(scratch, c.act);
    if (c.ending_call != nullptr) {
      EXPECT_EQ(end.status, 128 + SIGSYS);
      EXPECT_EQ(end.errors, std::string("chess: a forbidden system call (") + c.ending_call + ") was refused\n");
    } else {
      EXPECT_EQ(end.status, 0) << "the act went through, or failed otherwise";
      EXPECT_EQ(end.errors, "");
    }
  }
  // Nothing any of them tried took effect.
  struct stat status {};
  EXPECT_NE(stat(scratch.created.c_str(), &status), 0) << "a file was created";
  EXPECT_NE(stat(scratch.made_folder.c_str(), &status), 0) << "a folder was made";
  EXPECT_FALSE(scratch.Connected());
  int typed = -1;
  EXPECT_EQ(ioctl(scratch.terminal.slave, FIONREAD, &typed), 0);
  EXPECT_EQ(typed, 0) << "a key was put into the terminal";
}

// What the game does in play still works in the sandbox: the terminal's
// modes, size and foreground, reading, writing, waiting with a time-out,
// the clock, memory, signals to itself and its job.
TEST(Sandbox, WhatTheGameDoesInPlayStillWorks) {
  // The sanitizers' run-time needs calls of its own (sigaltstack, /proc)
  // when it reports; builds with them never enter the sandbox.
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  const Scratch scratch;
  ASSERT_TRUE(scratch.terminal.Opened());
  ASSERT_TRUE(scratch.terminal.Type("k"));
  const ChildEnd end = RunInSandbox(scratch, [](const Prepared& p) {
    const int fd = p.terminal;
    termios modes{};
    winsize size{};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timespec wait{0, 10'000'000};
    char key = 0;
    timespec now{};
    void* block = std::malloc(1 << 20);  // beyond malloc's heap: mmap, then munmap
    std::free(block);
    const bool got_modes = tcgetattr(fd, &modes) == 0;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // keys as the game reads them
    const bool works[] = {
        got_modes,
        tcsetattr(fd, TCSANOW, &modes) == 0,
        ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col == 80,
        tcflush(fd, TCOFLUSH) == 0,
        tcgetpgrp(fd) != -1 || errno == ENOTTY,  // not the child's controlling terminal
        getpgrp() > 0,
        pselect(fd + 1, &readable, nullptr, nullptr, &wait, nullptr) == 1 && read(fd, &key, 1) == 1 && key == 'k',
        write(fd, "shown", 5) == 5,
        fcntl(fd, F_GETFL) >= 0,  // whether an output is non-blocking
        clock_gettime(CLOCK_MONOTONIC, &now) == 0,
        block != nullptr,
        kill(0, 0) == 0,
        kill(getpid(), 0) == 0,
        raise(SIGWINCH) == 0,
    };
    // The child's status names the first that failed (from 3 on), 0 for none.
    for (std::size_t i = 0; i < std::size(works); ++i)
      if (!works[i]) _exit(3 + static_cast<int>(i));
    return true;
  });
  EXPECT_EQ(end.status, 0) << "refused: check " << end.status - 3 << " of the list";
  EXPECT_EQ(end.errors, "");
}

// A resize or any handled signal that comes while the sandbox is entered
// (the game's handlers are installed first, without SA_RESTART) keeps no
// layer out. The child floods itself with SIGWINCH from a timer while it
// enters the sandbox.
TEST(Sandbox, SignalsWhileTheFilterIsBuiltDoNotKeepItOut) {
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  // Whether a read is cut depends on when the builder writes: twenty tries.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t child = fork();
    if (child == 0) {
      chess::console::InstallSignalHandlers();
      sigevent event{};
      event.sigev_notify = SIGEV_SIGNAL;
      event.sigev_signo = SIGWINCH;
      timer_t timer{};
      const itimerspec every{{0, 50'000}, {0, 50'000}};  // every 0.05 ms
      if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &every, nullptr) != 0) _exit(3);
      _exit(EnterSandbox().call_filter ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "try " << attempt << ": the filter was not loaded (2), or the timer not set (3)";
  }
}

// Landlock alone, as the kernel allows it: no file can be opened or made,
// and no TCP port bound, even where seccomp would let the call through.
TEST(Sandbox, LandlockAloneAllowsNoFileAccess) {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
  if (abi < 1) GTEST_SKIP() << "this kernel has no Landlock (" << std::strerror(errno) << ")";
  const Scratch scratch;
  const pid_t child = fork();
  if (child == 0) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || EnterLandlock() != abi) _exit(2);
    const bool reads = open(scratch.existing.c_str(), O_RDONLY) >= 0 || errno != EACCES;
    const bool creates = open(scratch.created.c_str(), O_CREAT | O_WRONLY, 0600) >= 0 || errno != EACCES;
    const bool makes = mkdir(scratch.made_folder.c_str(), 0700) == 0;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    const bool binds = abi >= 4 && bind(tcp, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
    _exit(reads || creates || makes || binds ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "Landlock let a file or a port through (ABI " << abi << ")";
}

// The filter the game loads was made at build time; libseccomp, given the
// same rules now, makes the same program, and the game's process ID goes
// where libseccomp puts it: for this process, and for another ID.
std::vector<sock_filter> ProgramFor(std::uint32_t game) {
  std::vector<sock_filter> program;
  const chess::console::CallFilter filter = chess::console::MakeCallFilter(game);
  if (filter.context == nullptr) return program;
  std::FILE* scratch = std::tmpfile();
  if (scratch != nullptr && seccomp_export_bpf(filter.context, fileno(scratch)) == 0) {
    std::rewind(scratch);
    for (sock_filter instruction{}; std::fread(&instruction, sizeof instruction, 1, scratch) == 1;)
      program.push_back(instruction);
  }
  if (scratch != nullptr) std::fclose(scratch);
  seccomp_release(filter.context);
  return program;
}

std::vector<sock_filter> MadeFor(std::uint32_t game) {
  std::vector<sock_filter> program(std::begin(made::kCallFilter), std::end(made::kCallFilter));
  for (const std::uint16_t place : made::kGamePlaces) program.at(place).k = game;
  return program;
}

bool Same(const std::vector<sock_filter>& a, const std::vector<sock_filter>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const sock_filter& x, const sock_filter& y) {
    return x.code == y.code && x.jt == y.jt && x.jf == y.jf && x.k == y.k;
  });
}

TEST(CallFilter, TheFilterMadeAtBuildTimeIsTheOneLibseccompMakes) {
  for (const std::uint32_t game : {static_cast<std::uint32_t>(getpid()), 1U, 4194304U}) {
    SCOPED_TRACE(game);
    const std::vector<sock_filter> now = ProgramFor(game);
    ASSERT_FALSE(now.empty()) << "libseccomp made no filter";
    EXPECT_TRUE(Same(now, MadeFor(game))) << now.size() << " instructions now, " << std::size(made::kCallFilter) << " made";
  }
  const chess::console::CallFilter filter = chess::console::MakeCallFilter(1);
  EXPECT_EQ(filter.allowed_calls, made::kAllowedCalls);
  seccomp_release(filter.context);
  for (const std::uint16_t place : made::kGamePlaces) EXPECT_EQ(made::kCallFilter[place].k, made::kPlaceholder);
}

// ---- In the real game -------------------------------------------------------------

// As a kernel without Landlock and seccomp, or a container that forbids
// them, answers: Landlock's calls and seccomp() fail with ENOSYS, prctl's
// PR_SET_SECCOMP with EINVAL. Everything else goes through.
bool WithoutSandboxCalls() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  bool made = filter != nullptr;
  for (const char* name : {"landlock_create_ruleset", "landlock_add_rule", "landlock_restrict_self", "seccomp"})
    made = made && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), seccomp_syscall_resolve_name(name), 0) == 0;
  const scmp_arg_cmp set_seccomp{0, SCMP_CMP_EQ, PR_SET_SECCOMP, 0};
  made = made && seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EINVAL), SCMP_SYS(prctl), 1, &set_seccomp) == 0;
  made = made && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return made;
}

// A user ID other than the test's, for a game that must not run as root
// (which the process limit does not hold back): nobody's, when the test is
// root; the test's own otherwise.
bool RunAsAnotherUser() {
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

// The game on a pseudo-terminal, its standard error in a file; `prepare`
// runs in the child just before the exec (it returns false when it failed).
class RunningGame {
 public:
  explicit RunningGame(std::function<bool()> prepare = [] { return true; }) {
    char name[] = "/tmp/chess-stderr-XXXXXX";
    errors_ = mkstemp(name);
    unlink(name);
    session_.emplace(25, 80, [this, prepare] {
      dup2(errors_, STDERR_FILENO);
      if (!prepare()) _exit(126);
      execl(CHESS_BINARY, "chess", static_cast<char*>(nullptr));
    });
  }
  ~RunningGame() { close(errors_); }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  chess::testing::PtySession& Session() { return *session_; }
  bool AtPrompt(const char* move_line) {
    return session_->WaitUntil(
        [&] {
          const auto& vt = session_->Screen();
          return vt.Text(16, 1, 4) == move_line && vt.RowText(19).starts_with(chess::testing::kPromptShown) &&
                 vt.CursorColumn() == 37;
        },
        10s);
  }
  std::string Errors() const {
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    for (off_t at = 0; (n = pread(errors_, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  // The line of a /proc/PID file that starts with `field`, such as
  // "Seccomp:\t2" of status.
  std::string Line(const char* file, const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(session_->Pid()) + "/" + file);
    for (std::string line; std::getline(status, line);)
      if (line.starts_with(field)) return line;
    return "";
  }
  std::string Status(const std::string& field) const { return Line("status", field + ":"); }
  // Ends the game with Ctrl-D at its prompt; its status.
  int Quit() {
    if (!session_->Type("\x04")) return -1;
    return session_->WaitForExit(10s, true);
  }

 private:
  int errors_ = -1;
  std::optional<chess::testing::PtySession> session_;
};

// The words of a /proc/PID/limits line, such as {"Max", "processes", "0", "0", "processes"}.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// At the prompt the kernel shows every layer: no new privileges, the
// filter, no process and no descriptor to be made, the descriptors the
// game's parent left open above standard error closed, and not dumpable: a
// process of the game's own account may neither trace it nor read its
// memory.
TEST(SandboxedGame, TheKernelShowsTheSandboxAtThePrompt) {
  int left_open[2];
  ASSERT_EQ(pipe(left_open), 0);
  RunningGame game([&] {
    // As `exec 5>file; exec chess` leaves one: a pipe's end, whose other end
    // sees the game close it.
    return dup2(left_open[1], 5) == 5 && RunAsAnotherUser();
  });
  close(left_open[1]);
  ASSERT_TRUE(game.AtPrompt(" 1 ."));
  // Builds with LeakSanitizer play without it (see console/sandbox.h).
  if (!kGameEntersSandbox) {
    EXPECT_EQ(game.Status("Seccomp"), "Seccomp:\t0");
    EXPECT_EQ(game.Quit(), 2);
    close(left_open[0]);
    return;
  }
  EXPECT_EQ(game.Status("NoNewPrivs"), "NoNewPrivs:\t1");
  EXPECT_EQ(game.Status("Seccomp"), "Seccomp:\t2");
  EXPECT_THAT(Words(game.Line("limits", "Max processes")), ::testing::ElementsAre("Max", "processes", "0", "0", "processes"));
  EXPECT_THAT(Words(game.Line("limits", "Max open files")), ::testing::ElementsAre("Max", "open", "files", "0", "0", "files"));
  // The game is at its prompt, so its sandbox is entered: the pipe is
  // closed by now, or it never will be.
  char byte = 0;
  fcntl(left_open[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(read(left_open[0], &byte, 1), 0) << "the game kept the descriptor it was left";
  close(left_open[0]);
  // Another process of the game's account (the test itself when it is not
  // root) may neither trace the game nor open its memory.
  const pid_t game_pid = game.Session().Pid();
  const pid_t peer = fork();
  if (peer == 0) {
    if (!RunAsAnotherUser()) _exit(3);
    const bool traced = ptrace(PTRACE_ATTACH, game_pid, nullptr, nullptr) == 0;
    const bool read_memory = open(("/proc/" + std::to_string(game_pid) + "/mem").c_str(), O_RDONLY) >= 0;
    _exit(traced ? 1 : read_memory ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(peer, &status, 0), peer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the game's account could trace it (1) or read its memory (2), or the peer failed (3): " << status;
  EXPECT_EQ(game.Quit(), 2);
}

// Where the kernel lacks Landlock and seccomp, or a container forbids them,
// the game plays on without them.
TEST(SandboxedGame, WithoutLandlockAndSeccompTheGamePlaysOn) {
  RunningGame game(WithoutSandboxCalls);
  ASSERT_TRUE(game.AtPrompt(" 1 .")) << game.Errors();
  EXPECT_EQ(game.Status("Seccomp_filters"), "Seccomp_filters:\t1") << "only the test's own filter";
  ASSERT_TRUE(game.Session().Type("e7e5\r"));
  EXPECT_TRUE(game.AtPrompt(" 2 ."));
  EXPECT_EQ(game.Quit(), 2);
  EXPECT_EQ(game.Errors(), "chess: end of input at Black's prompt; game abandoned\n");
}

// The limits that once kept the filter out (it was built in a child, through
// a pipe): no process left to the account, no descriptor left to open.
// The game enters every layer all the same.
TEST(SandboxedGame, NoProcessOrDescriptorToSpareKeepsNoLayerOut) {
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  struct Case {
    const char* name;
    std::function<bool()> limit;
  };
  const Case cases[] = {
      // Once its user ID is another, the account may start no process.
      {"no process", [] {
         const rlimit none{0, 0};
         return RunAsAnotherUser() && setrlimit(RLIMIT_NPROC, &none) == 0;
       }},
      // Room for the loader's one open library at a time, and not one more.
      {"no descriptor beyond the loader's",
       [] {
         closefrom(3);
         const rlimit four{4, 4};
         return setrlimit(RLIMIT_NOFILE, &four) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningGame game(c.limit);
    ASSERT_TRUE(game.AtPrompt(" 1 .")) << game.Errors();
    EXPECT_EQ(game.Status("NoNewPrivs"), "NoNewPrivs:\t1");
    EXPECT_EQ(game.Status("Seccomp"), "Seccomp:\t2");
    EXPECT_EQ(game.Quit(), 2);
  }
}

// A layer the kernel has but that cannot be entered (a container's filter
// refusing a call with another error than "not there", in the test a
// filter of its own) stops the game before its first screen: one line
// naming the step and the error, status 5, and the terminal as it was.
TEST(SandboxedGame, ALayerThatCannotBeEnteredStopsTheGame) {
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  struct Case {
    const char* call;
    int argument;  // what the call's first argument must be, or -1 for any
    int error;
    const char* line;
  };
  const Case cases[] = {
      {"close_range", -1, EPERM, "closing the inherited descriptors: Operation not permitted"},
      {"prctl", PR_SET_DUMPABLE, EPERM, "making the game not dumpable: Operation not permitted"},
      {"prctl", PR_SET_NO_NEW_PRIVS, EPERM, "setting no-new-privileges: Operation not permitted"},
      {"landlock_create_ruleset", -1, EPERM, "entering Landlock: Operation not permitted"},
      {"landlock_restrict_self", -1, EPERM, "entering Landlock: Operation not permitted"},
      {"prlimit64", -1, EPERM, "lowering the process and descriptor limits: Operation not permitted"},
      {"prctl", PR_SET_SECCOMP, EACCES, "loading the system call filter: Permission denied"},
  };
  const chess::testing::PtyPair fresh(25, 80);
  termios found{};
  ASSERT_EQ(tcgetattr(fresh.slave, &found), 0);
  const long landlock = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.argument));
    if (std::string_view(c.call).starts_with("landlock") && landlock < 1) continue;  // a kernel without it
    // The game waits until the test holds its terminal, whose modes are
    // read once the game has ended.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    RunningGame game([&c, &go] {
      char byte = 0;
      if (read(go[0], &byte, 1) != 1) return false;
      scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
      if (filter == nullptr) return false;
      const scmp_arg_cmp first{0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(c.argument), 0};
      // The C library's setrlimit is prlimit64 with a new limit; its
      // getrlimit, which the loader makes, is not refused.
      const scmp_arg_cmp sets{2, SCMP_CMP_NE, 0, 0};
      const int number = seccomp_syscall_resolve_name(c.call);
      const bool is_prlimit = std::string_view(c.call) == "prlimit64";
      const bool made =
          seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(static_cast<std::uint16_t>(c.error)), number,
                                 c.argument >= 0 || is_prlimit ? 1 : 0, is_prlimit ? &sets : &first) == 0 &&
          seccomp_load(filter) == 0;
      seccomp_release(filter);
      return made;
    });
    const int terminal = open(ptsname(game.Session().Master()), O_RDWR | O_NOCTTY);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[0]);
    close(go[1]);
    EXPECT_EQ(game.Session().WaitForExit(10s, true), chess::console::kExitNoSandbox) << game.Errors();
    EXPECT_EQ(game.Errors(), std::string("chess: cannot enter the sandbox: ") + c.line + "\n");
    EXPECT_EQ(game.Session().Screen().RowText(16).find("G1F3"), std::string::npos) << "the game started";
    termios left{};
    EXPECT_EQ(tcgetattr(terminal, &left), 0);
    EXPECT_EQ(left.c_lflag, found.c_lflag) << "the terminal's modes were not given back";
    close(terminal);
  }
}

// Not dumpable, the game leaves no core file even where no Landlock keeps
// it from writing one: a fault ends it with no core, where a program that
// is dumpable, in the same folder with the same limit, leaves one.
TEST(SandboxedGame, AFaultLeavesNoCoreFile) {
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  char name[] = "/tmp/chess-core-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string folder = name;
  const auto in_folder = [&folder] {
    const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
    return chdir(folder.c_str()) == 0 && setrlimit(RLIMIT_CORE, &any) == 0;
  };
  // The control: a program that sleeps, ended by the same signal.
  const pid_t control = fork();
  if (control == 0) {
    if (!in_folder()) _exit(126);
    execl("/bin/sleep", "sleep", "10", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(100ms);
  kill(control, SIGSEGV);
  int status = 0;
  ASSERT_EQ(waitpid(control, &status, 0), control);
  const bool control_dumped = WIFSIGNALED(status) && WCOREDUMP(status);
  bool game_dumped = false;
  if (control_dumped) {
    RunningGame game([&] { return in_folder() && WithoutSandboxCalls(); });
    EXPECT_TRUE(game.AtPrompt(" 1 .")) << game.Errors();
    kill(game.Session().Pid(), SIGSEGV);
    EXPECT_EQ(game.Session().WaitForExit(10s, true), 128 + SIGSEGV);
    game_dumped = game.Session().CoreDumped();
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (!control_dumped) GTEST_SKIP() << "this system writes no core file of a dumpable program into its folder";
  EXPECT_FALSE(game_dumped) << "the game left a core file";
}

#if defined(__x86_64__)

// Makes the game, waiting at its prompt inside a system call, make one
// more call of the test's choosing from its own thread, as code that took
// it over would: stopped by ptrace, its call instruction runs once more with
// other registers and a breakpoint just after it, then everything is put
// back. With `int 0x80` the call is made as a 32-bit program makes it, by
// that instruction written where the breakpoint goes. `text` is written
// below the game's stack for an argument that points to it (kText).
// Returns the call's result (-errno); the game goes on unless the call
// ended it.
constexpr unsigned long kText = ~0UL;
enum class Entry { kSyscall, kInt80 };

// Waits until the game sleeps (state S), as it does only inside a system
// call: once it has drawn its prompt it may still be on its way to the wait,
// or coming back from the one an earlier injection interrupted.
bool WaitUntilAsleep(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S') return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

std::optional<long> InjectCall(pid_t pid, long number, std::array<unsigned long, 3> arguments, const std::string& text,
                               Entry entry = Entry::kSyscall) {
  if (!WaitUntilAsleep(pid)) return std::nullopt;
  int status = 0;
  if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0 || ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
    return std::nullopt;
  user_regs_struct saved{};
  ptrace(PTRACE_GETREGS, pid, nullptr, &saved);
  const long before = ptrace(PTRACE_PEEKTEXT, pid, saved.rip - 2, nullptr);
  EXPECT_EQ(before & 0xffff, 0x050f) << "the game is not waiting in a system call";
  const unsigned long place = (saved.rsp - 4096) & ~15UL;
  for (std::size_t at = 0; at <= text.size(); at += sizeof(long)) {
    long word = 0;
    std::memcpy(&word, text.c_str() + at, std::min(sizeof word, text.size() + 1 - at));
    ptrace(PTRACE_POKEDATA, pid, place + at, word);
  }
  const long code = ptrace(PTRACE_PEEKTEXT, pid, saved.rip, nullptr);
  user_regs_struct call = saved;
  call.rax = static_cast<unsigned long>(number);
  call.orig_rax = ~0UL;  // not a call to restart
  if (entry == Entry::kSyscall) {
    ptrace(PTRACE_POKETEXT, pid, saved.rip, (code & ~0xffL) | 0xcc);  // int3 after the call
    call.rip = saved.rip - 2;
    call.rdi = arguments[0];
    call.rsi = arguments[1];
    call.rdx = arguments[2];
    call.r10 = 0;
  } else {
    ptrace(PTRACE_POKETEXT, pid, saved.rip, (code & ~0xffffffL) | 0xcc80cd);  // int 0x80, int3
    call.rip = saved.rip;
    call.rbx = arguments[0];
    call.rcx = arguments[1];
    call.rdx = arguments[2];
  }
  for (auto* slot : {&call.rdi, &call.rsi, &call.rdx, &call.rbx, &call.rcx})
    if (*slot == kText) *slot = place;
  ptrace(PTRACE_SETREGS, pid, nullptr, &call);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return std::nullopt;
  user_regs_struct after{};
  ptrace(PTRACE_GETREGS, pid, nullptr, &after);
  // The code and the registers as they were: the wait the call interrupted
  // is made again once the game goes on. A SIGSYS that came instead of the
  // breakpoint is handed to the game.
  ptrace(PTRACE_POKETEXT, pid, saved.rip, code);
  ptrace(PTRACE_SETREGS, pid, nullptr, &saved);
  const long deliver = WSTOPSIG(status) == SIGSYS ? SIGSYS : 0;
  ptrace(PTRACE_DETACH, pid, nullptr, reinterpret_cast<void*>(deliver));
  return static_cast<long>(after.rax);
}

TEST(SandboxedGame, CallsMadeFromInsideTheGameAreRefused) {
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  struct Case {
    const char* name;
    long number;
    std::array<unsigned long, 3> arguments;
    std::string text;
    const char* ending_call;  // the call the reason names, or nullptr when the game plays on
    Entry entry = Entry::kSyscall;
  };
  constexpr long kX32 = 0x40000000;  // the x32 ABI's numbers
  constexpr long kI386Getpid = 20;
  constexpr long kX32Getpid = 39;
  const auto test = static_cast<unsigned long>(getpid());
  const Case cases[] = {
      {"making a folder", SYS_mkdir, {kText, 0700, 0}, "/tmp/chess-sandbox-injected", nullptr},
      {"signalling the test", SYS_kill, {test, 0, 0}, "", nullptr},
      {"typing into its terminal (TIOCSTI)", SYS_ioctl, {0, TIOCSTI, kText}, "x", nullptr},
      {"opening a file", SYS_openat, {static_cast<unsigned long>(AT_FDCWD), kText, O_RDONLY}, "/etc/passwd", "openat"},
      {"a TCP socket", SYS_socket, {AF_INET, SOCK_STREAM, 0}, "", "socket"},
      {"running a program", SYS_execve, {kText, 0, 0}, "/bin/true", "execve"},
      // The core file's limit to unlimited: no limit may change.
      {"raising a limit", SYS_prlimit64, {0, RLIMIT_CORE, kText}, std::string(16, '\xff'), nullptr},
      // Other ABIs' calls, even those the game makes in its own.
      {"an i386 call by int 0x80", kI386Getpid, {0, 0, 0}, "", "i386 getpid", Entry::kInt80},
      {"an x32 call", kX32 | kX32Getpid, {0, 0, 0}, "", "x32 getpid"},
      {"an x32 call without a name", kX32 | 1000, {0, 0, 0}, "", "x32 number 1073742824"},
  };
  const chess::testing::PtyPair fresh(25, 80);
  termios found{};
  ASSERT_EQ(tcgetattr(fresh.slave, &found), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningGame game;
    ASSERT_TRUE(game.AtPrompt(" 1 ."));
    const int terminal = open(ptsname(game.Session().Master()), O_RDWR | O_NOCTTY);
    const std::optional<long> result = InjectCall(game.Session().Pid(), c.number, c.arguments, c.text, c.entry);
    ASSERT_TRUE(result.has_value()) << "ptrace";
    if (c.ending_call == nullptr) {
      EXPECT_EQ(*result, -ENOSYS);
      ASSERT_TRUE(game.Session().Type("e7e5\r"));
      EXPECT_TRUE(game.AtPrompt(" 2 .")) << "the game did not play on";
      ASSERT_TRUE(game.Session().Type("\x04"));
      EXPECT_EQ(game.Session().WaitForExit(10s, true), 2);
    } else {
      EXPECT_EQ(game.Session().WaitForExit(10s, true), 128 + SIGSYS);
      EXPECT_EQ(game.Errors(), std::string("chess: a forbidden system call (") + c.ending_call + ") was refused\n");
      termios left{};
      EXPECT_EQ(tcgetattr(terminal, &left), 0);
      EXPECT_EQ(left.c_lflag, found.c_lflag);
      EXPECT_EQ(game.Session().Screen().CursorRow(), 20);
    }
    close(terminal);
  }
  struct stat status {};
  EXPECT_NE(stat("/tmp/chess-sandbox-injected", &status), 0) << "the folder was made";
}

// Under the filter lies a layer that needs no seccomp: where the kernel has
// neither Landlock nor seccomp, a game run by an ordinary account can still
// start no process, open no descriptor and raise no limit.
TEST(SandboxedGame, WithoutSeccompTheLimitsStillRefuseProcessesAndDescriptors) {
  if (!kGameEntersSandbox) GTEST_SKIP() << "builds with LeakSanitizer play without the sandbox";
  if (geteuid() != 0) GTEST_SKIP() << "tracing a game that is not dumpable, to make calls in it, needs root";
  const struct {
    const char* name;
    long number;
    std::array<unsigned long, 3> arguments;
    std::string text;
    long result;
  } cases[] = {
      {"a fork", SYS_fork, {0, 0, 0}, "", -EAGAIN},
      {"a copy of standard input", SYS_dup, {0, 0, 0}, "", -EMFILE},
      {"opening a file", SYS_openat, {static_cast<unsigned long>(AT_FDCWD), kText, O_RDONLY}, "/etc/passwd", -EMFILE},
      {"raising the process limit", SYS_prlimit64, {0, RLIMIT_NPROC, kText}, std::string(16, '\x7f'), -EPERM},
  };
  RunningGame game([] { return RunAsAnotherUser() && WithoutSandboxCalls(); });
  ASSERT_TRUE(game.AtPrompt(" 1 .")) << game.Errors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<long> result = InjectCall(game.Session().Pid(), c.number, c.arguments, c.text);
    ASSERT_TRUE(result.has_value()) << "ptrace";
    EXPECT_EQ(*result, c.result);
  }
  ASSERT_TRUE(game.Session().Type("e7e5\r"));
  EXPECT_TRUE(game.AtPrompt(" 2 .")) << "the game did not play on";
  EXPECT_EQ(game.Quit(), 2);
}

#endif

}  // namespace
