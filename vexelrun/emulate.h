// The run of a linked program on the simulated calculator: in a process of
// its own, confined, held to its time limit, and its record (how it ended,
// the variables' bytes, the screen, the console for a copy) sent back.
#ifndef VEXEL_VEXELRUN_EMULATE_H
#define VEXEL_VEXELRUN_EMULATE_H

#include <cstdint>
#include <string>
#include <vector>

#include "vexelrun/run_ending.h"
#include "vexelrun/runner.h"

namespace vexelrun {

struct Variable {
  uint32_t address = 0, size = 0;
};

// Bytes that the simulated kernel loaded beside the linked run time: a
// program file, relocated, with its BSS.
struct ProgramBlock {
  uint32_t address = 0;
  std::string bytes;
};

// Runs the linked program in a confined process of its own and collects
// its record; kills that process's group when it outlives its time limit
// by far or vexelrun is stopped.
RunResult Emulate(const std::string& executable, const ProgramBlock& block, const std::vector<Symbol>& symbols,
                  const std::vector<Variable>& variables, const RunOptions& options, const std::string& folder);

}  // namespace vexelrun

#endif
