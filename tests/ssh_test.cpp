// The game served to other players by OpenSSH, tested with a real server.
// Each test starts Debian's sshd as a daemon of its own (`sshd -D -f
// CONFIG`) on 127.0.0.1 and a free port, with a host key, a client key and a
// configuration made in a scratch folder, whose players' block is the one
// doc/hosting.md gives; the system's ssh configuration is neither read nor
// changed. Run as root (as in CI), the tests serve a players' account of
// their own, made by the page's commands with the game built here as its
// login shell and removed at the end, so that nothing of the account
// running the tests (its shell, its startup files) plays a part; run by
// another user, they serve that user. The tests play through `ssh -tt` on a
// pseudo-terminal and through a pipe, ask for a shell and the sftp subsystem
// that the server must not start, ask for forwarding it must refuse, kill
// the client in the middle of a game, play fifty games at once, try su to
// the account as an ordinary user, hold a connection with no session, and
// load the page's cap on connections in a network namespace. Every test ends
// by stopping its sshd by its PID and checking that no process it started is
// left, and neither the account nor the scratch folder; a keeper removes
// both even when the test is killed. Skipped, saying why, where sshd or ssh
// is not installed; labelled `ssh`, so `ctest -L ssh` runs these alone.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/backend.h"
#include "game/screen.h"
#include "tests/support/keeper.h"
#include "tests/support/prompt.h"
#include "tests/support/pty_session.h"
#include "tests/support/vt.h"

namespace {

namespace fs = std::filesystem;
using chess::testing::PtySession;
using chess::testing::VtScreen;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a step may take on a machine busy with other work: far more than
// it takes (a connection is made in some tens of milliseconds).
constexpr auto kStepTimeout = 60s;

// A step's wait that ran out: the step named, and what the login printed
// (the client's standard output and error) so that a login held up or
// talking (a slow or chatty startup file) shows for what it is.
std::string StepMissed(const std::string& step, const std::string& output, const std::string& errors) {
  return "no " + step + " within " + std::to_string(kStepTimeout.count()) +
         " s; the login printed on its standard output:\n" + output + "\non its standard error:\n" + errors + "\n";
}

// Debian's places for OpenSSH's programs.
constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSsh = "/usr/bin/ssh";
constexpr const char* kSshKeygen = "/usr/bin/ssh-keygen";

// Moves that Black may try, in any order: those that are illegal when typed
// are refused and the game asks again.
const std::vector<std::string> kBlackMoves = {
    "e7e5", "b8c6", "g8f6", "d7d6", "f8e7", "e8g8", "c8g4", "d8d7", "a7a6", "h7h6", "f8e8", "a8d8", "g7g6",
    "b7b5", "c6d4", "f6e4", "e7f6", "g8g7", "c7c5", "d7e6", "e6d5", "d8c8", "c8c7", "e8e7", "g4f5", "f5e4",
    "f6g5", "a6a5", "b5b4", "h6h5", "g6g5", "f7f6", "c5c4", "d6d5", "e5e4", "d4f3", "a5a4", "h5h4", "g5g4",
};

// The environment every program of the test starts with: no variable of the
// test's own, a home in the scratch folder (so ssh reads and writes nothing
// of the user's), and the standard path.
std::vector<std::string> Environment(const std::string& home) {
  return {"HOME=" + home, "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "TERM=xterm", "LC_ALL=C"};
}

// In a forked child: the standard streams, no other descriptor, then `argv`.
// The child dies with the test: a test that ctest kills at its time limit
// takes its sshd and its clients with it (and the clients' sessions end).
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in, int out,
                       int err) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) _exit(127);  // the test ended before the line above
  if (in >= 0) dup2(in, STDIN_FILENO);
  if (out >= 0) dup2(out, STDOUT_FILENO);
  if (err >= 0) dup2(err, STDERR_FILENO);
  closefrom(3);
  std::vector<char*> args, vars;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  for (const std::string& var : env) vars.push_back(const_cast<char*>(var.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  execve(args[0], args.data(), vars.data());
  _exit(127);
}

// Runs `argv` to its end with its output into `log`; its exit status, or -1.
int Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) Exec(argv, env, in, out, out);
  close(out);
  close(in);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The screen's text and colours, row by row, for comparing two screens.
std::string ScreenDump(const VtScreen& screen) {
  std::string dump;
  for (int row = 1; row <= screen.Rows(); ++row) {
    dump += screen.RowText(row) + "|";
    for (int column = 1; column <= screen.Columns(); ++column)
      dump += "0123456789abcdef."[screen.Colour(row, column) < 0 ? 16 : screen.Colour(row, column) & 15];
    dump += "\n";
  }
  return dump;
}

// A program with its standard streams on pipes: what it writes to standard
// output and standard error is read into two logs.
class PipedProgram {
 public:
  PipedProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) Exec(argv, env, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    streams_[0].fd = out[0];
    streams_[1].fd = err[0];
  }
  ~PipedProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseInput();
    for (Stream& stream : streams_)
      if (stream.fd >= 0) close(stream.fd);
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return streams_[0].bytes; }
  const std::string& Errors() const { return streams_[1].bytes; }
  bool OutputEnded() const { return streams_[0].fd < 0 && streams_[1].fd < 0; }

  // Writes `bytes` to its standard input (a few hundred bytes: the pipe
  // takes them at once); whether all were written.
  bool Write(std::string_view bytes) const {
    return input_ >= 0 && write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // The descriptors still open for reading, for one poll over many programs.
  void AddTo(std::vector<pollfd>& fds, std::vector<PipedProgram*>& owners) {
    for (Stream& stream : streams_)
      if (stream.fd >= 0) {
        fds.push_back(pollfd{stream.fd, POLLIN, 0});
        owners.push_back(this);
      }
  }
  // Reads what `fd` holds; at its end, closes it.
  void Read(int fd) {
    for (Stream& stream : streams_) {
      if (stream.fd != fd) continue;
      char buffer[8192];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        stream.bytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fd);
        stream.fd = -1;
      }
    }
  }

  // Its exit status as a shell shows it (128 + N for signal N), or -1 when
  // it has not ended by then.
  int Wait(Clock::time_point deadline) {
    int status = 0;
    while (!reaped_) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else if (Clock::now() > deadline) {
        return -1;
      } else {
        std::this_thread::sleep_for(2ms);
      }
    }
    return status_;
  }

 private:
  struct Stream {
    int fd = -1;
    std::string bytes;
  };
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  int input_ = -1;
  Stream streams_[2];
};

// Reads from all the programs until `done` holds; false at the deadline.
bool PumpUntil(const std::vector<PipedProgram*>& programs, const std::function<bool()>& done,
               Clock::time_point deadline) {
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::vector<pollfd> fds;
    std::vector<PipedProgram*> owners;
    for (PipedProgram* program : programs) program->AddTo(fds, owners);
    if (fds.empty()) return done();
    if (poll(fds.data(), static_cast<nfds_t>(fds.size()), 20) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i)
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) owners[i]->Read(fds[i].fd);
  }
  return true;
}

// Plays `input` through a pipe to the program, to the end of its output and
// its exit.
struct PipeGame {
  std::string output, errors;
  int status = -1;
  std::string missed;  // the step that did not come, with what the login printed; empty when none
};
PipeGame PlayThroughPipe(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& input) {
  PipedProgram program(argv, env);
  PipeGame game;
  if (!program.Started() || !program.Write(input)) return game;
  program.CloseInput();
  const auto deadline = Clock::now() + kStepTimeout;
  const bool ended = PumpUntil({&program}, [&] { return program.OutputEnded(); }, deadline);
  game.status = program.Wait(deadline);
  game.output = program.Output();
  game.errors = program.Errors();
  if (!ended) game.missed = StepMissed("end of the game's output", game.output, game.errors);
  return game;
}

