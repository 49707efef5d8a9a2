/*
 * Turns the types of declarations into one-line descriptions and collects them, with label and
 * size, as the lines of the variable table. A declaration's text goes through WrittenText, which
 * prefers the source's own wording, to DescribeType, whose inner Describe picks the reading for
 * arrays, ranges, strings, pointers or plain type words. Array elements go through DescribeType
 * again, so descriptions nest. RecordVariable appends the finished lines to c.variable_table, and
 * VariableTableText puts the heading before them.
 */
#include "compiler/declaration_table.h"

#include <vector>

#include "compiler/compilation.h"
#include "compiler/constants.h"
#include "compiler/tables.h"
#include "compiler/text.h"
#include "compiler/tokens.h"

namespace vexelpas {
namespace {

constexpr std::string_view kUnknown = "unknown";

// The first `what` outside literals and brackets, or npos.
std::size_t FindOutside(std::string_view s, std::string_view what) {
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); i = StepOver(s, i)) {
    // The match is tested before a bracket at this place is counted, so a closing bracket whose
    // opening one was cut off is found at depth 0. DescribeArray relies on this: in "1..3] of
    // char" it finds "]" at 4.
    if (depth == 0 && s.substr(i, what.size()) == what) return i;
    if (s[i] == '(' || s[i] == '[') ++depth;
    // Without the test for depth > 0 an unmatched closing bracket would make the depth negative
    // and hide what follows.
    if ((s[i] == ')' || s[i] == ']') && depth > 0) --depth;
  }
  return std::string_view::npos;
}

std::vector<std::string> ListOf(std::string_view s) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t comma = FindOutside(s, ",");
    parts.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return parts;
    s.remove_prefix(comma + 1);
  }
}

const TypeEntry* NamedType(const Compilation& c, std::string_view name) {
  for (const TypeEntry& t : c.types)
    if (t.name == name) return &t;
  return nullptr;
}

// The enumeration that has `name` among its names, with its ordinal.
const TypeEntry* EnumerationOf(const Compilation& c, std::string_view name, long* ordinal) {
  // Another name of an enumeration holds a copy of its names, but the original stands earlier in
  // c.types and is found first. Both bounds of a range therefore give the same pointer, which
  // DescribeRange compares.
  for (const TypeEntry& t : c.types) {
    for (std::size_t k = 0; k < t.names.size(); ++k) {
      if (t.names[k] == name) {
        *ordinal = static_cast<long>(k);
        return &t;
      }
    }
  }
  return nullptr;
}

