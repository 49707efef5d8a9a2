#include "vexelrun/emulate.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"
#include "vexelrun/build_step.h"
#include "vexelrun/calculator_screen.h"
#include "vexelrun/contain.h"
#include "vexelrun/devices.h"
#include "vexelrun/elf.h"
#include "vexelrun/machine.h"
#include "vexelrun/memory_map.h"
#include "vexelrun/run_ending.h"
#include "vexelrun/runtime/services.h"

namespace vexelrun {

namespace {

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

// Loads the linked run time and the program (and `block` beside them)
// into memory mapped already: the stack guards set, the run time's code
// (and so every exception entry) for the program to run and read but not
// change, the processor at the entry. False when they do not fit.
bool LoadProgram(const std::string& image, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                 m68k::Cpu& cpu, std::vector<GuardKind>& guard_kinds) {
  LoadedImage loaded;
  std::string error;
  const bool block_fits = block.bytes.empty() || (block.address >= VX_PROGRAM && block.address < kProgramLimit &&
                                                  block.bytes.size() <= kProgramLimit - block.address);
  if (!LoadElf(image, VX_PROGRAM, kProgramLimit, cpu, loaded, error) || !block_fits ||
      (!block.bytes.empty() && block.address < loaded.high)) {
    return false;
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
  const Symbol* code_start = FindSymbol(symbols, "vx_code_start");
  const Symbol* code_end = FindSymbol(symbols, "vx_code_end");
  if (code_start != nullptr && code_end != nullptr && code_end->address > code_start->address) {
    cpu.Map(code_start->address, code_end->address - code_start->address, m68k::kReadOnly);
  }
  cpu.set_ssp(kSupervisorStackTop);
  cpu.set_usp(kUserStackTop);
  cpu.pc = loaded.entry;
  return true;
}

// The calculator's keys, screen and I/O ports for the machine, and the
// terminal of the live view.
void ConnectDevices(Machine& machine, Devices& devices, const RunOptions& options) {
  machine.devices = &devices;
  m68k::Cpu& cpu = machine.cpu;
  // The calculator's I/O ports, which programs for its hardware use.
  cpu.Map(Devices::kPortBase, 0x100, m68k::kIo);
  // Both outlive the run, which the hooks serve.
  Machine* m = &machine;
  Devices* d = &devices;
  cpu.io_read = [m, d](uint32_t address) { return d->ReadPort(*m, address); };
  cpu.io_write = [m, d](uint32_t address, uint8_t value) { d->WritePort(*m, address, value); };
  machine.output_limit = options.output_limit;
  for (int fd : {1, 2}) machine.visible_controls[fd] = !options.raw && rawterm::IsTerminal(fd);
  machine.keep_output = options.copy != nullptr;
  if (options.live) {
    machine.keep_output = true;
    devices.terminal_size = rawterm::Size;
    devices.terminal_input = rawterm::ReadWaiting;
    devices.terminal_output = rawterm::WriteAll;
    machine.refresh = [d](Machine& on) { d->Refresh(on); };
  }
}

// How the run ended, as the machine and its processor were left.
RunRecord RecordOf(const Machine& machine, const Devices& devices, const std::vector<GuardKind>& guard_kinds) {
  const m68k::Cpu& cpu = machine.cpu;
  RunRecord record;
  record.end = static_cast<uint32_t>(machine.end);
  record.view_shown = devices.view_up();
  record.exit_code = machine.exit_code;
  record.error_number = machine.error_number;
  record.service = machine.service_number;
  record.pc = cpu.instruction_pc;
  record.a7 = cpu.a[7];
  record.a4 = cpu.a[4];
  record.a6 = cpu.a[6];
  record.in_supervisor = cpu.supervisor();
  record.output_line_open = machine.output_line_open();
  record.passed_read = cpu.passed_read;
  record.passed_reads = cpu.passed_reads;
  record.exception = cpu.last_exception;
  record.guard = cpu.guard_hit;
  if (cpu.guard_hit.guard >= 0 && static_cast<size_t>(cpu.guard_hit.guard) < guard_kinds.size()) {
    record.guard_kind = static_cast<uint32_t>(guard_kinds[static_cast<size_t>(cpu.guard_hit.guard)]);
  }
  return record;
}

// What follows the record: the variables' bytes read from the calculator's
// memory, the screen, and for a copy the console's last output; their
// sizes go into `record`.
std::string RecordBytes(Machine& machine, Devices& devices, const std::vector<Variable>& variables,
                        const RunOptions& options, RunRecord& record) {
  std::string bytes;
  for (const Variable& v : variables) {
    const uint8_t* at = nullptr;
    if (machine.GuestBytes(v.address, v.size, &at)) {
      bytes.append(reinterpret_cast<const char*>(at), v.size);
    } else {
      bytes.append(v.size, '\0');
    }
  }
  record.variables_size = static_cast<uint32_t>(bytes.size());
  ScreenImage screen = devices.Image(machine);
  record.screen_size = static_cast<uint32_t>(screen.size());
  bytes.append(reinterpret_cast<const char*>(screen.data()), screen.size());
  if (options.copy != nullptr) {
    const std::string& kept = machine.kept_output();
    const size_t tail = std::min(kept.size(), kCopiedConsole);
    record.console_size = static_cast<uint32_t>(tail);
    bytes.append(kept, kept.size() - tail, tail);
  }
  return bytes;
}

// The run itself, in a process of its own: load, confine, run, then send
// the record and the variables' bytes read from the calculator's memory.
[[noreturn]] void RunConfined(const std::string& image, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                              const std::vector<Variable>& variables, const RunOptions& options,
                              const std::string& folder, int record_fd) {
  auto machine = std::make_unique<Machine>();
  std::vector<GuardKind> guard_kinds;
  MapMemory(machine->cpu, guard_kinds);
  if (!LoadProgram(image, block, symbols, machine->cpu, guard_kinds)) {
    RunRecord record;
    record.setup_failed = 1;
    WriteWhole(record_fd, &record, sizeof record);
    _exit(0);
  }
  Devices devices(options.has_keys ? KeySource::kScript
                  : options.live   ? KeySource::kTerminal
                                   : KeySource::kNone,
                  options.keys, ViewStyle{!crt::ColoursOff(), crt::Utf8Locale()});
  ConnectDevices(*machine, devices, options);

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

  RunRecord record = RecordOf(*machine, devices, guard_kinds);
  const std::string bytes = RecordBytes(*machine, devices, variables, options, record);
  bool sent = WriteWhole(record_fd, &record, sizeof record) && WriteWhole(record_fd, bytes.data(), bytes.size());
  _exit(sent ? 0 : kExitEmulator);
}

// The bytes the confined run sends until it ends; true when it was killed
// first, having outlived its time limit by far or vexelrun being stopped.
bool CollectRecord(process::Child& child, double timeout_seconds, std::string* bytes) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000) + 2000);
  for (;;) {
    long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || StopRequested()) {
      child.KillGroup(SIGKILL);
      return true;
    }
    if (child.ReadOutput(static_cast<int>(std::min(left, 100L)), bytes) == process::Child::Output::kEnd) return false;
  }
}

