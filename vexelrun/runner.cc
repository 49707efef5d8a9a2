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
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/declarations.h"
#include "vexelrun/devices.h"
#include "vexelrun/elf.h"
#include "vexelrun/kernel_run.h"
#include "vexelrun/live_view.h"
#include "vexelrun/machine.h"
#include "vexelrun/report.h"
#include "vexelrun/runtime/services.h"
#include "vexelrun/translate.h"

namespace vexelrun {

namespace {

const char kAssembler[] = "m68k-linux-gnu-as";
const char kLinker[] = "m68k-linux-gnu-ld";

// A folder of its own for the files of one run, removed afterwards.
class WorkFolder {
 public:
  // In TMPDIR, or /tmp when it is unset; one that cannot hold the folder
  // is an input/output error like any other.
  explicit WorkFolder(bool keep) : keep_(keep) {
    std::string root = dos::GetEnv("TMPDIR");
    if (root.empty()) root = "/tmp";
    RemoveLeftovers(root);
    // The name holds vexelrun's process number, so that a later run can
    // tell a folder whose run was killed (SIGKILL leaves no time to clean).
    std::string pattern = root + "/vexelrun." + std::to_string(getpid()) + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw dos::IoError(dos::IoErrorFromErrno(errno, true), root);
    path_ = pattern;
  }
  ~WorkFolder() {
    if (keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  // Folders "vexelrun.<n>.XXXXXX" of runs whose vexelrun no longer runs.
  static void RemoveLeftovers(const std::string& root) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("vexelrun.", 0) != 0) continue;
      const size_t dot = name.find('.', 9);
      if (dot == std::string::npos || dot == 9 || name.size() != dot + 7) continue;
      const std::string number = name.substr(9, dot - 9);
      if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
      // A process of that number may be another program now: its folder
      // then waits for a later run.
      if (process::ProcessExists(static_cast<pid_t>(std::stol(number)))) continue;
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  bool keep_;
  std::string path_;
};

using Clock = std::chrono::steady_clock;

// What the assembler and the linker may write: an object, a program, and
// their messages read up to this much.
constexpr uint64_t kToolFileBytes = 64u << 20;
constexpr size_t kToolMessageBytes = 256u << 10;

struct ToolResult {
  int status = -1;           // exit code, or -1 when it could not be run
  std::string output;        // what it wrote (stdout and stderr), up to kToolMessageBytes
  bool out_of_time = false;  // stopped at the build's deadline
  bool too_big = false;      // a file it wrote grew past kToolFileBytes
};

// The bounds of the whole build: the run's own time and memory limits.
struct BuildLimits {
  Clock::time_point deadline;
  double seconds = 0;
  uint32_t memory_megabytes = 0;
  std::vector<std::string> readable;  // beside the work folder
};

// Runs a tool of the build in the work folder, held to the build's bounds
// and to the files it needs, and collects what it writes.
ToolResult RunTool(const std::vector<std::string>& args, const BuildLimits& limits, const WorkFolder& work) {
  ToolResult result;
  process::Child child;
  process::StartOptions start;
  start.die_with_parent = true;
  start.cpu_seconds = static_cast<unsigned>(std::ceil(limits.seconds)) + 1;
  start.memory_bytes = static_cast<uint64_t>(limits.memory_megabytes) << 20;
  start.file_bytes = kToolFileBytes;
  start.confine_files = true;
  start.readable = limits.readable;
  start.writable = {work.path()};
  process::StartFailure failure;
  if (!child.Start(args[0], {args.begin() + 1, args.end()}, start, &failure)) return result;
  WatchChild(child.pid());
  std::string piece;
  for (;;) {
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(limits.deadline - Clock::now()).count();
    if (left <= 0) {
      child.KillGroup(SIGKILL);
      result.out_of_time = true;
      break;
    }
    piece.clear();
    if (child.ReadOutput(static_cast<int>(std::min(left, 100L)), &piece) == process::Child::Output::kEnd) break;
    if (result.output.size() < kToolMessageBytes) result.output += piece;
  }
  result.status = child.Wait();
  WatchChild(0);
  if (child.end_signal() == SIGXCPU) result.out_of_time = true;
  result.too_big = child.end_signal() == SIGXFSZ;
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = dos::OpenFile(path, "wb");
  dos::WriteAll(f, text.data(), text.size(), path);
  dos::CloseFile(f, path);
}

// "undefined reference to `vexcon$Foo'" told as the program names it.
std::string LinkerMessages(const std::string& output) {
  std::istringstream lines(output);
  std::string line, messages, seen;
  while (std::getline(lines, line)) {
    size_t at = line.find("undefined reference to `");
    if (at == std::string::npos) continue;
    size_t start = at + 24, end = line.find('\'', start);
    std::string name = ProgramName(line.substr(start, end - start));
    if (seen.find("|" + name + "|") != std::string::npos) continue;
    seen += "|" + name + "|";
    if (name.find("::") != std::string::npos) {
      messages += "library symbol " + name + " is not available on the PC\n";
    } else {
      messages += "label " + name + " is used but not defined\n";
    }
  }
  return messages.empty() ? output : messages;
}

struct Symbol {
  uint32_t address;
  std::string name;
  char kind = 0;  // nm's letter: t text, d data, b storage
};

// Size of the ".text" section of a 68000 object file (big-endian ELF32),
// or 0 when the file cannot be read as one.
uint32_t TextSize(const std::string& object) {
  std::string elf = ReadFile(object);
  auto u16 = [&](size_t at) -> uint32_t {
    return at + 2 <= elf.size() ? (static_cast<unsigned char>(elf[at]) << 8 | static_cast<unsigned char>(elf[at + 1]))
                                : 0;
  };
  auto u32 = [&](size_t at) -> uint32_t { return u16(at) << 16 | u16(at + 2); };
  if (elf.size() < 52 || elf.compare(0, 4,
                                     "\x7f"
                                     "ELF") != 0)
    return 0;
  uint32_t table = u32(0x20), entry = u16(0x2e), count = u16(0x30), names = u16(0x32);
  uint32_t names_offset = u32(table + names * entry + 16);
  for (uint32_t i = 0; i < count; i++) {
    size_t header = table + static_cast<size_t>(i) * entry;
    size_t name = names_offset + u32(header);
    if (name < elf.size() && elf.compare(name, 5, ".text") == 0 && (name + 5 >= elf.size() || elf[name + 5] == 0)) {
      return u32(header + 20);
    }
  }
  return 0;
}

std::vector<Symbol> ReadSymbols(const std::string& executable) {
  std::vector<Symbol> symbols;
  for (const ElfSymbol& s : ReadElfSymbols(ReadFile(executable))) symbols.push_back({s.address, s.name, s.kind});
  return symbols;
}

std::string Hex8(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "$%08x", value);
  return text;
}

// "$000100a4 (_main+$1a)": the address and the nearest label at or before it.
std::string Place(uint32_t pc, const std::vector<Symbol>& symbols) {
  const Symbol* best = nullptr;
  for (const Symbol& s : symbols) {
    // The markers that the translation adds mean nothing to the program.
    if (s.address <= pc && s.kind == 't' && s.name.rfind("__vexel_", 0) != 0) best = &s;
  }
  std::string text = Hex8(pc);
  if (best == nullptr) return text;
  text += " (" + ProgramName(best->name);
  if (pc != best->address) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "+$%x", pc - best->address);
    text += offset;
  }
  return text + ")";
}

