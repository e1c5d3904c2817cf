// The sandbox: in a forked child, after the entry the game calls, every act
// only an attacker would need fails or ends the child by SIGSYS with its
// reason, while what the game does in play still works; Landlock holds on
// its own; and in the real game, at its prompt, the kernel shows the
// sandbox and calls made from inside the game are refused.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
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
#include <fstream>
#include <optional>
#include <string>

#include <seccomp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/sandbox.h"
#include "console/signals.h"
#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using chess::console::EnterLandlock;
using chess::console::EnterSandbox;
using chess::console::kGameEntersSandbox;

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

// What the child made before it entered the sandbox.
struct Prepared {
  const Scratch* scratch;
  int unix_socket;  // not yet connected
};

// An act in the sandbox: true when the call was refused by the filter
// (failed with ENOSYS); for the acts that end the game, SIGSYS comes first.
using Act = bool (*)(const Prepared&);

struct ChildEnd {
  int status = -1;     // as a shell shows it: 128 + N for signal N
  std::string errors;  // what the child wrote on standard error
};

// Forks a child that installs the game's signal handlers, makes a Unix
// socket, enters the sandbox as the game does and runs `act`; it exits with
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
    const Prepared prepared{&scratch, socket(AF_UNIX, SOCK_STREAM, 0)};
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
       [](const Prepared& p) { return RefusedByFilter(ioctl(p.scratch->terminal.slave, TIOCSTI, "x")); }, nullptr},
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
    const int fd = p.scratch->terminal.slave;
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

// A resize or any handled signal that comes while the filter is being built
// (the game's handlers are installed first, without SA_RESTART) interrupts
// the game's reads of it; the filter is still loaded. The child floods
// itself with SIGWINCH from a timer while it enters the sandbox.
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

// The game on a pseudo-terminal, its standard error in a file; with
// `no_sandbox_calls`, on a system that lacks the sandbox's calls.
class RunningGame {
 public:
  explicit RunningGame(bool no_sandbox_calls = false) {
    char name[] = "/tmp/chess-stderr-XXXXXX";
    errors_ = mkstemp(name);
    unlink(name);
    session_.emplace(25, 80, [this, no_sandbox_calls] {
      dup2(errors_, STDERR_FILENO);
      if (no_sandbox_calls && !WithoutSandboxCalls()) _exit(126);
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
  // A line of /proc/PID/status, such as "Seccomp:\t2".
  std::string Status(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(session_->Pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with(field + ":")) return line;
    return "";
  }

 private:
  int errors_ = -1;
  std::optional<chess::testing::PtySession> session_;
};

TEST(SandboxedGame, TheKernelShowsTheSandboxAtThePrompt) {
  RunningGame game;
  ASSERT_TRUE(game.AtPrompt(" 1 ."));
  // Builds with LeakSanitizer play without it (see console/sandbox.h).
  EXPECT_EQ(game.Status("NoNewPrivs"), kGameEntersSandbox ? "NoNewPrivs:\t1" : "NoNewPrivs:\t0");
  EXPECT_EQ(game.Status("Seccomp"), kGameEntersSandbox ? "Seccomp:\t2" : "Seccomp:\t0");
  ASSERT_TRUE(game.Session().Type("\x04"));
  EXPECT_EQ(game.Session().WaitForExit(10s, true), 2);
}

// Where the kernel lacks Landlock and seccomp, or a container forbids them,
// the game plays on without them.
TEST(SandboxedGame, WithoutLandlockAndSeccompTheGamePlaysOn) {
  RunningGame game(true);
  ASSERT_TRUE(game.AtPrompt(" 1 .")) << game.Errors();
  EXPECT_EQ(game.Status("Seccomp_filters"), "Seccomp_filters:\t1") << "only the test's own filter";
  ASSERT_TRUE(game.Session().Type("e7e5\r"));
  EXPECT_TRUE(game.AtPrompt(" 2 ."));
  ASSERT_TRUE(game.Session().Type("\x04"));
  EXPECT_EQ(game.Session().WaitForExit(10s, true), 2);
  EXPECT_EQ(game.Errors(), "chess: end of input at Black's prompt; game abandoned\n");
}

#if defined(__x86_64__)

// Makes the game, waiting at its prompt inside a system call, make one
// more call of the test's choosing from its own thread, as code that took
// it over would: stopped by ptrace, its call instruction runs once more with
// other registers and a breakpoint just after it, then everything is put
// back. `text` is written below the game's stack for an argument that
// points to it (kText). Returns the call's result (-errno); the game goes on
// unless the call ended it.
constexpr unsigned long kText = ~0UL;

std::optional<long> InjectCall(pid_t pid, long number, std::array<unsigned long, 3> arguments, const std::string& text) {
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
  ptrace(PTRACE_POKETEXT, pid, saved.rip, (code & ~0xffL) | 0xcc);  // int3 after the call
  user_regs_struct call = saved;
  call.rip = saved.rip - 2;
  call.rax = static_cast<unsigned long>(number);
  call.orig_rax = ~0UL;  // not a call to restart
  call.rdi = arguments[0];
  call.rsi = arguments[1];
  call.rdx = arguments[2];
  for (auto* slot : {&call.rdi, &call.rsi, &call.rdx})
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
  };
  const auto test = static_cast<unsigned long>(getpid());
  const Case cases[] = {
      {"making a folder", SYS_mkdir, {kText, 0700, 0}, "/tmp/chess-sandbox-injected", nullptr},
      {"signalling the test", SYS_kill, {test, 0, 0}, "", nullptr},
      {"typing into its terminal (TIOCSTI)", SYS_ioctl, {0, TIOCSTI, kText}, "x", nullptr},
      {"opening a file", SYS_openat, {static_cast<unsigned long>(AT_FDCWD), kText, O_RDONLY}, "/etc/passwd", "openat"},
      {"a TCP socket", SYS_socket, {AF_INET, SOCK_STREAM, 0}, "", "socket"},
      {"running a program", SYS_execve, {kText, 0, 0}, "/bin/true", "execve"},
  };
  const chess::testing::PtyPair fresh(25, 80);
  termios found{};
  ASSERT_EQ(tcgetattr(fresh.slave, &found), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningGame game;
    ASSERT_TRUE(game.AtPrompt(" 1 ."));
    const int terminal = open(ptsname(game.Session().Master()), O_RDWR | O_NOCTTY);
    const std::optional<long> result = InjectCall(game.Session().Pid(), c.number, c.arguments, c.text);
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

#endif

}  // namespace
