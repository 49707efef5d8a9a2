#include "vexelrun/run_and_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "compiler/safe_names.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"
#include "vexelrun/build_step.h"
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/live_view.h"
#include "vexelrun/pascal_type.h"
#include "vexelrun/report.h"
#include "vexelrun/run_ending.h"
#include "vexelrun/translate.h"
#include "vexelrun/variable_table.h"

namespace vexelrun {

namespace {

bool Hidden(const std::string& name) {
  return name == "_comment" || name == "stack" || name == "calc_stack" || name.rfind("_apv_", 0) == 0;
}

// The table of the program's variables: the compiler's, written after the
// assembly it belongs to (one older than the assembly is another
// program's); for an assembly of the user's own, the table the kit's
// compiler writes for the source beside it, compiled in the work folder.
// False without a source or when it does not compile there.
bool VariableTableOf(const RunOptions& options, const BuildLimits& limits, const WorkFolder& work,
                     const std::string& base, std::map<std::string, PascalType>& declared) {
  const std::string table = base + ".vtab", assembly = base + ".asm";
  std::error_code e1, e2;
  const bool table_fits = dos::FileExists(table) && dos::FileExists(assembly) &&
                          std::filesystem::last_write_time(dos::HostPath(table), e1) >=
                              std::filesystem::last_write_time(dos::HostPath(assembly), e2) &&
                          !e1 && !e2;
  if (table_fits && ReadVariableTable(ReadFile(dos::HostPath(table)), declared)) return true;
  const std::string compiler = KitCompiler(options);
  if (!dos::FileExists(base + ".pas") || compiler.empty()) return false;
  const std::string folder = work.File("source");
  std::error_code made;
  std::filesystem::create_directory(folder, made);
  if (made) return false;
  WriteFile(folder + "/program.pas", ReadFile(dos::HostPath(base + ".pas")));
  // The kit's own compiler, of the kit it belongs to, as when vexelrun
  // compiles a changed source; the run's time bounds it.
  const std::string bin = compiler.substr(0, compiler.rfind('/'));
  process::StartOptions start;
  start.folder = folder;
  start.extra_env = {"VEXELPAS=" + bin.substr(0, bin.rfind('/'))};
  process::RunLimits bounds;
  bounds.seconds =
      std::max(0.001, std::chrono::duration<double>(limits.deadline - std::chrono::steady_clock::now()).count());
  const process::RunOutcome compiled = process::Run(compiler, {"program"}, bounds, start);
  const std::string written = folder + "/program.vtab";
  return compiled.started && compiled.code == 0 && std::filesystem::exists(written, made) &&
         ReadVariableTable(ReadFile(written), declared);
}

void ChooseTyped(const Translation& t, const std::map<std::string, PascalType>* declared, std::vector<size_t>& report,
                 std::vector<PascalType>& types) {
  for (size_t i = 0; i < t.data.size(); i++) {
    const DataLabel& d = t.data[i];
    if (Hidden(d.name)) continue;
    if (declared == nullptr) {
      report.push_back(i);
      types.push_back(TypeOfStorage(d));
      continue;
    }
    auto found = declared->find(d.name);
    // A routine's local under a name of its own is not shown.
    if (found == declared->end() || d.name.rfind("_lv", 0) == 0) continue;
    report.push_back(i);
    types.push_back(FittingType(found->second, d));
  }
}

// The variables of `report` at their places in the linked program.
std::vector<Variable> VariablesAt(const Translation& t, const std::vector<size_t>& report,
                                  const std::vector<Symbol>& symbols) {
  std::vector<Variable> variables;
  for (size_t index : report) {
    const DataLabel& d = t.data[index];
    const Symbol* s = FindSymbol(symbols, AssemblerName(d.name));
    variables.push_back({s != nullptr ? s->address : 0xffffffffu, d.size});
  }
  return variables;
}

// The run in a folder of its own below `work`, the terminal raw for the
// live view while it lasts.
RunResult RunIn(const WorkFolder& work, const RunOptions& options, const std::string& executable,
                const ProgramBlock& block, const std::vector<Symbol>& symbols, const std::vector<Variable>& variables) {
  std::string folder = work.File("run");
  if (mkdir(folder.c_str(), 0700) != 0) throw dos::IoError(dos::IoErrorFromErrno(errno, true), folder);
  RunResult run;
  {
    // Set here, outside the confined run, and given back whatever ends it.
    std::unique_ptr<rawterm::RawMode> raw = options.live ? rawterm::RawMode::Enter() : nullptr;
    run = Emulate(executable, block, symbols, variables, options, folder);
  }
  // A run that ended before it could finish its view leaves the terminal
  // as the view had it.
  if (options.live && run.kind != RunResult::kRecord) rawterm::WriteAll("\x1b[0m\x1b[?25h\r\n");
  return run;
}

// The copy of the console and the picture of the screen; a file that
// cannot be written is an input/output error.
void SaveCopyAndPicture(const RunResult& run, const RunOptions& options) {
  if (options.copy != nullptr) std::fwrite(run.console.data(), 1, run.console.size(), options.copy);
  if (!options.screen_png.empty() && run.kind == RunResult::kRecord && !run.screen.empty()) {
    WriteScreenPng(run.screen, options.screen_scale, options.screen_png);
  }
}

// Without the live view or a picture, what the program left on the
// calculator's screen is seen only here. What vexelrun writes after the
// program starts on a line of its own: `fresh_line` is the line break
// still owed.
void ShowScreenText(const RunResult& run, const RunOptions& options, const char*& fresh_line, std::FILE* out) {
  if (!options.live && !options.quiet && options.screen_text && options.screen_png.empty() &&
      run.kind == RunResult::kRecord && ScreenDrawn(run.screen)) {
    std::fprintf(out, "%sThe calculator's screen as the run ended:\n%s", std::exchange(fresh_line, ""),
                 ScreenText(run.screen, crt::Utf8Locale()).c_str());
    std::fflush(out);
  }
}

// The variables of `report` with the values the run left them, under a
// heading that names `program`.
void PrintReport(const RunResult& run, const std::string& program, const Translation& t,
                 const std::vector<size_t>& report, const std::vector<PascalType>& types, const RunOptions& options,
                 const char* fresh_line, std::FILE* out) {
  // After all of the program's output, on a line of its own.
  std::fprintf(out, "%s%s\n", fresh_line, ReportHeading(program, report.size()).c_str());
  size_t at = 0;
  for (size_t i = 0; i < report.size(); i++) {
    const DataLabel& d = t.data[report[i]];
    std::string bytes = run.variables.substr(std::min(at, run.variables.size()), d.size);
    at += d.size;
    std::fprintf(out, "%s\n", FormatVariable(types[i], d, bytes, options.whole_arrays).c_str());
  }
}

}  // namespace

void ChooseVariables(const RunOptions& options, const BuildLimits& limits, const WorkFolder& work, const Translation& t,
                     const std::string& base, std::vector<size_t>& report, std::vector<PascalType>& types) {
  std::map<std::string, PascalType> declared;
  const bool have = VariableTableOf(options, limits, work, base, declared);
  ChooseTyped(t, have ? &declared : nullptr, report, types);
}

// Runs the linked program (and `block`, a program file the simulated kernel
// loaded beside it) and reports the run: how it ended, the screen, the
// variables of `report` under a heading that names `program`.
int RunAndReport(const RunOptions& options, const std::string& program, const std::string& executable,
                 const ProgramBlock& block, const std::vector<Symbol>& symbols, const Translation& t,
                 const std::vector<size_t>& report, const std::vector<PascalType>& types, const WorkFolder& work,
                 std::FILE* out, std::FILE* err) {
  const RunResult run = RunIn(work, options, executable, block, symbols, VariablesAt(t, report, symbols));
  // The picture comes before the report.
  SaveCopyAndPicture(run, options);
  if (run.kind == RunResult::kKilled && StopRequested()) return kExitEmulator;
  const char* fresh_line = run.kind == RunResult::kRecord && run.record.output_line_open ? "\n" : "";
  ShowScreenText(run, options, fresh_line, out);
  int code = ReportEnding(run, symbols, options, err);
  if (run.kind == RunResult::kRecord) ReportPassedReads(run.record, symbols, err);
  if (!options.quiet && run.kind == RunResult::kRecord && !run.record.setup_failed) {
    PrintReport(run, program, t, report, types, options, fresh_line, out);
  }
  if (std::fflush(out) != 0 || std::ferror(out))
    throw dos::IoError(dos::IoErrorFromErrno(errno, true), "standard output");
  return code;
}

}  // namespace vexelrun
