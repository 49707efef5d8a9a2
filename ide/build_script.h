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

// The 16 lines of compile.bat for base name `base`.
std::vector<std::string> CompileBatLines(std::string_view base);

// Writes compile.bat (lines ending in CR LF) into the current folder.
SaveResult WriteCompileBat(std::string_view base);

struct BuildSettings {
  std::string base;
  // Folder of the kit's programs (vexelpas, vexelrun); the BIN folder
  // beside the running environment.
  std::string kit_bin;
  // The tool-chain folder that compile.bat names as %vexel%; empty when
  // the variable is unset.
  std::string vexel;
  // Run the program with vexelrun after a successful compilation.
  bool run = false;
};

// What the build needs from the environment around it.
struct BuildHost {
  // The screen changed: show it.
  std::function<void(const DosScreen&)> show;
  // "pause": wait for one key.
  std::function<void()> wait_key;
  // Asked while a program runs: true stops it (the user pressed Esc).
  std::function<bool()> cancelled;
};

enum class BuildOutcome { kBuilt, kCompileError, kAssemblerError };

// Carries out compile.bat's steps on `screen`, which already shows what
// was there before (the environment's closing lines). Ends after the pause.
BuildOutcome RunBuild(const BuildSettings& settings, DosScreen& screen, const BuildHost& host);

// The folder of the running program, for the kit's BIN.
std::string ProgramFolder();

}  // namespace ide

#endif
