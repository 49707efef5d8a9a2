// The table of a program's variables that vexelpas writes beside its
// assembly, NAME.vtab, for the tools that show a run's values: every
// storage label of a Pascal variable with its size and its Pascal type, as
// the declarations worked them out. docs/variable-table.md describes it.
#ifndef VEXEL_COMPILER_DECLARATION_TABLE_H
#define VEXEL_COMPILER_DECLARATION_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;
struct RecordEntry;

// The first line of every table: its format.
inline constexpr std::string_view kVariableTableHeading = "vexelpas variables 1";

// A type text of a declaration ("array[1..n] of color") as the table
// writes it; "unknown" for one it cannot tell. Never stops the
// compilation: the declaration itself was accepted or refused already.
std::string DescribeType(Compilation& c, std::string_view type_text);

// The text after `separator` (":" of a variable, "=" of a type) of the
// declaration `statement`, up to a first value, as the source wrote it,
// where the reader replaced constants by their values.
std::string WrittenText(Compilation& c, std::string_view statement, std::string_view separator);

// The type of the declaration statement `statement` ("a, b: t;" or
// "x: t = 5;"), read from the text as written where the reader replaced
// constants by their values.
std::string DescribeDeclaration(Compilation& c, std::string_view statement);

// A line of the table: a variable's label, its bytes and its type.
void RecordVariable(Compilation& c, std::string_view label, uint32_t size, std::string_view type);
// A record variable (or an array of records) just laid out; `fields` holds
// each field's type, in the entry's order.
void RecordRecordVariable(Compilation& c, const RecordEntry& entry, const std::string* field_types, long low,
                          long high);

// The whole table's text.
std::string VariableTableText(const Compilation& c);

}  // namespace vexelpas

#endif
