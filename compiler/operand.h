// Operand access: the one place that reads or writes an operand of the
// source language in generated code ("x", "a[i+1]", "r.f", "p^", "@x",
// "lib::v", "lib::f(1)", "5", "$1F", "1.5"), and the queries on operand
// texts that the statement compiler shares.
#ifndef VEXEL_COMPILER_OPERAND_H
#define VEXEL_COMPILER_OPERAND_H

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/register_set.h"
#include "compiler/tables.h"

namespace vexelpas {

struct Compilation;
struct SymbolDescription;

enum class Direction { kLoad, kStore };

// Load: the operand's value goes into `other` (a register name). Store:
// `other` (a register name or a number text) goes into the operand.
void MoveOperand(Compilation& c, std::string_view operand, Direction direction, std::string_view other);

// A whole record or an element of a record array ("p", "ps[i]"), as
// opposed to a field or a variable.
bool IsWholeRecord(Compilation& c, std::string_view text);
// "destination := source" for two whole records of one record type: the
// record's bytes copied. Error 17 for records of two types, a record and
// anything else, or an array of records without an index.
void CopyRecord(Compilation& c, std::string_view destination, std::string_view source, RegisterSet reserved);

// Type code of a variable, record field, register or address form.
uint8_t VariableType(Compilation& c, std::string_view text);
// 'w', 'l' or 'b'; errors 16, 17, 42.
char SizeLetter(Compilation& c, std::string_view text);
// 'w', 'l', 'b', or 0 for a type without a size letter.
char TypeSizeLetter(uint8_t type);
// Size letter of an array's elements; error 16 for anything but an array.
char ElementSizeLetter(Compilation& c, std::string_view name);
// How the operand is written in an instruction: a parameter as
// "<offset>(a5)", anything else unchanged.
std::string OperandAddress(const Compilation& c, std::string_view text);

// The parameter of the routine being compiled that `name` names when its
// argument's address is passed, or null.
const VarRecord* AddressedParameter(const Compilation& c, std::string_view name);
// Where such a parameter holds the address: "offset(a5)".
std::string PointerOperand(const VarRecord& parameter);
// Where the "." of a record field stands in an operand ("r.f", "rs[i].f"):
// the first one outside brackets, so that a field inside an index
// ("a[rs[i].f]") leaves an element of `a`; npos for none.
std::size_t FieldDot(std::string_view text);
// "L" + library routine, "A" + array name, "D" + pointer target, or a
// blank + the text.
std::string OperandKind(std::string_view text);
// The text up to and including the bracket that closes `opening`, which
// comes just before `text`; error 30 when brackets do not pair up or close.
std::string IndexText(Compilation& c, std::string_view text, char opening);

// "d0" to "d7".
inline bool IsDataRegister(std::string_view text) {
  return text.size() == 2 && text[0] == 'd' && text[1] >= '0' && text[1] <= '7';
}

// Size letter of a library variable or constant. A constant is loaded as a
// long immediate; a variable has the letter of its declared type, kept in
// the result-type field of its slot, and is a word when none is kept.
char LibrarySymbolSize(const SymbolDescription& description, bool constant);

// Writes the conversion of the integer in `reg` into a real, left in d7.
void ConvertToReal(Compilation& c, std::string_view reg);

}  // namespace vexelpas

#endif