// A constant bound's value: a number, or a char's code (`is_char`).
bool BoundValue(Compilation& c, const std::string& text, long* value, bool* is_char) {
  std::string v = EvaluateConstant(c, SubstituteConstants(c, text));
  // A negative value comes bracketed: "(-5)" is read as "-5".
  if (v.size() > 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
  *is_char = v.size() == 3 && v.front() == '\'' && v.back() == '\'';
  if (*is_char) {
    *value = static_cast<unsigned char>(v[1]);
    return true;
  }
  return ParseDecimal(v, value);
}

// "1..9", "'a'..'z'", "false..true", "green..blue": "range LOW HIGH TYPE".
std::string DescribeRange(Compilation& c, std::string_view text) {
  const std::size_t dots = FindOutside(text, "..");
  const std::string low_text = Trim(text.substr(0, dots)), high_text = Trim(text.substr(dots + 2));
  long low = 0, high = 0;
  // Enumerations are tried before constants because their names are constants too: evaluated,
  // "green..blue" would give only 1 and 2 and lose its type.
  const TypeEntry* low_enum = EnumerationOf(c, low_text, &low);
  const TypeEntry* high_enum = EnumerationOf(c, high_text, &high);
  bool is_char = false;
  auto named = [](const std::string& t) { return !t.empty() && IsNameChar(t[0]) && !(t[0] >= '0' && t[0] <= '9'); };
  // A constant that stands for a name of the enumeration is read as its
  // ordinal.
  if (low_enum == nullptr && high_enum != nullptr && named(low_text) && BoundValue(c, low_text, &low, &is_char) &&
      !is_char)
    low_enum = high_enum;
  // Only the high bound is held against the number of names, since a low bound above it is refused
  // below. With red, green, blue and a constant top = 2, "green..top" has the bounds 1 and 2, and
  // 2 < 3 holds.
  if (high_enum == nullptr && low_enum != nullptr && named(high_text) && BoundValue(c, high_text, &high, &is_char) &&
      !is_char && high < static_cast<long>(low_enum->names.size()))
    high_enum = low_enum;
  // Bounds of other kinds are numbers, as the names' ordinals are.
  if (low_enum != nullptr && low_enum == high_enum) {
    if (low < 0 || low > high) return std::string(kUnknown);
    return "range " + IntToStr(low) + " " + IntToStr(high) + " " + low_enum->description;
  }
  if ((low_text == "false" || low_text == "true") && (high_text == "false" || high_text == "true"))
    return "range " + std::string(low_text == "true" ? "1" : "0") + " " + (high_text == "true" ? "1" : "0") +
           " boolean";
  bool low_char = false, high_char = false;
  if (!BoundValue(c, low_text, &low, &low_char) || !BoundValue(c, high_text, &high, &high_char) || low > high)
    return std::string(kUnknown);
  // Only two chars make a char range: "'a'..100" is "range 97 100 integer". "0..40000" passes
  // 32767 and is a longint, by the same limits as in DeclareType.
  const char* base = low_char && high_char ? "char" : low < -32768 || high > 32767 ? "longint" : "integer";
  return "range " + IntToStr(low) + " " + IntToStr(high) + " " + base;
}

// An index type: its bounds and the type of its values, "LOW HIGH TYPE".
std::string DescribeIndex(Compilation& c, const std::string& dim) {
  std::string range;
  if (FindOutside(dim, "..") != std::string::npos) {
    range = DescribeRange(c, dim);
  } else if (dim == "boolean") {
    return "0 1 boolean";
  } else if (dim == "char") {
    return "0 255 char";
  } else if (dim == "byte") {
    return "0 255 integer";
  } else if (const TypeEntry* t = NamedType(c, dim); t != nullptr && t->bounded) {
    range = t->description;
    // An enumeration is its own range.
    if (!t->names.empty()) return "0 " + IntToStr(static_cast<long>(t->names.size()) - 1) + " " + range;
  }
  // A description that is no range cannot be an index; the empty result makes DescribeArray answer
  // "unknown".
  if (range.rfind("range ", 0) != 0) return "";
  return range.substr(6);
}

std::string DescribeArray(Compilation& c, std::string_view text) {
  const std::size_t open = text.find('[');
  const std::size_t close = FindOutside(text.substr(open + 1), "]");
  if (open == std::string_view::npos || close == std::string_view::npos) return std::string(kUnknown);
  // `close` counts from behind the "[". For "array[1..3] of char" open is 5 and close 4, so the
  // rest starts at 11.
  const std::string_view after = TrimmedView(text.substr(open + 1 + close + 1));
  if (!IsKeywordAt(after, 0, "of")) return std::string(kUnknown);
  std::string out;
  for (const std::string& dim : ListOf(text.substr(open + 1, close))) {
    const std::string index = DescribeIndex(c, dim);
    if (index.empty()) return std::string(kUnknown);
    out += "array " + index + " ";
  }
  return out + DescribeType(c, after.substr(2));
}

// A type text of type words, as the declarations read one: the last word
// found, in this order, anywhere in the text; boolean only alone.
std::string DescribeWords(std::string_view t) {
  // The order must stay that of kTypeWords in declarations.cc, where a later match also wins;
  // otherwise the table would name another type than the storage has.
  static constexpr const char* kWords[] = {"integer", "word", "longint", "byte", "pointer", "string", "char", "real"};
  std::string word;
  for (const char* w : kWords)
    if (Contains(t, w)) word = w;
  if (word.empty() && HasKeyword(t, "boolean")) word = "boolean";
  return word.empty() ? std::string(kUnknown) : word;
}

std::string Describe(Compilation& c, std::string_view type_text) {
  std::string_view t = TrimmedView(type_text);
  while (!t.empty() && t.back() == ';') t = TrimmedView(t.substr(0, t.size() - 1));
  if (IsKeywordAt(t, 0, "packed")) t = TrimmedView(t.substr(6));
  if (t.empty()) return std::string(kUnknown);
  if (t[0] == '^') {
    const std::string target = DescribeWords(TrimmedView(t.substr(1)));
    return "pointer " + (target == "string" ? std::string(kUnknown) : target);
  }
  // Declared names come before the search for type words, which would take a type named "wordlist"
  // for a word.
  if (const TypeEntry* named = NamedType(c, t); named != nullptr)
    return named->description.empty() ? std::string(kUnknown) : named->description;
  if (IsKeywordAt(t, 0, "array") || IsKeywordAt(t, 0, "array[")) return DescribeArray(c, t);
  if (HasKeyword(t, "external") || HasKeyword(t, "sprites")) return "external";
  if (HasKeyword(t, "string")) {
    long capacity = kMaxStringCapacity;
    if (Contains(t, "[") && !ParseDecimal(Trim(SubstituteConstants(c, Between(t, "[", "]"))), &capacity))
      return std::string(kUnknown);
    return "string " + IntToStr(capacity);
  }
  if (FindOutside(t, "..") != std::string_view::npos && !Contains(t, "[")) return DescribeRange(c, t);
  if (t == "pointer") return "pointer unknown";
  return DescribeWords(t);
}

}  // namespace

