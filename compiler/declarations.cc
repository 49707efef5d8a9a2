#include "compiler/declarations.h"

#include <cstring>

#include "compiler/compilation.h"
#include "compiler/constants.h"
#include "compiler/declaration_table.h"
#include "compiler/literals.h"
#include "compiler/operand.h"
#include "compiler/tokens.h"

namespace vexelpas {
namespace {

struct TypeWord {
  const char* word;
  uint8_t code;
  uint16_t size;
};

// Tested in this order; a later match replaces an earlier one.
constexpr TypeWord kTypeWords[] = {
    {"integer", kTypeInteger, 2}, {"word", kTypeWord, 2},     {"longint", kTypeLongint, 4}, {"byte", kTypeInteger, 2},
    {"pointer", kTypePointer, 4}, {"string", kTypeString, 4}, {"char", kTypeChar, 1},       {"real", kTypeReal, 4},
};

struct ParsedType {
  uint8_t code = kTypeUnknown;
  uint16_t size = 0;  // of one element for arrays
  uint16_t array_size = 0;
  std::string index_formula;
  bool boolean = false;
  // A pointer to a type ("^longint"): what its target holds.
  uint8_t target = kTypeUnknown;
  bool unsigned_elements = false;
};

uint8_t ArrayTypeOf(Compilation& c, uint8_t element) {
  switch (element) {
    case kTypeWord:
    case kTypeInteger:
      return kTypeArrayOfWord;
    case kTypeLongint:
      return kTypeArrayOfLongint;
    case kTypeChar:
      return kTypeArrayOfChar;
    case kTypeReal:
      return kTypeArrayOfReal;
    default:
      ReportError(c, kErrWrongArrayDefinition);
  }
}

// "array [1..3]", "string [8]": Pascal allows blanks before the bracket; the
// declaration is read as if there were none.
std::string JoinBrackets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const std::size_t last = out.find_last_not_of(' ');
    if (ch == '[' && last != std::string::npos && last + 1 < out.size()) {
      std::size_t start = last + 1;
      while (start > 0 && IsNameChar(out[start - 1])) --start;
      const std::string_view word = std::string_view(out).substr(start, last + 1 - start);
      if (word == "array" || word == "string") out.resize(last + 1);
    }
    out += ch;
  }
  return out;
}

