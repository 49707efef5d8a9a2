#include "compiler/units.h"

#include "compiler/compilation.h"

namespace vexelpas {

// Library calls produce no code yet.
std::string LookUpLibrarySymbol(Compilation&, std::string_view, std::string_view symbol, SymbolDescription&) {
  return std::string(symbol);
}

std::string CompileLibraryCall(Compilation&, std::string_view, bool) { return {}; }

}  // namespace vexelpas