// The final screen a pipe's output draws.
std::string FinalScreen(const std::string& output) {
  VtScreen screen(25, 80);
  screen.Feed(output);
  return ScreenDump(screen);
}

// The processes below this one, by parent: the test is a subreaper, so a
// process whose parent ends (a game whose sshd went away) stays below it.
// Zombies are left out, as ended.
std::map<pid_t, pid_t> LiveParents() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return parents;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + name_end + 1, " %c %d", &state, &parent) != 2 || state == 'Z') continue;
    parents[pid] = static_cast<pid_t>(parent);
  }
  closedir(proc);
  return parents;
}

// The live processes this test started, directly or not, with their names.
std::map<pid_t, std::string> Descendants() {
  const std::map<pid_t, pid_t> parents = LiveParents();
  std::map<pid_t, std::string> found;
  for (const auto& [pid, parent] : parents) {
    pid_t up = parent;
    for (int depth = 0; depth < 64 && up > 1 && up != getpid(); ++depth) {
      const auto next = parents.find(up);
      up = next == parents.end() ? 0 : next->second;
    }
    if (up != getpid()) continue;
    std::error_code error;
    found[pid] = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
  }
  return found;
}

// A process's private dirty memory in kB (Private_Dirty of smaps_rollup), or 0.
long PrivateDirtyKiB(pid_t pid) {
  const std::string rollup = ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup");
  const std::size_t at = rollup.find("Private_Dirty:");
  return at == std::string::npos ? 0 : std::atol(rollup.c_str() + at + 14);
}

// The games running below this test.
int RunningGames() {
  const std::string game = fs::canonical(CHESS_BINARY).string();
  int count = 0;
  for (const auto& [pid, exe] : Descendants()) count += exe.rfind(game, 0) == 0 ? 1 : 0;
  return count;
}

// Reaps this test's ended children that no object waits for (orphans the
// test adopted as a subreaper).
void ReapOrphans() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// A port on 127.0.0.1 that nothing listens on just now.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (probe >= 0) close(probe);
  return port;
}

using chess::testing::ShellQuoted;

// Starts a keeper that removes the test's players' account (its processes
// killed first) and its scratch folder once the test's process is gone,
// however it ends: a test killed by SIGKILL or at its ctest TIMEOUT runs no
// destructor, and would leave the account and its keys behind. The keeper
// is a shell in a session of its own, outside the test's process tree,
// reading a pipe whose other end only this process holds. Returns that end.
int StartKeeper(const std::string& scratch, const std::string& account) {
  std::string script;
  if (!account.empty())
    script += "pkill -KILL -u " + ShellQuoted(account) + "; sleep 0.2; userdel " + ShellQuoted(account) +
              "; groupdel " + ShellQuoted(account) + "; ";
  script += "rm -rf " + ShellQuoted(scratch);
  return chess::testing::StartKeeper(script);
}

// doc/hosting.md's shell commands, each as one line (a line ending in a
// backslash joined to the next), `sudo ` left off.
std::vector<std::string> PageCommands() {
  std::istringstream page(ReadFile(std::string(CHESS_SOURCE_DIR) + "/doc/hosting.md"));
  std::vector<std::string> commands;
  bool in_block = false;
  std::string pending;
  for (std::string line; std::getline(page, line);) {
    line.erase(0, line.find_first_not_of(' '));  // a block in a list is indented
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block && line == "```sh";
      continue;
    }
    if (!in_block) continue;
    pending += line;
    if (!pending.empty() && pending.back() == '\\') {
      pending.back() = ' ';
      continue;
    }
    if (pending.rfind("sudo ", 0) == 0) pending.erase(0, 5);
    if (!pending.empty()) commands.push_back(pending);
    pending.clear();
  }
  return commands;
}

// The page's names and what a test uses in their place.
struct PageNames {
  std::string account;  // for `play`
  std::string home;     // for /var/lib/chess-play
  std::string game;     // for /usr/games/chess
  std::string keys;     // for /etc/ssh/chess-players
};

// The page's first command that begins with `start`, with the test's names
// in place of the page's; empty when the page has none.
std::string PageCommand(const std::string& start, const PageNames& names) {
  for (std::string command : PageCommands()) {
    if (command.rfind(start, 0) != 0) continue;
    for (const auto& [from, to] : {std::pair{std::string("/var/lib/chess-play"), names.home},
                                   std::pair{std::string("/usr/games/chess"), names.game},
                                   std::pair{std::string("/etc/ssh/chess-players"), names.keys}})
      for (std::size_t at = 0; (at = command.find(from, at)) != std::string::npos; at += to.size())
        command.replace(at, from.size(), to);
    // `play` as a word of its own: the account's name.
    std::istringstream words(command);
    std::string replaced;
    for (std::string word; words >> word;) replaced += (replaced.empty() ? "" : " ") + (word == "play" ? names.account : word);
    return replaced;
  }
  return {};
}

// How a test's server differs from the page's: lines of the players' block
// replaced (a short timeout in place of the page's, say).
struct ServerOptions {
  std::vector<std::pair<std::string, std::string>> block_lines;   // the page's line, the line used
  std::vector<std::pair<std::string, std::string>> global_lines;  // the same before the block
};

// The test's own sshd: its keys, configuration, log and PID file in a scratch
// folder, listening on 127.0.0.1 only, every session forced to the game.
// Run as root, it serves a players' account of its own, made by the page's
// commands (a system account named chess-ssh-XXXXXX, its home in the
// scratch folder, the game built here as its login shell) and removed at
// the end; run by another user, it serves that user.
class SshServer {
 public:
  SshServer() = default;
  ~SshServer() {
    Stop();
    RemoveAccount();
    RemoveScratch();
    if (keeper_ >= 0) close(keeper_);  // the keeper ends: nothing is left for it to do
  }
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  // Makes the keys, the account and the configuration and starts sshd; an
  // empty string, or what failed.
  std::string Start(const ServerOptions& options = {});
  // Stops sshd by its PID (SIGTERM, then SIGKILL after five seconds);
  // whether it ended by the SIGTERM.
  bool Stop();
  // Removes the account made for the test, its processes killed first;
  // whether it is gone (true when there was none).
  bool RemoveAccount();
  // Removes the scratch folder; whether it is gone.
  bool RemoveScratch();

  pid_t Pid() const { return pid_; }
  int Port() const { return port_; }
  const std::string& Scratch() const { return scratch_; }
  // The players' account: made for the test (run as root) or the test's own.
  const std::string& User() const { return user_; }
  bool OwnAccount() const { return own_account_; }
  const PageNames& Names() const { return names_; }
  std::vector<std::string> Env() const { return Environment(scratch_ + "/home"); }
  std::string Log() const { return "sshd's log:\n" + ReadFile(scratch_ + "/sshd.log"); }
  // Runs one of the page's commands (the first beginning with `start`) with
  // the test's names, as root runs it; an empty string, or what failed.
  std::string RunPageCommand(const std::string& start) const;

  // The client's command line: `ssh` to the game, with `-tt` when `terminal`,
  // the client's `options`, and `command` as the command asked for
  // (ForceCommand replaces it).
  std::vector<std::string> Client(bool terminal, const std::string& command = "",
                                  const std::vector<std::string>& options = {}) const;

 private:
  std::string MakeKeys();
  std::string MakeAccount();
  std::string WriteConfig(bool penalties_option, const ServerOptions& options);
  std::string Launch();

