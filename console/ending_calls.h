// Names the system calls that end the game when it makes them: those only an attacker would make.
#pragma once

#include <sys/syscall.h>

namespace chess::console {

struct EndingCall {
  long number;  // on the architecture the game is built for
  const char* name;
};

// Running a program, opening a file, a socket, connect or bind, a new
// process, ptrace, reading or writing another process's memory. The names
// are libseccomp's as well as the kernel's; the numbers are this build's.
#define CHESS_ENDING_CALL(call) EndingCall{SYS_##call, #call}
inline constexpr EndingCall kEndingCalls[] = {
    CHESS_ENDING_CALL(execve),  CHESS_ENDING_CALL(execveat), CHESS_ENDING_CALL(openat),
    CHESS_ENDING_CALL(openat2), CHESS_ENDING_CALL(socket),   CHESS_ENDING_CALL(connect),
    CHESS_ENDING_CALL(bind),    CHESS_ENDING_CALL(clone),    CHESS_ENDING_CALL(clone3),
    CHESS_ENDING_CALL(ptrace),  CHESS_ENDING_CALL(process_vm_readv), CHESS_ENDING_CALL(process_vm_writev),
#ifdef SYS_open
    CHESS_ENDING_CALL(open),
#endif
#ifdef SYS_creat
    CHESS_ENDING_CALL(creat),
#endif
#ifdef SYS_fork
    CHESS_ENDING_CALL(fork),
#endif
#ifdef SYS_vfork
    CHESS_ENDING_CALL(vfork),
#endif
};
#undef CHESS_ENDING_CALL

}  // namespace chess::console
