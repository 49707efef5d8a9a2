// vexelrun <name> [--quiet] [--timeout <seconds>]: runs a compiled program
// on the PC on a simulated calculator, then shows its global variables.
#include <signal.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/version.h"
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/key_notation.h"
#include "vexelrun/runner.h"

namespace {

// Turns the command line into a RunOptions, runs the program once and turns the outcome into an
// exit status. ReadArguments fills the options and refuses bad values before anything runs; main
// then adds the paths it derives from its own executable and installs the stop handlers before the
// run starts. The run writes to stdout and stderr directly or, when a copy was asked for, through
// two tee streams that share one copy file. Failed writes arrive in main as dos::IoError, and a
// stop signal is acted on only after the run has returned or thrown.
const char kUsage[] =
    "usage: vexelrun <name>[.asm|.92p|.9xz|.v2z] [--quiet] [--timeout <seconds>] [--memory <MB>]\n"
    "                [--keep] [--translate] [--screen <file.png>] [--scale <n>]\n"
    "                [--no-picture] [--keys <text>] [--raw] [--output-limit <size>]\n"
    "                [--whole-arrays] [--copy-output <file>]\n"
    "  Assembles <name>.asm as vexelpas wrote it, runs it on a simulated calculator\n"
    "  with the kit's calculator-side libraries and shows every global variable\n"
    "  (types from <name>.pas when it is beside it). The program file <name>.92p\n"
    "  runs instead, loaded as the kernel loads it, when it is named or newer than\n"
    "  <name>.asm; a stand-alone program of the TI-92 Plus or the Voyage 200\n"
    "  (<name>.9xz, <name>.v2z) runs when it is named, as their system runs it.\n"
    "  --quiet            show only what the program prints\n"
    "  --timeout <s>      stop the program after s seconds (default 10)\n"
    "  --memory <MB>      memory for the whole run, in megabytes (default 256)\n"
    "  --keep             keep the translated, assembled and linked files\n"
    "  --translate        write the GNU assembler input to stdout; run nothing\n"
    "  --screen <file>    write the calculator's screen as the run ends as a PNG\n"
    "  --scale <n>        make that picture n times 240 x 128 pixels (1 to 8, default 1)\n"
    "  --no-picture       without a terminal, do not write the screen as text at the end\n"
    "  --raw              let the program's control characters reach the terminal\n"
    "  --output-limit <n> stop the program once it wrote n bytes (16M, 100K; default 16M)\n"
    "  --whole-arrays     report every element of a long array (else its first 8 and last 2)\n"
    "  --copy-output <f>  also write what the run prints to file f, as plain text\n"
    "  --keys <text>      the keys the program reads: characters, {enter}, {esc},\n"
    "                     {backspace}, {clear}, {left}, {up}, {right}, {down}, {f1}..{f8},\n"
    "                     {space}, {<code>}, {{ for \"{\"\n"
    "  --help, --version  this text; the kit's version\n"
    "  On a terminal, without --keys, a program that uses the calculator's screen\n"
    "  or keys has the screen shown live, with its output under it, and takes the\n"
    "  keys typed; F12 ends the run. Elsewhere a screen it drew is written as text\n"
    "  at the end (not with --quiet).\n";

// readlink does not terminate what it writes, so one byte of the buffer is held back for the null.
// When the link cannot be read the current folder stands in. For /opt/kit/bin/vexelrun the result
// is /opt/kit/bin, without a trailing slash, so callers add their own.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.find_last_of('/'));
}

// A value for option `name` at argv[i + 1]; refused with its name when
// there is none.
bool TakeValue(int argc, char** argv, int& i, const std::string& name, std::string* value) {
  // The index is the caller's loop variable: moving it on here keeps the value from being read as
  // an argument of its own. A value may begin with a dash, so "--screen --quiet" names a file
  // "--quiet".
  if (i + 1 >= argc) {
    std::fprintf(stderr, "vexelrun: %s wants a value\n", name.c_str());
    return false;
  }
  *value = argv[++i];
  return true;
}