std::string DescribeType(Compilation& c, std::string_view type_text) {
  // A constant expression that fails throws a CompileError. As each array element passes here on
  // its own, a bad element type costs only its own part: "array 1 3 integer unknown".
  try {
    return Describe(c, type_text);
  } catch (const CompileError&) {
    return std::string(kUnknown);
  }
}

std::string WrittenText(Compilation& c, std::string_view statement, std::string_view separator) {
  const std::size_t at = FindOutside(statement, separator);
  if (at == std::string_view::npos) return std::string();
  const std::string_view names = TrimmedView(statement.substr(0, at));
  std::string_view type = statement.substr(at + separator.size());
  std::string_view own = c.reader.written();
  for (std::string_view word : {"var", "const", "type"})
    if (IsKeywordAt(own, 0, word)) own = TrimmedView(own.substr(word.size()));
  const std::size_t own_at = FindOutside(own, separator);
  // The reader's text counts only if it declares the same names; otherwise it belongs to another
  // statement than the one passed in.
  if (own_at != std::string_view::npos && TrimmedView(own.substr(0, own_at)) == names &&
      NamedType(c, TrimmedView(type)) == nullptr)
    type = own.substr(own_at + separator.size());
  // A first value is cut off: "x: integer = 5;" leaves "integer". Without one, npos keeps the
  // whole text.
  if (separator == ":") type = type.substr(0, FindOutside(type, "="));
  std::string text = Trim(type);
  while (!text.empty() && text.back() == ';') text.pop_back();
  return Trim(text);
}

std::string DescribeDeclaration(Compilation& c, std::string_view statement) {
  return DescribeType(c, WrittenText(c, statement, ":"));
}

// An empty type means that no declaration is being compiled, as c.declared_type is cleared after
// each one; such storage gets no line.
void RecordVariable(Compilation& c, std::string_view label, uint32_t size, std::string_view type) {
  // The kit's own hidden storage is no variable of the program's.
  if (type.empty() || label.rfind("_apv_", 0) == 0) return;
  c.variable_table.push_back(std::string(label) + " " + std::to_string(size) + " " + std::string(type));
}

void RecordRecordVariable(Compilation& c, const RecordEntry& entry, const std::string* field_types, long low,
                          long high) {
  std::string record = "record " + IntToStr(entry.element_size) + " " + IntToStr(entry.field_count);
  for (int i = 0; i < entry.field_count; ++i) {
    // CompileRecord keeps a field's byte offset in accumulated_size. A char c and an integer n
    // give "record 4 2 c 0 char n 2 integer", as n starts at an even address.
    const VarRecord& field = entry.fields[static_cast<std::size_t>(i)];
    record += " " + field.name.str() + " " + IntToStr(field.accumulated_size) + " " + field_types[i];
  }
  // The size counts elements from 0 whatever `low` is: "array[1..9]" of a 4-byte record takes 40
  // bytes, and element i lies at 4 * i.
  const std::string type =
      entry.array ? "array " + IntToStr(low) + " " + IntToStr(high) + " integer " + record : record;
  RecordVariable(c, entry.name.str(), entry.total_size, type);
}

std::string VariableTableText(const Compilation& c) {
  std::string text(kVariableTableHeading);
  text += '\n';
  for (const std::string& line : c.variable_table) text += line + '\n';
  return text;
}

}  // namespace vexelpas