// A bound written as a number or as a constant expression ("n - 1").
bool ConstantBound(Compilation& c, const std::string& text, long* value) {
  if (ParseDecimal(text, value)) return true;
  std::string v;
  try {
    v = EvaluateConstant(c, text);
  } catch (const CompileError&) {
    return false;
  }
  if (v.size() > 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
  return ParseDecimal(v, value);
}

// "array[1..3,1..4] of integer": the size in bytes and the index formula.
void ParseArray(Compilation& c, const std::string& type_text, ParsedType& type) {
  std::string dims = Between(type_text, "[", "]");
  struct Dim {
    long lower, upper;
  };
  std::vector<Dim> parsed;
  for (;;) {
    std::string dim = Trim(Before(dims, ","));
    if (!Contains(dim, "..")) ReportError(c, kErrIndexNotTerminated);
    std::string lower_text = Trim(Before(dim, ".."));
    std::string upper_text = Trim(After(dim, ".."));
    if (lower_text.empty() || upper_text.empty()) ReportError(c, kErrIndexNotTerminated);
    Dim d{};
    // A bound may be a constant expression ("0..n - 1").
    auto evaluate = [&c, &dim](std::string& bound) {
      try {
        bound = EvaluateConstant(c, bound);
        // A negative value comes bracketed.
        if (bound.size() > 2 && bound.front() == '(' && bound.back() == ')') bound = bound.substr(1, bound.size() - 2);
      } catch (const CompileError&) {
        ReportError(c, kErrWrongArrayDefinition, "bounds " + dim + " are no constants");
      }
    };
    if (!ParseDecimal(lower_text, &d.lower)) evaluate(lower_text);
    if (!ParseDecimal(upper_text, &d.upper)) evaluate(upper_text);
    if (!ParseDecimal(lower_text, &d.lower) || !ParseDecimal(upper_text, &d.upper))
      ReportError(c, kErrWrongArrayDefinition, "bounds " + dim);
    if (d.lower > d.upper) ReportError(c, kErrArrayBoundsReversed);
    parsed.push_back(d);
    if (!Contains(dims, ",")) break;
    dims = After(dims, ",");
  }
  long bytes = type.size;
  std::string formula;
  for (std::size_t k = 0; k < parsed.size(); ++k) {
    long multiplier = 1;
    for (std::size_t j = k + 1; j < parsed.size(); ++j) multiplier *= parsed[j].upper - parsed[j].lower + 1;
    bytes *= parsed[k].upper - parsed[k].lower + 1;
    // The size field holds 16 bits; a larger array cannot be described.
    if (bytes > 65535 || multiplier > 65535)
      ReportError(c, kErrWrongArrayDefinition, "an array holds at most 65535 bytes (this one " + IntToStr(bytes) + ")");
    if (k > 0) formula += "+";
    formula += IntToStr(multiplier) + "*(%var";
    formula += parsed[k].lower > 0 ? "-" + IntToStr(parsed[k].lower) : "+" + IntToStr(-parsed[k].lower);
    formula += ")";
  }
  type.unsigned_elements = type.code == kTypeWord;
  type.code = ArrayTypeOf(c, type.code);
  type.array_size = static_cast<uint16_t>(bytes);
  type.index_formula = formula + ";";
}

struct RefusedTypeWord {
  const char* word;
  ErrorNumber error;
};

// Types the type words would otherwise take by a part of their name
// ("longword" as a word, "shortstring" as a string) or that no type word
// covers: refused by name so that no program gets storage of another type.
constexpr RefusedTypeWord kRefusedTypeWords[] = {
    {"int64", kErrWideInteger},
    {"uint64", kErrWideInteger},
    {"qword", kErrWideInteger},
    {"longword", kErrWideInteger},
    {"dword", kErrWideInteger},
    {"cardinal", kErrWideInteger},
    {"uint32", kErrWideInteger},
    {"nativeuint", kErrWideInteger},
    {"double", kErrWideReal},
    {"single", kErrWideReal},
    {"extended", kErrWideReal},
    {"comp", kErrWideReal},
    {"currency", kErrWideReal},
    {"set", kErrSet},
    {"class", kErrClass},
    {"object", kErrClass},
    {"interface", kErrClass},
    {"procedure", kErrRoutinePointer},
    {"function", kErrRoutinePointer},
    {"file", kErrWrongType},
    {"text", kErrWrongType},
    {"shortstring", kErrWrongType},
    {"ansistring", kErrWrongType},
    {"widestring", kErrWrongType},
    {"unicodestring", kErrWrongType},
    {"pchar", kErrWrongType},
    // Other compilers' pointer types, which the type words inside them
    // made integers and longints here: a pointer declared so is a type
    // section's ^integer.
    {"pinteger", kErrWrongType},
    {"plongint", kErrWrongType},
    {"pword", kErrWrongType},
    {"pbyte", kErrWrongType},
    {"preal", kErrWrongType},
    {"ppointer", kErrWrongType},
    {"pboolean", kErrWrongType},
    {"ansichar", kErrWrongType},
    {"widechar", kErrWrongType},
    {"bytebool", kErrWrongType},
    {"wordbool", kErrWrongType},
    {"longbool", kErrWrongType},
};

void RefuseUnsupportedType(Compilation& c, const std::string& type_text) {
  if (Contains(type_text, "=")) ReportError(c, kErrInitialisedVariable);
  if (Contains(type_text, "^")) ReportError(c, kErrTypedPointer);
  for (const RefusedTypeWord& t : kRefusedTypeWords)
    if (HasKeyword(type_text, t.word)) ReportError(c, t.error);
  if (HasKeyword(type_text, "array") && !Contains(type_text, "[")) ReportError(c, kErrDynamicArray);
}

// "^longint": a pointer whose target is a longint, of one of the plain
// types; a boolean's is an integer. Pointers to other types are error 75.
bool ParsePointerType(std::string_view type_text, ParsedType& type) {
  if (type_text.empty() || type_text[0] != '^') return false;
  const std::string_view target = TrimmedView(type_text.substr(1));
  for (const TypeWord& t : kTypeWords)
    if (target == t.word && t.code != kTypeString) type.target = t.code;
  if (target == "boolean") type.target = kTypeInteger;
  if (type.target == kTypeUnknown) return false;
  type.code = kTypePointer;
  type.size = 4;
  return true;
}

ParsedType ParseType(Compilation& c, const std::string& type_text) {
  ParsedType type;
  if (ParsePointerType(type_text, type)) return type;
  RefuseUnsupportedType(c, type_text);
  for (const TypeWord& t : kTypeWords) {
    if (Contains(type_text, t.word)) {
      type.code = t.code;
      type.size = t.size;
    }
  }
  // A boolean is an integer holding 1 or 0, which relations give.
  if (HasKeyword(type_text, "boolean") && type.code == kTypeUnknown) {
    type.code = kTypeInteger;
    type.size = 2;
    type.boolean = true;
  }
  if (Contains(type_text, "array[")) ParseArray(c, type_text, type);
  if (type.code == kTypeUnknown) ReportError(c, kErrWrongType);
  return type;
}

// A declared name: not empty, not starting with "_" or a digit, no blank.
void CheckName(Compilation& c, const std::string& name) {
  if (name.empty() || name[0] == '_' || (name[0] >= '0' && name[0] <= '9'))
    ReportError(c, kErrIllegalVariableDefinition);
  if (Contains(name, " ")) ReportError(c, kErrBadVariableName);
}

// Every global and every record becomes a label of the output; a second
// label of one name does not assemble. (The skeleton's storage labels are
// no Pascal names: the reader writes those names in a form of their own.)
bool GlobalNameTaken(const Compilation& c, std::string_view name) {
  for (int i = 0; i < c.tables.next_global; ++i)
    if (c.tables.variables[static_cast<std::size_t>(i)].name == name) return true;
  return c.tables.FindRecord(name) >= 0;
}

// A local of a function or a recursive procedure: a record after the
// parameters, below the frame pointer.
void AddFrameLocal(Compilation& c, VarRecord record) {
  for (int k = kParameterBase; k < c.block.next_frame_record; ++k)
    if (c.tables.variables[static_cast<std::size_t>(k)].name == record.name)
      ReportError(c, kErrIllegalVariableDefinition);
  if (c.block.next_frame_record >= kVariableRecords) ReportError(c, kErrTooManyNames);
  const char letter = TypeSizeLetter(record.type);
  uint32_t size = IsArrayType(record.type) ? record.array_size : letter == 'l' ? 4 : 2;
  size += size & 1u;  // the stack stays even
  if (c.block.frame_bytes + size > 32000) ReportError(c, kErrWrongArrayDefinition);
  c.block.frame_bytes = static_cast<uint16_t>(c.block.frame_bytes + size);
  record.offset = static_cast<uint16_t>(-static_cast<int>(c.block.frame_bytes));
  record.accumulated_size = static_cast<uint16_t>(IsArrayType(record.type) ? 0 : size);
  c.tables.variables[c.block.next_frame_record++] = record;
}

// A local of a procedure whose name is taken already: static storage of
// its own, which the procedure's statements name from here to its end.
// Its storage's name, which the procedure's statements are written with.
std::string ScopedStorage(Compilation& c, const std::string& name) {
  for (const auto& scoped : c.scoped_locals)
    if (scoped.first == name) ReportError(c, kErrIllegalVariableDefinition);
  const std::string storage = "_lv" + IntToStr(c.scoped_serial++) + "_" + name;
  if (storage.size() > decltype(VarRecord::name)::kCapacity) ReportError(c, kErrIllegalVariableDefinition);
  c.scoped_locals.emplace_back(name, storage);
  if (!c.reader.rewrite_statement) c.reader.rewrite_statement = [&c](std::string& s) { RewriteWithConstants(c, s); };
  return storage;
}

void AddScopedLocal(Compilation& c, VarRecord record) {
  record.name = ScopedStorage(c, record.name.str());
  AddGlobalVariable(c, record);
}

void CopyToGlobals(Compilation& c, const RecordList& records) {
  for (const VarRecord& record : records) {
    if (record.name == kEndMark) break;
    if (c.block.inside_procedure && c.block.frame_locals) {
      AddFrameLocal(c, record);
    } else if (c.block.inside_procedure && GlobalNameTaken(c, record.name.str())) {
      AddScopedLocal(c, record);
    } else {
      AddGlobalVariable(c, record);
    }
  }
}

// "<name>: <kind> = '<value>';" as string constants, external files and
// sprite libraries are written. Error 20 without "=" or the closing "';".
std::string QuotedValue(Compilation& c, const std::string& statement) {
  if (!Contains(statement, "=")) ReportError(c, kErrStringNotInitialised);
  const std::string rest = After(statement, "'");
  if (!Contains(statement, "'") || !Contains(rest, "';")) ReportError(c, kErrStringNotInitialised);
  return Before(rest, "';");
}

void AddStringVariable(Compilation& c, const std::string& written, std::string_view data_text, int capacity = -1,
                       bool first_value = false) {
  CheckName(c, written);
  // A procedure's string of a name that a global has: storage of its own.
  const std::string name = c.block.inside_procedure && !c.block.frame_locals && GlobalNameTaken(c, written)
                               ? ScopedStorage(c, written)
                               : written;
  VarRecord record;
  record.name = name;
  record.type = kTypeString;
  record.accumulated_size = 4;
  AddGlobalVariable(c, record);
  AddDataEntry(c, data_text, name);
  DataEntry& entry = c.tables.data[c.tables.data_count - 1u];
  entry.capacity = static_cast<uint16_t>(capacity < 0 ? static_cast<int>(data_text.size()) - 1 : capacity);
  entry.first_value = first_value;
  // A string holds its capacity's characters and a zero.
  const bool file = !data_text.empty() && data_text[0] == kDataFile;
  RecordVariable(c, name, file ? 0u : entry.capacity + 1u, c.declared_type);
}

// "s: string[10]", "s: string", "s: string = 'abc'", "s: string[10] = 'ab'":
// the capacity is the type's (string alone 255), whatever the first value.
// Without one, a string[n] is n blanks, as the kit has always stored it,
// and a string alone is empty.
void CompileStringDeclaration(Compilation& c, const std::string& statement, const std::string& name) {
  long capacity = kMaxStringCapacity;
  const std::size_t bracket = statement.find("string[");
  if (bracket != std::string::npos) {
    if (!ParseDecimal(Trim(Between(statement.substr(bracket), "[", "]")), &capacity) || capacity < 0)
      ReportError(c, kErrWrongType);
    if (capacity > kMaxStringCapacity) ReportError(c, kErrDataTextTooLong);
  }
  const bool first_value = Contains(After(statement, "string"), "=");
  if (first_value) {
    // A quote is written twice inside the value ('it''s'): the text holds it once.
    const std::string quoted = QuotedValue(c, statement);
    std::string value;
    for (std::size_t k = 0; k < quoted.size(); ++k) {
      value += quoted[k];
      if (quoted[k] == '\'' && k + 1 < quoted.size() && quoted[k + 1] == '\'') ++k;
    }
    if (static_cast<long>(value.size()) > capacity) value.resize(static_cast<std::size_t>(capacity));
    return AddStringVariable(c, name, std::string(1, kDataString) + value, static_cast<int>(capacity), true);
  }
  // "s, t: string[10];" gives each name storage of its own.
  const std::string text =
      std::string(1, kDataString) + (bracket != std::string::npos ? RepeatChar(static_cast<int>(capacity), ' ') : "");
  std::string rest = name;
  for (;;) {
    AddStringVariable(c, Trim(Before(rest, ",")), text, static_cast<int>(capacity));
    if (!Contains(rest, ",")) break;
    rest = After(rest, ",");
  }
}

// <name>: record  |  <name>: array[<n>] of record
// followed by field declarations and "end;".
// Returns the fields' types as the table of variables writes them; enters
// the record there unless `of_type` (whose caller knows its bounds).
std::vector<std::string> CompileRecord(Compilation& c, const std::string& statement,
                                       const std::vector<std::string>* stored = nullptr, long stored_count = 0,
                                       bool of_type = false) {
  int slot = -1;
  for (int i = 0; i < kMaxRecordEntries - 1; ++i) {
    if (c.tables.records[static_cast<std::size_t>(i)].name.empty()) {
      slot = i;
      break;
    }
  }
  if (slot < 0) ReportError(c, kErrInternal);
  RecordEntry& entry = c.tables.records[static_cast<std::size_t>(slot)];
  const std::string name = Trim(Before(statement, ":"));
  CheckName(c, name);
  if (GlobalNameTaken(c, name)) ReportError(c, kErrIllegalVariableDefinition);
  long count = stored_count;
  const bool array = Contains(statement, "array[");
  if (array) {
    if (!ParseDecimal(Trim(Between(statement, "[", "]")), &count) || count < 0)
      ReportError(c, kErrWrongArrayDefinition);
  }
  long offset = 0;
  int fields = 0;
  // A 68000 reads words and longwords at even addresses only: a field wider
  // than a byte after an odd number of bytes of chars starts one byte on,
  // and so does each element of a record array that holds such a field.
  bool has_wide_field = false;
  std::vector<std::string> field_types;
  for (std::size_t next = 0;; ++next) {
    // The fields of a record type were read with its declaration.
    const std::string field = stored != nullptr ? (next < stored->size() ? (*stored)[next] : std::string("end;"))
                                                : Trim(c.reader.ReadStatement());
    if (field == "end;") break;
    if (field == kEndOfInput) ReportError(c, kErrEndNotFound);
    RecordList scratch;
    ParseParamList(c, "(" + field.substr(0, field.empty() ? 0 : field.size() - 1) + ");", scratch);
    const std::string field_type = DescribeType(c, After(field, ":"));
    for (const VarRecord& record : scratch) {
      if (record.name == kEndMark) break;
      field_types.push_back(field_type);
      if (fields >= kMaxRecordFields) ReportError(c, kErrTooManyFields);
      if (record.type != kTypeChar && record.type != kTypeArrayOfChar) {
        has_wide_field = true;
        offset += offset % 2;
      }
      VarRecord placed = record;
      placed.accumulated_size = static_cast<uint16_t>(offset);
      entry.fields[static_cast<std::size_t>(fields++)] = placed;
      offset += IsArrayType(record.type) ? record.array_size : record.accumulated_size;
      if (offset > 65535) ReportError(c, kErrWrongArrayDefinition);
    }
  }
  if (count > 0 && has_wide_field) offset += offset % 2;
  const long total = offset * (count + 1);
  if (total > 65535) ReportError(c, kErrWrongArrayDefinition);
  entry.name = name;
  // No type name begins with ":": an inline record is of a type of its own.
  entry.type = ":" + name;
  entry.array = array;
  entry.field_count = fields;
  entry.element_size = static_cast<uint16_t>(offset);
  entry.total_size = static_cast<uint16_t>(total);
  if (!of_type) RecordRecordVariable(c, entry, field_types.data(), 0, count);
  return field_types;
}

// "p: record", "ps: array[9] of record" or "p, q: record", its fields
// following: the names of one declaration share its record type.
void CompileInlineRecords(Compilation& c, const std::string& statement) {
  std::string names = Trim(Before(statement, ":"));
  if (!Contains(names, ",")) {
    CompileRecord(c, statement);
    return;
  }
  std::vector<std::string> fields;
  for (;;) {
    const std::string field = Trim(c.reader.ReadStatement());
    if (field == "end;") break;
    if (field == kEndOfInput) ReportError(c, kErrEndNotFound);
    fields.push_back(field);
  }
  const std::string kind = After(statement, ":");
  const std::string type = ":" + Trim(Before(names, ","));
  for (;;) {
    const std::string name = Trim(Before(names, ","));
    CompileRecord(c, name + ":" + kind, &fields);
    c.tables.records[static_cast<std::size_t>(c.tables.FindRecord(name))].type = type;
    if (!Contains(names, ",")) break;
    names = After(names, ",");
  }
}

const TypeEntry* FindType(const Compilation& c, std::string_view name) {
  for (const TypeEntry& t : c.types)
    if (t.name == name) return &t;
  return nullptr;
}

// The value of a constant expression as the data section writes it for a
// variable of `type`; error 74 when it does not fit.
std::string InitialValue(Compilation& c, uint8_t type, const std::string& expression) {
  std::string value = EvaluateConstant(c, expression);
  if (value.size() > 2 && value.front() == '(' && value.back() == ')') value = value.substr(1, value.size() - 2);
  const bool real = type == kTypeReal || type == kTypeArrayOfReal;
  if (value.size() == 3 && value.front() == '\'' && value.back() == '\'') {
    // A char is a number only for chars and the ordinal types.
    if (real) ReportError(c, kErrInitialisedVariable);
    value = IntToStr(static_cast<unsigned char>(value[1]));
  }
  if (real) return FfpHex(c, value);
  const char letter = TypeSizeLetter(type);
  // A longint takes what 32 bits hold, from -2147483648 on.
  if (letter == 'l') {
    if (value.empty() || value[0] == '$' || !ReadInteger(value)) ReportError(c, kErrInitialisedVariable);
    return value;
  }
  long n = 0;
  if (!ParseDecimal(value, &n)) ReportError(c, kErrInitialisedVariable);
  if (letter == 'w' && (n < -32768 || n > 65535)) ReportError(c, kErrInitialisedVariable);
  if (letter == 'b' && (n < -128 || n > 255)) ReportError(c, kErrInitialisedVariable);
  return value;
}

// The values of "(1, 2, (3, 4))", brackets of rows dropped, in order.
std::vector<std::string> InitialList(const std::string& text) {
  std::vector<std::string> values;
  std::string part;
  for (std::size_t i = 0; i < text.size(); i = StepOver(text, i)) {
    const char ch = text[i];
    if (ch == '(' || ch == ')') continue;
    if (ch == ',') {
      values.push_back(Trim(part));
      part.clear();
      continue;
    }
    part += std::string_view(text).substr(i, StepOver(text, i) - i);
  }
  if (!Trim(part).empty()) values.push_back(Trim(part));
  return values;
}

// "x: integer = 5", "a: array[1..3] of integer = (1, 2, 3)": one name and
// a first value. Static storage holds it in the data section; a local of
// a routine gets it anew at every call, from the routine's begin.
void CompileInitialised(Compilation& c, const std::string& statement, bool typed_constant) {
  const std::string declaration = Trim(Before(statement, "="));
  std::string value = Trim(After(statement, "="));
  if (!value.empty() && value.back() == ';') value.pop_back();
  RecordList scratch;
  ParseParamList(c, "(" + declaration + ");", scratch);
  if (scratch[0].name == kEndMark || !(scratch[1].name == kEndMark)) ReportError(c, kErrInitialisedVariable);
  VarRecord record = scratch[0];
  if (IsArrayType(record.type)) {
    // Arrays of locals have no code that sets them at each call.
    if (c.block.inside_procedure && !typed_constant) ReportError(c, kErrInitialisedVariable);
    const std::vector<std::string> values = InitialList(value);
    const char letter = TypeSizeLetter(record.type);
    const std::size_t count = record.array_size / (letter == 'l' ? 4u : letter == 'w' ? 2u : 1u);
    if (values.size() != count) ReportError(c, kErrInitialisedVariable);
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : ",") + InitialValue(c, record.type, v);
    record.initial = joined;
    AddGlobalVariable(c, record);
    return;
  }
  const std::string initial = InitialValue(c, record.type, value);
  if (typed_constant || !c.block.inside_procedure) {
    record.initial = initial;
    AddGlobalVariable(c, record);
    return;
  }
  RecordList one;
  one[0] = record;
  one[1].name = kEndMark;
  CopyToGlobals(c, one);
  const VarRecord* placed = c.tables.FindVariable(
      c.scoped_locals.empty() || c.scoped_locals.back().first != record.name.str() ? record.name.str()
                                                                                   : c.scoped_locals.back().second);
  if (placed == nullptr) ReportError(c, kErrInitialisedVariable);
  c.local_initials.emplace_back(OperandAddress(c, placed->name.str()),
                                std::string(1, TypeSizeLetter(record.type)) + "#" + initial);
}

