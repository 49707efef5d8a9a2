// The Pascal types of a program's variables, as the report shows their
// values: the compiler's table of variables gives them.
#ifndef VEXEL_VEXELRUN_PASCAL_TYPE_H
#define VEXEL_VEXELRUN_PASCAL_TYPE_H

#include <cstdint>
#include <string>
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
  kEnumeration,  // a word holding the ordinal
  kExternal,     // "external" and "sprites": a file included whole
  kRecord,
  kArray,
};

// One dimension of an array. The bounds are written as the index type
// writes its values: numbers, chars ('a'..'z'), false..true or the names of
// an enumeration (red..blue).
struct ArrayBound {
  int lower = 0;
  int upper = 0;
  PascalKind index = PascalKind::kInteger;  // kInteger, kChar, kBoolean or kEnumeration
  std::string enumeration;                  // kEnumeration: the type's name
  std::vector<std::string> names;           // and its every name, by ordinal
};

struct RecordField;

struct PascalType {
  PascalKind kind = PascalKind::kUnknown;
  PascalKind element = PascalKind::kUnknown;  // arrays
  std::vector<ArrayBound> bounds;             // arrays: one per dimension
  // An enumeration, or an array of one: its type's name and its names by
  // ordinal.
  std::string enumeration;
  std::vector<std::string> names;
  // A record, or an array of records: the fields of one record.
  std::vector<RecordField> fields;
  uint32_t record_size = 0;
};

// A field at its offset from the start of its record, laid out as the
// compiler lays it out: a declaration "x, y: integer" gives x the room of
// both and y its own, so y lies 4 bytes after x.
struct RecordField {
  std::string name;
  PascalType type;
  uint32_t offset = 0;
};

// Bytes that a type takes (a string: the 4 of its address). An array of
// records counts from 0 as the compiler lays it out, so one from 1 has room
// for an unused record 0.
uint32_t StorageBytes(const PascalType& type);

// Name as a Pascal program writes it, for the report: "integer",
// "array[1..3] of real", "color", "array[red..blue] of boolean", "record",
// "array[0..2] of record". An alias or a subrange is the type it stands for.
std::string TypeName(const PascalType& type);

}  // namespace vexelrun

#endif
