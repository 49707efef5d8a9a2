#include "vexelrun/runner.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "compiler/safe_names.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"
#include "toolchain/kernel_file.h"
#include "toolchain/libraries.h"
#include "toolchain/linker.h"
#include "toolchain/object_file.h"
#include "vexelrun/assembler_messages.h"
#include "vexelrun/build_step.h"
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/declarations.h"
#include "vexelrun/devices.h"
#include "vexelrun/elf.h"
#include "vexelrun/kernel_run.h"
#include "vexelrun/live_view.h"
#include "vexelrun/machine.h"
#include "vexelrun/memory_map.h"
#include "vexelrun/report.h"
#include "vexelrun/run_ending.h"
#include "vexelrun/runtime/services.h"
#include "vexelrun/translate.h"
#include "vexelrun/variable_table.h"

namespace vexelrun {

namespace {

// The live view's time limit when --timeout is not given: the user at the
// keyboard ends the run, and the day is what --timeout allows at most.
constexpr double kLiveTimeoutSeconds = 86400;
// The console output a copy gets: more than a build screen shows.
constexpr size_t kCopiedConsole = 64 * 1024;

bool WriteWhole(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct Variable {
  uint32_t address = 0, size = 0;
};

// Bytes that the simulated kernel loaded beside the linked run time: a
// program file, relocated, with its BSS.
struct ProgramBlock {
  uint32_t address = 0;
  std::string bytes;
};

// Where the simulated system puts a stand-alone program's variable (its
// size word; the program starts after it).
constexpr uint32_t kStandAloneBase = 0x20000;

// The run itself, in a process of its own: load, confine, run, then send
// the record and the variables' bytes read from the calculator's memory.
[[noreturn]] void RunConfined(const std::string& image, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                              const std::vector<Variable>& variables, const RunOptions& options,
                              const std::string& folder, int record_fd) {
  RunRecord record;
  auto machine = std::make_unique<Machine>();
  m68k::Cpu& cpu = machine->cpu;
  std::vector<GuardKind> guard_kinds;
  MapMemory(cpu, guard_kinds);
  LoadedImage loaded;
  std::string error;
  const bool block_fits = block.bytes.empty() || (block.address >= VX_PROGRAM && block.address < kProgramLimit &&
                                                  block.bytes.size() <= kProgramLimit - block.address);
  if (!LoadElf(image, VX_PROGRAM, kProgramLimit, cpu, loaded, error) || !block_fits ||
      (!block.bytes.empty() && block.address < loaded.high)) {
    record.setup_failed = 1;
    WriteWhole(record_fd, &record, sizeof record);
    _exit(0);
  }
  for (const auto& [name, kind] :
       {std::pair{"stack", GuardKind::kProcedureStack}, std::pair{"calc_stack", GuardKind::kCalculatorStack}}) {
    for (const char* side : {"_low$", "_high$"}) {
      const Symbol* s = FindSymbol(symbols, std::string("__vexel_guard_") + name + side);
      if (s != nullptr) guard_kinds.resize(static_cast<size_t>(cpu.AddGuard(s->address, kStackGuard)) + 1, kind);
      s = FindSymbol(symbols, std::string("__vexel_gap_") + name + side);
      if (s != nullptr) guard_kinds.resize(static_cast<size_t>(cpu.AddGuard(s->address, kStackGap, true)) + 1, kind);
    }
  }
  if (!block.bytes.empty()) {
    std::memcpy(cpu.memory() + block.address, block.bytes.data(), block.bytes.size());
    cpu.Map(block.address, static_cast<uint32_t>(block.bytes.size()), m68k::kRam);
  }
  // The run time's code (and so every exception entry) the program may
  // run and read but not change.
  const Symbol* code_start = FindSymbol(symbols, "vx_code_start");
  const Symbol* code_end = FindSymbol(symbols, "vx_code_end");
  if (code_start != nullptr && code_end != nullptr && code_end->address > code_start->address) {
    cpu.Map(code_start->address, code_end->address - code_start->address, m68k::kReadOnly);
  }
  cpu.set_ssp(kSupervisorStackTop);
  cpu.set_usp(kUserStackTop);
  cpu.pc = loaded.entry;

  Devices devices(options.has_keys ? KeySource::kScript
                  : options.live   ? KeySource::kTerminal
                                   : KeySource::kNone,
                  options.keys, ViewStyle{!crt::ColoursOff(), crt::Utf8Locale()});
  machine->devices = &devices;
  // The calculator's I/O ports, which programs for its hardware use.
  cpu.Map(Devices::kPortBase, 0x100, m68k::kIo);
  cpu.io_read = [&](uint32_t address) { return devices.ReadPort(*machine, address); };
  cpu.io_write = [&](uint32_t address, uint8_t value) { devices.WritePort(*machine, address, value); };
  machine->output_limit = options.output_limit;
  for (int fd : {1, 2}) machine->visible_controls[fd] = !options.raw && rawterm::IsTerminal(fd);
  machine->keep_output = options.copy != nullptr;
  if (options.live) {
    machine->keep_output = true;
    devices.terminal_size = rawterm::Size;
    devices.terminal_input = rawterm::ReadWaiting;
    devices.terminal_output = rawterm::WriteAll;
    machine->refresh = [&devices](Machine& m) { devices.Refresh(m); };
  }

  std::string confinement = Confine(folder, record_fd, options);
  if (!confinement.empty()) {
    // Nothing of the program has run; vexelrun says why it will not.
    std::fprintf(stderr, "vexelrun: %s\n", confinement.c_str());
    _exit(kExitEmulator);
  }
  // A program that never shows the screen keeps the default limit.
  const bool first_limit = options.first_timeout_seconds > 0;
  if (first_limit) devices.view_deadline_ms = options.timeout_seconds * 1000;
  try {
    machine->Run((first_limit ? options.first_timeout_seconds : options.timeout_seconds) * 1000);
  } catch (const std::bad_alloc&) {
    _exit(kExitMemory);
  }
  if (options.live) devices.FinishView(*machine);

  record.end = static_cast<uint32_t>(machine->end);
  record.view_shown = devices.view_up();
  record.exit_code = machine->exit_code;
  record.error_number = machine->error_number;
  record.service = machine->service_number;
  record.pc = cpu.instruction_pc;
  record.a7 = cpu.a[7];
  record.a4 = cpu.a[4];
  record.a6 = cpu.a[6];
  record.in_supervisor = cpu.supervisor();
  record.output_line_open = machine->output_line_open();
  record.passed_read = cpu.passed_read;
  record.passed_reads = cpu.passed_reads;
  record.exception = cpu.last_exception;
  record.guard = cpu.guard_hit;
  if (cpu.guard_hit.guard >= 0 && static_cast<size_t>(cpu.guard_hit.guard) < guard_kinds.size()) {
    record.guard_kind = static_cast<uint32_t>(guard_kinds[static_cast<size_t>(cpu.guard_hit.guard)]);
  }
  std::string bytes;
  for (const Variable& v : variables) {
    const uint8_t* at = nullptr;
    if (machine->GuestBytes(v.address, v.size, &at)) {
      bytes.append(reinterpret_cast<const char*>(at), v.size);
    } else {
      bytes.append(v.size, '\0');
    }
  }
  record.variables_size = static_cast<uint32_t>(bytes.size());
  ScreenImage screen = devices.Image(*machine);
  record.screen_size = static_cast<uint32_t>(screen.size());
  bytes.append(reinterpret_cast<const char*>(screen.data()), screen.size());
  if (options.copy != nullptr) {
    const std::string& kept = machine->kept_output();
    const size_t tail = std::min(kept.size(), kCopiedConsole);
    record.console_size = static_cast<uint32_t>(tail);
    bytes.append(kept, kept.size() - tail, tail);
  }
  bool sent = WriteWhole(record_fd, &record, sizeof record) && WriteWhole(record_fd, bytes.data(), bytes.size());
  _exit(sent ? 0 : kExitEmulator);
}

// Runs the linked program in a confined process of its own and collects
// its record; kills that process's group when it outlives its time limit
// by far or vexelrun is stopped.
RunResult Emulate(const std::string& executable, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                  const std::vector<Variable>& variables, const RunOptions& options, const std::string& folder) {
  RunResult result;
  std::string image = ReadFile(executable);
  process::Child child;
  process::StartOptions start;
  start.die_with_parent = true;
  process::StartFailure failure;
  const bool forked = child.Fork(
      [&](int record_fd) -> int {
        // The live view reads the keys: only the foreground group may.
        if (options.live) rawterm::TakeForeground(0);
        RunConfined(image, block, symbols, variables, options, folder, record_fd);
      },
      start, &failure);
  if (!forked)
    throw dos::IoError(dos::IoErrorFromErrno(failure.number, std::string_view(failure.step) == "pipe"), failure.step);
  WatchChild(child.pid());
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000) + 2000);
  std::string bytes;
  bool killed = false;
  for (;;) {
    long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || StopRequested()) {
      child.KillGroup(SIGKILL);
      killed = true;
      break;
    }
    if (child.ReadOutput(static_cast<int>(std::min(left, 100L)), &bytes) == process::Child::Output::kEnd) break;
  }
  // Nothing of the run may outlive it: Wait ends the whole group.
  const int code = child.Wait();
  if (options.live) rawterm::TakeForeground(0);
  WatchChild(0);
  if (killed) {
    result.kind = StopRequested() ? RunResult::kKilled : RunResult::kTimeLimit;
    return result;
  }
  if (bytes.size() >= sizeof(RunRecord)) {
    std::memcpy(&result.record, bytes.data(), sizeof(RunRecord));
    const RunRecord& r = result.record;
    const size_t rest = bytes.size() - sizeof(RunRecord);
    const bool whole = rest == static_cast<size_t>(r.variables_size) + r.screen_size + r.console_size &&
                       (r.screen_size == 0 || r.screen_size == static_cast<uint32_t>(kScreenWidth * kScreenHeight));
    if (whole) {
      result.variables = bytes.substr(sizeof(RunRecord), r.variables_size);
      const char* screen = bytes.data() + sizeof(RunRecord) + r.variables_size;
      result.screen.assign(screen, screen + r.screen_size);
      result.console.assign(screen + r.screen_size, r.console_size);
    }
    result.kind = whole ? RunResult::kRecord : RunResult::kNoRecord;
  }
  if (result.kind != RunResult::kRecord && child.end_signal() == 0 && code == kExitMemory) {
    result.kind = RunResult::kMemoryLimit;
  } else if (result.kind != RunResult::kRecord) {
    result.kind = child.end_signal() != 0 ? RunResult::kKilled : RunResult::kNoRecord;
    result.signal = child.end_signal();
  }
  return result;
}
std::string BaseName(const std::string& program) {
  std::string base = program;
  std::string lower = base;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".asm") == 0) base.resize(base.size() - 4);
  return base;
}