bool InsideProgram(uint32_t pc, const std::vector<Symbol>& symbols) {
  uint32_t low = UINT32_MAX, high = 0;
  for (const Symbol& s : symbols) {
    if (s.name == "_edata") high = s.address;
    low = std::min(low, s.address);
  }
  return pc >= low && pc < high;
}

// The "label(PC)" operands that cannot reach their label: a displacement
// is 16 bits, counted from the word after the instruction's first.
std::string FarPcReferences(const Translation& t, const std::string& object) {
  if (t.pc_references.empty() || TextSize(object) < 32768) return "";
  std::map<std::string, Symbol> by_name;
  for (const Symbol& s : ReadSymbols(object)) by_name[s.name] = s;
  std::string messages;
  for (const PcReference& r : t.pc_references) {
    auto from = by_name.find(r.marker), to = by_name.find(r.target);
    if (from == by_name.end() || to == by_name.end() || to->second.kind != 't') continue;
    long distance = static_cast<long>(to->second.address) - static_cast<long>(from->second.address + 2);
    if (distance >= -32768 && distance <= 32767) continue;
    messages += r.place.file + ":" + std::to_string(r.place.line) + ": " + ProgramName(r.target) + "(PC) is " +
                std::to_string(distance < 0 ? -distance : distance) + " bytes away; (PC) reaches 32767\n";
  }
  return messages;
}

