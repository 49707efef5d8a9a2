// A program file (NAME.92p, or a stand-alone program of the TI-92 Plus or
// the Voyage 200) run on the simulated calculator as its system runs it.
#ifndef VEXEL_VEXELRUN_PROGRAM_FILE_RUN_H
#define VEXEL_VEXELRUN_PROGRAM_FILE_RUN_H

#include <cstdio>
#include <string>

#include "vexelrun/runner.h"

namespace vexelrun {

// The program file to run in place of the assembly: NAME.92p when it is
// named, or when it is newer than NAME.asm (or the assembly is gone);
// empty otherwise. `base` becomes the name without the extension.
std::string KernelFileFor(const std::string& program, std::string& base);

// Runs a program file as the kernel would: read, relocated at
// kKernelProgramBase, its imports bound to the run time's routines.
int RunKernelFile(const RunOptions& options, const std::string& path, const std::string& base, std::FILE* out,
                  std::FILE* err);

}  // namespace vexelrun

#endif
