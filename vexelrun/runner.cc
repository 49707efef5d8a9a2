#include "vexelrun/runner.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"
#include "vexelrun/build_step.h"
#include "vexelrun/contain.h"
#include "vexelrun/program_file_run.h"
#include "vexelrun/run_and_report.h"
#include "vexelrun/run_ending.h"
#include "vexelrun/translate.h"

namespace vexelrun {

namespace {

// The live view's time limit when --timeout is not given: the user at the
// keyboard ends the run, and the day is what --timeout allows at most.
constexpr double kLiveTimeoutSeconds = 86400;

std::string BaseName(const std::string& program) {
  std::string base = program;
  std::string lower = base;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".asm") == 0) base.resize(base.size() - 4);
  return base;
}

// A source changed after its assembly was written (and after a program
// file that would run instead): what would run is not what the user sees
// in the editor. With the kit at hand it is compiled again first, else
// the run is of the older program, with a warning. Returns the exit code
// of a source that does not compile, 0 to go on.
int CompileWhenStale(const RunOptions& options, const std::string& base, std::FILE* err) {
  const std::string source = base + ".pas", assembly = base + ".asm", program_file = base + ".92p";
  if (!dos::FileExists(assembly) || !dos::ChangedAfter(source, assembly, 1)) return 0;
  if (dos::FileExists(program_file) && !dos::ChangedAfter(source, program_file, 1)) return 0;
  const std::string compiler = KitCompiler(options);
  if (compiler.empty()) {
    std::fprintf(err, "vexelrun: warning: %s was changed after %s was written; compile it again (vexelpas %s)\n",
                 source.c_str(), assembly.c_str(), base.c_str());
    return 0;
  }
  // vexelpas takes a bare name in its own folder, and the kit it belongs to.
  const std::filesystem::path path(dos::HostPath(base));
  process::StartOptions start;
  start.folder = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string bin = compiler.substr(0, compiler.rfind('/'));
  start.extra_env = {"VEXELPAS=" + bin.substr(0, bin.rfind('/'))};
  process::RunLimits limits;
  limits.seconds = options.timeout_seconds;
  std::fprintf(err, "vexelrun: %s was changed after %s was written; compiling it again: %s %s\n", source.c_str(),
               assembly.c_str(), compiler.c_str(), path.filename().c_str());
  std::fflush(err);
  const process::RunOutcome run = process::Run(compiler, {path.filename().string()}, limits, start);
  if (run.started && run.code == 0) return 0;
  std::fwrite(run.output.data(), 1, run.output.size(), err);
  std::fprintf(err, "vexelrun: %s does not compile (%s); nothing was run\n", source.c_str(),
               !run.started    ? run.error.c_str()
               : run.timed_out ? "vexelpas ran past the time limit"
                               : ("vexelpas ended with exit code " + std::to_string(run.code)).c_str());
  return kExitBuild;
}

// The options as the run takes them. The screen is shown live, and typed
// keys taken, only on a terminal and only when --keys does not give the
// keys. The user then ends the run.
RunOptions WithLiveView(const RunOptions& given) {
  RunOptions options = given;
  options.live = !options.has_keys && !options.translate_only && rawterm::Interactive() && !crt::DumbTerminal();
  if (options.live && !options.timeout_given) {
    options.first_timeout_seconds = options.timeout_seconds;
    options.timeout_seconds = kLiveTimeoutSeconds;
  }
  return options;
}

// Translates the assembly at `asm_path` into `t` for the run's assembler,
// its include files found where the compiler finds them. 0, or the exit
// code of a translation that failed.
int TranslateAssembly(const RunOptions& options, const std::string& asm_path, const BuildLimits& limits, Translation& t,
                      std::FILE* err) {
  TranslateOptions translate_options;
  std::string root = dos::GetEnv("VEXELPAS");
  if (!root.empty()) translate_options.include_dirs.push_back(dos::HostPath(root) + "/include");
  translate_options.include_dirs.push_back(options.kit_dir + "/include");
  translate_options.deadline = limits.deadline;
  try {
    if (dos::KindOf(dos::HostPath(asm_path)) != dos::FileKind::kRegular)
      throw dos::IoError(dos::kFileNotFound, asm_path);
    t = TranslateProgram(ReadFile(dos::HostPath(asm_path)), asm_path, translate_options);
  } catch (const TranslateError& e) {
    if (e.out_of_time) {
      std::fprintf(err, "vexelrun: translating the program took longer than the time limit of %s s; it was stopped\n",
                   Seconds(options.timeout_seconds).c_str());
      return kExitTimeLimit;
    }
    std::fprintf(err, "vexelrun: %s:%d: %s\n", e.place.file.c_str(), e.place.line, e.what());
    return kExitBuild;
  }
  return 0;
}

// Runs NAME.asm: translated, assembled and linked with the run time, then
// run and reported; or with --translate only translated, onto `out`.
int RunAssembly(const RunOptions& options, const std::string& base, std::FILE* out, std::FILE* err) {
  std::string asm_path = base + ".asm";
  if (!dos::FileExists(asm_path)) throw dos::IoError(dos::kFileNotFound, asm_path);
  // The build is held to the run's limits: its time counts from here.
  BuildLimits limits = LimitsOf(options);
  Translation t;
  if (const int failed = TranslateAssembly(options, asm_path, limits, t, err); failed != 0) return failed;
  limits.readable.insert(limits.readable.end(), t.binary_files.begin(), t.binary_files.end());
  std::vector<size_t> report;
  std::vector<PascalType> types;
  WorkFolder work(options.keep && !options.translate_only);
  if (options.keep && !options.translate_only) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  ChooseVariables(options, limits, work, t, base, report, types);
  FinishTranslation(t, report, std::max<uint32_t>(1, static_cast<uint32_t>(options.timeout_seconds * 1000 + 0.5)));
  if (options.translate_only) {
    std::fwrite(t.text.data(), 1, t.text.size(), out);
    return 0;
  }

  std::string executable = work.File("program");
  const int built = BuildExecutable(t, asm_path, options, limits, work, executable, err);
  if (StopRequested()) return kExitEmulator;
  if (built != 0) return built;

  return RunAndReport(options, asm_path, executable, {}, ReadSymbols(executable), t, report, types, work, out, err);
}

}  // namespace

int RunProgram(const RunOptions& given, std::FILE* out, std::FILE* err) {
  const RunOptions options = WithLiveView(given);
  std::string base = BaseName(options.program);
  if (const int refused = CompileWhenStale(options, base, err); refused != 0) return refused;
  if (!options.translate_only) {
    const std::string kernel_file = KernelFileFor(options.program, base);
    if (!kernel_file.empty()) return RunKernelFile(options, kernel_file, base, out, err);
  }
  return RunAssembly(options, base, out, err);
}

}  // namespace vexelrun