// "p, q: point;" or "ps: array[1..9] of point;" for a record type point.
bool CompileRecordOfType(Compilation& c, const std::string& statement) {
  if (c.types.empty()) return false;
  std::string type_text = Trim(After(statement, ":"));
  if (!type_text.empty() && type_text.back() == ';') type_text.pop_back();
  type_text = Trim(type_text);
  // A type section's name of an array of records stands for its text.
  if (const TypeEntry* named = FindType(c, type_text);
      named != nullptr && !named->record && FindKeyword(named->text, "array") == 1)
    type_text = named->text;
  long count = 0;
  long low = 0;
  std::string type_name = type_text;
  const bool array = FindKeyword(type_text, "array") == 1;
  if (array) {
    type_name = Trim(After(type_text, " of "));
    const std::string dims = ExpandTypeText(c, "array[" + Between(type_text, "[", "]") + "] of integer");
    if (!ConstantBound(c, Trim(Between(dims, "[", "..")), &low) ||
        !ConstantBound(c, Trim(Between(dims, "..", "]")), &count))
      return false;
  }
  const TypeEntry* type = FindType(c, type_name);
  if (type == nullptr || !type->record) return false;
  // Elements are counted from 0: an array from 1 leaves element 0 unused.
  // (Only a record array: an integer array may start below 0.)
  if (low < 0 || count < low) ReportError(c, kErrWrongArrayDefinition);
  std::string names = Trim(Before(statement, ":"));
  for (;;) {
    const std::string name = Trim(Before(names, ","));
    const std::vector<std::string> field_types = CompileRecord(c, name + ": record", &type->fields, count, true);
    RecordEntry& entry = c.tables.records[static_cast<std::size_t>(c.tables.FindRecord(name))];
    entry.type = type->record_type;
    entry.array = array;
    RecordRecordVariable(c, entry, field_types.data(), low, count);
    if (!Contains(names, ",")) break;
    names = After(names, ",");
  }
  return true;
}

