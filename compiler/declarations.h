// Declarations: parameter lists and var sections fill the symbol tables.
#ifndef VEXEL_COMPILER_DECLARATIONS_H
#define VEXEL_COMPILER_DECLARATIONS_H

#include <string>
#include <string_view>

#include "compiler/tables.h"

namespace vexelpas {

struct Compilation;

// (a, b: integer; c: longint);
// Fills `records` in order and closes them with kEndMark. Each record's
// accumulated size is the sum of its own and the later records' sizes; its
// offset the sum of the later ones. Errors 7, 1, 9, 22, 8, 29, 51, 52, and
// kErrTooManyNames beyond kMaxListRecords - 1 names.
// `parameters`: a routine's heading, where var and const parameters and
// open arrays ("array of integer") may stand.
void ParseParamList(Compilation& c, std::string_view text, RecordList& records, bool parameters = false);

// var <declaration>; <declaration>; ...
// `statement` is the first declaration (without "var "). Reads further
// declarations until "begin", "end;" or a procedure heading.
void CompileVarSection(Compilation& c, std::string_view statement);

// "type" followed by its first declaration ("vec = array[1..3] of integer;");
// reads the further declarations itself.
void CompileTypeSection(Compilation& c, std::string_view first);
// One type named `name`, from `body`, the text after a type section's "=".
void DeclareType(Compilation& c, const std::string& name, std::string body);

// A typed constant, "n: integer = 5": a static variable with a first value.
void CompileTypedConstant(Compilation& c, const std::string& declaration);

// A type text with the names of the type section replaced by what they
// stand for, an index type as its bounds, and an array of arrays as one
// array of more dimensions.
std::string ExpandTypeText(Compilation& c, const std::string& text);
// The type word of a subrange ("1..10", "-1..1", "'a'..'z'"): integer,
// longint when its bounds need it, or char; any other text unchanged.
std::string SubrangeTypeWord(Compilation& c, const std::string& text);

// Adds a global variable at the next free slot (kErrTooManyGlobals when the
// 200 global slots are used up).
void AddGlobalVariable(Compilation& c, const VarRecord& record);
// The hidden word that random and randomize keep their generator's state
// in, declared at its first use; a name no program can declare.
std::string RandomState(Compilation& c);

// The hidden string variable `name` (a name no program can declare) of
// `capacity` characters, declared at its first use: a string function's
// result, or the text a write joins before writing it.
std::string HiddenText(Compilation& c, const std::string& name, int capacity);
// The characters a string type holds: string[n] n, string alone 255.
int TextCapacity(Compilation& c, const std::string& type_text);
// The storage of a string function's result.
std::string TextResultName(std::string_view function);

// Appends a data entry; kErrTooManyStrings when full, kErrDataTextTooLong
// when the text would not fit its 80 characters.
void AddDataEntry(Compilation& c, std::string_view text, std::string_view name);
// A statement writes the string variable `name`: its storage is its whole
// capacity.
void MarkStringWritten(Compilation& c, std::string_view name);

// The hidden string constant holding `value`: an existing data entry with
// that text, or a new "_apv_<n>" string variable with its data entry. Returns
// the constant's name.
std::string AddStringConstant(Compilation& c, std::string_view value);

}  // namespace vexelpas

#endif
