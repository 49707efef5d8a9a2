// vexelrun <name> [--quiet] [--timeout <seconds>]: runs a compiled program
// on the PC under 68000 emulation, then shows its global variables.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "vexelrun/runner.h"

namespace {

const char kUsage[] =
    "usage: vexelrun <name>[.asm] [--quiet] [--timeout <seconds>]\n"
    "  Assembles <name>.asm as vexelpas wrote it, runs it under 68000 emulation\n"
    "  with the kit's calculator-side libraries and shows every global variable\n"
    "  (types from <name>.pas when it is beside it).\n"
    "  --quiet            show only what the program prints\n"
    "  --timeout <s>      stop the program after s seconds (default 10)\n"
    "  --keep             keep the translated, assembled and linked files\n"
    "  --translate        write the GNU assembler input to stdout; run nothing\n";

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.find_last_of('/'));
}

}  // namespace

int main(int argc, char** argv) {
  vexelrun::RunOptions options;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--translate") {
      options.translate_only = true;
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--timeout" && i + 1 < argc) {
      char* end = nullptr;
      options.timeout_seconds = std::strtod(argv[++i], &end);
      if (*end != 0 || !(options.timeout_seconds > 0) || options.timeout_seconds > 86400) {
        std::fprintf(stderr, "vexelrun: --timeout wants a number of seconds above 0\n");
        return vexelrun::kExitUsage;
      }
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return dos::CloseStandardOutput(0);
    } else if (arg.empty() || arg[0] == '-' || !options.program.empty()) {
      std::fputs(kUsage, stderr);
      return vexelrun::kExitUsage;
    } else {
      options.program = arg;
    }
  }
  if (options.program.empty()) {
    std::fputs(kUsage, stderr);
    return vexelrun::kExitUsage;
  }
  std::string bin = ExecutableFolder();
  options.kit_dir = bin + "/..";
  options.runtime_object = bin + "/vexelrun.rt";
  int code;
  try {
    code = vexelrun::RunProgram(options, stdout, stderr);
  } catch (const dos::IoError& e) {
    code = dos::ReportIoError(e);
  }
  // What is still buffered (all of --translate's text) is written only here.
  return dos::CloseStandardOutput(code);
}