// One declaration statement of a var section.
void CompileDeclaration(Compilation& c, const std::string& written) {
  std::string statement = JoinBrackets(written);
  // A type section's name of a string type declares a string of that type.
  if (const std::size_t colon = statement.find(':'); colon != std::string::npos && !c.types.empty()) {
    std::string type_text = statement.substr(colon + 1);
    const std::size_t end = type_text.find_first_of("=;");
    const std::string tail = end == std::string::npos ? std::string() : type_text.substr(end);
    type_text = Trim(type_text.substr(0, end));
    const TypeEntry* named = FindType(c, type_text);
    if (named != nullptr && !named->record && named->text.rfind("string", 0) == 0)
      statement = statement.substr(0, colon + 1) + " " + named->text + tail;
  }
  c.declared_type = DescribeDeclaration(c, statement);
  // The section's words count only as words of their own, so a variable
  // named "mystring" or "recordcount" is an ordinary declaration.
  const bool is_string = HasKeyword(statement, "string");
  const bool is_external = HasKeyword(statement, "external");
  const bool is_sprites = HasKeyword(statement, "sprites");
  const bool is_record = HasKeyword(statement, "record");
  if (!is_string && !is_external && !is_sprites && !is_record) {
    // "x: 1..10;" and "c: (red, green);" declare a type of their own, named
    // as no program can name one.
    std::string type_text = Trim(After(statement, ":"));
    if (!type_text.empty() && type_text.back() == ';') type_text.pop_back();
    type_text = Trim(type_text);
    const bool enumeration = !type_text.empty() && type_text.front() == '(' && type_text.back() == ')';
    const bool subrange = Contains(type_text, "..") && !Contains(type_text, "[") && !HasKeyword(type_text, "array") &&
                          !HasKeyword(type_text, "set");
    if (Contains(statement, ":") && !Contains(statement, "=") && (enumeration || subrange)) {
      const std::string name = "_anon" + IntToStr(static_cast<long>(c.types.size()));
      DeclareType(c, name, type_text);
      // Bounds named by an enumeration's names are read as written.
      if (subrange) c.types.back().description = DescribeType(c, WrittenText(c, statement, ":"));
      return CompileDeclaration(c, Trim(Before(statement, ":")) + ": " + name + ";");
    }
    if (CompileRecordOfType(c, statement)) return;
    if (Contains(statement, "=")) {
      CompileInitialised(c, statement, /*typed_constant=*/false);
      return;
    }
    RecordList scratch;
    ParseParamList(c, "(" + statement.substr(0, statement.empty() ? 0 : statement.size() - 1) + ");", scratch);
    CopyToGlobals(c, scratch);
    return;
  }
  const std::string name = Trim(Before(statement, ":"));
  // Strings, files and records have static storage only.
  if (c.block.inside_procedure && c.block.recursive_routine) ReportError(c, kErrFrameLocal);
  if (is_string) {
    CompileStringDeclaration(c, statement, name);
  } else if (is_record) {
    CompileInlineRecords(c, statement);
  } else {
    std::string value = QuotedValue(c, statement);
    if (is_sprites) {
      if (!Contains(value, ".")) value += ".LIB";
      value = c.root + "SPRITES\\" + value;
    }
    AddStringVariable(c, name, std::string(1, kDataFile) + value);
  }
}

}  // namespace

