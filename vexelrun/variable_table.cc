/*
 * Reads the text of a variable table into a map from label to PascalType. ReadVariableTable checks
 * the heading, cuts the rest into lines and words, and hands the words after label and number to a
 * TypeReader, which parses them by recursive descent. Two outcomes must be kept apart: false means
 * the words are malformed and the whole table is refused, while a type that is well formed but
 * cannot be laid out is accepted as unknown.
 */
#include "vexelrun/variable_table.h"

#include <charconv>
#include <vector>

namespace vexelrun {

namespace {

// Deeper nesting than this no declaration the compiler takes has.
constexpr int kMostDepth = 16;
// An array whose StorageBytes reaches this limit becomes unknown; the table is not refused for it.
constexpr int64_t kMostBytes = 0xffffffffLL;

// Types are written in prefix order, so the first word tells how many words or nested types
// follow. The methods share the cursor at_, and a method that returns true has moved it exactly
// past its type. The words are views into the table's text, which must outlive the reader.
class TypeReader {
 public:
  explicit TypeReader(std::vector<std::string_view> words) : words_(std::move(words)) {}

  // Words left over after a complete type are an error too, so "integer extra" fails.
  bool Whole(PascalType& type) { return Type(type, 0) && at_ == words_.size(); }
  size_t at() const { return at_; }

 private:
  bool Word(std::string_view& word) {
    if (at_ >= words_.size()) return false;
    word = words_[at_++];
    return true;
  }

  // Accepts a word only if all of it is a decimal number within low..high, both included. "12x"
  // fails because from_chars stops before the end of the word. The value may already be written
  // when the range check fails, so callers must not use it after false.
  bool Number(int64_t& value, int64_t low, int64_t high) {
    std::string_view w;
    if (!Word(w)) return false;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    return error == std::errc() && end == w.data() + w.size() && value >= low && value <= high;
  }

  static bool IsName(std::string_view w) {
    if (w.empty() || w.size() > 64) return false;
    for (char c : w)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
  }

  // Reads name, count and that many value names: "color 3 red green blue". With a count too high
  // the reader runs out of words or takes words of what follows, and the line fails.
  bool Enumeration(PascalType& type) {
    std::string_view name;
    int64_t count = 0;
    if (!Word(name) || !IsName(name) || !Number(count, 1, 65536)) return false;
    type.kind = PascalKind::kEnumeration;
    type.enumeration = std::string(name);
    for (int64_t i = 0; i < count; i++) {
      std::string_view value;
      if (!Word(value) || !IsName(value)) return false;
      type.names.emplace_back(value);
    }
    return true;
  }

  // Reads size and field count, then name, offset and type for each field. In "6 2 f 0 longint h 4
  // array 1 2 integer char" the record has 6 bytes, with f at 0 and h at 4.
  bool Record(PascalType& type, int depth) {
    int64_t size = 0, count = 0;
    if (!Number(size, 0, 65535) || !Number(count, 0, 256)) return false;
    type.kind = PascalKind::kRecord;
    type.record_size = static_cast<uint32_t>(size);
    // The loop goes on after an unreadable field, because the cursor must still pass the remaining
    // fields and errors in them must still be found. Only then is the record dropped.
    bool readable = true;
    for (int64_t i = 0; i < count; i++) {
      std::string_view name;
      int64_t offset = 0;
      RecordField field;
      if (!Word(name) || !IsName(name) || !Number(offset, 0, size) || !Type(field.type, depth + 1)) return false;
      field.name = std::string(name);
      field.offset = static_cast<uint32_t>(offset);
      const PascalKind k = field.type.kind;
      // Fields the report cannot lay out leave the record's bytes shown.
      if (k == PascalKind::kUnknown || k == PascalKind::kRecord || k == PascalKind::kExternal ||
          (k == PascalKind::kArray && field.type.element == PascalKind::kRecord))
        readable = false;
      type.fields.push_back(std::move(field));
    }
    if (!readable) type = PascalType{};
    return true;
  }