// The memory of the simulated calculator. Low memory holds the vector table
// and, under a guard, the supervisor stack; both are out of reach of user
// mode. The screen is ordinary RAM at VX_SCREEN. The program follows from
// VX_PROGRAM on; the user (system) stack lies far above it, under a guard,
// and what is between is unmapped.
constexpr uint32_t kVectorsEnd = 0x400;
constexpr uint32_t kSupervisorStackTop = 0x4000;
constexpr uint32_t kLowRamEnd = VX_PROGRAM;
constexpr uint32_t kProgramLimit = 0x600000;
constexpr uint32_t kUserStackTop = 0x800000;
constexpr uint32_t kUserStackSize = 0x40000;
constexpr uint32_t kUserStackGuard = 0x10000;
constexpr uint32_t kStackGuard = 512;  // as the translation puts them around stack and calc_stack
constexpr uint32_t kStackGap = 64;     // and the readable gaps outside those guards

enum class GuardKind : uint32_t { kNone, kSupervisorStack, kSystemStack, kProcedureStack, kCalculatorStack };

// The live view's time limit when --timeout is not given: the user at the
// keyboard ends the run, and the day is what --timeout allows at most.
constexpr double kLiveTimeoutSeconds = 86400;

// What the run's process tells vexelrun, on a channel of its own that the
// program cannot write to; the variables' bytes and the screen's grey
// levels follow.
struct RunRecord {
  uint32_t end = 0;  // MachineEnd
  uint32_t exit_code = 0;
  int32_t error_number = 0;
  uint32_t service = 0;
  uint32_t pc = 0;
  uint32_t a7 = 0;
  uint32_t a4 = 0, a6 = 0;  // as the run ended: did a stack run out, or an index?
  m68k::ExceptionRecord exception;
  m68k::GuardHit guard;
  uint32_t guard_kind = 0;
  uint32_t in_supervisor = 0;
  uint32_t setup_failed = 0;      // the program could not be loaded
  uint32_t output_line_open = 0;  // its standard output ended in the middle of a line
  m68k::GuardHit passed_read;     // the first read in a gap beside a guard
  uint64_t passed_reads = 0;
  uint32_t variables_size = 0;
  uint32_t screen_size = 0;  // the screen as the run ends, after the variables
  uint32_t view_shown = 0;   // the live view came up
};

struct RunResult {
  enum Kind { kRecord, kTimeLimit, kMemoryLimit, kKilled, kNoRecord } kind = kNoRecord;
  RunRecord record;
  std::string variables;  // the dumped bytes
  ScreenImage screen;     // as the run ended
  int signal = 0;         // of a killed run
};