int TextCapacity(Compilation& c, const std::string& type_text) {
  long capacity = kMaxStringCapacity;
  const std::size_t bracket = type_text.find("string[");
  if (bracket == std::string::npos) return static_cast<int>(capacity);
  if (!ParseDecimal(Trim(Between(type_text.substr(bracket), "[", "]")), &capacity) || capacity < 1 ||
      capacity > kMaxStringCapacity)
    ReportError(c, kErrWrongType, "no string type " + type_text);
  return static_cast<int>(capacity);
}

// A string parameter: always its text's address; var or not, and the
// characters its type holds.
void MarkTextParameter(Compilation& c, VarRecord& record, bool by_var, const std::string& type_text) {
  record.text_by_var = by_var;
  record.text_capacity = static_cast<uint16_t>(TextCapacity(c, type_text));
}

void ParseParamList(Compilation& c, std::string_view text, RecordList& records, bool parameters) {
  if (!Contains(text, "(")) ReportError(c, kErrWrongProcedure);
  if (!Contains(text, ");")) ReportError(c, kErrMissingSemicolon);
  std::string list = After(JoinBrackets(text), "(");
  // The list runs to the closing ");" at the end of the text.
  list = list.size() >= 2 ? list.substr(0, list.size() - 2) : std::string();
  records = RecordList{};
  int i = 0;
  uint16_t sizes[kMaxListRecords] = {};
  if (!Trim(list).empty()) {
    for (;;) {
      const std::string group = Before(list, ";");
      std::string names = Trim(Before(group, ":"));
      const std::string type_text = ExpandTypeText(c, Trim(After(group, ":")));
      if (const TypeEntry* t = FindType(c, type_text); t != nullptr && t->record) ReportError(c, kErrRecordParameter);
      bool by_var = false, by_const = false;
      if (parameters && FindKeyword(names, "var") == 1) {
        by_var = true;
        names = Trim(names.substr(3));
      } else if (parameters && FindKeyword(names, "const") == 1) {
        by_const = true;
        names = Trim(names.substr(5));
      }
      const bool open = parameters && HasKeyword(type_text, "array") && !Contains(type_text, "[");
      ParsedType type;
      if (open) {
        // Indexed from 0 to the high bound that the caller passes.
        type = ParseType(c, Trim(After(type_text, " of ")));
        type.unsigned_elements = type.code == kTypeWord;
        type.code = ArrayTypeOf(c, type.code);
        type.index_formula = "1*(%var+0);";
      } else {
        type = ParseType(c, type_text);
      }
      // Strings are passed by their address already.
      const bool by_address = parameters && type.code != kTypeString && (by_var || IsArrayType(type.code));
      if (by_address) type.size = open ? 6 : 4;
      // A char by value is a word on the procedure stack, which stays even;
      // the char is its low byte, one on from the word's start.
      const bool char_word = parameters && !by_address && type.code == kTypeChar;
      if (char_word) type.size = 2;
      std::string rest = names;
      for (;;) {
        const std::string name = Trim(Before(rest, ","));
        CheckName(c, name);
        if (i >= kMaxListRecords - 1) ReportError(c, kErrTooManyNames);
        VarRecord& record = records[static_cast<std::size_t>(i)];
        record.name = name;
        record.type = type.code;
        record.array_size = type.array_size;
        record.index_formula = type.index_formula;
        record.boolean = type.boolean;
        record.target = type.target;
        record.unsigned_elements = type.unsigned_elements;
        record.by_address = by_address;
        record.read_only = by_const || (by_address && !by_var);
        record.open_array = open;
        record.low_byte = char_word;
        if (parameters && type.code == kTypeString) MarkTextParameter(c, record, by_var, type_text);
        sizes[i] = type.size;
        for (int j = 0; j <= i; ++j) records[static_cast<std::size_t>(j)].accumulated_size += type.size;
        uint16_t later = 0;
        for (int j = i; j >= 0; --j) {
          VarRecord& placed = records[static_cast<std::size_t>(j)];
          placed.offset = static_cast<uint16_t>(later + (placed.low_byte ? 1 : 0));
          later = static_cast<uint16_t>(later + sizes[j]);
        }
        ++i;
        if (!Contains(rest, ",")) break;
        rest = After(rest, ",");
      }
      if (!Contains(list, ";")) break;
      list = After(list, ";");
    }
  }
  VarRecord& end = records[static_cast<std::size_t>(i)];
  end = VarRecord{};
  end.name = kEndMark;
}

