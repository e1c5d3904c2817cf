// A program on the user's side of a pseudo-terminal, for tests: start it,
// type keys, read what it sends into byte logs and a terminal emulator, wait
// for a condition with a deadline, and kill and reap it at the end. No test
// framework here: the calls return what happened and the tests assert.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/vt.h"

namespace chess::testing {

// A pseudo-terminal pair with no program on it.
struct PtyPair {
  int master = -1;
  int slave = -1;
  // Opens a pair of rows x columns; Opened() says whether it worked.
  PtyPair(int rows, int columns);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Opened() const { return master >= 0 && slave >= 0; }
  // Writes keys as typed on the terminal; whether all were written.
  bool Type(std::string_view keys) const;
};

class PtySession {
 public:
  // Forks with a new rows x columns pseudo-terminal as the child's
  // controlling terminal and standard streams, and runs `child` there; it
  // should exec (the child ends with 127 if it returns). The emulator is
  // screen_rows x screen_columns.
  PtySession(int rows, int columns, const std::function<void()>& child, int screen_rows = 25,
             int screen_columns = 80);
  // Kills and reaps the program unless WaitForExit already reaped it.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The terminal's side of the test; -1 once closed.
  int Master() const { return sources_[0].fd; }

  // Reads `fd` too (the session owns it from now on), into its own byte
  // log, fed to the emulator as well when `to_screen`; returns its index
  // for Bytes and Close. The terminal is source 0.
  int AddSource(int fd, bool to_screen);
  // Whether the terminal's output feeds the emulator (it does at first).
  void TerminalToScreen(bool to_screen) { sources_[0].to_screen = to_screen; }
  // Closes a source now (the terminal's window closing, a reader leaving).
  void Close(int source);
  // All bytes read from a source so far.
  const std::string& Bytes(int source = 0) const { return sources_[static_cast<std::size_t>(source)].bytes; }
  // All bytes fed to the emulator so far.
  const std::string& ScreenBytes() const { return screen_bytes_; }
  const VtScreen& Screen() const { return vt_; }

  // Writes keys as typed on the terminal; whether all were written.
  bool Type(std::string_view keys);
  // The window takes a new size (the kernel sends SIGWINCH); the emulator
  // follows. Whether the terminal took it.
  bool Resize(int rows, int columns);

  // One wait of up to timeout_ms for output; whether anything was read.
  bool Pump(int timeout_ms);
  // Reads output until `done` holds; false after the timeout.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Reads what comes for a while.
  void Watch(std::chrono::milliseconds time);
  // The exit status as a shell shows it (128 + N for a process killed by
  // signal N), or -1 when the program did not end by itself in time. With
  // `read_output` false nothing the program sends is read meanwhile.
  int WaitForExit(std::chrono::milliseconds timeout, bool read_output);
  // Whether the program that WaitForExit reaped ended by a signal.
  bool Signaled() const { return signaled_; }
  // Whether it left a core file as it died (WCOREDUMP).
  bool CoreDumped() const { return core_dumped_; }

  // What the terminal got, for a test's failure message.
  std::string Transcript() const;

 private:
  struct Source {
    int fd = -1;
    bool to_screen = false;
    std::string bytes;
  };
  void Read(Source& source);

  pid_t pid_ = -1;
  bool reaped_ = false;
  bool signaled_ = false;
  bool core_dumped_ = false;
  std::vector<Source> sources_;
  VtScreen vt_;
  std::string screen_bytes_;
};

}  // namespace chess::testing