bool Hidden(const std::string& name) {
  return name == "_comment" || name == "stack" || name == "calc_stack" || name.rfind("_apv_", 0) == 0;
}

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
  std::vector<Variable> variables;
  for (size_t index : report) {
    const DataLabel& d = t.data[index];
    const Symbol* s = FindSymbol(symbols, AssemblerName(d.name));
    variables.push_back({s != nullptr ? s->address : 0xffffffffu, d.size});
  }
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
  if (options.copy != nullptr) std::fwrite(run.console.data(), 1, run.console.size(), options.copy);
  // The picture of the screen comes before the report: a file that cannot
  // be written is an input/output error.
  if (!options.screen_png.empty() && run.kind == RunResult::kRecord && !run.screen.empty()) {
    WriteScreenPng(run.screen, options.screen_scale, options.screen_png);
  }
  if (run.kind == RunResult::kKilled && StopRequested()) return kExitEmulator;
  // Without the live view or a picture, what the program left on the
  // calculator's screen is seen only here.
  // What vexelrun writes after the program starts on a line of its own.
  const char* fresh_line = run.kind == RunResult::kRecord && run.record.output_line_open ? "\n" : "";
  if (!options.live && !options.quiet && options.screen_text && options.screen_png.empty() &&
      run.kind == RunResult::kRecord && ScreenDrawn(run.screen)) {
    std::fprintf(out, "%sThe calculator's screen as the run ended:\n%s", std::exchange(fresh_line, ""),
                 ScreenText(run.screen, crt::Utf8Locale()).c_str());
    std::fflush(out);
  }
  int code = ReportEnding(run, symbols, options, err);
  if (run.kind == RunResult::kRecord) ReportPassedReads(run.record, symbols, err);
  if (!options.quiet && run.kind == RunResult::kRecord && !run.record.setup_failed) {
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
  if (std::fflush(out) != 0 || std::ferror(out))
    throw dos::IoError(dos::IoErrorFromErrno(errno, true), "standard output");
  return code;
}

