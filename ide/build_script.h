// F9: the build of the edited program.
//
// The build writes "compile.bat", whose lines a DOS user can still run, and
// then carries out the same steps itself: compiler, assembler and linker,
// each started directly with its arguments (never through a shell, so no
// file name can run a command), their output shown on a DOS console screen.
#ifndef VEXEL_IDE_BUILD_SCRIPT_H
#define VEXEL_IDE_BUILD_SCRIPT_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ide/dos_screen.h"
#include "ide/text_file.h"

namespace ide {

// The base name of `file_name` for a build, or the reason it cannot be
// built (a name that is no Pascal source, or that compile.bat could not
// pass on as one argument).
struct BuildName {
  bool ok = false;
  std::string base;
  std::string refusal;
};
BuildName CheckBuildName(std::string_view file_name);

// The calculators a build links for, by vlinker's --target: "92" (the
// TI-92 with the kernel, the default), "92plus" (the TI-92 Plus), "v200"
// (the Voyage 200); and the extension of each one's program file.
bool KnownTarget(std::string_view target);
std::string ProgramExtension(std::string_view target);

// The 16 lines of compile.bat for base name `base`; for another target
// than the default, its vlinker line names the target and its file.
std::vector<std::string> CompileBatLines(std::string_view base, std::string_view target = "92");

// Writes compile.bat (lines ending in CR LF) into the current folder.
SaveResult WriteCompileBat(std::string_view base, std::string_view target = "92");

struct BuildSettings {
  std::string base;
  // Folder of the kit's programs (vexelpas, vexelrun); the BIN folder
  // beside the running environment.
  std::string kit_bin;
  // The tool-chain folder that compile.bat names as %vexel%: the user's
  // own, or the kit root when the variable is unset (the kit's a68k and
  // vlinker); empty for no tool chain at all.
  std::string vexel;
  // Run the program with vexelrun after a successful compilation.
  bool run = false;
  // The calculator the program is linked for (KnownTarget).
  std::string target = "92";
};

// What the build needs from the environment around it.
struct BuildHost {
  // The screen changed: show it.
  std::function<void(const DosScreen&)> show;
  // "pause": wait for one key.
  std::function<void()> wait_key;
  // Asked while a program runs: true stops it (the user pressed Esc).
  std::function<bool()> cancelled;
  // Runs `program` with `args` and the extra environment on the terminal
  // itself, for the simulated calculator's live screen and keys; returns
  // its exit code after a pause of its own, which ends the build. Unset
  // without a terminal: the program then runs like
  // the other steps, its output on the build screen.
  std::function<int(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env)>
      run_in_terminal;
};

// The line that says F9 found no tool chain for the calculator.
inline constexpr char kNoToolChain[] =
    "No %vexel%\\bin\\a68k: the program runs on the simulated calculator, F12 ends it";

// The line before the kit's own tool chain's program runs on the
// simulated calculator.
inline constexpr char kRunAfterLink[] = "Linked: the program runs on the simulated calculator, F12 ends it";

enum class BuildOutcome { kBuilt, kCompileError, kAssemblerError, kRanOnCalculator };

// Carries out compile.bat's steps on `screen`, which already shows what was
// there before (the environment's closing lines). Without the tool chain's
// assembler the program, once compiled, runs on the simulated calculator
// (vexelrun) instead of being assembled and linked; with the kit's own tool
// chain it runs there once linked. Ends after the pause (with a lent
// terminal, the terminal's own).
BuildOutcome RunBuild(const BuildSettings& settings, DosScreen& screen, const BuildHost& host);

// Runs `program` on the terminal as it stands (lent by the environment),
// then waits for a key so that its last screen can be read. Returns its
// exit code, -1 when it could not be started. `check_ended` is called while
// it waits and throws to end the wait (the terminal closed meanwhile).
int RunWithTerminal(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& extra_env, const std::function<void()>& check_ended = {});

// The folder of the running program, for the kit's BIN.
std::string ProgramFolder();

}  // namespace ide

#endif
