// Assembling a compiled program, linking it with the kit's calculator-side
// libraries and running it under 68000 emulation.
#ifndef VEXEL_VEXELRUN_RUNNER_H
#define VEXEL_VEXELRUN_RUNNER_H

#include <cstdio>
#include <string>

namespace vexelrun {

// Exit codes of vexelrun besides 0 (and the kit's numbered I/O errors).
enum ExitCode : int {
  kExitUsage = 1,       // bad command line
  kExitBuild = 10,      // the program could not be translated, assembled or linked
  kExitFault = 11,      // the program faulted outside every try section
  kExitTimeLimit = 12,  // the program ran past its time limit
  kExitEmulator = 13,   // the emulator could not run it or stopped on its own
  kExitSelf = 16,       // the program ended itself with an exit code of its own (halt(n))
};

struct RunOptions {
  std::string program;              // "<name>" or "<name>.asm", a DOS path
  double timeout_seconds = 10.0;
  bool quiet = false;               // only what the program itself prints
  bool keep = false;                // keep the translated and linked files
  bool translate_only = false;      // write the assembler input to `out` and stop
  std::string kit_dir;              // the kit root: include/ and BIN/ below it
  std::string runtime_object;       // the built calculator-side libraries
};

// Runs the program; its output goes to stdout, vexelrun's report of the
// variables to `out` and messages to `err`. Returns the exit code.
int RunProgram(const RunOptions& options, std::FILE* out, std::FILE* err);

}  // namespace vexelrun

#endif
