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
// The same into `out`, whose capacity is kept from line to line; `line`
// must not lie in `out`.
void OptimizeLine(std::string_view line, std::string* out);
// The same without a copy where the line stays as it is: `line` itself
// then, else a view of `scratch`, which holds the new text.
std::string_view OptimizedLine(std::string_view line, std::string* scratch);

}  // namespace vexelpas

#endif
