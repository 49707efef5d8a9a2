// The expression compiler's entry: every computed value of the program.
//
// Expressions are compiled as text: each part that has been compiled is
// replaced by the name of the data register that holds its value ("b+c*2"
// becomes "b+d1" and then "d2") until one operand is left.
#ifndef VEXEL_COMPILER_EXPRESSION_H
#define VEXEL_COMPILER_EXPRESSION_H

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/register_set.h"

namespace vexelpas {

struct Compilation;

// Compiles "destination:=expression;" into code that computes the expression
// and stores it in the destination (a variable, a register such as "d0", or
// an operand such as "-(a6)", "(a4)" or "-2(a6)" for conditions).
// The registers in `reserved` stay out of the calculation's own use.
void CompileCalculation(Compilation& c, std::string_view statement, RegisterSet reserved = {});

// Compiles an expression; the result is the register that holds its value,
// or the literal itself when the whole expression is one number.
std::string CompileExpression(Compilation& c, std::string_view text);

// The data registers that `text` names as operands ("b[d1]", "d0*d3"): an
// index or value the calculation around computed already.
RegisterSet RegistersNamedIn(std::string_view text);
// The operator pass over a text whose groups have been compiled.
std::string ReduceOperators(Compilation& c, std::string_view text);

// Removes every blank that is not part of a word operator (" div ").
std::string SqueezeBlanks(std::string_view text);
// The content of the bracketed group that `text` begins with; errors 41
// (no bracket) and 30 (brackets that do not pair up or close).
std::string BracketContent(Compilation& c, std::string_view text);
// The operand that ends just before `position` (left side) or begins at it
// (right side), 0-based, brackets included.
std::string OperandBeside(Compilation& c, std::string_view text, std::size_t position, bool left_side);
// An operator character outside all brackets: of "+-*/ ><=" when
// `index_set`, else also ":" and "." (library symbols, record fields and
// real literals count as compound). A sign that begins an operand is no
// operator.
bool HasTopLevelOperator(Compilation& c, std::string_view text, bool index_set);

// Takes one character into a walk of paired brackets, `expected` holding
// the closers still due; true when the character was a bracket. A closer
// that does not match the innermost opener stops with error 30.
bool StepBrackets(Compilation& c, std::string& expected, char ch);

// The lowest free data register ("d0" to "d7"); error 40 when none is.
std::string AllocDataRegister(Compilation& c);
// Frees a register named exactly "d0" to "d7"; other texts are ignored.
void FreeDataRegister(Compilation& c, std::string_view text);

// low() or high() of an array or an ordinal type, as a literal.
std::string BoundLiteral(Compilation& c, const std::string& argument, bool high);

// low, high, ord, chr, succ, pred and odd worked out on the text of an
// expression: bounds become literals, the others operations.
std::string RewriteStandardFunctions(Compilation& c, std::string_view text);

// The standard functions compiled as operands.
enum class StandardFunction {
  kNone,
  kAbs,
  kSqr,
  kSqrt,
  kSin,
  kCos,
  kInt,
  kFrac,
  kTrunc,
  kRound,
  kLength,
  kTextCompare,
  kUpcase,
  kPos,
  kToInteger,
  kToLongint,
  kToWord,
  kToByte,
  kRandom
};

// The standard function that the operand `text` ("abs(x - 1)") calls; a
// variable or own routine of the name comes first.
StandardFunction CalledStandardFunction(const Compilation& c, std::string_view text);

// True when `operand` is of type word as a whole: a word variable, field,
// function or word(...), or an element of an array of word. Such a value
// lies within 0 to 65535 and is written and widened without sign.
bool IsWordValue(Compilation& c, std::string_view operand);

// Writes into a0 the address of the text that `source` (as written, in
// lower case outside quotes) gives: a string literal, a string variable or
// a string parameter; error 17 for anything else.
void LoadTextAddress(Compilation& c, const std::string& source);
// The text at a0 into the string `destination` of `capacity` characters,
// cut to it, blanks after its zero.
void CopyTextInto(Compilation& c, const std::string& destination, int capacity);
// Whether a statement may write the string parameter `name` of the routine
// being compiled (whole, or a character): a var one, the caller's string
// (a whole text binds its callers to its capacity), or one by value,
// which then gets a copy from every caller. False for a const one and for
// anything that is no string parameter.
bool WritableTextParameter(Compilation& c, const std::string& name, bool whole);

// str(value, s): an integer or longint value as its decimal text in the
// string variable s, cut to its capacity.
void CompileStr(Compilation& c, const std::string& value, const std::string& destination);

// A quoted text of one character ('a', '''').
bool IsCharLiteral(std::string_view t);

// The type an expression is computed in: kTypeReal, kTypeLongint or
// kTypeInteger.
uint8_t CalculationType(Compilation& c, std::string_view expression);

// Whether `text` (lower case, as written) gives a char: a char literal, a
// char variable, element, field, parameter or function, chr(...), or succ
// or pred of a char.
bool IsCharValue(Compilation& c, std::string_view text);
// True when `text` gives a char and a char variable, parameter or
// function takes part ("c", "succ(c)", "chr(ord(c) + 1)"); a char element
// or field, or chr(...) of integers, alone is not enough, as those were
// always written as numbers.
bool IsCharExpression(Compilation& c, std::string_view text);

// True when `text` gives a boolean: a relation, true or false, a boolean
// variable, element, field or function, and, or, xor or not of booleans.
bool IsBooleanExpression(Compilation& c, std::string_view text);

// `text` with true and false as 1 and 0 and every "not" worked out: the
// test for 0 of a boolean, the complement of an integer's bits.
std::string RewriteBooleans(Compilation& c, std::string_view text);

}  // namespace vexelpas

#endif
