#include "compiler/builtins.h"

#include "compiler/compilation.h"

namespace vexelpas {

bool CompileBuiltin(Compilation&, std::string_view) { return false; }

}  // namespace vexelpas