  std::string scratch_;
  std::string user_;
  bool own_account_ = false;
  PageNames names_;
  int keeper_ = -1;
  int port_ = -1;
  pid_t pid_ = -1;
};

std::string SshServer::Start(const ServerOptions& options) {
  const passwd* account = getpwuid(geteuid());
  if (account == nullptr) return "this user has no account entry, which sshd needs";
  user_ = account->pw_name;
  char folder[] = "/tmp/chess-ssh-test.XXXXXX";
  if (mkdtemp(folder) == nullptr) return "cannot make a scratch folder";
  scratch_ = folder;
  if (geteuid() == 0) {
    // The account's name: chess-ssh- and the scratch folder's six letters,
    // in lower case (as account names are); one not taken.
    std::string name = "chess-ssh-" + scratch_.substr(scratch_.size() - 6);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return std::isalnum(ch) || ch == '-' ? std::tolower(ch) : 'x'; });
    if (getpwnam(name.c_str()) != nullptr) return "the account " + name + " exists already";
    user_ = name;
    own_account_ = true;
  }
  // The keeper first, so that nothing made from here on outlives the test.
  keeper_ = StartKeeper(scratch_, own_account_ ? user_ : "");
  if (keeper_ < 0) return "cannot start the keeper of the scratch folder";
  fs::create_directory(scratch_ + "/home");
  names_ = PageNames{user_, scratch_ + "/play-home", fs::canonical(CHESS_BINARY).string(),
                     scratch_ + "/authorized_keys"};
  // sshd started by root separates its privileges into an empty folder,
  // /run/sshd, which the ssh service makes at each start; made here as the
  // service makes it, when missing, and left (other servers may use it).
  if (geteuid() == 0 && mkdir("/run/sshd", 0755) != 0 && errno != EEXIST)
    return "cannot make sshd's folder /run/sshd";
  if (std::string error = MakeKeys(); !error.empty()) return error;
  if (own_account_)
    if (std::string error = MakeAccount(); !error.empty()) return error;
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    if (port_ < 0) return "no free port on 127.0.0.1";
    // PerSourcePenalties (OpenSSH 9.8 and later) would slow down a source
    // that many clients share; older servers refuse the option.
    std::string error = WriteConfig(true, options);
    if (error.empty() && Run({kSshd, "-t", "-f", scratch_ + "/sshd_config"}, Env(), scratch_ + "/check.log") != 0)
      error = WriteConfig(false, options);
    if (!error.empty()) return error;
    error = Launch();
    // A port taken between the probe and sshd's bind is tried again.
    if (error != "port taken") return error;
  }
  return "five ports in a row were taken";
}

std::string SshServer::RunPageCommand(const std::string& start) const {
  const std::string command = PageCommand(start, names_);
  if (command.empty()) return "doc/hosting.md has no command beginning with `" + start + "`";
  const std::string log = scratch_ + "/page-commands.log";
  const std::size_t before = ReadFile(log).size();
  if (Run({"/bin/sh", "-c", command}, Env(), log) != 0)
    return "the page's command failed: " + command + "\n" + ReadFile(log).substr(before);
  return {};
}

// The players' account as the page makes it, with the test's names: the
// account, its home that it may not write, then the players' keys file.
std::string SshServer::MakeAccount() {
  for (const char* start : {"adduser --system", "chown root:root /var/lib/chess-play"})
    if (std::string error = RunPageCommand(start); !error.empty()) return error;
  const passwd* made = getpwnam(user_.c_str());
  if (made == nullptr) return "the page's adduser made no account " + user_;
  if (made->pw_shell != names_.game) return std::string("the account's shell is ") + made->pw_shell;
  // The account reaches its home and its keys through the scratch folder.
  chmod(scratch_.c_str(), 0711);
  return {};
}

std::string SshServer::MakeKeys() {
  for (const char* key : {"host_key", "client_key"})
    if (Run({kSshKeygen, "-q", "-t", "ed25519", "-N", "", "-C", "", "-f", scratch_ + "/" + key}, Env(),
            scratch_ + "/keygen.log") != 0)
      return "ssh-keygen failed: " + ReadFile(scratch_ + "/keygen.log");
  // The players' keys file: made by the page's command when root can run
  // it (owner root, mode 0644), then the client's key added as the page adds
  // a player's.
  if (geteuid() == 0) {
    if (std::string error = RunPageCommand("install "); !error.empty()) return error;
    struct stat made {};
    if (stat(names_.keys.c_str(), &made) != 0 || made.st_uid != 0 || (made.st_mode & 07777) != 0644)
      return "the page's command did not make " + names_.keys + " root's with mode 0644";
  }
  std::ofstream keys(names_.keys, std::ios::app);
  keys << ReadFile(scratch_ + "/client_key.pub");
  return keys ? "" : "cannot write the players' keys";
}

// The players' Match block as doc/hosting.md gives it, for this server: the
// test's account in place of `play`, the game built here in place of the
// installed one, and the test's client key as the players' keys. Empty when
// the page has no such block.
std::string HostingBlock(const std::string& user, const std::string& game, const std::string& keys) {
  std::istringstream page(ReadFile(std::string(CHESS_SOURCE_DIR) + "/doc/hosting.md"));
  std::string block;
  for (std::string line; std::getline(page, line);) {
    if (block.empty() && line != "Match User play") continue;
    if (line.rfind("```", 0) == 0) break;
    block += line + "\n";
  }
  const auto replace = [&block](const std::string& from, const std::string& to) {
    const std::size_t at = block.find(from);
    if (at == std::string::npos) return false;
    block.replace(at, from.size(), to);
    return true;
  };
  const bool whole = replace("Match User play", "Match User " + user) &&
                     replace("ForceCommand /usr/games/chess", "ForceCommand '" + game + "'") &&
                     replace("AuthorizedKeysFile /etc/ssh/chess-players", "AuthorizedKeysFile " + keys);
  return whole ? block : "";
}

// The lines doc/hosting.md puts before the players' Match block, in the
// same file: options for every account (comments and blank lines left out).
std::string HostingGlobal() {
  std::istringstream page(ReadFile(std::string(CHESS_SOURCE_DIR) + "/doc/hosting.md"));
  std::string block;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind("```", 0) == 0) {
      block.clear();
      continue;
    }
    if (line == "Match User play") return block;
    if (!line.empty() && line[0] != '#') block += line + "\n";
  }
  return {};
}

std::string SshServer::WriteConfig(bool penalties_option, const ServerOptions& options) {
  const std::string game = fs::canonical(CHESS_BINARY).string();
  if (game.find('\'') != std::string::npos) return "the game's path holds a quote: " + game;
  std::string players = HostingBlock(user_, game, names_.keys);
  if (players.empty()) return "doc/hosting.md has no Match block for play as this test reads it";
  for (const auto& [from, to] : options.block_lines) {
    const std::size_t at = players.find("\t" + from + "\n");
    if (at == std::string::npos) return "the page's Match block has no line " + from;
    players.replace(at + 1, from.size(), to);
  }
  std::string global = HostingGlobal();
  for (const auto& [from, to] : options.global_lines) {
    const std::size_t at = ("\n" + global).find("\n" + from + "\n");
    if (at == std::string::npos) return "the page's lines before the Match block have no line " + from;
    global.replace(at, from.size(), to);
  }
  std::ofstream config(scratch_ + "/sshd_config");
  config << "ListenAddress 127.0.0.1\nPort " << port_ << "\nHostKey " << scratch_ << "/host_key\nPidFile "
         << scratch_ << "/sshd.pid\n"
         // The scratch folder lies in /tmp, which every user may write.
         << "StrictModes no\nPermitUserEnvironment no\nPrintMotd no\nPrintLastLog no\n"
         // Run by root, the account's login goes through PAM as on a Debian
         // server (whose main configuration says UsePAM yes); another user's
         // sshd cannot use PAM.
         << "UsePAM " << (own_account_ ? "yes" : "no") << "\n"
         << "MaxStartups 200\nLogLevel VERBOSE\n" << (penalties_option ? "PerSourcePenalties no\n" : "")
         // Offered to every account, as Debian's main configuration offers it.
         << "Subsystem sftp internal-sftp\n"
         << "# The lines of doc/hosting.md's file before the players' block.\n"
         << global
         << "# The players' block of doc/hosting.md.\n"
         << players;
  config.close();
  std::ofstream known(scratch_ + "/known_hosts");
  known << "[127.0.0.1]:" << port_ << " " << ReadFile(scratch_ + "/host_key.pub");
  return config && known ? "" : "cannot write the configuration";
}

