// The built-in statements inc, dec, outport, inport, deref and halt.
#ifndef VEXEL_COMPILER_BUILTINS_H
#define VEXEL_COMPILER_BUILTINS_H

#include <string_view>

namespace vexelpas {

struct Compilation;

// name(arguments);
// True when the statement is one of the built-ins and has been compiled;
// false (and nothing written) for any other name.
bool CompileBuiltin(Compilation& c, std::string_view statement);

}  // namespace vexelpas

#endif