const Symbol* FindSymbol(const std::vector<Symbol>& symbols, const std::string& name) {
  for (const Symbol& s : symbols) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// A guard beside stack or calc_stack was touched: by the stack's register
// going past its bytes (the access is then right beside the register,
// which a faulting push leaves unchanged), or, with the register inside
// its bytes and away from the access, through an index or pointer outside
// its variable (a[0] of an array from 1, say) whose bytes happen to lie
// beside the stack.
void ReportStackGuard(const RunRecord& r, const std::vector<Symbol>& symbols, const std::string& last, FILE* err) {
  const bool procedure = static_cast<GuardKind>(r.guard_kind) == GuardKind::kProcedureStack;
  const char* name = procedure ? "stack" : "calc_stack";
  const uint32_t reg = procedure ? r.a6 : r.a4;
  const Symbol* low = FindSymbol(symbols, std::string("__vexel_guard_") + name + "_low$");
  const Symbol* high = FindSymbol(symbols, std::string("__vexel_guard_") + name + "_high$");
  const bool inside = low != nullptr && high != nullptr && reg >= low->address + kStackGuard && reg <= high->address;
  const uint32_t distance = reg > r.guard.address ? reg - r.guard.address : r.guard.address - reg;
  if (inside && distance > 16) {
    std::fprintf(err,
                 "vexelrun: memory access at %s beside the %s stack (%s is inside it): an index or pointer "
                 "outside its variable%s\n",
                 Hex8(r.guard.address).c_str(), procedure ? "procedure" : "calculator", procedure ? "a6" : "a4",
                 last.c_str());
  } else if (procedure) {
    std::fprintf(err, "vexelrun: the procedure stack ran out (a6 went past its 1000 bytes)%s\n", last.c_str());
  } else {
    std::fprintf(err, "vexelrun: the calculator stack ran out (a4 went past its bytes)%s\n", last.c_str());
  }
}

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
  bool standalone = false;  // a stand-alone program of the TI-92 Plus: that calculator's screen and keys
};

// Where the simulated system puts a stand-alone program's variable (its
// size word; the program starts after it).
constexpr uint32_t kStandAloneBase = 0x20000;
// The ports of the TI-92 Plus that its programs use.
constexpr uint32_t kPortsStart = 0x600000, kPortsSize = 0x100;

// The TI-92 Plus's differences for its stand-alone programs: the screen
// at its address, the key matrix answering at its ports.
std::unique_ptr<KeyMatrix> AttachPlus(const ProgramBlock& block, Machine& machine, Devices& devices) {
  if (!block.standalone) return nullptr;
  devices.screen_address = VX_PLUS_SCREEN;
  auto matrix = std::make_unique<KeyMatrix>(machine, devices);
  machine.cpu.io = matrix.get();
  machine.cpu.Map(kPortsStart, kPortsSize, m68k::kIo);
  return matrix;
}

