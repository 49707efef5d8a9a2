// The build step of a run: the work folder, the assembler and the linker
// started under the run's own limits, and what they say told in the
// program's own files and lines.
#ifndef VEXEL_VEXELRUN_BUILD_STEP_H
#define VEXEL_VEXELRUN_BUILD_STEP_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vexelrun/run_ending.h"
#include "vexelrun/runner.h"
#include "vexelrun/translate.h"

namespace vexelrun {

inline constexpr char kAssembler[] = "m68k-linux-gnu-as";
inline constexpr char kLinker[] = "m68k-linux-gnu-ld";

// A folder of its own for the files of one run, removed afterwards.
class WorkFolder {
 public:
  // In TMPDIR, or /tmp when it is unset; one that cannot hold the folder
  // is an input/output error like any other.
  explicit WorkFolder(bool keep);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  bool keep_;
  std::string path_;
};

using Clock = std::chrono::steady_clock;

// What the assembler and the linker may write: an object, a program, and
// their messages read up to this much.
constexpr uint64_t kToolFileBytes = 64u << 20;
constexpr size_t kToolMessageBytes = 256u << 10;

struct ToolResult {
  int status = -1;           // exit code, or -1 when it could not be run
  std::string output;        // what it wrote (stdout and stderr), up to kToolMessageBytes
  bool out_of_time = false;  // stopped at the build's deadline
  bool too_big = false;      // a file it wrote grew past kToolFileBytes
};

// The bounds of the whole build: the run's own time and memory limits.
struct BuildLimits {
  Clock::time_point deadline;
  double seconds = 0;
  uint32_t memory_megabytes = 0;
  std::vector<std::string> readable;  // beside the work folder
};

// The kit's compiler: in VEXELPAS's BIN, or else beside vexelrun; empty
// when neither has one.
std::string KitCompiler(const RunOptions& options);

// The build's bounds from the run's options, counted from now.
BuildLimits LimitsOf(const RunOptions& options);

// Runs a tool of the build in the work folder, held to the build's bounds
// and to the files it needs, and collects what it writes.
ToolResult RunTool(const std::vector<std::string>& args, const BuildLimits& limits, const WorkFolder& work);

// Says why a tool of the build was stopped at a bound; false when it was not.
bool ToolStopped(const ToolResult& tool, const char* what, const RunOptions& options, std::FILE* err);

std::string ReadFile(const std::string& path);
// The symbols of a linked program or an object file.
std::vector<Symbol> ReadSymbols(const std::string& executable);
void WriteFile(const std::string& path, const std::string& text);

// "undefined reference to `vexcon$Foo'" told as the program names it.
std::string LinkerMessages(const std::string& output);

// Assembles and links the translation into `executable`; the exit code
// (0: built), with the messages written.
int BuildExecutable(const Translation& t, const std::string& asm_path, const RunOptions& options,
                    const BuildLimits& limits, const WorkFolder& work, const std::string& executable, std::FILE* err);

}  // namespace vexelrun

#endif
