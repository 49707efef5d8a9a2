// vlinker's work: an object file of a68k turned into the program file the
// calculator runs.
#ifndef VEXEL_TOOLCHAIN_LINKER_H
#define VEXEL_TOOLCHAIN_LINKER_H

#include <cstdint>
#include <string>
#include <vector>

#include "toolchain/kernel_file.h"
#include "toolchain/object_file.h"

namespace toolchain {

// The calculators a program file is made for.
enum class Target {
  kTi92,       // the TI-92 kernel's program file (.92p)
  kTi92Plus,   // a stand-alone program of the TI-92 Plus (.9xz)
  kVoyage200,  // the same for the Voyage 200 (.v2z)
};

// The target's name on vlinker's command line ("92", "92plus", "v200"),
// its calculator's name, and the extension of its program files.
const char* TargetOption(Target target);
const char* CalculatorName(Target target);
const char* ProgramExtension(Target target);
// The target for a command-line name; false for none.
bool TargetFromOption(const std::string& option, Target& target);
// Stand-alone programs carry the kit's run time and libraries (linked
// before the program: the object holds both) and start by relocating
// themselves; the kernel's program files import them instead.
inline bool IsStandAlone(Target target) { return target != Target::kTi92; }

// The symbols of the run time's start that vlinker fills in a stand-alone
// program: where its relocation list and its BSS lie.
inline constexpr char kStandAloneStart[] = "vx_standalone_start";
inline constexpr char kStandAloneRelocations[] = "vx_standalone_relocations";
inline constexpr char kStandAloneBss[] = "vx_standalone_bss";
// The variable type of these calculators' assembly programs, and the tag
// byte that ends such a variable.
constexpr uint8_t kStandAloneType = 0x21;
constexpr uint8_t kStandAloneTag = 0xF3;

struct LinkOptions {
  Target target = Target::kTi92;
  std::string name;      // the variable's name on the calculator, 1 to 8 characters
  bool library = false;  // a kernel library file: exports by the kit's numbers, `_library` its name
};

struct LinkResult {
  std::vector<std::string> errors;  // each a whole message; empty when linked
  KernelFile kernel;                // the tables, for tests; of a stand-alone program its code
                                    // (the BSS after it) and the offsets of its relocated longwords
  std::string file;                 // the whole host file, ready to write
};

// The variable name for a file name: its base name without folder and
// extension, in lower case, or empty with `error` set when the calculator
// cannot hold it.
std::string VariableName(const std::string& path, std::string& error);

LinkResult Link(const ObjectFile& object, const LinkOptions& options);

}  // namespace toolchain

#endif