// The run itself, in a process of its own: load, confine, run, then send
// the record and the variables' bytes read from the calculator's memory.
[[noreturn]] void RunConfined(const std::string& image, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                              const std::vector<Variable>& variables, const RunOptions& options,
                              const std::string& folder, int record_fd) {
  RunRecord record;
  auto machine = std::make_unique<Machine>();
  m68k::Cpu& cpu = machine->cpu;
  cpu.Map(0, kSupervisorStackTop, m68k::kSupervisorRam);
  cpu.Map(kSupervisorStackTop, kLowRamEnd - kSupervisorStackTop, m68k::kRam);
  cpu.Map(kUserStackTop - kUserStackSize - kUserStackGuard, kUserStackSize + kUserStackGuard, m68k::kRam);
  std::vector<GuardKind> guard_kinds;
  guard_kinds.resize(static_cast<size_t>(cpu.AddGuard(kVectorsEnd, 0x100)) + 1, GuardKind::kSupervisorStack);
  guard_kinds.resize(
      static_cast<size_t>(cpu.AddGuard(kUserStackTop - kUserStackSize - kUserStackGuard, kUserStackGuard)) + 1,
      GuardKind::kSystemStack);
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
  const std::unique_ptr<KeyMatrix> matrix = AttachPlus(block, *machine, devices);
  machine->output_limit = options.output_limit;
  for (int fd : {1, 2}) machine->visible_controls[fd] = !options.raw && rawterm::IsTerminal(fd);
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
    const bool whole = rest == static_cast<size_t>(r.variables_size) + r.screen_size &&
                       (r.screen_size == 0 || r.screen_size == static_cast<uint32_t>(kScreenWidth * kScreenHeight));
    if (whole) {
      result.variables = bytes.substr(sizeof(RunRecord), r.variables_size);
      const char* screen = bytes.data() + sizeof(RunRecord) + r.variables_size;
      result.screen.assign(screen, screen + r.screen_size);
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
  bool have_declarations = dos::FileExists(base + ".pas");
  if (have_declarations) declared = ReadDeclarations(ReadFile(dos::HostPath(base + ".pas")));
  for (size_t i = 0; i < t.data.size(); i++) {
    const DataLabel& d = t.data[i];
    if (Hidden(d.name)) continue;
    auto found = declared.find(vexelpas::PascalNameOfLabel(d.name));
    if (have_declarations && found == declared.end()) continue;
    report.push_back(i);
    types.push_back(have_declarations ? FittingType(found->second, d) : TypeOfStorage(d));
  }
}

// "16 MB", "100 KB", "10 bytes".
std::string Amount(uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::string Seconds(double timeout) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", timeout);
  return seconds;
}

// Says why a tool of the build was stopped at a bound; false when it was not.
bool ToolStopped(const ToolResult& tool, const char* what, const RunOptions& options, std::FILE* err) {
  if (tool.out_of_time) {
    std::fprintf(err, "vexelrun: %s the program took longer than the time limit of %s s; it was stopped\n", what,
                 Seconds(options.timeout_seconds).c_str());
  } else if (tool.too_big) {
    std::fprintf(err, "vexelrun: %s the program made a file larger than %u MB; it was stopped\n", what,
                 static_cast<unsigned>(kToolFileBytes >> 20));
  } else if (tool.status == 128 + SIGKILL || tool.status == 128 + SIGSEGV || tool.status == 128 + SIGABRT) {
    std::fprintf(err, "vexelrun: %s the program passed the memory limit of %u MB; it was stopped\n", what,
                 options.memory_megabytes);
  } else {
    return false;
  }
  return true;
}

// Assembles and links the translation into `executable`; the exit code
// (0: built), with the messages written.
int BuildExecutable(const Translation& t, const std::string& asm_path, const RunOptions& options,
                    const BuildLimits& limits, const WorkFolder& work, const std::string& executable, std::FILE* err) {
  std::string assembly = work.File("program.s"), object = work.File("program.o");
  WriteFile(assembly, t.text);
  ToolResult as = RunTool({kAssembler, "-m68000", "--mri", "-o", object, assembly}, limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(as, "assembling", options, err)) return as.out_of_time ? kExitTimeLimit : kExitBuild;
  if (as.status != 0) {
    std::fprintf(err, "vexelrun: %s does not assemble:\n%s", asm_path.c_str(),
                 as.status < 0 || as.status == 127 ? "m68k-linux-gnu-as could not be run\n"
                                                   : AssemblerMessages(as.output, t).c_str());
    return kExitBuild;
  }
  std::string far = FarPcReferences(t, object);
  if (!far.empty()) {
    std::fprintf(err, "vexelrun: %s does not assemble:\n%s", asm_path.c_str(), far.c_str());
    return kExitBuild;
  }
  ToolResult ld = RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments",
                           "--no-warn-execstack", "-e", "_start", "-o", executable, object, options.runtime_object},
                          limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(ld, "linking", options, err)) return ld.out_of_time ? kExitTimeLimit : kExitBuild;
  if (ld.status != 0) {
    std::fprintf(err, "vexelrun: %s does not link:\n%s", asm_path.c_str(), LinkerMessages(ld.output).c_str());
    return kExitBuild;
  }
  return 0;
}

