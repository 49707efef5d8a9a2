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
// registers are saved around the call. Inside an expression the result
// description is returned: with a `destination` register to load, the
// result is moved there and no other register changes ("w d0" names where
// the routine left it); without one, every register is kept and the result
// waits at the calculation stack's top ("w (a4)").
// Errors 45, 27, 15 from the lookup; 31 for a constant or variable called
// as a routine; 24 and 25 for too many or too few arguments; 30 for
// unmatched brackets; 4 for an unknown argument; 17 for an argument that
// does not fit a string parameter.
std::string CompileLibraryCall(Compilation& c, std::string_view statement, bool as_function,
                               std::string_view destination = {});

}  // namespace vexelpas

#endif
