// Assembling a compiled program, linking it with the kit's calculator-side
// libraries and running it on a simulated calculator: a 68000 of its own, in
// a confined process.
#ifndef VEXEL_VEXELRUN_RUNNER_H
#define VEXEL_VEXELRUN_RUNNER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vexelrun {

// Exit codes of vexelrun besides 0 (and the kit's numbered I/O errors).
enum ExitCode : int {
  kExitUsage = 1,         // bad command line
  kExitBuild = 10,        // the program could not be translated, assembled or linked
  kExitFault = 11,        // the program faulted outside every try section
  kExitTimeLimit = 12,    // the program ran past its time limit
  kExitEmulator = 13,     // a privileged instruction, the processor halted, or the run could not go on
  kExitForbidden = 14,    // the program tried to use the PC's system
  kExitMemory = 15,       // the run passed its memory limit
  kExitSelf = 16,         // the program ended itself with an exit code of its own
  kExitNoKeys = 17,       // the program waited for a key when none could come
  kExitUserStopped = 18,  // the user ended the run at the keyboard (F12)
  kExitOutputLimit = 19,  // the program's output reached --output-limit
};

struct RunOptions {
  std::string program;  // "<name>" or "<name>.asm", a DOS path
  double timeout_seconds = 10.0;
  uint32_t memory_megabytes = 256;  // for the whole process of the run
  bool quiet = false;               // only what the program itself prints
  bool keep = false;                // keep the translated and linked files
  bool translate_only = false;      // write the assembler input to `out` and stop
  std::string kit_dir;              // the kit root: include/ and BIN/ below it
  std::string runtime_object;       // the built calculator-side libraries
  std::string screen_png;           // --screen: the screen as the run ends, as a PNG
  int screen_scale = 1;             // pixels of the PNG per pixel of the screen
  bool has_keys = false;            // --keys given: the keys, and no live view
  std::vector<uint16_t> keys;
  bool timeout_given = false;  // --timeout given: it holds in the live view too
  bool live = false;           // set by the run: the screen shown live on the terminal
  // Set by the run: live, without --timeout, the limit until the view comes
  // up (the user at the keyboard ends the run after); 0 when none.
  double first_timeout_seconds = 0;
  bool screen_text = true;            // without the live view, the screen as text at the end
  bool raw = false;                   // --raw: the program's bytes reach a terminal unchanged
  uint64_t output_limit = 16u << 20;  // bytes the program may write
  bool whole_arrays = false;          // --whole-arrays: every element in the report
  // --copy-output: also receives, as plain text, the last of what the
  // program wrote (after the run) and all that vexelrun writes to `out` and
  // `err`, which the caller copies there.
  std::FILE* copy = nullptr;
};

// Runs the program; its output goes to stdout, vexelrun's report of the
// variables to `out` and messages to `err`. Returns the exit code.
int RunProgram(const RunOptions& options, std::FILE* out, std::FILE* err);

}  // namespace vexelrun

#endif