bool InRunTimeCode(uint32_t address, const std::vector<Symbol>& symbols) {
  const Symbol* start = FindSymbol(symbols, "vx_code_start");
  const Symbol* end = FindSymbol(symbols, "vx_code_end");
  return start != nullptr && end != nullptr && address >= start->address && address < end->address;
}

// Reads in a gap beside a stack's guard, which the program's own memory on
// the calculator would have answered: a warning, with the variable that
// the read went past.
void ReportPassedReads(const RunRecord& r, const std::vector<Symbol>& symbols, std::FILE* err) {
  if (r.passed_reads == 0) return;
  const uint32_t at = r.passed_read.address;
  const Symbol *before = nullptr, *after = nullptr;
  for (const Symbol& s : symbols) {
    if ((s.kind != 'd' && s.kind != 'b' && s.kind != 't') || s.name.rfind("__vexel_", 0) == 0) continue;
    if (s.address <= at && (before == nullptr || s.address > before->address)) before = &s;
    if (s.address > at && (after == nullptr || s.address < after->address)) after = &s;
  }
  // A gap under a guard follows the variable below it; one above a guard
  // comes before the variable above it.
  const Symbol* gap = nullptr;
  for (const Symbol& s : symbols) {
    if (s.name.rfind("__vexel_gap_", 0) == 0 && s.address <= at && at - s.address < kStackGap) gap = &s;
  }
  const bool low_gap = gap != nullptr && gap->name.find("_low$") != std::string::npos;
  const Symbol* nearest = low_gap ? before : after;
  std::string where =
      nearest == nullptr ? "beside a stack" : (low_gap ? "just past " : "just before ") + ProgramName(nearest->name);
  std::fprintf(err,
               "vexelrun: warning: the program read %llu byte%s outside its variables, the first at %s %s, by "
               "the program counter %s; the calculator would have read whatever lay there\n",
               static_cast<unsigned long long>(r.passed_reads), r.passed_reads == 1 ? "" : "s", Hex8(at).c_str(),
               where.c_str(), Place(r.passed_read.pc, symbols).c_str());
}

// What a fault that no try section caught was, told from what the
// processor saw as it took the exception.
std::string DescribeException(const m68k::ExceptionRecord& e, const std::vector<Symbol>& symbols) {
  std::string last = "; last program counter " + Place(e.pc, symbols);
  switch (e.vector) {
    case m68k::kZeroDivide:
      return "division by zero" + last;
    case m68k::kIllegal:
    case m68k::kLineA:
    case m68k::kLineF:
      return "illegal instruction" + last;
    case m68k::kChk:
    case m68k::kTrapv:
      return "chk or trapv exception" + last;
    case m68k::kPrivilege:
      return "privileged instruction in user mode" + last;
    case m68k::kBusError:
    case m68k::kAddressError:
      if (e.pc == e.address || !InsideProgram(e.pc, symbols)) {
        return "jump to nowhere: the program counter reached " + Hex8(e.pc);
      }
      if (e.vector == m68k::kAddressError) {
        return "address error: word or longword access at the odd address " + Hex8(e.address) + last;
      }
      if (InRunTimeCode(e.address, symbols)) {
        return "store at " + Hex8(e.address) + " into the run time's code, which the program may only run" + last;
      }
      if (e.address < kLowRamEnd) {
        return "memory access at " + Hex8(e.address) + " in the vector table or the supervisor stack" + last;
      }
      return "memory access at " + Hex8(e.address) + " outside the program's memory" + last;
    default:
      return "trace or trap exception" + last;
  }
}

