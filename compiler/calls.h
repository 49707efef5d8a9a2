// Calls of the program's own procedures.
#ifndef VEXEL_COMPILER_CALLS_H
#define VEXEL_COMPILER_CALLS_H

#include <string_view>

namespace vexelpas {

struct Compilation;

// name(arguments);  name();
// Offers the statement to CompileBuiltin first; otherwise pushes the
// arguments on the procedure stack in written order and branches to "_name".
void CompileOwnCall(Compilation& c, std::string_view statement);

}  // namespace vexelpas

#endif