void CompileVarSection(Compilation& c, std::string_view statement) {
  std::string declaration = Trim(statement);
  for (;;) {
    CompileDeclaration(c, declaration);
    c.declared_type.clear();
    std::string next = Trim(c.reader.ReadStatement());
    if (next == "end;") return;
    if (next == "begin" || HasKeyword(next, "procedure ") || FindKeyword(next, "function ") == 1 ||
        FindKeyword(next, "const") == 1 || FindKeyword(next, "type") == 1 || next == kEndOfInput) {
      c.reader.PutBackStatement(next);
      return;
    }
    // "var a: integer;" on the next line continues the section.
    if (FindKeyword(next, "var ") == 1) next = Trim(next.substr(4));
    declaration = next;
  }
}

void AddGlobalVariable(Compilation& c, const VarRecord& record) {
  if (c.tables.next_global >= kGlobalVariables) ReportError(c, kErrTooManyGlobals);
  if (GlobalNameTaken(c, record.name.str())) ReportError(c, kErrIllegalVariableDefinition);
  c.tables.variables[c.tables.next_global++] = record;
  if (c.declared_type.empty()) return;
  const char letter = TypeSizeLetter(record.type);
  uint32_t size = IsArrayType(record.type) ? record.array_size : letter == 'l' ? 4u : letter == 'b' ? 1u : 2u;
  // Strings and files are entered with their data.
  if (record.type == kTypeString) return;
  RecordVariable(c, record.name.str(), size, c.declared_type);
}