  // Reads low, high, index type and element type. Since high may not be below low, "2 1" is
  // refused.
  bool Array(PascalType& type, int depth) {
    int64_t low = 0, high = 0;
    if (!Number(low, -2147483647, 2147483647) || !Number(high, low, 2147483647)) return false;
    PascalType index, element;
    if (!Type(index, depth + 1) || !Type(element, depth + 1)) return false;
    ArrayBound bound;
    bound.lower = static_cast<int>(low);
    bound.upper = static_cast<int>(high);
    switch (index.kind) {
      case PascalKind::kChar:
      case PascalKind::kBoolean:
        bound.index = index.kind;
        break;
      case PascalKind::kEnumeration:
        // The bounds are ordinals into the names, so with 2 names the highest allowed bound is 1.
        // This keeps a later lookup of bound.names within the list.
        if (high >= static_cast<int64_t>(index.names.size()) || low < 0) return false;
        bound.index = index.kind;
        bound.enumeration = index.enumeration;
        bound.names = index.names;
        break;
      default:
        bound.index = PascalKind::kInteger;
    }
    type = PascalType{};
    type.kind = PascalKind::kArray;
    type.bounds = {bound};
    // An array of arrays is flattened into one type with several bounds. "1 3 integer array 97 99
    // char real" gives the bounds 1..3 and 'a'..'c' with element real; the outer bound comes
    // first.
    switch (element.kind) {
      case PascalKind::kArray:
        if (element.element == PascalKind::kRecord) return Unknown(type);
        type.bounds.insert(type.bounds.end(), element.bounds.begin(), element.bounds.end());
        type.element = element.element;
        break;
      case PascalKind::kRecord:
        if (low < 0 || element.fields.empty()) return Unknown(type);
        type.element = PascalKind::kRecord;
        break;
      case PascalKind::kPointer:
      case PascalKind::kString:
      case PascalKind::kExternal:
      case PascalKind::kUnknown:
        return Unknown(type);
      default:
        type.element = element.kind;
    }
    type.enumeration = element.enumeration;
    type.names = element.names;
    type.fields = element.fields;
    type.record_size = element.record_size;
    // The size can be computed only now, when bounds, element and record_size are all set.
    if (StorageBytes(type) >= kMostBytes) return Unknown(type);
    return true;
  }

  // Returns true on purpose: the words were valid and consumed, so the other variables of the
  // table stay usable.
  static bool Unknown(PascalType& type) {
    type = PascalType{};
    return true;
  }

  bool Type(PascalType& type, int depth) {
    std::string_view w;
    // The depth limit keeps the recursion bounded whatever the text holds. Whole starts at 0, so
    // depth 16 still passes and 17 fails.
    if (depth > kMostDepth || !Word(w)) return false;
    static const std::pair<std::string_view, PascalKind> kPlain[] = {
        {"integer", PascalKind::kInteger}, {"word", PascalKind::kWord},         {"byte", PascalKind::kByte},
        {"longint", PascalKind::kLongint}, {"real", PascalKind::kReal},         {"boolean", PascalKind::kBoolean},
        {"char", PascalKind::kChar},       {"external", PascalKind::kExternal}, {"unknown", PascalKind::kUnknown}};
    for (const auto& [word, kind] : kPlain) {
      if (w == word) {
        type.kind = kind;
        return true;
      }
    }
    if (w == "pointer") {
      PascalType target;
      type.kind = PascalKind::kPointer;
      // The target is parsed to check it and to move the cursor past it, then dropped.
      return Type(target, depth + 1);
    }
    if (w == "string") {
      int64_t capacity = 0;
      type.kind = PascalKind::kString;
      return Number(capacity, 0, 255);
    }
    if (w == "enum") return Enumeration(type);
    if (w == "range") {
      // A subrange is the type it stands for.
      int64_t low = 0, high = 0;
      return Number(low, -2147483648LL, 2147483647) && Number(high, low, 2147483647) && Type(type, depth + 1);
    }
    if (w == "record") return Record(type, depth);
    if (w == "array") return Array(type, depth);
    return false;
  }

  std::vector<std::string_view> words_;
  size_t at_ = 0;
};

// Only the space separates words, and runs of spaces give no empty words. A tab or carriage return
// stays part of its word, so "integer\r" matches no type.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

bool ReadVariableTable(std::string_view text, std::map<std::string, PascalType>& variables) {
  variables.clear();
  constexpr std::string_view kHeading = "vexelpas variables 1\n";
  // The final line feed is required so that the find in the loop below cannot miss. A text of the
  // heading alone is a valid table without variables.
  if (text.substr(0, kHeading.size()) != kHeading || (text.size() > kHeading.size() && text.back() != '\n'))
    return false;
  text.remove_prefix(kHeading.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::vector<std::string_view> words = Words(text.substr(0, end));
    text.remove_prefix(end + 1);
    // A line needs a label, a number and at least one word of type; an empty line is therefore
    // refused. The number is only checked for digits, and its value is not kept.
    if (words.size() < 3 || words[0].size() > 64 || words[1].find_first_not_of("0123456789") != std::string_view::npos)
      return variables.clear(), false;
    const std::string label(words[0]);
    words.erase(words.begin(), words.begin() + 2);
    PascalType type;
    TypeReader reader(std::move(words));
    // The || matters: the type is filled by Whole before emplace moves it into the map. A label
    // seen before makes emplace report false, and the table is refused.
    if (!reader.Whole(type) || !variables.emplace(label, std::move(type)).second) return variables.clear(), false;
  }
  return true;
}

}  // namespace vexelrun