// The run's result from what the confined run sent and how it ended
// (`code`, or the signal that ended `child`).
RunResult ResultOf(const std::string& bytes, int code, const process::Child& child) {
  RunResult result;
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

}  // namespace

RunResult Emulate(const std::string& executable, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                  const std::vector<Variable>& variables, const RunOptions& options, const std::string& folder) {
  std::string image = ReadFile(executable);
  process::Child child;
  process::StartOptions start;
  start.die_with_parent = true;
  process::StartFailure failure;
  const bool forked = child.Fork(
      [&](int record_fd) -> int {
        // vexelrun's own handlers only note a signal: the run must end by
        // it, for the terminal's hangup reaches the run alone when it holds
        // the foreground, and vexelrun then learns of it from the run's end.
        for (int stop : {SIGINT, SIGTERM, SIGHUP}) signal(stop, SIG_DFL);
        // The live view reads the keys: only the foreground group may.
        if (options.live) rawterm::TakeForeground(0);
        RunConfined(image, block, symbols, variables, options, folder, record_fd);
      },
      start, &failure);
  if (!forked)
    throw dos::IoError(dos::IoErrorFromErrno(failure.number, std::string_view(failure.step) == "pipe"), failure.step);
  WatchChild(child.pid());
  std::string bytes;
  const bool killed = CollectRecord(child, options.timeout_seconds, &bytes);
  // Nothing of the run may outlive it: Wait ends the whole group.
  const int code = child.Wait();
  if (options.live) rawterm::TakeForeground(0);
  WatchChild(0);
  if (killed) {
    RunResult result;
    result.kind = StopRequested() ? RunResult::kKilled : RunResult::kTimeLimit;
    return result;
  }
  return ResultOf(bytes, code, child);
}

}  // namespace vexelrun