std::string RandomState(Compilation& c) {
  static constexpr const char* kName = "_apv_random";
  if (c.tables.FindVariable(kName) == nullptr) {
    VarRecord record;
    record.name = kName;
    record.type = kTypeWord;
    record.accumulated_size = 2;
    record.initial = "1";
    AddGlobalVariable(c, record);
  }
  return kName;
}

void AddDataEntry(Compilation& c, std::string_view text, std::string_view name) {
  if (c.tables.data_count >= kMaxDataEntries) ReportError(c, kErrTooManyStrings);
  if (text.size() > decltype(DataEntry::text)::kCapacity) ReportError(c, kErrDataTextTooLong);
  DataEntry& entry = c.tables.data[c.tables.data_count++];
  entry.text = text;
  entry.name = name;
}

void MarkStringWritten(Compilation& c, std::string_view name) {
  for (int k = 0; k < c.tables.data_count; ++k)
    if (c.tables.data[static_cast<std::size_t>(k)].name == name)
      c.tables.data[static_cast<std::size_t>(k)].written = true;
}

std::string HiddenText(Compilation& c, const std::string& name, int capacity) {
  if (c.tables.FindVariable(name) != nullptr) return name;
  if (c.tables.next_global >= kGlobalVariables) ReportError(c, kErrTooManyGlobals);
  VarRecord record;
  record.name = name;
  record.type = kTypeString;
  record.accumulated_size = 4;
  AddGlobalVariable(c, record);
  AddDataEntry(c, std::string(1, kDataString), name);
  DataEntry& entry = c.tables.data[c.tables.data_count - 1u];
  entry.capacity = static_cast<uint16_t>(capacity);
  entry.written = true;
  return name;
}

std::string TextResultName(std::string_view function) { return "_sr_" + std::string(function); }

std::string AddStringConstant(Compilation& c, std::string_view value) {
  // A literal shares the storage of an equal literal, never a variable's,
  // which a statement may change.
  for (int k = 0; k < c.tables.data_count; ++k) {
    const DataEntry& entry = c.tables.data[static_cast<std::size_t>(k)];
    if (!entry.text.empty() && std::string_view(entry.text).substr(1) == value &&
        entry.name.str().rfind("_apv_", 0) == 0)
      return entry.name;
  }
  const std::string name = "_apv_" + IntToStr(c.hidden_constants);
  if (c.tables.next_global >= kGlobalVariables) ReportError(c, kErrTooManyGlobals);
  AddDataEntry(c, std::string(1, kDataString) + std::string(value), name);
  ++c.hidden_constants;
  VarRecord record;
  record.name = name;
  record.type = kTypeString;
  record.accumulated_size = 4;
  AddGlobalVariable(c, record);
  return name;
}

namespace {

// The dimensions of the first "[...]" with index types as their bounds and
// chars as their codes.
std::string ExpandDimensions(Compilation& c, const std::string& t) {
  const std::size_t open = t.find('[');
  const std::size_t close = t.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return t;
  std::string dims = t.substr(open + 1, close - open - 1);
  std::string out;
  for (;;) {
    std::string dim = Trim(Before(dims, ","));
    if (!Contains(dim, "..")) {
      const TypeEntry* type = FindType(c, dim);
      if (type != nullptr && type->bounded) {
        dim = IntToStr(type->low) + ".." + IntToStr(type->high);
      } else if (dim == "boolean") {
        dim = "0..1";
      } else if (dim == "char" || dim == "byte") {
        dim = "0..255";
      }
    }
    for (std::size_t q = dim.find('\''); q != std::string::npos && q + 2 < dim.size(); q = dim.find('\'')) {
      if (dim[q + 2] != '\'') break;
      dim.replace(q, 3, IntToStr(static_cast<unsigned char>(dim[q + 1])));
    }
    out += (out.empty() ? "" : ",") + dim;
    if (!Contains(dims, ",")) break;
    dims = After(dims, ",");
  }
  return t.substr(0, open + 1) + out + t.substr(close);
}

}  // namespace

std::string ExpandTypeText(Compilation& c, const std::string& text) {
  std::string t = text;
  // Other compilers' real types are the calculator's one real format, of
  // less precision than they promise: said once, where first met.
  for (const char* word : {"single", "double", "extended", "comp"}) {
    for (std::size_t at = FindKeyword(t, word); at != 0; at = FindKeyword(t, word)) {
      t.replace(at - 1, std::strlen(word), "real");
      if (!c.real_alias_warned) ReportWarning(c, kWarnRealAlias);
      c.real_alias_warned = true;
    }
  }
  if (Contains(t, "[")) t = ExpandDimensions(c, t);
  if (!c.types.empty()) {
    // Names of the type section, as words, by what they stand for (a
    // record type keeps its name: its fields are no type text).
    for (int round = 0; round < 8; ++round) {
      bool changed = false;
      for (const TypeEntry& type : c.types) {
        if (type.record) continue;
        for (std::size_t at = FindKeyword(t, type.name); at != 0; at = FindKeyword(t, type.name)) {
          t.replace(at - 1, type.name.size(), type.text);
          changed = true;
        }
      }
      if (!changed) break;
    }
  }
  if (!Contains(t, "array")) return t;
  // "array[a] of array[b] of x" is "array[a,b] of x".
  for (;;) {
    const std::size_t first = t.find("array");
    const std::size_t of = t.find("] of ", first);
    if (first == std::string::npos || of == std::string::npos) break;
    std::size_t next = of + 5;
    while (next < t.size() && t[next] == ' ') ++next;
    if (t.compare(next, 5, "array") != 0) break;
    const std::size_t open = t.find('[', next);
    if (open == std::string::npos) break;
    t = t.substr(0, of) + "," + t.substr(open + 1);
  }
  // "array[0..4] of -1..1": the elements are of the subrange's type.
  if (const std::size_t of = t.rfind("] of "); of != std::string::npos && Contains(t.substr(of), ".."))
    t = t.substr(0, of + 5) + SubrangeTypeWord(c, t.substr(of + 5));
  return t;
}

