// The compiler's symbol tables: variables, procedures, data and records.
//
// Every table has a fixed capacity; the functions that add to a table stop
// the compilation with a numbered error when it is full, so nothing is ever
// written past one.
#ifndef VEXEL_COMPILER_TABLES_H
#define VEXEL_COMPILER_TABLES_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/short_string.h"

namespace vexelpas {

// Type codes of variable records.
enum TypeCode : uint8_t {
  kTypeWord = 0,
  kTypeInteger = 1,  // also "byte"
  kTypeLongint = 2,
  kTypeUnknown = 5,
  kTypePointer = 8,
  kTypeString = 9,        // also external files and sprite libraries
  kTypeArrayOfWord = 12,  // word, integer or byte elements
  kTypeArrayOfLongint = 13,
  kTypeArrayOfChar = 14,
  kTypeChar = 16,
  kTypeReal = 17,
  kTypeArrayOfReal = 18,
};

bool IsArrayType(uint8_t type);

// The largest offset that an address form's word reaches (d16(an), an
// index register's word): storage beyond it needs a longword offset.
inline constexpr uint16_t kLargestWordOffset = 32767;

// The name that closes a list of records.
inline constexpr std::string_view kEndMark = "&_END";

struct VarRecord {
  ShortString<40> name;  // lower case as the reader delivers it
  uint8_t type = 0;
  // In a parameter list: the sizes of this record and all after it summed
  // (record 0 holds the list's total). In a record field: its offset.
  uint16_t accumulated_size = 0;
  uint16_t array_size = 0;  // arrays: bytes
  // Parameters: bytes from a5 to the parameter (the later parameters' sizes).
  uint16_t offset = 0;
  // Arrays: one term per dimension, "4*(%var-1)+1*(%var-1);".
  Text index_formula;
  // Declared boolean (stored as an integer, 1 or 0): "not" of it is the
  // logical one, not the complement of its bits.
  bool boolean = false;
  // A pointer declared to a type (^integer, a type named so): the type of
  // its target; kTypeUnknown for an untyped pointer, whose target takes
  // the size of the other side of a move.
  uint8_t target = kTypeUnknown;
  // Parameters: the argument's address is passed (var parameters, and
  // arrays of every kind), at offset(a5) - for an open array at
  // offset + 2, with its high bound in the word at offset. A read-only one
  // (const, or an array passed by value) takes no assignment.
  bool by_address = false;
  bool read_only = false;
  bool open_array = false;
  // A char passed by value: the low byte of a word, at offset(a5).
  bool low_byte = false;
  // A string parameter (always the address of a text): declared var, the
  // characters its type holds, and whether its routine assigns a whole
  // text to it, for which the argument must hold as many.
  bool text_by_var = false;
  uint16_t text_capacity = 0;
  bool text_assigned = false;
  // A string parameter by value that its routine writes: every caller
  // passes a copy of its text.
  bool text_copied = false;
  // An array of word: its elements are 0 to 65535, loaded without sign.
  bool unsigned_elements = false;
  // Globals with a first value: what the data section writes after
  // dc.w/dc.l/dc.b (an array's values joined by ","); empty: zero.
  Text initial;
};

// Records of one parameter list or one declaration statement, closed by a
// record named kEndMark; so at most kMaxListRecords - 1 names.
constexpr int kMaxListRecords = 10;
using RecordList = std::array<VarRecord, kMaxListRecords>;

constexpr int kVariableRecords = 300;
constexpr int kGlobalVariables = 200;  // records 0 to 199
constexpr int kParameterBase = 200;    // records 200 to 299: the open procedure's parameters
constexpr int kMaxProcedures = 50;
constexpr int kMaxDataEntries = 500;
constexpr int kMaxRecordEntries = 50;  // the last one stays empty
constexpr int kMaxRecordFields = 16;

struct ProcedureEntry {
  ShortString<40> name;
  RecordList parameters;
  // A function's result type; kTypeUnknown for a procedure. The caller
  // keeps a slot of result_bytes for the value above the arguments.
  uint8_t result_type = kTypeUnknown;
  uint16_t result_bytes = 0;
  bool result_boolean = false;
  bool IsFunction() const { return result_type != kTypeUnknown; }
};

// Kinds of data entries: the first letter of the text.
inline constexpr char kDataString = 'S';  // "S" + a string's initial value
inline constexpr char kDataFile = 'E';    // "E" + a path, included whole

// The longest string a program holds, as a short string's length byte
// allows.
inline constexpr int kMaxStringCapacity = 255;

struct DataEntry {
  // The kind letter and up to a whole string's characters.
  ShortString<kMaxStringCapacity + 1> text;
  ShortString<40> name;
  // A string variable's: the characters its type holds (string alone 255),
  // whether it was declared with a first value, and whether a statement
  // writes it. One whose first value is all a program ever reads keeps
  // the storage of that value alone.
  uint16_t capacity = 0;
  bool first_value = false;
  bool written = false;
};

struct RecordEntry {
  std::array<VarRecord, kMaxRecordFields> fields;
  int field_count = 0;
  Text name;  // empty: the entry is free
  // The record's type: the name of its record type (an alias of that type
  // names the same), or ":" and the record's own name for one declared
  // inline.
  // Records copy into records of one type only.
  Text type;
  // Declared as an array of records, whose elements count from 0.
  bool array = false;
  uint16_t element_size = 0;
  uint16_t total_size = 0;
};

struct Tables {
  Tables();

  std::vector<VarRecord> variables;        // kVariableRecords
  uint16_t next_global = 0;                // next free global slot, never reset
  std::vector<ProcedureEntry> procedures;  // kMaxProcedures
  uint16_t procedure_count = 0;
  uint16_t function_count = 0;  // procedures with a result among them
  std::vector<DataEntry> data;  // kMaxDataEntries
  uint16_t data_count = 0;
  std::vector<RecordEntry> records;  // kMaxRecordEntries

  // The variable record with exactly this name, or null: a parameter of the
  // procedure being compiled (200 to 299) before a global (0 to 199).
  const VarRecord* FindVariable(std::string_view name) const;
  // Index of the procedure of that name, or -1.
  int FindProcedure(std::string_view name) const;
  // Index of the record-table entry of that name, or -1.
  int FindRecord(std::string_view name) const;
};

}  // namespace vexelpas

#endif