// A run that ended without its record: how its process ended.
int ReportLostRun(const RunResult& run, const RunOptions& options, std::FILE* err) {
  switch (run.kind) {
    case RunResult::kTimeLimit:
      std::fprintf(err, "vexelrun: time limit of %s s exceeded; the program was stopped\n",
                   Seconds(options.timeout_seconds).c_str());
      return kExitTimeLimit;
    case RunResult::kMemoryLimit:
      std::fprintf(err, "vexelrun: memory limit of %u MB exceeded; the program was stopped\n",
                   options.memory_megabytes);
      return kExitMemory;
    case RunResult::kKilled:
      if (run.signal == SIGSYS) {
        std::fprintf(err, "vexelrun: the program tried to use the PC's system; its confinement stopped it\n");
        return kExitForbidden;
      }
      if (run.signal == SIGKILL || run.signal == SIGSEGV || run.signal == SIGBUS || run.signal == SIGXCPU) {
        std::fprintf(err, "vexelrun: the run was stopped at its memory or time limit (signal %d)\n", run.signal);
        return kExitEmulator;
      }
      std::fprintf(err, "vexelrun: the run was stopped (signal %d)\n", run.signal);
      return kExitEmulator;
    case RunResult::kNoRecord:
    case RunResult::kRecord:
      break;
  }
  std::fprintf(err, "vexelrun: the run ended without a word (the simulated calculator could not run)\n");
  return kExitEmulator;
}

// A guard was touched: which one, and whether by a stack running out.
void ReportGuard(const RunRecord& r, const std::vector<Symbol>& symbols, std::FILE* err) {
  const std::string last = "; last program counter " + Place(r.guard.pc, symbols);
  switch (static_cast<GuardKind>(r.guard_kind)) {
    case GuardKind::kProcedureStack:
    case GuardKind::kCalculatorStack:
      ReportStackGuard(r, symbols, last, err);
      break;
    case GuardKind::kSupervisorStack:
      std::fprintf(err, "vexelrun: the supervisor stack ran out%s\n", last.c_str());
      break;
    default:
      // A push that runs out faults right under a7; a store far below a7
      // comes from an index or pointer.
      if (r.guard.a7 >= kUserStackTop - kUserStackSize && r.guard.a7 - r.guard.address > 16) {
        std::fprintf(err,
                     "vexelrun: stray memory access at %s in the guard under the system stack (a7 = %s is "
                     "inside the stack): an index or pointer outside its variable%s\n",
                     Hex8(r.guard.address).c_str(), Hex8(r.guard.a7).c_str(), last.c_str());
      } else {
        std::fprintf(err, "vexelrun: the system stack ran out (a7 = %s)%s\n", Hex8(r.guard.a7).c_str(), last.c_str());
      }
      break;
  }
}

