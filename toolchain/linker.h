// vlinker's work: an object file of a68k turned into the program file the
// calculator runs.
#ifndef VEXEL_TOOLCHAIN_LINKER_H
#define VEXEL_TOOLCHAIN_LINKER_H

#include <string>
#include <vector>

#include "toolchain/kernel_file.h"
#include "toolchain/object_file.h"

namespace toolchain {

// The calculators a program file is made for.
enum class Target {
  kTi92,  // the TI-92 kernel's program file (.92p)
};

struct LinkOptions {
  Target target = Target::kTi92;
  std::string name;      // the variable's name on the calculator, 1 to 8 characters
  bool library = false;  // a kernel library file: exports by the kit's numbers, `_library` its name
};

struct LinkResult {
  std::vector<std::string> errors;  // each a whole message; empty when linked
  KernelFile kernel;                // the tables, for tests
  std::string file;                 // the whole host file, ready to write
};

// The variable name for a file name: its base name without folder and
// extension, in lower case, or empty with `error` set when the calculator
// cannot hold it.
std::string VariableName(const std::string& path, std::string& error);

LinkResult Link(const ObjectFile& object, const LinkOptions& options);

}  // namespace toolchain

#endif
