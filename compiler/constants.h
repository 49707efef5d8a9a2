// Constant sections: names for values, replaced by their literals in every
// statement read after them, so a constant stands wherever a literal may.
#ifndef VEXEL_COMPILER_CONSTANTS_H
#define VEXEL_COMPILER_CONSTANTS_H

#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;

// "const" followed by its first declaration ("n = 5;"); reads the further
// declarations itself and puts back the statement that ends the section.
void CompileConstSection(Compilation& c, std::string_view first);

// `statement` with every constant's name, as a word of its own outside
// quotes and not a record field or library symbol, replaced by its literal;
// names that the routine being read declares stay.
std::string SubstituteConstants(const Compilation& c, std::string_view statement);

// What every statement read after the first constant goes through: the
// names a routine's heading and var section declare are noted as hiding
// constants, then SubstituteConstants.
void RewriteWithConstants(Compilation& c, std::string& statement);

// The literal of a constant expression: integers, reals, chars and strings,
// with + - * / div mod and or xor shl shr not and brackets. Error
// kErrNotConstant for anything else.
std::string EvaluateConstant(Compilation& c, std::string_view expression);

}  // namespace vexelpas

#endif
