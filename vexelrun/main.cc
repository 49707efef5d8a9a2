// vexelrun <name> [--quiet] [--timeout <seconds>]: runs a compiled program
// on the PC on a simulated calculator, then shows its global variables.
#include <signal.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/key_notation.h"
#include "vexelrun/runner.h"

namespace {

const char kUsage[] =
    "usage: vexelrun <name>[.asm] [--quiet] [--timeout <seconds>] [--memory <MB>]\n"
    "                [--screen <file.png>] [--scale <n>] [--keys <text>]\n"
    "  Assembles <name>.asm as vexelpas wrote it, runs it on a simulated calculator\n"
    "  with the kit's calculator-side libraries and shows every global variable\n"
    "  (types from <name>.pas when it is beside it).\n"
    "  --quiet            show only what the program prints\n"
    "  --timeout <s>      stop the program after s seconds (default 10)\n"
    "  --memory <MB>      memory for the whole run, in megabytes (default 256)\n"
    "  --keep             keep the translated, assembled and linked files\n"
    "  --translate        write the GNU assembler input to stdout; run nothing\n"
    "  --screen <file>    write the calculator's screen as the run ends as a PNG\n"
    "  --scale <n>        make that picture n times 240 x 128 pixels (1 to 8, default 1)\n"
    "  --keys <text>      the keys the program reads: characters, {enter}, {esc},\n"
    "                     {backspace}, {clear}, {left}, {up}, {right}, {down}, {f1}..{f8},\n"
    "                     {space}, {<code>}, {{ for \"{\"\n"
    "  On a terminal, without --keys, the screen is shown live and takes the keys\n"
    "  typed; F12 ends the run.\n";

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
      options.timeout_given = true;
      if (*end != 0 || !(options.timeout_seconds > 0) || options.timeout_seconds > 86400) {
        std::fprintf(stderr, "vexelrun: --timeout wants a number of seconds above 0\n");
        return vexelrun::kExitUsage;
      }
    } else if (arg == "--screen" && i + 1 < argc) {
      options.screen_png = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      char* end = nullptr;
      long scale = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || scale < 1 || scale > 8) {
        std::fprintf(stderr, "vexelrun: --scale wants a whole number from 1 to 8\n");
        return vexelrun::kExitUsage;
      }
      options.screen_scale = static_cast<int>(scale);
    } else if (arg == "--keys" && i + 1 < argc) {
      // Refused here, before anything runs.
      vexelrun::KeyText keys = vexelrun::ParseKeyText(argv[++i]);
      if (!keys.ok) {
        std::fprintf(stderr, "vexelrun: --keys: %s\n", keys.error.c_str());
        return vexelrun::kExitUsage;
      }
      options.has_keys = true;
      options.keys.insert(options.keys.end(), keys.keys.begin(), keys.keys.end());
    } else if (arg == "--memory" && i + 1 < argc) {
      char* end = nullptr;
      long megabytes = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || megabytes < 64 || megabytes > 65536) {
        std::fprintf(stderr, "vexelrun: --memory wants a number of megabytes from 64 to 65536\n");
        return vexelrun::kExitUsage;
      }
      options.memory_megabytes = static_cast<uint32_t>(megabytes);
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
  if (!options.screen_png.empty()) {
    std::string refusal = vexelrun::ScreenPathRefusal(options.screen_png);
    if (!refusal.empty()) {
      std::fprintf(stderr, "vexelrun: %s\n", refusal.c_str());
      return vexelrun::kExitUsage;
    }
  }
  std::string bin = ExecutableFolder();
  options.kit_dir = bin + "/..";
  options.runtime_object = bin + "/vexelrun.rt";
  vexelrun::InstallStopHandlers();
  // A closed pipe on standard output is a failed write, reported as one.
  signal(SIGPIPE, SIG_IGN);
  int code;
  try {
    code = vexelrun::RunProgram(options, stdout, stderr);
  } catch (const dos::IoError& e) {
    code = dos::ReportIoError(e);
    // Said once: what could not be written is dropped, not tried again.
    if (e.path == "standard output") {
      __fpurge(stdout);
      clearerr(stdout);
    }
  }
  // The run's folder is gone by now; the signal ends vexelrun as it would
  // have without the handler.
  if (vexelrun::StopRequested()) {
    std::fprintf(stderr, "vexelrun: stopped by signal %d; the run was ended\n", vexelrun::StopSignal());
    signal(vexelrun::StopSignal(), SIG_DFL);
    raise(vexelrun::StopSignal());
    return 128 + vexelrun::StopSignal();
  }
  // What is still buffered (all of --translate's text) is written only here.
  return dos::CloseStandardOutput(code);
}
