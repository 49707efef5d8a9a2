#include "vexelrun/run_ending.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "platform/dos.h"
#include "vexelrun/machine.h"
#include "vexelrun/runtime/services.h"
#include "vexelrun/translate.h"

namespace vexelrun {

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

const Symbol* FindSymbol(const std::vector<Symbol>& symbols, const std::string& name) {
  for (const Symbol& s : symbols) {
    if (s.name == name) return &s;
  }
  return nullptr;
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

namespace {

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

bool InRunTimeCode(uint32_t address, const std::vector<Symbol>& symbols) {
  const Symbol* start = FindSymbol(symbols, "vx_code_start");
  const Symbol* end = FindSymbol(symbols, "vx_code_end");
  return start != nullptr && end != nullptr && address >= start->address && address < end->address;
}

// Auto-interrupt 7: a write into low memory while the calculator protects it.
constexpr int kProtectionVector = 31;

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
    case kProtectionVector:
      return "write at " + Hex8(e.address) + " into the protected low memory (below $00000120 while bit 2 of " +
             "$00600001 is set): auto-interrupt 7" + last;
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

}  // namespace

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

}  // namespace vexelrun
