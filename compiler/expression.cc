#include "compiler/expression.h"

#include "compiler/compilation.h"

namespace vexelpas {

// Assignments and conditions produce no code yet.
void CompileCalculation(Compilation&, std::string_view, std::string_view) {}

}  // namespace vexelpas
