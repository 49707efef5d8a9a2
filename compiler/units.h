// Library units: calls of calculator-side library routines described by
// library definition files (include\<library>.FPS under the kit's root).
#ifndef VEXEL_COMPILER_UNITS_H
#define VEXEL_COMPILER_UNITS_H

#include <array>
#include <string>
#include <string_view>

#include "compiler/short_string.h"

namespace vexelpas {

struct Compilation;

constexpr int kSymbolSlots = 20;

// What a definition file says about one symbol. Arguments fill the slots in
// file order; the slot after the last one is named "&_END"; the slot after
// that carries the result.
struct SymbolDescription {
  std::array<ShortString<20>, kSymbolSlots> names;
  std::array<ShortString<3>, kSymbolSlots> types;
  std::array<ShortString<8>, kSymbolSlots> result_types;
};

// Finds `symbol` (any case) in the definition file of `library` and fills
// `description`; returns the symbol as the file spells it, with a leading
// "#" for a constant. Errors 45, 27 and 15.
std::string LookUpLibrarySymbol(Compilation& c, std::string_view library, std::string_view symbol,
                                SymbolDescription& description);

// lib::name(arguments);
// Pushes the arguments on the system stack from the last to the first, calls
// "lib::name" and removes them. As a statement (`as_function` false) the
// registers are saved around the call; inside an expression they are not,
// and the result description ("w d0") is returned.
std::string CompileLibraryCall(Compilation& c, std::string_view statement, bool as_function);

}  // namespace vexelpas

#endif
