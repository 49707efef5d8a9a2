/* Shared by the parts of the run time inside the emulated program. */
#ifndef VEXEL_VEXELRUN_RUNTIME_H
#define VEXEL_VEXELRUN_RUNTIME_H

#include <stdint.h>

long vx_syscall(long number, long a, long b, long c, long d);
void vx_write(int fd, const void* data, uint32_t size);
void vx_exit(int code);

/* Linux system call numbers on the 68000. */
enum {
  kSysExit = 1,
  kSysWrite = 4,
  kSysSetitimer = 104,
  kSysRtSigaction = 174,
  kSysSigaltstack = 186,
  kSysExitGroup = 247,
};

/* The report channel that vexelrun opens for the program. */
#define REPORT_FD 3

#endif