// The kit's compiler: in VEXELPAS's BIN, or else beside vexelrun; empty
// when neither has one.
std::string KitCompiler(const RunOptions& options) {
  const std::string root = dos::GetEnv("VEXELPAS");
  const std::string own = std::filesystem::path(options.kit_dir + "/BIN").lexically_normal().string();
  for (const std::string& bin : {root.empty() ? std::string() : dos::HostPath(root) + "/BIN", own}) {
    if (!bin.empty() && ::access((bin + "/vexelpas").c_str(), X_OK) == 0) return bin + "/vexelpas";
  }
  return {};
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

// The program file to run in place of the assembly: NAME.92p when it is
// named, or when it is newer than NAME.asm (or the assembly is gone);
// empty otherwise. `base` becomes the name without the extension.
std::string KernelFileFor(const std::string& program, std::string& base) {
  std::string lower = program;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.size() > 4 &&
      (lower.compare(lower.size() - 4, 4, ".92p") == 0 || lower.compare(lower.size() - 4, 4, ".9xz") == 0 ||
       lower.compare(lower.size() - 4, 4, ".v2z") == 0)) {
    base = program.substr(0, program.size() - 4);
    return program;
  }
  // A named assembly is what runs.
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".asm") == 0) return "";
  const std::string file = base + ".92p";
  if (!dos::FileExists(file)) return "";
  if (!dos::FileExists(base + ".asm")) return file;
  std::error_code e1, e2;
  const auto linked = std::filesystem::last_write_time(dos::HostPath(file), e1);
  const auto assembled = std::filesystem::last_write_time(dos::HostPath(base + ".asm"), e2);
  return !e1 && !e2 && linked > assembled ? file : "";
}