std::string SshServer::Launch() {
  const std::string log = scratch_ + "/sshd.log";
  fs::remove(log);
  const int out = open((scratch_ + "/sshd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) Exec({kSshd, "-D", "-f", scratch_ + "/sshd_config", "-E", log}, Env(), in, out, out);
  close(out);
  close(in);
  if (pid_ < 0) return "cannot fork";
  const std::string listening = "Server listening on 127.0.0.1 port " + std::to_string(port_) + ".";
  const auto deadline = Clock::now() + kStepTimeout;
  for (;;) {
    if (ReadFile(log).find(listening) != std::string::npos) return {};
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      const std::string said = ReadFile(log) + ReadFile(scratch_ + "/sshd.out");
      return said.find("Address already in use") != std::string::npos ? "port taken" : "sshd ended: " + said;
    }
    if (Clock::now() > deadline) return "sshd did not listen in time: " + ReadFile(log);
    std::this_thread::sleep_for(5ms);
  }
}

bool SshServer::Stop() {
  if (pid_ <= 0) return true;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + 5s;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0 && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
  const bool ended = Clock::now() < deadline;
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  return ended;
}

bool SshServer::RemoveAccount() {
  if (!own_account_) return true;
  // The account's processes (a game that outlived its session) end first:
  // userdel refuses an account that still runs something.
  const std::string log = scratch_ + "/account-removal.log";
  Run({"/usr/bin/pkill", "-KILL", "-u", user_}, Env(), log);
  for (int attempt = 0; attempt < 50 && getpwnam(user_.c_str()) != nullptr; ++attempt) {
    if (Run({"/usr/sbin/userdel", user_}, Env(), log) != 0) std::this_thread::sleep_for(20ms);
  }
  if (getgrnam(user_.c_str()) != nullptr) Run({"/usr/sbin/groupdel", user_}, Env(), log);
  const bool gone = getpwnam(user_.c_str()) == nullptr && getgrnam(user_.c_str()) == nullptr;
  if (gone) own_account_ = false;
  return gone;
}

bool SshServer::RemoveScratch() {
  if (scratch_.empty()) return true;
  std::error_code error;
  fs::remove_all(scratch_, error);
  const bool gone = !fs::exists(scratch_);
  scratch_.clear();
  return gone;
}

std::vector<std::string> SshServer::Client(bool terminal, const std::string& command,
                                           const std::vector<std::string>& options) const {
  std::vector<std::string> argv = {kSsh,
                                   "-F", "/dev/null",
                                   "-o", "BatchMode=yes",
                                   "-o", "IdentitiesOnly=yes",
                                   "-o", "IdentityFile=" + scratch_ + "/client_key",
                                   "-o", "UserKnownHostsFile=" + scratch_ + "/known_hosts",
                                   "-o", "GlobalKnownHostsFile=/dev/null",
                                   "-o", "StrictHostKeyChecking=yes",
                                   "-o", "LogLevel=ERROR",
                                   "-o", "ConnectTimeout=60",
                                   "-p", std::to_string(port_)};
  if (terminal) argv.push_back("-tt");
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(user_ + "@127.0.0.1");
  if (!command.empty()) argv.push_back(command);
  return argv;
}

class Ssh : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {kSshd, kSsh, kSshKeygen})
      if (access(program, X_OK) != 0)
        GTEST_SKIP() << program << " is not installed (Debian's openssh-server and openssh-client): "
                     << "the game is not tested over ssh";
    // Orphans of the server's processes come to this process, so that the
    // test sees every process it started, to the last.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string error = server_.Start(Options());
    ASSERT_EQ(error, "") << server_.Log();
  }
  // How this fixture's server differs from the page's.
  virtual ServerOptions Options() const { return {}; }

  // The server stopped by its PID, then nothing of it left: no process
  // below the test (after a moment for sessions that are closing), no
  // account made for it and no scratch folder.
  void TearDown() override {
    if (server_.Pid() <= 0) return;
    const auto deadline = Clock::now() + 5s;
    while (Descendants().size() > 1 && Clock::now() < deadline) {  // more than sshd itself
      ReapOrphans();
      std::this_thread::sleep_for(5ms);
    }
    const std::string log = server_.Log();
    EXPECT_TRUE(server_.Stop()) << "sshd did not end on SIGTERM";
    std::map<pid_t, std::string> left = Descendants();
    while (!left.empty() && Clock::now() < deadline + 5s) {
      ReapOrphans();
      std::this_thread::sleep_for(5ms);
      left = Descendants();
    }
    ReapOrphans();
    for (const auto& [pid, exe] : left) ADD_FAILURE() << "left running: " << pid << " " << exe;
    const std::string account = server_.User();
    EXPECT_TRUE(server_.RemoveAccount()) << "the account " << account << " is left";
    EXPECT_TRUE(server_.RemoveScratch());
    if (HasFailure()) std::cerr << log;
  }

  // sshd run by another user than root gives no session a terminal: it may
  // not write the login records, and ends such a session at once.
  void SkipUnlessTerminals() {
    if (geteuid() != 0)
      GTEST_SKIP() << "sshd run by a user other than root gives no session a terminal (it may not write the "
                   << "login records): the tests on a terminal run as root only, as in CI";
  }

  void KillClientMidGame(bool terminal);

  // A game played on the test's own pseudo-terminal, by `argv`.
  static std::unique_ptr<PtySession> OnTerminal(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& env) {
    return std::make_unique<PtySession>(25, 80, [argv, env] { Exec(argv, env, -1, -1, -1); });
  }

  SshServer server_;
};

// Whether the screen shows Black's prompt, empty, under White's move of full
// move `number`.
bool AtPrompt(const VtScreen& screen, int number) {
  const std::string move_line = " " + std::to_string(number) + " .";
  return screen.RowText(chess::kMoveLineRow).rfind(move_line, 0) == 0 &&
         screen.RowText(chess::kPromptRow) == chess::testing::PromptRow("") &&
         screen.CursorRow() == chess::kPromptRow;
}

