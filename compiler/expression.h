// The expression compiler's entry: every computed value of the program.
#ifndef VEXEL_COMPILER_EXPRESSION_H
#define VEXEL_COMPILER_EXPRESSION_H

#include <string_view>

namespace vexelpas {

struct Compilation;

// Compiles "destination:=expression;" into code that computes the expression
// and stores it in the destination (a variable, a register such as "d0", or
// an operand such as "-(a6)", "(a4)" or "-2(a6)" for conditions).
// `reserve_mask` has one character per data register d0 to d7: "0" free for
// the calculation, any other character reserved.
void CompileCalculation(Compilation& c, std::string_view statement, std::string_view reserve_mask);

}  // namespace vexelpas

#endif
