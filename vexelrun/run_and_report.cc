#include "vexelrun/run_and_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "compiler/safe_names.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/raw_terminal.h"
#include "vexelrun/build_step.h"
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/declarations.h"
#include "vexelrun/live_view.h"
#include "vexelrun/report.h"
#include "vexelrun/run_ending.h"
#include "vexelrun/translate.h"
#include "vexelrun/variable_table.h"

namespace vexelrun {

namespace {

bool Hidden(const std::string& name) {
  return name == "_comment" || name == "stack" || name == "calc_stack" || name.rfind("_apv_", 0) == 0;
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

// The storage lines to report and their types. With the source at hand,
// its declarations say which storage lines are variables; labels of
// assembly parts and string constants are not.
void ChooseVariables(const Translation& t, const std::string& base, std::vector<size_t>& report,
                     std::vector<PascalType>& types) {
  std::map<std::string, PascalType> declared;
  // The compiler's table, written after the assembly it belongs to; one
  // older than the assembly is another program's.
  const std::string table = base + ".vtab", assembly = base + ".asm";
  std::error_code e1, e2;
  const bool table_fits = dos::FileExists(table) && dos::FileExists(assembly) &&
                          std::filesystem::last_write_time(dos::HostPath(table), e1) >=
                              std::filesystem::last_write_time(dos::HostPath(assembly), e2) &&
                          !e1 && !e2;
  const bool by_label = table_fits && ReadVariableTable(ReadFile(dos::HostPath(table)), declared);
  bool have_declarations = by_label || dos::FileExists(base + ".pas");
  if (have_declarations && !by_label) declared = ReadDeclarations(ReadFile(dos::HostPath(base + ".pas")));
  for (size_t i = 0; i < t.data.size(); i++) {
    const DataLabel& d = t.data[i];
    if (Hidden(d.name)) continue;
    auto found = declared.find(by_label ? d.name : vexelpas::PascalNameOfLabel(d.name));
    // A routine's local under a name of its own is shown by neither.
    if (have_declarations && (found == declared.end() || (by_label && d.name.rfind("_lv", 0) == 0))) continue;
    report.push_back(i);
    types.push_back(have_declarations ? FittingType(found->second, d) : TypeOfStorage(d));
  }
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