// Says how the run ended, when not normally, and returns the exit code.
int ReportEnding(const RunResult& run, const std::vector<Symbol>& symbols, const RunOptions& options, std::FILE* err) {
  if (run.kind != RunResult::kRecord) return ReportLostRun(run, options, err);
  const RunRecord& r = run.record;
  if (r.setup_failed) {
    std::fprintf(err, "vexelrun: the linked program cannot be loaded into the calculator's memory\n");
    return kExitEmulator;
  }
  // Output that did not reach its place fails the run, however it ended.
  if (r.error_number != 0) throw dos::IoError(dos::IoErrorFromErrno(r.error_number, true), "standard output");
  std::string last = "; last program counter " + Place(r.pc, symbols);
  switch (static_cast<MachineEnd>(r.end)) {
    case MachineEnd::kExit:
      if (r.exit_code == 0) return 0;
      // The run time's word on a fault counts only right after the
      // processor took that very exception.
      if (r.exit_code - VX_EXIT_FAULT == static_cast<uint32_t>(r.exception.vector) && r.in_supervisor &&
          r.exception.vector != 0) {
        std::fprintf(err, "vexelrun: %s\n", DescribeException(r.exception, symbols).c_str());
        return r.exception.vector == m68k::kPrivilege ? kExitEmulator : kExitFault;
      }
      std::fprintf(err, "vexelrun: the program ended itself with exit code %u%s\n", r.exit_code, last.c_str());
      return kExitSelf;
    case MachineEnd::kForbidden:
      std::fprintf(err, "vexelrun: the program tried to use the PC's system (trap #0 with d0 = %s)%s\n",
                   Hex8(r.service).c_str(), last.c_str());
      return kExitForbidden;
    case MachineEnd::kGuard:
      ReportGuard(r, symbols, err);
      return kExitFault;
    case MachineEnd::kHalted:
      std::fprintf(err, "vexelrun: the processor halted: a fault while it took the exception of another%s\n",
                   last.c_str());
      return kExitEmulator;
    case MachineEnd::kStopped:
      std::fprintf(err, "vexelrun: the processor stopped (a stop instruction) and nothing would wake it%s\n",
                   last.c_str());
      return kExitEmulator;
    case MachineEnd::kTimeLimit: {
      const bool first = options.first_timeout_seconds > 0 && !r.view_shown;
      std::fprintf(err, "vexelrun: time limit of %s s exceeded%s\n",
                   Seconds(first ? options.first_timeout_seconds : options.timeout_seconds).c_str(), last.c_str());
    }
      return kExitTimeLimit;
    case MachineEnd::kOutputError:
      throw dos::IoError(dos::IoErrorFromErrno(r.error_number, true), "standard output");
    case MachineEnd::kOutOfKeys:
      if (options.has_keys) {
        std::fprintf(err, "vexelrun: the program waits for a key, and the keys of --keys are used up%s\n",
                     last.c_str());
      } else {
        std::fprintf(err, "vexelrun: the program waits for a key, and none can come: no --keys and no terminal%s\n",
                     last.c_str());
      }
      return kExitNoKeys;
    case MachineEnd::kUserStopped:
      std::fprintf(err, "vexelrun: ended at the keyboard%s\n", last.c_str());
      return kExitUserStopped;
    case MachineEnd::kOutputLimit:
      std::fprintf(err, "vexelrun: the program's output reached its limit of %s (--output-limit); it was stopped%s\n",
                   Amount(options.output_limit).c_str(), last.c_str());
      return kExitOutputLimit;
    case MachineEnd::kRunning:
      break;
  }
  std::fprintf(err, "vexelrun: the run ended without a word\n");
  return kExitEmulator;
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

BuildLimits LimitsOf(const RunOptions& options) {
  BuildLimits limits;
  limits.seconds = options.timeout_seconds;
  limits.deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000));
  limits.memory_megabytes = options.memory_megabytes;
  limits.readable = {options.runtime_object};
  return limits;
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
      if (library == "tios" || !dos::FileExists(path)) return run_time_(library, number, address, error);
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
         "\tmove.w #0,%sr\n" +
         text + "\tmoveq #0,%d1\n\tmoveq #1,%d0\n\ttrap #0\n" + faults +
         "\tmoveq #0,%d1\n\tmoveq #1,%d0\n\ttrap #0\n"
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
  ProgramBlock block{kStandAloneBase, v, true};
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
  if (!options.translate_only) {
    const std::string kernel_file = KernelFileFor(options.program, base);
    if (!kernel_file.empty()) return RunKernelFile(options, kernel_file, base, out, err);
  }
  std::string asm_path = base + ".asm";
  if (!dos::FileExists(asm_path)) throw dos::IoError(dos::kFileNotFound, asm_path);
  // The source was changed since it was compiled: what runs is not what the
  // user sees in the editor.
  if (dos::ChangedAfter(base + ".pas", asm_path, 1)) {
    std::fprintf(err, "vexelrun: warning: %s.pas was changed after %s was written; compile it again (vexelpas %s)\n",
                 base.c_str(), asm_path.c_str(), base.c_str());
  }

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
