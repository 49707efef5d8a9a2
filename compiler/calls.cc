#include "compiler/calls.h"

#include "compiler/builtins.h"
#include "compiler/compilation.h"

namespace vexelpas {

// Calls produce no code yet, apart from what a built-in statement writes.
void CompileOwnCall(Compilation& c, std::string_view statement) {
  if (CompileBuiltin(c, statement)) return;
}

}  // namespace vexelpas