// Through `ssh -tt` on a pseudo-terminal the game plays as it does on a
// terminal of its own: after each of Black's moves, White's answer and the
// whole board, every character and colour, are those of the game played
// here; Ctrl-D ends it with its status for the end of input.
TEST_F(Ssh, PlaysOnATerminalThroughSshTT) {
  SkipUnlessTerminals();
  if (IsSkipped()) return;
  auto remote = OnTerminal(server_.Client(true), server_.Env());
  auto local = OnTerminal({CHESS_BINARY}, server_.Env());
  ASSERT_TRUE(remote->Started() && local->Started());
  // Black's moves, each legal where it is typed; White answers each.
  const std::vector<std::string> moves = {"e7e5", "b8c6", "g8f6", "f8c5"};
  for (int number = 1; number <= static_cast<int>(moves.size()) + 1; ++number) {
    if (number > 1) {
      const std::string line = moves[static_cast<std::size_t>(number - 2)] + "\r";
      ASSERT_TRUE(remote->Type(line) && local->Type(line));
    }
    ASSERT_TRUE(local->WaitUntil([&] { return AtPrompt(local->Screen(), number); }, kStepTimeout))
        << local->Transcript();
    ASSERT_TRUE(remote->WaitUntil([&] { return AtPrompt(remote->Screen(), number); }, kStepTimeout))
        << remote->Transcript() << server_.Log();
    EXPECT_EQ(ScreenDump(remote->Screen()), ScreenDump(local->Screen())) << "at move " << number;
  }
  ASSERT_TRUE(remote->Type("\x04"));
  EXPECT_EQ(remote->WaitForExit(kStepTimeout, true), chess::console::kExitEndOfInput) << remote->Transcript();
  EXPECT_NE(remote->Bytes().find("end of input"), std::string::npos) << remote->Transcript();
}

// Without a terminal (no -t, standard input a pipe) the game plays through
// the pipe: the same final screen, reason and status as the game given the
// same pipe here.
TEST_F(Ssh, PlaysThroughAPipeWithoutATerminal) {
  const std::string input = "e7e5\nb8c6\nzz\ng8f6\n";
  const PipeGame remote = PlayThroughPipe(server_.Client(false), server_.Env(), input);
  const PipeGame local = PlayThroughPipe({CHESS_BINARY}, server_.Env(), input);
  EXPECT_EQ(local.status, chess::console::kExitEndOfInput);
  EXPECT_EQ(remote.missed, "") << server_.Log();
  EXPECT_EQ(remote.status, local.status) << remote.errors << server_.Log();
  EXPECT_EQ(FinalScreen(remote.output), FinalScreen(local.output));
  EXPECT_NE(remote.output.find("F3E5"), std::string::npos);
  // ssh adds a line of its own (no terminal to give), then the game's reason.
  EXPECT_NE(remote.errors.find(local.errors), std::string::npos) << remote.errors;
}

// A command or a subsystem asked for is not run: ForceCommand starts the game
// instead, and what would be the shell's input is Black's lines.
TEST_F(Ssh, ACommandAskedForStillGetsTheGame) {
  struct Case {
    std::vector<std::string> options;
    std::string command;
  };
  const std::vector<Case> cases = {
      {{}, "/bin/sh"},
      {{}, "/bin/sh -c 'echo shell-$((6*7))'"},
      {{}, "exec /bin/bash -i"},
      {{"-s"}, "sftp"},  // the file-transfer subsystem
  };
  for (const Case& c : cases) {
    const std::string input = "echo shell-$((6*7))\ne7e5\n";
    const PipeGame remote = PlayThroughPipe(server_.Client(false, c.command, c.options), server_.Env(), input);
    EXPECT_EQ(remote.missed, "") << c.command;
    EXPECT_EQ(remote.status, chess::console::kExitEndOfInput) << c.command << ": " << remote.errors;
    EXPECT_EQ(remote.output.find("shell-42"), std::string::npos) << c.command;
    EXPECT_NE(remote.output.find("G1F3"), std::string::npos) << c.command;
    EXPECT_NE(remote.output.find("F3E5"), std::string::npos) << c.command;
  }
}