std::string SubrangeTypeWord(Compilation& c, const std::string& text) {
  const std::string t = Trim(text);
  if (!Contains(t, "..") || Contains(t, "[") || HasKeyword(t, "set") || HasKeyword(t, "array")) return text;
  int chars = 0;
  auto bound = [&c, &chars](const std::string& e) {
    std::string v = EvaluateConstant(c, e);
    if (v.size() > 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
    if (v.size() == 3 && v.front() == '\'' && v.back() == '\'') {
      v = IntToStr(static_cast<unsigned char>(v[1]));
      ++chars;
    }
    long n = 0;
    if (!ParseDecimal(v, &n)) ReportError(c, kErrWrongType, "subrange " + e);
    return n;
  };
  const long low = bound(Before(t, ".."));
  const long high = bound(After(t, ".."));
  if (low > high) ReportError(c, kErrArrayBoundsReversed);
  return chars == 2 ? "char" : low < -32768 || high > 32767 ? "longint" : "integer";
}

// One type of a type section, or the anonymous type of a var declaration
// ("x: 1..10", "c: (red, green)"): `body` after the "=".
void DeclareType(Compilation& c, const std::string& name, std::string body) {
  TypeEntry type;
  type.name = name;
  if (FindType(c, type.name) != nullptr || c.tables.FindVariable(type.name) != nullptr)
    ReportError(c, kErrIllegalVariableDefinition);
  for (const auto& k : c.constants)
    if (k.first == type.name) ReportError(c, kErrIllegalVariableDefinition);
  if (FindKeyword(body, "packed") == 1) body = Trim(body.substr(6));
  if (body == "record") {
    type.record = true;
    type.record_type = type.name;
    for (;;) {
      const std::string field = Trim(c.reader.ReadStatement());
      if (field == "end;") break;
      if (field == kEndOfInput) ReportError(c, kErrEndNotFound);
      type.fields.push_back(field);
    }
  } else if (!body.empty() && body[0] == '(') {
    // An enumeration: its names are the constants 0, 1, 2 ...
    const std::vector<std::string> names = InitialList(body);
    if (names.empty()) ReportError(c, kErrWrongType);
    for (std::size_t k = 0; k < names.size(); ++k) {
      CheckName(c, names[k]);
      c.constants.emplace_back(names[k], IntToStr(static_cast<long>(k)));
    }
    if (!c.reader.rewrite_statement) c.reader.rewrite_statement = [&c](std::string& s) { RewriteWithConstants(c, s); };
    type.text = "integer";
    type.bounded = true;
    type.high = static_cast<long>(names.size()) - 1;
    type.names = names;
    type.description = "enum " + name + " " + IntToStr(static_cast<long>(names.size()));
    for (const std::string& n : names) type.description += " " + n;
  } else if (Contains(body, "..") && !Contains(body, "[") && !HasKeyword(body, "set")) {
    // A subrange: an integer (or longint) between its bounds, or a char
    // between two chars ('a'..'z'), as Pascal has it; it was an integer
    // that write showed as a number and no char took.
    int char_bounds = 0;
    auto bound = [&c, &char_bounds](const std::string& e) {
      std::string v = EvaluateConstant(c, e);
      if (v.size() > 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
      if (v.size() == 3 && v.front() == '\'' && v.back() == '\'') {
        v = IntToStr(static_cast<unsigned char>(v[1]));
        ++char_bounds;
      }
      long n = 0;
      if (!ParseDecimal(v, &n)) ReportError(c, kErrWrongType);
      return n;
    };
    type.low = bound(Before(body, ".."));
    type.high = bound(After(body, ".."));
    if (type.low > type.high) ReportError(c, kErrArrayBoundsReversed);
    type.bounded = true;
    type.text = char_bounds == 2 ? "char" : type.low < -32768 || type.high > 32767 ? "longint" : "integer";
    type.description = DescribeType(c, WrittenText(c, name + "=" + body, "="));
  } else if (const TypeEntry* named = FindType(c, body); named != nullptr) {
    // Another name of a type: its record fields and bounds too.
    type = *named;
    type.name = name;
  } else {
    type.description = DescribeType(c, WrittenText(c, name + "=" + body, "="));
    type.text = ExpandTypeText(c, body);
    const TypeEntry* element =
        FindKeyword(type.text, "array") == 1 ? FindType(c, Trim(After(type.text, " of "))) : nullptr;
    // An array of records is declared where a variable takes it.
    if (element == nullptr || !element->record) {
      // Refused and unknown types are named where they are declared.
      ParseType(c, type.text);
    }
  }
  c.types.push_back(type);
}

void CompileTypeSection(Compilation& c, std::string_view first) {
  std::string declaration = Trim(first);
  for (;;) {
    std::string text = Trim(declaration);
    if (!text.empty() && text.back() == ';') text.pop_back();
    if (!Contains(text, "=")) ReportError(c, kErrWrongType);
    const std::string name = Trim(Before(text, "="));
    CheckName(c, name);
    DeclareType(c, name, Trim(After(text, "=")));
    const std::string next = Trim(c.reader.ReadStatement());
    for (const char* word : {"begin", "var", "const", "type", "procedure", "function"}) {
      if (FindKeyword(next, word) == 1 || next == kEndOfInput) {
        c.reader.PutBackStatement(next);
        return;
      }
    }
    declaration = next;
  }
}

void CompileTypedConstant(Compilation& c, const std::string& declaration) {
  c.declared_type = DescribeDeclaration(c, declaration);
  CompileInitialised(c, declaration, /*typed_constant=*/true);
  c.declared_type.clear();
}

}  // namespace vexelpas
