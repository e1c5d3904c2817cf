#include "tests/support/keeper.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace chess::testing {

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

int StartKeeper(const std::string& script) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  const std::string waiting = "read _; " + script;
  const long open_max = sysconf(_SC_OPEN_MAX);
  const int last_fd = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;
  // Not a subreaper while the keeper starts, so that the keeper, orphaned
  // at once, goes to init and is not one of the test's processes.
  int subreaper = 0;
  prctl(PR_GET_CHILD_SUBREAPER, &subreaper);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    const int null = open("/dev/null", O_RDWR);
    dup2(ends[0], STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = STDERR_FILENO + 1; fd < last_fd; ++fd) close(fd);  // ctest's pipes among them
    const char* env[] = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin", nullptr};
    execle("/bin/sh", "sh", "-c", waiting.c_str(), static_cast<char*>(nullptr), env);
    _exit(127);
  }
  close(ends[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  prctl(PR_SET_CHILD_SUBREAPER, subreaper);
  return ends[1];
}

}  // namespace chess::testing