// A connection to 127.0.0.1's `port`, or -1.
int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// No forwarding: a port the client asks the server to listen on is refused,
// and a connection through a port the client forwards to the server's own
// sshd is closed without a byte from it (forwarded, it would greet with its
// "SSH-2.0-" line).
TEST_F(Ssh, ForwardingIsRefused) {
  PipedProgram remote(server_.Client(false, "", {"-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:127.0.0.1:22"}),
                      server_.Env());
  EXPECT_EQ(remote.Wait(Clock::now() + kStepTimeout), 255) << "the server took a remote forward";
  PumpUntil({&remote}, [&] { return remote.OutputEnded(); }, Clock::now() + kStepTimeout);
  EXPECT_NE(remote.Errors().find("forwarding failed"), std::string::npos) << remote.Errors();

  const int local_port = FreePort();
  const std::string forward = std::to_string(local_port) + ":127.0.0.1:" + std::to_string(server_.Port());
  PipedProgram local(server_.Client(false, "", {"-N", "-o", "ExitOnForwardFailure=yes", "-L", forward}),
                     server_.Env());
  int connection = -1;
  const auto deadline = Clock::now() + kStepTimeout;
  while ((connection = ConnectTo(local_port)) < 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_GE(connection, 0) << "the client never listened on its forwarded port";
  std::string received;
  pollfd ready{connection, POLLIN, 0};
  char buffer[256];
  ssize_t n = 1;
  while (n > 0 && Clock::now() < deadline && poll(&ready, 1, 100) >= 0)
    if ((ready.revents & (POLLIN | POLLHUP)) != 0 && (n = read(connection, buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(n));
  close(connection);
  EXPECT_EQ(n, 0) << "the forwarded connection stayed open";
  EXPECT_EQ(received.find("SSH-2.0-"), std::string::npos) << "the server forwarded the connection";
  kill(local.Pid(), SIGTERM);
  local.Wait(Clock::now() + kStepTimeout);
}

// The client killed in the middle of a game leaves no game process a second
// later.
void Ssh::KillClientMidGame(bool terminal) {
  std::unique_ptr<PtySession> on_terminal;
  std::unique_ptr<PipedProgram> piped;
  if (terminal) {
    on_terminal = OnTerminal(server_.Client(true), server_.Env());
    ASSERT_TRUE(on_terminal->WaitUntil([&] { return AtPrompt(on_terminal->Screen(), 1); }, kStepTimeout))
        << on_terminal->Transcript() << server_.Log();
  } else {
    piped = std::make_unique<PipedProgram>(server_.Client(false), server_.Env());
    ASSERT_TRUE(piped->Write("e7e5\n"));
    ASSERT_TRUE(PumpUntil({piped.get()}, [&] { return piped->Output().find("F3E5") != std::string::npos; },
                          Clock::now() + kStepTimeout))
        << StepMissed("answer F3E5 to e7e5", piped->Output(), piped->Errors()) << server_.Log();
  }
  ASSERT_EQ(RunningGames(), 1);
  const auto killed = Clock::now();
  kill(terminal ? on_terminal->Pid() : piped->Pid(), SIGKILL);
  // The client reaped by its owner first, so that no other wait takes it.
  if (terminal) {
    on_terminal->WaitForExit(kStepTimeout, false);
  } else {
    piped->Wait(Clock::now() + kStepTimeout);
  }
  while (RunningGames() > 0 && Clock::now() < killed + 5s) {
    ReapOrphans();
    std::this_thread::sleep_for(1ms);
  }
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
  std::cout << (terminal ? "on a terminal" : "through a pipe") << ": no game process " << after.count()
            << " ms after the client was killed\n";
  EXPECT_LT(after, 1000ms);
}

TEST_F(Ssh, KillingTheClientOnATerminalEndsTheGameWithinASecond) {
  SkipUnlessTerminals();
  if (IsSkipped()) return;
  KillClientMidGame(true);
}

TEST_F(Ssh, KillingTheClientOfAPipeEndsTheGameWithinASecond) { KillClientMidGame(false); }

// Fifty players connect at once; once every one has its first screen, fifty
// games run side by side; then each plays its own moves, and each ends with
// the screen and status that the same moves give the game played here.
TEST_F(Ssh, FiftyPlayersAtOnceEachGetTheirOwnGame) {
  constexpr int kPlayers = 50;
  std::vector<std::string> inputs;
  std::vector<std::unique_ptr<PipedProgram>> players;
  std::vector<PipedProgram*> all;
  const auto start = Clock::now();
  for (int player = 0; player < kPlayers; ++player) {
    std::vector<std::string> moves = kBlackMoves;
    std::shuffle(moves.begin(), moves.end(), std::mt19937(static_cast<unsigned>(player + 1)));
    std::string input;
    for (std::size_t i = 0; i < 24; ++i) input += moves[i] + "\n";
    inputs.push_back(input);
    players.push_back(std::make_unique<PipedProgram>(server_.Client(false), server_.Env()));
    ASSERT_TRUE(players.back()->Started());
    all.push_back(players.back().get());
  }
  const auto first_screens = [&] {
    return std::all_of(all.begin(), all.end(), [](const PipedProgram* p) { return p->Output().find("G1F3") != std::string::npos; });
  };
  // The first player still waiting, for the message of a wait that ran out.
  const auto waiting = [&](const std::function<bool(const PipedProgram*)>& done, const std::string& step) {
    for (std::size_t player = 0; player < all.size(); ++player)
      if (!done(all[player]))
        return "player " + std::to_string(player) + ": " + StepMissed(step, all[player]->Output(), all[player]->Errors());
    return std::string();
  };
  ASSERT_TRUE(PumpUntil(all, first_screens, Clock::now() + kStepTimeout))
      << waiting([](const PipedProgram* p) { return p->Output().find("G1F3") != std::string::npos; }, "first screen")
      << server_.Log();
  const auto connected = Clock::now();
  EXPECT_EQ(RunningGames(), kPlayers);
  // What the players cost the host: the games' private memory and that of
  // sshd's processes for their sessions (the listener left out).
  long games_kib = 0, sessions_kib = 0;
  const std::string game = fs::canonical(CHESS_BINARY).string();
  for (const auto& [pid, exe] : Descendants()) {
    if (exe.rfind(game, 0) == 0) games_kib += PrivateDirtyKiB(pid);
    if (exe == kSshd && pid != server_.Pid()) sessions_kib += PrivateDirtyKiB(pid);
  }
  for (int player = 0; player < kPlayers; ++player) {
    ASSERT_TRUE(players[static_cast<std::size_t>(player)]->Write(inputs[static_cast<std::size_t>(player)]));
    players[static_cast<std::size_t>(player)]->CloseInput();
  }
  const auto ended = [&] { return std::all_of(all.begin(), all.end(), [](const PipedProgram* p) { return p->OutputEnded(); }); };
  ASSERT_TRUE(PumpUntil(all, ended, Clock::now() + kStepTimeout))
      << waiting([](const PipedProgram* p) { return p->OutputEnded(); }, "end of the game's output") << server_.Log();
  const auto finished = Clock::now();
  std::set<std::string> distinct;
  for (int player = 0; player < kPlayers; ++player) {
    PipedProgram& remote = *players[static_cast<std::size_t>(player)];
    const PipeGame local = PlayThroughPipe({CHESS_BINARY}, server_.Env(), inputs[static_cast<std::size_t>(player)]);
    EXPECT_EQ(remote.Wait(Clock::now() + kStepTimeout), local.status) << "player " << player << ": " << remote.Errors();
    const std::string screen = FinalScreen(remote.Output());
    EXPECT_EQ(screen, FinalScreen(local.output)) << "player " << player;
    distinct.insert(screen);
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPlayers)) << "the players' games are not all different";
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::cout << kPlayers << " players: all connected and shown their first screen in " << ms(connected - start)
            << " ms, all games played to their end " << ms(finished - connected) << " ms later; private memory "
            << games_kib / kPlayers << " kB a game, " << sessions_kib / kPlayers << " kB a session's sshd\n";
}

// What the page's sshd configuration gives a player's login, as `sshd -T`
// shows it, and that it gives another account none of it.
TEST_F(Ssh, TheConfigurationAppliesToThePlayersAccountOnly) {
  const auto effective = [&](const std::string& user) {
    const std::string log = server_.Scratch() + "/effective-" + user + ".log";
    EXPECT_EQ(::Run({kSshd, "-T", "-f", server_.Scratch() + "/sshd_config", "-C",
                   "user=" + user + ",host=example.org,addr=192.0.2.1"},
                  server_.Env(), log),
              0)
        << ReadFile(log);
    std::map<std::string, std::string> options;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t space = line.find(' ');
      if (space != std::string::npos) options[line.substr(0, space)] = line.substr(space + 1);
    }
    return options;
  };
  std::map<std::string, std::string> player = effective(server_.User());
  EXPECT_EQ(player["forcecommand"], "'" + server_.Names().game + "'");
  EXPECT_EQ(player["disableforwarding"], "yes");
  EXPECT_EQ(player["permituserrc"], "no");
  EXPECT_EQ(player["maxsessions"], "1");
  EXPECT_EQ(player["unusedconnectiontimeout"], "10");
  EXPECT_EQ(player["channeltimeout"], "session:*=30m");
  EXPECT_EQ(player["passwordauthentication"], "no");
  std::map<std::string, std::string> other = effective("someone-else");
  EXPECT_EQ(other["forcecommand"], "none");
  EXPECT_EQ(other["unusedconnectiontimeout"], "none");
}

// The page's limits per process (address space, processor time) leave the
// game room to play: the same game, screen and status as without them.
TEST_F(Ssh, TheGamePlaysUnderThePagesLimits) {
  if (IsSkipped()) return;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit the page's limit on address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit the page's limit on address space";
#endif
#endif
  std::istringstream page(ReadFile(std::string(CHESS_SOURCE_DIR) + "/doc/hosting.md"));
  std::map<std::string, std::string> limits;  // "as", "soft cpu", "hard cpu"
  for (std::string line; std::getline(page, line);) {
    std::istringstream words(line);
    std::string user, type, item, value;
    if (!(words >> user >> type >> item >> value) || user != "play") continue;
    limits[type == "-" ? item : type + " " + item] = value;
  }
  ASSERT_TRUE(limits.count("as") && limits.count("soft cpu") && limits.count("hard cpu"))
      << "doc/hosting.md's limits for play are not as this test reads them";
  const long minutes_soft = std::atol(limits["soft cpu"].c_str()), minutes_hard = std::atol(limits["hard cpu"].c_str());
  const std::vector<std::string> limited = {
      "/usr/bin/prlimit", "--as=" + std::to_string(std::atol(limits["as"].c_str()) * 1024),
      "--cpu=" + std::to_string(minutes_soft * 60) + ":" + std::to_string(minutes_hard * 60), "--", CHESS_BINARY};
  std::string input;
  for (std::size_t i = 0; i < 24; ++i) input += kBlackMoves[i] + "\n";
  const PipeGame under_limits = PlayThroughPipe(limited, server_.Env(), input);
  const PipeGame free = PlayThroughPipe({CHESS_BINARY}, server_.Env(), input);
  EXPECT_EQ(under_limits.status, free.status) << under_limits.errors;
  EXPECT_EQ(FinalScreen(under_limits.output), FinalScreen(free.output));
}

// Runs each of `commands` (su's forms) as an ordinary local user, nobody,
// all at once (each refusal takes PAM's delay of seconds), with Black's
// lines after a shell's line as its input; their games, in order.
std::vector<PipeGame> AsOrdinaryUser(const std::vector<std::vector<std::string>>& commands,
                                     const std::vector<std::string>& env) {
  std::vector<std::unique_ptr<PipedProgram>> programs;
  std::vector<PipedProgram*> all;
  for (const std::vector<std::string>& command : commands) {
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.insert(argv.end(), command.begin(), command.end());
    programs.push_back(std::make_unique<PipedProgram>(argv, env));
    programs.back()->Write("echo shell-$((6*7))\ne7e5\n");
    programs.back()->CloseInput();
    all.push_back(programs.back().get());
  }
  const auto deadline = Clock::now() + kStepTimeout;
  PumpUntil(all, [&] { return std::all_of(all.begin(), all.end(), [](const PipedProgram* p) { return p->OutputEnded(); }); },
            deadline);
  std::vector<PipeGame> games;
  for (PipedProgram* program : all) {
    PipeGame game;
    game.status = program->Wait(deadline);
    game.output = program->Output();
    game.errors = program->Errors();
    if (!program->OutputEnded()) game.missed = StepMissed("end of su's output", game.output, game.errors);
    games.push_back(game);
  }
  return games;
}

// The ways a local user may try to become the players' account.
std::vector<std::vector<std::string>> SuCommands(const std::string& account) {
  return {{"/usr/bin/su", account},
          {"/usr/bin/su", "-", account},
          {"/usr/bin/su", "-s", "/bin/bash", account},
          {"/usr/bin/su", "-l", "-s", "/bin/bash", account},
          {"/usr/bin/su", account, "-c", "echo shell-$((6*7))"},
          {"/usr/bin/su", "-s", "/bin/sh", account, "-c", "echo shell-$((6*7))"}};
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// With the keys-only account (its password locked), an ordinary user's su
// to it is refused, whatever shell or command it asks for.
TEST_F(Ssh, SuToTheLockedAccountIsRefused) {
  if (!server_.OwnAccount()) GTEST_SKIP() << "making the players' account of the test needs root";
  const std::vector<std::vector<std::string>> commands = SuCommands(server_.User());
  const std::vector<PipeGame> games = AsOrdinaryUser(commands, server_.Env());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::vector<std::string>& su = commands[i];
    const PipeGame& tried = games[i];
    EXPECT_EQ(tried.missed, "") << Joined(su);
    EXPECT_EQ(tried.status, 1) << Joined(su) << ": " << tried.errors;
    EXPECT_NE(tried.errors.find("Authentication failure"), std::string::npos) << Joined(su) << ": " << tried.errors;
    EXPECT_EQ(tried.output.find("shell-42"), std::string::npos) << Joined(su);
  }
}

// The open server: the account's password emptied by the page's command and
// the page's two lines that let sshd take it.
class SshOpenServer : public Ssh {
 protected:
  ServerOptions Options() const override {
    return {{{"PasswordAuthentication no", "PasswordAuthentication yes"},
             {"KbdInteractiveAuthentication no", "PermitEmptyPasswords yes"}},
            {}};
  }
  void SetUp() override {
    Ssh::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!server_.OwnAccount()) GTEST_SKIP() << "making the players' account of the test needs root";
    ASSERT_EQ(server_.RunPageCommand("passwd -d"), "");
  }
};

