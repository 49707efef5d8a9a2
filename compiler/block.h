// The block compiler: statement dispatch, procedures, begin/end, assembly
// parts, try sections and the generated program's skeleton and data.
#ifndef VEXEL_COMPILER_BLOCK_H
#define VEXEL_COMPILER_BLOCK_H

#include <string>
#include <string_view>

#include "compiler/stacks.h"

namespace vexelpas {

struct Compilation;

// Compiles one statement as ReadStatement delivered it: finds its keyword
// (the earliest whole-word match of the statement keywords), compiles
// procedure headings, begin, end, assembly parts and try sections, hands
// the rest on, and closes single-statement bodies after a simple statement.
void CompileStatement(Compilation& c, std::string_view statement);

// Closes the innermost open construct: a for or while loop, a try section's
// handler, or an if/else part; at block depth 0 it ends the procedure or the
// program.
void CloseConstruct(Compilation& c);

// The look-ahead of control statements: a "begin" next opens a block body
// of `construct` (on the action stack; the block depth grows); anything else
// is a single-statement body, and the statement is given back to be read
// again.
void OpenBody(Compilation& c, Construct construct);

}  // namespace vexelpas

#endif