// The labels of the program file's own assembly, when NAME.asm is beside it
// and links into this very file: for the variables and the try sections.
// False otherwise (with a word on `err` when the assembly is another).
bool ProgramLabels(const RunOptions& options, BuildLimits& limits, const WorkFolder& work, const std::string& base,
                   const toolchain::SingleVariable& program, Translation& t, toolchain::ObjectFile& object,
                   std::FILE* err) {
  const std::string asm_path = base + ".asm";
  if (!dos::FileExists(asm_path)) return false;
  auto differs = [&] {
    std::fprintf(err, "vexelrun: %s.92p was not linked from %s as it stands: its variables are not shown\n",
                 base.c_str(), asm_path.c_str());
    return false;
  };
  TranslateOptions translate_options;
  const std::string root = dos::GetEnv("VEXELPAS");
  if (!root.empty()) translate_options.include_dirs.push_back(dos::HostPath(root) + "/include");
  translate_options.include_dirs.push_back(options.kit_dir + "/include");
  translate_options.deadline = limits.deadline;
  translate_options.for_calculator = true;
  try {
    t = TranslateProgram(ReadFile(dos::HostPath(asm_path)), asm_path, translate_options);
  } catch (const TranslateError&) {
    return differs();
  }
  t.text += t.in_bss ? " TEXT\n END\n" : " END\n";
  limits.readable.insert(limits.readable.end(), t.binary_files.begin(), t.binary_files.end());
  const std::string assembly = work.File("labels.s"), labels = work.File("labels.o");
  WriteFile(assembly, t.text);
  const ToolResult as = RunTool({kAssembler, "-m68000", "--mri", "-o", labels, assembly}, limits, work);
  if (as.status != 0) return differs();
  try {
    object = toolchain::ReadObject(ReadFile(labels));
  } catch (const toolchain::ObjectError&) {
    return differs();
  }
  toolchain::LinkOptions link;
  link.name = program.name;
  const toolchain::LinkResult linked = toolchain::Link(object, link);
  if (!linked.errors.empty() || toolchain::WriteKernelVariable(linked.kernel) != program.variable) return differs();
  return true;
}

