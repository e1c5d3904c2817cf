// Tests' keepers: work left to a process of its own, done once the test is gone, however it ends.
#pragma once

#include <string>

namespace chess::testing {

// `text` quoted for /bin/sh: in single quotes, each of its own quotes
// written as '\''.
std::string ShellQuoted(const std::string& text);

// Starts a keeper: /bin/sh running `script` (with only PATH in its
// environment) once the pipe whose writing end this returns is closed, by
// the test or by the kernel when the test dies, even by SIGKILL or at its
// ctest TIMEOUT, which run no destructor. The keeper is in a session of its
// own, outside the test's process tree (which ctest kills whole), even when
// the test is a subreaper; it holds no descriptor of the test's but that
// pipe. Returns the writing end, or -1.
int StartKeeper(const std::string& script);

}  // namespace chess::testing
