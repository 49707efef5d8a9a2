// How a run ended, as its confined process tells it and as vexelrun says
// it: the record that comes back from the run, the program's symbols that
// name the places in it, and the messages and exit codes of every ending.
#ifndef VEXEL_VEXELRUN_RUN_ENDING_H
#define VEXEL_VEXELRUN_RUN_ENDING_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vexelrun/calculator_screen.h"
#include "vexelrun/m68k/cpu.h"
#include "vexelrun/memory_map.h"
#include "vexelrun/runner.h"

namespace vexelrun {

struct Symbol {
  uint32_t address;
  std::string name;
  char kind = 0;  // nm's letter: t text, d data, b storage
};

constexpr uint32_t kStackGuard = 512;  // as the translation puts them around stack and calc_stack
constexpr uint32_t kStackGap = 64;     // and the readable gaps outside those guards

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
  uint32_t screen_size = 0;   // the screen as the run ends, after the variables
  uint32_t view_shown = 0;    // the live view came up
  uint32_t console_size = 0;  // the last of the console output, after the screen (RunOptions::copy)
};

struct RunResult {
  enum Kind { kRecord, kTimeLimit, kMemoryLimit, kKilled, kNoRecord } kind = kNoRecord;
  RunRecord record;
  std::string variables;  // the dumped bytes
  ScreenImage screen;     // as the run ended
  std::string console;    // the last of what the program wrote, for RunOptions::copy
  int signal = 0;         // of a killed run
};

const Symbol* FindSymbol(const std::vector<Symbol>& symbols, const std::string& name);
std::string Hex8(uint32_t value);
// "$000100a4 (_main+$1a)": the address and the nearest label at or before it.
std::string Place(uint32_t pc, const std::vector<Symbol>& symbols);
bool InsideProgram(uint32_t pc, const std::vector<Symbol>& symbols);
// "16 MB", "100 KB", "10 bytes".
std::string Amount(uint64_t bytes);
std::string Seconds(double timeout);

// Says how the run ended, when not normally, and returns the exit code.
int ReportEnding(const RunResult& run, const std::vector<Symbol>& symbols, const RunOptions& options, std::FILE* err);
// The warning after a run that read in a gap beside a stack's guard.
void ReportPassedReads(const RunRecord& r, const std::vector<Symbol>& symbols, std::FILE* err);

}  // namespace vexelrun

#endif