// The last branch takes whatever the others did not match as --memory, so the caller must pass
// only the four numeric options. A new one needs its own branch here as well as its name in
// ReadArguments.
bool ReadNumberOption(const std::string& arg, const std::string& value, vexelrun::RunOptions& options) {
  char* end = nullptr;
  if (arg == "--timeout") {
    options.timeout_seconds = std::strtod(value.c_str(), &end);
    options.timeout_given = true;
    // The negated comparison also refuses a NaN, which strtod accepts and which "<= 0" would let
    // through. An empty value parses as 0 and is refused by the same test. The longest time is one
    // day.
    if (*end != 0 || !(options.timeout_seconds > 0) || options.timeout_seconds > 86400) {
      std::fprintf(stderr, "vexelrun: --timeout wants a number of seconds above 0\n");
      return false;
    }
  } else if (arg == "--output-limit") {
    // Bytes, or with K or M after the number kilobytes or megabytes.
    unsigned long long amount = std::strtoull(value.c_str(), &end, 10);
    // Whatever follows the digits is the unit, in capitals only; anything unknown gives -1, which
    // the next test refuses before it is used as a shift.
    const std::string unit = end;
    const int shift = unit == "K" || unit == "KB" ? 10 : unit == "M" || unit == "MB" ? 20 : unit.empty() ? 0 : -1;
    // The 2^40 bound is shifted down instead of the amount up, so the test cannot overflow: with M
    // the amount may be at most 2^20. The minus sign is tested because strtoull accepts it and
    // wraps the number round.
    if (shift < 0 || value.empty() || value[0] == '-' || amount < 1 || amount > (1ull << 40) >> shift) {
      std::fprintf(stderr, "vexelrun: --output-limit wants a number of bytes above 0, or of K or M (16M)\n");
      return false;
    }
    // 16M becomes 16 << 20, that is 16777216 bytes.
    options.output_limit = static_cast<uint64_t>(amount) << shift;
  } else if (arg == "--scale") {
    // An empty value reads as 0 and a number too long for a long as its limit, so the range test
    // refuses both.
    long scale = std::strtol(value.c_str(), &end, 10);
    if (*end != 0 || scale < 1 || scale > 8) {
      std::fprintf(stderr, "vexelrun: --scale wants a whole number from 1 to 8\n");
      return false;
    }
    options.screen_scale = static_cast<int>(scale);
  } else {
    long megabytes = std::strtol(value.c_str(), &end, 10);
    if (*end != 0 || megabytes < 64 || megabytes > 65536) {
      std::fprintf(stderr, "vexelrun: --memory wants a number of megabytes from 64 to 65536\n");
      return false;
    }
    options.memory_megabytes = static_cast<uint32_t>(megabytes);
  }
  return true;
}

// A stream that writes to `shown` and to the copy of the run's output.
struct Tee {
  std::FILE* shown;
  std::FILE* copy;
};

// The copy gets the bytes only once the shown stream has taken and flushed them. A failure on the
// copy is not returned here: it stays in that stream's error flag, which RunCopied reads at the
// end.
ssize_t WriteTee(void* cookie, const char* data, size_t size) {
  const Tee* tee = static_cast<const Tee*>(cookie);
  if (std::fwrite(data, 1, size, tee->shown) != size || std::fflush(tee->shown) != 0) return -1;
  std::fwrite(data, 1, size, tee->copy);
  return static_cast<ssize_t>(size);
}

