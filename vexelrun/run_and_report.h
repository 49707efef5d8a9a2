// The steps every run ends with, whether of an assembly or of a program
// file: the variables chosen for the report, the run itself, and what it
// left shown.
#ifndef VEXEL_VEXELRUN_RUN_AND_REPORT_H
#define VEXEL_VEXELRUN_RUN_AND_REPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "vexelrun/build_step.h"
#include "vexelrun/emulate.h"
#include "vexelrun/pascal_type.h"
#include "vexelrun/translate.h"

namespace vexelrun {

// The storage lines to report and their types. With the program's table
// of variables at hand (the compiler's, or one the kit's compiler writes
// for the source beside an assembly of the user's own), it says which
// storage lines are variables; labels of assembly parts and string
// constants are not. Without one the storage lines decide.
void ChooseVariables(const RunOptions& options, const BuildLimits& limits, const WorkFolder& work, const Translation& t,
                     const std::string& base, std::vector<size_t>& report, std::vector<PascalType>& types);

// Runs the linked program (and `block`, a program file the simulated kernel
// loaded beside it) and reports the run: how it ended, the screen, the
// variables of `report` under a heading that names `program`.
int RunAndReport(const RunOptions& options, const std::string& program, const std::string& executable,
                 const ProgramBlock& block, const std::vector<Symbol>& symbols, const Translation& t,
                 const std::vector<size_t>& report, const std::vector<PascalType>& types, const WorkFolder& work,
                 std::FILE* out, std::FILE* err);

}  // namespace vexelrun

#endif