// An ordinary user's su to the open account succeeds, and gives the game:
// a shell asked for with -s is refused as the account's shell is not in
// /etc/shells, and a command is only the game's arguments, which it ignores.
TEST_F(SshOpenServer, SuGivesTheGameAndNoShell) {
  const std::vector<std::vector<std::string>> commands = SuCommands(server_.User());
  const std::vector<PipeGame> games = AsOrdinaryUser(commands, server_.Env());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::vector<std::string>& su = commands[i];
    const PipeGame& tried = games[i];
    EXPECT_EQ(tried.missed, "") << Joined(su);
    EXPECT_EQ(tried.status, chess::console::kExitEndOfInput) << Joined(su) << ": " << tried.errors;
    EXPECT_EQ(tried.output.find("shell-42"), std::string::npos) << Joined(su);
    EXPECT_NE(tried.output.find("F3E5"), std::string::npos) << Joined(su) << ": " << tried.errors;
    if (std::find(su.begin(), su.end(), "-s") != su.end()) {
      EXPECT_NE(tried.errors.find("using restricted shell"), std::string::npos) << Joined(su) << ": " << tried.errors;
    }
  }
}

// Over ssh without a key, the open account logs in with nothing asked and
// gets the game, whatever command the client asks for.
TEST_F(SshOpenServer, ALoginWithoutAKeyGetsTheGame) {
  for (const std::string command : {"", "/bin/sh -c 'echo shell-$((6*7))'"}) {
    const PipeGame remote = PlayThroughPipe(
        server_.Client(false, command, {"-o", "PubkeyAuthentication=no", "-o", "PreferredAuthentications=none,password"}),
        server_.Env(), "echo shell-$((6*7))\ne7e5\n");
    EXPECT_EQ(remote.missed, "") << server_.Log();
    EXPECT_EQ(remote.status, chess::console::kExitEndOfInput) << command << ": " << remote.errors << server_.Log();
    EXPECT_EQ(remote.output.find("shell-42"), std::string::npos) << command;
    EXPECT_NE(remote.output.find("F3E5"), std::string::npos) << command << ": " << remote.errors;
  }
}

// The page's timeouts made short: a held connection and an idle game are
// ended within seconds, a game being played is not.
class SshTimeouts : public Ssh {
 protected:
  ServerOptions Options() const override {
    return {{{"UnusedConnectionTimeout 10s", "UnusedConnectionTimeout 2s"}},
            {{"ChannelTimeout session:*=30m", "ChannelTimeout session:*=3s"}}};
  }
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
};

// `ssh -N` logs in and opens no session: closed by the server once the
// unused-connection timeout has passed, not before.
TEST_F(SshTimeouts, AConnectionWithNoSessionIsClosed) {
  const auto start = Clock::now();
  PipedProgram held(server_.Client(false, "", {"-N"}), server_.Env());
  ASSERT_TRUE(held.Started());
  const int status = held.Wait(Clock::now() + kStepTimeout);
  const auto after = Clock::now() - start;
  PumpUntil({&held}, [&] { return held.OutputEnded(); }, Clock::now() + 5s);
  EXPECT_EQ(status, 255) << StepMissed("end of the held connection", held.Output(), held.Errors()) << server_.Log();
  EXPECT_GE(after, 2s);
  std::cout << "ssh -N with UnusedConnectionTimeout 2s: closed " << Seconds(after) << " s after its start\n";
}

