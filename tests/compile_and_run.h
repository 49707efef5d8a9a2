// A Pascal program put through the kit as a user puts it: its source
// written into a folder, compiled with vexelpas, and run with vexelrun. The
// tests that prove the compiler by running what it wrote share this one
// way of doing it.
#ifndef VEXEL_TESTS_COMPILE_AND_RUN_H
#define VEXEL_TESTS_COMPILE_AND_RUN_H

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/assemble_check.h"
#include "tests/test_support.h"

namespace vexel_test {

struct PascalOptions {
  // VEXELPAS for both tools: the kit's root, or a test's own; empty is the
  // kit.
  std::string root;
  // vexelrun's options after the program's name, as a shell would take them.
  std::string arguments;
};

struct PascalRun {
  int compile_code = -1;
  // What vexelpas wrote, both streams.
  std::string compile_output;
  // Empty unless a compiled program was left unrun and does not assemble.
  std::string assembly_problems;
  // vexelrun's exit code; -1 when the program did not compile.
  int run_code = -1;
  std::string out, err;

  // vexelrun's report of the variables, as VexelrunReport gives it.
  std::string Report() const { return VexelrunReport(out); }
  // What the program printed: the output before the report.
  std::string Printed() const {
    const std::size_t at = VexelrunReportHeading(out);
    return at == std::string::npos ? out : out.substr(0, at);
  }
};

// The exit code of `command` run in `folder` by the shell, or -1 when it
// did not end by itself.
inline int ShellIn(const std::filesystem::path& folder, const std::string& command) {
  const int status = std::system(("cd '" + folder.string() + "' && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string KitTool(const char* name) { return "'" + KitDir() + "/BIN/" + name + "'"; }

inline std::string RootOf(const PascalOptions& options) { return options.root.empty() ? KitDir() : options.root; }

// Writes `source` as <name>.pas in `folder` (which may hold the program's
// other files) and compiles it.
inline PascalRun WriteAndCompile(const std::filesystem::path& folder, const std::string& name, std::string_view source,
                                 const PascalOptions& options = {}) {
  WriteText(folder / (name + ".pas"), source);
  PascalRun run;
  run.compile_code = ShellIn(folder, "VEXELPAS='" + RootOf(options) + "' " + KitTool("vexelpas") + " " + name +
                                         " >compile.txt 2>&1 </dev/null");
  run.compile_output = ReadText(folder / "compile.txt");
  return run;
}

// Compiles the program, then runs what vexelpas wrote with the options'
// arguments; vexelrun assembles it as the check does.
inline PascalRun CompileAndRunPascal(const std::filesystem::path& folder, const std::string& name,
                                     std::string_view source, const PascalOptions& options = {}) {
  PascalRun run = WriteAndCompile(folder, name, source, options);
  if (run.compile_code != 0) return run;
  run.run_code = ShellIn(folder, "VEXELPAS='" + RootOf(options) + "' " + KitTool("vexelrun") + " " + name + " " +
                                     options.arguments + " >out.txt 2>err.txt </dev/null");
  run.out = ReadText(folder / "out.txt");
  run.err = ReadText(folder / "err.txt");
  return run;
}

// Compiles the program without running it; one that compiles must
// assemble.
inline PascalRun CompilePascal(const std::filesystem::path& folder, const std::string& name, std::string_view source,
                               const PascalOptions& options = {}) {
  PascalRun run = WriteAndCompile(folder, name, source, options);
  if (run.compile_code == 0) run.assembly_problems = AssemblyProblems(folder, name);
  return run;
}

// The variables of a report ("count: integer = 3") by name, their values as
// shown; a real's bits after its value ("3.5 ($e0000042)") left out.
inline std::map<std::string, std::string> ReportValues(const std::string& report) {
  std::map<std::string, std::string> values;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(": ");
    const std::size_t equals = line.find(" = ");
    if (colon == std::string::npos || equals == std::string::npos || colon > equals) continue;
    std::string value = line.substr(equals + 3);
    const std::size_t bits = value.find(" ($");
    if (bits != std::string::npos) value.resize(bits);
    values[line.substr(0, colon)] = value;
  }
  return values;
}

}  // namespace vexel_test

#endif
