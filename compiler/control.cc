#include "compiler/control.h"

#include "compiler/compilation.h"

namespace vexelpas {

// Control statements produce no code yet; their bodies compile as plain
// statements.
void CompileIf(Compilation&, std::string_view) {}
void CompileElse(Compilation&) {}
void CompileWhile(Compilation&, std::string_view) {}
void CompileRepeat(Compilation&) {}
void CompileUntil(Compilation&, std::string_view) {}
void CompileFor(Compilation&, std::string_view) {}

}  // namespace vexelpas
