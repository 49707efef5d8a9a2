// The global variables a Pascal program declares, read from its source.
//
// The assembly does not say whether a "dc.w" holds a word or an integer, or
// a "dc.l" a longint, a pointer or a real; the program's own var sections
// do. Every var section declares globals (procedures' var sections too), so
// this reader takes them all, in the compiler's reading of type texts: the
// type words are found as substrings, a later word in the order integer,
// word, longint, byte, pointer, string, char, real winning.
#ifndef VEXEL_VEXELRUN_DECLARATIONS_H
#define VEXEL_VEXELRUN_DECLARATIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexelrun {

enum class PascalKind {
  kUnknown,
  kWord,
  kInteger,
  kByte,
  kLongint,
  kPointer,
  kString,
  kChar,
  kReal,
  kBoolean,
  kExternal,  // "external" and "sprites": a file included whole
  kRecord,
  kArray,
};

struct RecordField;

struct PascalType {
  PascalKind kind = PascalKind::kUnknown;
  PascalKind element = PascalKind::kUnknown;  // arrays
  std::vector<std::pair<int, int>> bounds;    // arrays: lower and upper per dimension
  std::vector<RecordField> fields;            // records, in declaration order
  int records = 1;                            // "array[n] of record": n + 1
  uint32_t record_size = 0;                   // bytes of one record
};

// A field at its offset from the start of its record, laid out as the
// compiler lays it out: a declaration "x, y: integer" gives x the room of
// both and y its own, so y lies 4 bytes after x.
struct RecordField {
  std::string name;
  PascalType type;
  uint32_t offset = 0;
};

// Bytes that a plain type or an array takes.
uint32_t StorageBytes(const PascalType& type);

// The type a declaration's type text gives ("integer", "array[1..3] of real").
PascalType ParseTypeText(std::string_view type_text);

// Name as the program spells it ("Type text" lower case), for the report:
// "integer", "array[1..3] of real".
std::string TypeName(const PascalType& type);

// Global variables of a program's source, by lower-case name.
std::map<std::string, PascalType> ReadDeclarations(std::string_view source);

}  // namespace vexelrun

#endif