// The try sections of the program at `code`: after each EnableTry call, the
// address its fault resumes at.
std::vector<std::pair<uint32_t, uint32_t>> TrySections(const toolchain::ObjectFile& object, uint32_t code) {
  std::vector<std::pair<uint32_t, uint32_t>> tries;
  for (const toolchain::ObjectSymbol& s : object.symbols) {
    if (s.section || s.name.rfind("__vexel_try_", 0) != 0) continue;
    const toolchain::ObjectSymbol* test = object.Find("__vexel_test_" + s.name.substr(12));
    if (test != nullptr) tries.push_back({code + s.value, code + test->value});
  }
  return tries;
}

// Links the start stub with the run time into `executable`.
int LinkStartStub(const RunOptions& options, const BuildLimits& limits, const WorkFolder& work, uint32_t entry,
                  const std::vector<std::pair<uint32_t, uint32_t>>& tries, const std::string& executable,
                  std::FILE* err) {
  const std::string stub = work.File("start.s"), object = work.File("start.o");
  WriteFile(stub, KernelStartStub(entry, tries));
  const ToolResult as = RunTool({kAssembler, "-m68000", "-o", object, stub}, limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(as, "assembling", options, err)) return as.out_of_time ? kExitTimeLimit : kExitBuild;
  const ToolResult ld =
      as.status != 0
          ? as
          : RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments",
                     "--no-warn-execstack", "-e", "_start", "-o", executable, object, options.runtime_object},
                    limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(ld, "linking", options, err)) return ld.out_of_time ? kExitTimeLimit : kExitBuild;
  if (ld.status != 0) {
    std::fprintf(err, "vexelrun: the run time cannot start the program file:\n%s", ld.output.c_str());
    return kExitBuild;
  }
  return 0;
}

// The imports of a program file resolved to the run time's own routines.
ImportResolver RunTimeResolver(const std::vector<Symbol>& symbols) {
  return [&symbols](const std::string& library, uint32_t number, uint32_t& address, std::string& error) {
    char routine[64];
    std::snprintf(routine, sizeof routine, "%s@%04X", library.c_str(), number);
    const std::string name = RunTimeName(library, number);
    const Symbol* s = name.empty() ? nullptr : FindSymbol(symbols, name);
    if (s == nullptr) {
      const auto& kernel = toolchain::KernelTiosEntries();
      error = library == "tios" ? std::string("it calls the kernel's ") + routine +
                                      (number < kernel.size() ? " (" + kernel[number] + ")" : std::string()) +
                                      ", which the simulated calculator does not offer"
                                : std::string("it calls ") + routine + ", which no library of the kit offers";
      return false;
    }
    address = s->address;
    return true;
  };
}

// The kit's library files (LIBS/NAME.92p) that a program file imports
// from, loaded as the kernel loads them, one after another from `start`;
// the run time's own routines stand in for a library without a file.
class LibraryFiles {
 public:
  LibraryFiles(std::string folder, uint32_t start, const std::vector<Symbol>& run_time)
      : folder_(std::move(folder)), start_(start), next_(start), run_time_(RunTimeResolver(run_time)) {}

  bool Resolve(const std::string& library, uint32_t number, uint32_t& address, std::string& error) {
    auto found = loaded_.find(library);
    if (found == loaded_.end()) {
      const std::string path = folder_ + "/" + library + ".92p";
      // The files of the libraries that drive the calculator's hardware
      // (the screen console, keys, grey-scale by interrupt) do not run here
      // yet: the run time's own routines stand in for them.
      if (library != "ffp68343" || !dos::FileExists(path)) return run_time_(library, number, address, error);
      std::vector<uint32_t> exports;
      if (!Load(library, path, exports, error)) return false;
      found = loaded_.emplace(library, exports).first;
    }
    if (number >= found->second.size()) {
      char routine[64];
      std::snprintf(routine, sizeof routine, "%s@%04X", library.c_str(), number);
      error = std::string("it calls ") + routine + ", past the last routine of the library file " + library +
              ".92p (an older one than the program's)";
      return false;
    }
    address = found->second[number];
    return true;
  }

