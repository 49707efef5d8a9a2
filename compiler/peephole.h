// The peephole optimizer: rewrites one generated line on its way out.
#ifndef VEXEL_COMPILER_PEEPHOLE_H
#define VEXEL_COMPILER_PEEPHOLE_H

#include <string>
#include <string_view>

namespace vexelpas {

// The text to write in place of `line`: instructions whose two operands are
// the same text become a comment, moves and compares of zero become clr and
// tst, an adda of zero is left out, and other instruction lines are
// re-indented to two blanks. Labels, column-1 comments and empty lines pass
// unchanged. Pure.
std::string OptimizeLine(std::string_view line);

}  // namespace vexelpas

#endif