// Unbuffered, so that each write reaches the shared copy at once and the text of the two streams
// keeps its order there. The stream holds only the pointer, so the Tee must outlive it. With no
// close function set, closing the stream leaves both files under it open.
std::FILE* OpenTee(Tee* tee) {
  cookie_io_functions_t functions{};
  functions.write = WriteTee;
  std::FILE* stream = fopencookie(tee, "w", functions);
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

// The run with its output copied to `copy_path`; a copy that cannot be
// written fails the run as any other output would.
int RunCopied(vexelrun::RunOptions& options, const std::string& copy_path) {
  std::FILE* copy = std::fopen(copy_path.c_str(), "w");
  if (copy == nullptr) throw dos::IoError(dos::IoErrorFromErrno(errno, true), copy_path);
  Tee out_tee{stdout, copy}, err_tee{stderr, copy};
  std::FILE* out = OpenTee(&out_tee);
  std::FILE* err = OpenTee(&err_tee);
  // This code stands when either tee could not be opened, since the program is then not run.
  int code = vexelrun::kExitUsage;
  auto close_tees = [&] {
    if (out != nullptr) std::fclose(out);
    if (err != nullptr) std::fclose(err);
  };
  try {
    if (out != nullptr && err != nullptr) {
      options.copy = copy;
      code = vexelrun::RunProgram(options, out, err);
    }
  } catch (...) {
    // The tees go first because they write into the copy; the exception then goes on to main,
    // which reports the kind it knows.
    close_tees();
    std::fclose(copy);
    throw;
  }
  close_tees();
  // The error flag has to be read before fclose, after which the stream is gone. fclose stands
  // first in the condition below so that it runs even when a write had already failed.
  const bool copied = std::ferror(copy) == 0;
  if (std::fclose(copy) != 0 || !copied) throw dos::IoError(dos::IoErrorFromErrno(errno, true), copy_path);
  return code;
}

// main runs the program on kRun, ends with success on kDone and with the usage status on kRefused.
enum class Parsed { kRun, kDone, kRefused };

// The command line into `options`; kDone when it asked for the usage or
// the version only, which is then shown.
Parsed ReadArguments(int argc, char** argv, vexelrun::RunOptions& options, std::string* copy_path) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i], value;
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--translate") {
      options.translate_only = true;
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--no-picture") {
      options.screen_text = false;
    } else if (arg == "--raw") {
      options.raw = true;
    } else if (arg == "--whole-arrays") {
      options.whole_arrays = true;
    } else if (arg == "--timeout" || arg == "--scale" || arg == "--memory" || arg == "--output-limit") {
      // The number is read only if there was a value to take; either step has already printed its
      // own message.
      if (!TakeValue(argc, argv, i, arg, &value) || !ReadNumberOption(arg, value, options)) return Parsed::kRefused;
    } else if (arg == "--screen") {
      if (!TakeValue(argc, argv, i, arg, &options.screen_png)) return Parsed::kRefused;
    } else if (arg == "--copy-output") {
      if (!TakeValue(argc, argv, i, arg, copy_path)) return Parsed::kRefused;
    } else if (arg == "--keys") {
      if (!TakeValue(argc, argv, i, arg, &value)) return Parsed::kRefused;
      // Refused here, before anything runs.
      vexelrun::KeyText keys = vexelrun::ParseKeyText(value);
      if (!keys.ok) {
        std::fprintf(stderr, "vexelrun: --keys: %s\n", keys.error.c_str());
        return Parsed::kRefused;
      }
      options.has_keys = true;
      // Keys are appended, so several --keys options add up in the order given.
      options.keys.insert(options.keys.end(), keys.keys.begin(), keys.keys.end());
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return Parsed::kDone;
    } else if (arg == "--version") {
      std::fputs(kit::VersionText("vexelrun").c_str(), stdout);
      return Parsed::kDone;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and is taken as the program's name.
      std::fprintf(stderr, "vexelrun: unknown option %s (vexelrun --help shows the options)\n", arg.c_str());
      return Parsed::kRefused;
    } else if (arg.empty() || !options.program.empty()) {
      std::fprintf(stderr, "vexelrun: one program at a time: %s and %s\n", options.program.c_str(), arg.c_str());
      return Parsed::kRefused;
    } else {
      options.program = arg;
    }
  }
  if (options.program.empty()) {
    std::fputs(kUsage, stderr);
    return Parsed::kRefused;
  }
  return Parsed::kRun;
}

}  // namespace

int main(int argc, char** argv) {
  vexelrun::RunOptions options;
  std::string copy_path;
  switch (ReadArguments(argc, argv, options, &copy_path)) {
    case Parsed::kDone:
      return dos::CloseStandardOutput(0);
    case Parsed::kRefused:
      return vexelrun::kExitUsage;
    case Parsed::kRun:
      break;
  }
  if (!options.screen_png.empty()) {
    // Asked before the run, so that an unusable picture path is refused at once and not after the
    // program has run.
    std::string refusal = vexelrun::ScreenPathRefusal(options.screen_png);
    if (!refusal.empty()) {
      std::fprintf(stderr, "vexelrun: %s\n", refusal.c_str());
      return vexelrun::kExitUsage;
    }
  }
  std::string bin = ExecutableFolder();
  // The kit's folder is the parent of the one the executable lies in, so the kit can be moved as a
  // whole.
  options.kit_dir = bin + "/..";
  options.runtime_object = bin + "/vexelrun.rt";
  vexelrun::InstallStopHandlers();
  // A closed pipe on standard output is a failed write, reported as one.
  signal(SIGPIPE, SIG_IGN);
  int code;
  try {
    code = copy_path.empty() ? vexelrun::RunProgram(options, stdout, stderr) : RunCopied(options, copy_path);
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
    // The default action must be back before the raise, or the signal would only reach the handler
    // again.
    signal(vexelrun::StopSignal(), SIG_DFL);
    raise(vexelrun::StopSignal());
    // Reached only if the signal did not end the process; the status is the one a shell gives for
    // it, 130 for signal 2.
    return 128 + vexelrun::StopSignal();
  }
  // What is still buffered (all of --translate's text) is written only here.
  return dos::CloseStandardOutput(code);
}