  uint32_t start() const { return start_; }
  const std::string& bytes() const { return bytes_; }
  // The libraries' routines by the run time's names, for the places of faults.
  const std::vector<Symbol>& symbols() const { return symbols_; }

 private:
  bool Load(const std::string& library, const std::string& path, std::vector<uint32_t>& exports, std::string& error) {
    toolchain::SingleVariable file;
    toolchain::KernelFile k;
    std::string why;
    if (!toolchain::ReadSingleVariableFile(ReadFile(dos::HostPath(path)), file, why) ||
        !toolchain::ReadKernelVariable(file.variable, k, why) || !k.library) {
      error = "its library " + path + " is no library file of the kernel" + (why.empty() ? "" : ": " + why);
      return false;
    }
    KernelImage image;
    if (!PlaceKernelFile(file.variable, k, next_, run_time_, image, why)) {
      error = "its library " + path + " cannot be loaded: " + why;
      return false;
    }
    for (size_t i = 0; i < k.exports.size(); i++) {
      exports.push_back(next_ + k.exports[i]);
      const std::string name = RunTimeName(library, static_cast<uint32_t>(i));
      if (!name.empty()) symbols_.push_back({exports.back(), name, 't'});
    }
    bytes_.append(next_ - start_ - bytes_.size(), '\0');
    bytes_ += image.bytes;
    next_ = (next_ + static_cast<uint32_t>(image.bytes.size()) + 15) & ~15u;
    return true;
  }

  std::string folder_;
  uint32_t start_, next_;
  ImportResolver run_time_;
  std::map<std::string, std::vector<uint32_t>> loaded_;
  std::string bytes_;
  std::vector<Symbol> symbols_;
};

// The start of vexelrun's for a stand-alone program at `entry`: the
// system's trap #1 (d0 the new interrupt mask as bits 8 to 10 of the
// status register, the old one back in d0), every other exception the
// end of the run as a fault (as the kit's run time ends it), then the
// program in user mode, and the end of the run when it returns.
std::string StandAloneStart(uint32_t entry) {
  std::string s = "\t.text\n\t.globl _start\n_start:\n";
  std::string faults;
  for (int vector = 2; vector < 48; vector++) {
    if (vector == 33) continue;
    const std::string n = std::to_string(vector);
    s += "\tmove.l #vx_fault" + n + "," + std::to_string(vector * 4) + "\n";
    faults +=
        "vx_fault" + n + ":\n\tmove.l #" + std::to_string(VX_EXIT_FAULT + vector) + ",%d1\n\tmoveq #1,%d0\n\ttrap #0\n";
  }
  char text[64];
  std::snprintf(text, sizeof text, "\tjsr 0x%x\n", entry);
  return s +
         "\tmove.l #vx_trap1,0x84\n"
         "\tmove.w #" +
         std::to_string(VX_PLUS_SCREEN / 8) +
         ",0x600010\n"  // the LCD where these calculators have it
         "\tmove.w #0,%sr\n" +
         text + "\tmoveq #0,%d1\n\tmoveq #1,%d0\n\ttrap #0\n" + faults +
         "vx_trap1:\n"
         "\tmove.l %d1,-(%sp)\n"
         "\tmove.w 4(%sp),%d1\n"
         "\tandi.w #0x0700,%d0\n"
         "\tandi.w #0xf8ff,4(%sp)\n"
         "\tor.w %d0,4(%sp)\n"
         "\tmove.w %d1,%d0\n"
         "\tandi.l #0x0700,%d0\n"
         "\tmove.l (%sp)+,%d1\n"
         "\trte\n";
}