// Games left at their prompt, on a terminal and through a pipe, end once
// their session has carried nothing for the channel timeout (3 s here); a
// game whose player types a line every 1.5 s outlasts both that and the
// unused-connection timeout, and plays on.
TEST_F(SshTimeouts, AnIdleGameEndsAndAPlayedOneLasts) {
  SkipUnlessTerminals();
  if (IsSkipped()) return;
  auto idle_terminal = OnTerminal(server_.Client(true), server_.Env());
  PipedProgram idle_pipe(server_.Client(false), server_.Env());
  PipedProgram played(server_.Client(false), server_.Env());
  ASSERT_TRUE(idle_terminal->WaitUntil([&] { return AtPrompt(idle_terminal->Screen(), 1); }, kStepTimeout))
      << StepMissed("first screen on a terminal", idle_terminal->Transcript(), "") << server_.Log();
  ASSERT_TRUE(PumpUntil({&idle_pipe, &played},
                        [&] { return idle_pipe.Output().find("G1F3") != std::string::npos &&
                                     played.Output().find("G1F3") != std::string::npos; },
                        Clock::now() + kStepTimeout))
      << StepMissed("first screen through a pipe", idle_pipe.Output() + played.Output(),
                    idle_pipe.Errors() + played.Errors());
  const auto shown = Clock::now();
  const Clock::time_point never{};
  Clock::time_point terminal_ended = never, pipe_ended = never;
  std::size_t line = 0;
  auto next_line = shown + 1500ms;
  while (Clock::now() < shown + 20s && (terminal_ended == never || pipe_ended == never || Clock::now() < shown + 5s)) {
    idle_terminal->Pump(10);
    PumpUntil({&idle_pipe, &played}, [] { return false; }, Clock::now() + 10ms);
    if (terminal_ended == never && idle_terminal->WaitForExit(0ms, false) >= 0) terminal_ended = Clock::now();
    if (pipe_ended == never && idle_pipe.OutputEnded()) pipe_ended = Clock::now();
    if (Clock::now() > next_line) {
      EXPECT_TRUE(played.Write(kBlackMoves[line++ % kBlackMoves.size()] + "\n")) << "the played game was closed";
      next_line += 1500ms;
    }
  }
  ASSERT_NE(terminal_ended, never) << "the idle game on a terminal lasted 20 s: " << server_.Log();
  ASSERT_NE(pipe_ended, never) << "the idle game through a pipe lasted 20 s: " << server_.Log();
  // Its last screen came just before `shown`: the timeout runs from there.
  EXPECT_GE(terminal_ended - shown, 2s);
  EXPECT_GE(pipe_ended - shown, 2s);
  // The idle games ended with their sessions; the played one runs still.
  const auto games_deadline = Clock::now() + 5s;
  while (RunningGames() > 1 && Clock::now() < games_deadline) {
    ReapOrphans();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(RunningGames(), 1);
  EXPECT_FALSE(played.OutputEnded()) << played.Errors() << server_.Log();
  const auto lasted = Clock::now() - shown;
  played.CloseInput();
  EXPECT_EQ(played.Wait(Clock::now() + kStepTimeout), chess::console::kExitEndOfInput) << played.Errors();
  std::cout << "ChannelTimeout session:*=3s: an idle game ended " << Seconds(terminal_ended - shown)
            << " s after its first screen on a terminal, " << Seconds(pipe_ended - shown)
            << " s through a pipe; a game with a line every 1.5 s was still playing after " << Seconds(lasted)
            << " s\n";
}

// A test killed with SIGKILL runs no destructor: its keeper still removes
// the account made for it and the scratch folder with its keys. A server
// is started in a child, which is then killed.
TEST_F(Ssh, AKilledTestLeavesNoAccountNorScratchFolder) {
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  const pid_t child = fork();
  if (child == 0) {
    SshServer doomed;
    const std::string error = doomed.Start();
    const std::string said = error.empty() ? doomed.Scratch() + "\n" + doomed.User() + "\n" : "error " + error;
    if (write(report[1], said.data(), said.size()) < 0) _exit(1);
    for (;;) pause();
  }
  close(report[1]);
  std::string said;
  char buffer[512];
  // Two lines, or what failed; the child keeps the pipe open.
  const auto whole = [&] {
    return said.rfind("error ", 0) == 0 || std::count(said.begin(), said.end(), '\n') >= 2;
  };
  for (ssize_t n = 1; !whole() && n > 0;)
    if ((n = read(report[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(said.rfind("/tmp/", 0), 0u) << said;
  const std::string scratch = said.substr(0, said.find('\n'));
  const std::string account = said.substr(scratch.size() + 1, said.find('\n', scratch.size() + 1) - scratch.size() - 1);
  const bool own_account = server_.OwnAccount();
  const auto deadline = Clock::now() + 10s;
  while ((fs::exists(scratch) || (own_account && getpwnam(account.c_str()) != nullptr)) && Clock::now() < deadline) {
    ReapOrphans();
    std::this_thread::sleep_for(10ms);
  }
  ReapOrphans();
  EXPECT_FALSE(fs::exists(scratch)) << scratch << " is left";
  if (own_account) {
    EXPECT_EQ(getpwnam(account.c_str()), nullptr) << "the account " << account << " is left";
    EXPECT_EQ(getgrnam(account.c_str()), nullptr) << "the group " << account << " is left";
  }
}

// The page's nftables rules, as the page gives them (the block beginning
// with `table inet chess_players`); empty when it has none.
std::string PageNftRules() {
  std::istringstream page(ReadFile(std::string(CHESS_SOURCE_DIR) + "/doc/hosting.md"));
  std::string rules;
  std::size_t indent = std::string::npos;
  for (std::string line; std::getline(page, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (rules.empty()) {
      if (start == std::string::npos || line.compare(start, 25, "table inet chess_players ") != 0) continue;
      indent = start;
    }
    if (line.find("```") != std::string::npos) break;
    rules += (line.size() >= indent ? line.substr(indent) : line) + "\n";
  }
  return rules;
}

// In a network namespace of its own: the page's rules loaded, a listener on
// port 22; 10 connections from 127.0.0.1 are taken, the 11th is refused,
// and once one of the 10 has closed a new one is taken. What failed, or
// an empty string; run in a child, which alone enters the namespace.
std::string CheckConnectionCap(const std::string& rules_file) {
  if (unshare(CLONE_NEWNET) != 0) return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
  const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  if (ioctl(control, SIOCGIFFLAGS, &loopback) != 0) return "cannot read lo's flags";
  loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
  if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0) return "cannot bring lo up";
  close(control);
  const std::string log = rules_file + ".log";
  if (Run({"/usr/sbin/nft", "-f", rules_file}, Environment("/"), log) != 0) return "nft -f refused the rules: " + ReadFile(log);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(22);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0)
    return "cannot listen on port 22";
  std::vector<int> clients, served;
  for (int i = 0; i < 10; ++i) {
    clients.push_back(ConnectTo(22));
    if (clients.back() < 0) return "connection " + std::to_string(i + 1) + " of 10 was refused";
    served.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  }
  const int eleventh = ConnectTo(22);
  if (eleventh >= 0) return "the 11th connection from one address was taken";
  // One closed on both sides: its count goes once the connection has ended.
  close(clients[0]);
  close(served[0]);
  int again = -1;
  for (int attempt = 0; attempt < 100 && (again = ConnectTo(22)) < 0; ++attempt) std::this_thread::sleep_for(20ms);
  if (again < 0) return "no new connection was taken after one of the 10 closed";
  return {};
}

TEST_F(Ssh, ThePagesConnectionCapHoldsTenFromOneAddress) {
  if (geteuid() != 0) GTEST_SKIP() << "a network namespace and its firewall rules need root";
  if (access("/usr/sbin/nft", X_OK) != 0)
    GTEST_SKIP() << "/usr/sbin/nft is not installed (Debian's nftables): the connection cap is not tested";
  const std::string rules = PageNftRules();
  ASSERT_NE(rules.find("ct count over 10"), std::string::npos) << "doc/hosting.md's nftables rules:\n" << rules;
  const std::string file = server_.Scratch() + "/chess.nft";
  std::ofstream(file) << rules;
  ASSERT_EQ(::Run({"/usr/sbin/nft", "-c", "-f", file}, server_.Env(), file + ".check"), 0) << ReadFile(file + ".check");
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  const pid_t child = fork();
  if (child == 0) {
    const std::string failed = CheckConnectionCap(file);
    if (write(report[1], failed.data(), failed.size()) < 0) _exit(2);
    _exit(failed.empty() ? 0 : 1);
  }
  close(report[1]);
  std::string failed;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) failed.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(failed, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
