// Operand queries that the statement compiler asks of arguments, counters
// and limits: is it a literal, what is its size, how is it addressed.
//
// Stand-ins with the expression compiler's names and meaning, for the
// statement side until the expression compiler's own queries are linked in.
#ifndef VEXEL_COMPILER_STATEMENT_OPERANDS_H
#define VEXEL_COMPILER_STATEMENT_OPERANDS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;

// A decimal, "$" hexadecimal or real literal; `text` is trimmed in place.
// Error 37 for a "$" literal with a character that is not a hex digit.
bool IsNumber(Compilation& c, std::string& text);
// Writes the move of a literal into `destination`; returns its size letter.
char LoadLiteral(Compilation& c, std::string_view literal, std::string_view destination);
// The text with which an operand is addressed: parameters as "<n>(a5)".
std::string OperandAddress(Compilation& c, std::string_view text);
// Type code of a variable or register operand (error 16 when unknown).
uint8_t VariableType(Compilation& c, std::string_view text);
// "w" or "l" of an operand (error 17 for strings and chars).
char SizeLetter(Compilation& c, std::string_view text);
// True when an operator character lies outside all brackets; the operand
// set also counts ":" and "." (library symbols, record fields). Error 30 for
// unmatched brackets.
bool HasTopLevelOperator(Compilation& c, std::string_view text, bool operand_set);
// "$" and the fast floating-point form of a real (or integer) literal.
std::string FfpHex(std::string_view text);

}  // namespace vexelpas

#endif