// Runs a stand-alone program of the TI-92 Plus or the Voyage 200 as their
// system does: its variable placed in memory, its first byte run in user
// mode, the program relocating itself; a small start of vexelrun's calls
// it and ends the run when it returns.
int RunStandAloneFile(const RunOptions& options, const std::string& path, const toolchain::SingleVariable& program,
                      std::FILE* out, std::FILE* err) {
  const std::string& v = program.variable;
  if (program.type != toolchain::kStandAloneType || v.size() < 6 ||
      static_cast<uint8_t>(v.back()) != toolchain::kStandAloneTag) {
    std::fprintf(err, "vexelrun: %s: it holds no assembly program (a variable of type 21h, its tag F3h)\n",
                 path.c_str());
    return kExitBuild;
  }
  BuildLimits limits = LimitsOf(options);
  WorkFolder work(options.keep);
  if (options.keep) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  const std::string stub = work.File("start.s"), object = work.File("start.o"), executable = work.File("program");
  WriteFile(stub, StandAloneStart(kStandAloneBase + 2));
  ToolResult tool = RunTool({kAssembler, "-m68000", "-o", object, stub}, limits, work);
  if (tool.status == 0) {
    tool = RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments", "--no-warn-execstack",
                    "-e", "_start", "-o", executable, object},
                   limits, work);
  }
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(tool, "linking", options, err)) return tool.out_of_time ? kExitTimeLimit : kExitBuild;
  if (tool.status != 0) {
    std::fprintf(err, "vexelrun: the start of the program file cannot be built:\n%s", tool.output.c_str());
    return kExitBuild;
  }
  std::vector<Symbol> symbols = ReadSymbols(executable);
  symbols.push_back({kStandAloneBase + 2, program.name, 't'});
  symbols.push_back({kStandAloneBase + static_cast<uint32_t>(v.size()), "_edata", 'd'});
  ProgramBlock block{kStandAloneBase, v};
  return RunAndReport(options, path, executable, block, symbols, Translation{}, {}, {}, work, out, err);
}

// Runs a program file as the kernel would: read, relocated at
// kKernelProgramBase, its imports bound to the run time's routines.
int RunKernelFile(const RunOptions& options, const std::string& path, const std::string& base, std::FILE* out,
                  std::FILE* err) {
  if (!dos::FileExists(path)) throw dos::IoError(dos::kFileNotFound, path);
  toolchain::SingleVariable program;
  toolchain::KernelFile k;
  std::string error;
  bool read = toolchain::ReadSingleVariableFile(ReadFile(dos::HostPath(path)), program, error);
  if (read && program.for_plus) return RunStandAloneFile(options, path, program, out, err);
  if (read && program.type != toolchain::kProgramType) {
    error = "it holds no program (its variable's type is not 12h)";
    read = false;
  }
  if (!read || !toolchain::ReadKernelVariable(program.variable, k, error)) {
    std::fprintf(err, "vexelrun: %s: %s\n", path.c_str(), error.c_str());
    return kExitBuild;
  }
  BuildLimits limits = LimitsOf(options);
  WorkFolder work(options.keep);
  if (options.keep) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  Translation t;
  toolchain::ObjectFile object;
  std::vector<size_t> report;
  std::vector<PascalType> types;
  const bool labelled = ProgramLabels(options, limits, work, base, program, t, object, err);
  if (StopRequested()) return kExitEmulator;
  const uint32_t code = kKernelProgramBase + toolchain::kCodeOffset;
  if (labelled) ChooseVariables(t, base, report, types);
  const std::string executable = work.File("program");
  const uint32_t entry = k.exports.empty() ? 0 : kKernelProgramBase + k.exports[0];
  const int linked =
      LinkStartStub(options, limits, work, entry,
                    labelled ? TrySections(object, code) : decltype(TrySections(object, code)){}, executable, err);
  if (linked != 0) return linked;
  std::vector<Symbol> symbols = ReadSymbols(executable);
  const uint32_t program_end =
      kKernelProgramBase + ((static_cast<uint32_t>(program.variable.size()) + 3) & ~3u) + k.bss_size;
  LibraryFiles libraries(options.kit_dir + "/LIBS", (program_end + 15) & ~15u, symbols);
  KernelImage image;
  const ImportResolver resolve = [&libraries](const std::string& library, uint32_t number, uint32_t& address,
                                              std::string& why) {
    return libraries.Resolve(library, number, address, why);
  };
  if (!PlaceKernelProgram(program.variable, k, kKernelProgramBase, resolve, image, error)) {
    std::fprintf(err, "vexelrun: %s cannot be loaded: %s\n", path.c_str(), error.c_str());
    return kExitBuild;
  }
  if (!libraries.bytes().empty()) {
    image.bytes.append(libraries.start() - image.base - image.bytes.size(), '\0');
    image.bytes += libraries.bytes();
    symbols.insert(symbols.end(), libraries.symbols().begin(), libraries.symbols().end());
  }
  // The program's labels at their places, and its end as the end of what runs.
  symbols.erase(std::remove_if(symbols.begin(), symbols.end(), [](const Symbol& s) { return s.name == "_edata"; }),
                symbols.end());
  for (const toolchain::ObjectSymbol& s : labelled ? object.symbols : std::vector<toolchain::ObjectSymbol>{}) {
    if (s.section || (s.place != toolchain::Place::kCode && s.place != toolchain::Place::kBss)) continue;
    const bool in_code = s.place == toolchain::Place::kCode;
    symbols.push_back({(in_code ? code : image.bss) + s.value, s.name, in_code ? 't' : 'b'});
  }
  symbols.push_back({image.base + static_cast<uint32_t>(image.bytes.size()), "_edata", 'd'});
  std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
  return RunAndReport(options, path, executable, {image.base, image.bytes}, symbols, t, report, types, work, out, err);
}

}  // namespace

