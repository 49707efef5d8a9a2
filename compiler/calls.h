// Calls of the program's own procedures, and the argument handling that
// library calls and built-in statements share with them.
#ifndef VEXEL_COMPILER_CALLS_H
#define VEXEL_COMPILER_CALLS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/register_set.h"

namespace vexelpas {

struct Compilation;

// name(arguments);  name();
// Offers the statement to CompileBuiltin first; otherwise pushes the
// arguments on the procedure stack in written order and branches to "_name".
// Errors 23 (unknown procedure), 24 and 25 (too many or too few arguments),
// 26 (an argument that does not fit its parameter), 27 (a literal too large
// for its parameter) and 30 (unmatched brackets).
void CompileOwnCall(Compilation& c, std::string_view statement);

// The text between a call's first "(" and its last ")", or empty.
std::string ArgumentText(std::string_view statement);

// Splits an argument list at the commas that lie outside brackets and
// string literals; every argument trimmed. An empty or blank text has no
// arguments. Error 30 for brackets that do not match.
std::vector<std::string> SplitArguments(Compilation& c, std::string_view text);

// A string literal argument ('text') becomes the hidden string constant
// that holds it; returns true and sets `argument` to its name.
bool TakeStringLiteral(Compilation& c, std::string& argument);

// The procedure-table index of the own function that `text` calls ("f",
// "f(1, x)"), or -1: a variable of the name comes first.
int CalledFunction(const Compilation& c, std::string_view text);

// Calls the own function `index` as `text` writes it, inside a calculation;
// its value ends in `into` (a register or an address form), every other
// register keeps its value. Returns the result type.
uint8_t CompileFunctionCall(Compilation& c, int index, std::string_view text, const std::string& into);

std::string ComputeValue(Compilation& c, std::string_view expression, uint8_t type, RegisterSet reserved = {});

}  // namespace vexelpas

#endif
