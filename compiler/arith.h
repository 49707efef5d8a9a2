// Arithmetic and comparison code: one two-operand operation of an
// expression, folded at compile time when both operands are numbers.
#ifndef VEXEL_COMPILER_ARITH_H
#define VEXEL_COMPILER_ARITH_H

#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;

// `left` and `right` are both number texts (folded; the result is a number
// text) or both data register names (code is written; the result is the
// register that holds the value). `op` is the operator as the parser's
// table holds it (" div " or "div").
std::string EmitOperation(Compilation& c, std::string_view left, std::string_view right, std::string_view op);

// A folded real in the compiler's 23-character form: " 6.00000000000000E+0000".
std::string FormatReal(long double value);

bool IsRelation(std::string_view op);

}  // namespace vexelpas

#endif