int RunProgram(const RunOptions& given, std::FILE* out, std::FILE* err) {
  RunOptions options = given;
  // The screen is shown live, and typed keys taken, only on a terminal and
  // only when --keys does not give the keys. The user then ends the run.
  options.live = !options.has_keys && !options.translate_only && rawterm::Interactive() && !crt::DumbTerminal();
  if (options.live && !options.timeout_given) {
    options.first_timeout_seconds = options.timeout_seconds;
    options.timeout_seconds = kLiveTimeoutSeconds;
  }
  std::string base = BaseName(options.program);
  if (const int refused = CompileWhenStale(options, base, err); refused != 0) return refused;
  if (!options.translate_only) {
    const std::string kernel_file = KernelFileFor(options.program, base);
    if (!kernel_file.empty()) return RunKernelFile(options, kernel_file, base, out, err);
  }
  std::string asm_path = base + ".asm";
  if (!dos::FileExists(asm_path)) throw dos::IoError(dos::kFileNotFound, asm_path);

  // The build is held to the run's limits: its time counts from here.
  BuildLimits limits;
  limits.seconds = options.timeout_seconds;
  limits.deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000));
  limits.memory_megabytes = options.memory_megabytes;
  limits.readable = {options.runtime_object};
  TranslateOptions translate_options;
  std::string root = dos::GetEnv("VEXELPAS");
  if (!root.empty()) translate_options.include_dirs.push_back(dos::HostPath(root) + "/include");
  translate_options.include_dirs.push_back(options.kit_dir + "/include");
  translate_options.deadline = limits.deadline;
  Translation t;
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
  limits.readable.insert(limits.readable.end(), t.binary_files.begin(), t.binary_files.end());
  std::vector<size_t> report;
  std::vector<PascalType> types;
  ChooseVariables(t, base, report, types);
  FinishTranslation(t, report, std::max<uint32_t>(1, static_cast<uint32_t>(options.timeout_seconds * 1000 + 0.5)));
  if (options.translate_only) {
    std::fwrite(t.text.data(), 1, t.text.size(), out);
    return 0;
  }

  WorkFolder work(options.keep);
  if (options.keep) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  std::string executable = work.File("program");
  const int built = BuildExecutable(t, asm_path, options, limits, work, executable, err);
  if (StopRequested()) return kExitEmulator;
  if (built != 0) return built;

  return RunAndReport(options, asm_path, executable, {}, ReadSymbols(executable), t, report, types, work, out, err);
}

}  // namespace vexelrun
