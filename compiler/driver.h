// The compiler's main sequence: vexelpas <name> [-lines] [-nfast] [-ncomm].
//
// Reads <name>.pas in the current directory and writes <name>.asm beside it.
// The kit's root comes from the environment variable VEXELPAS.
#ifndef VEXEL_COMPILER_DRIVER_H
#define VEXEL_COMPILER_DRIVER_H

#include <string>
#include <vector>

#include "platform/console.h"

namespace vexelpas {

// Exit codes of the driver's refusals. They lie outside the error numbers so
// that a build script stops before it links a stale .asm.
constexpr int kExitFileNotFound = 98;
constexpr int kExitExtensionGiven = 99;

// Runs one compilation with the command-line arguments (without the program
// name) and returns the exit code: 0 after a successful compilation and after
// the usage text, the error number after an error, a refusal's code, or the
// number of an input/output error.
int RunVexelpas(const std::vector<std::string>& args, crt::Console& console);

}  // namespace vexelpas

#endif
