#include "vexelrun/declarations.h"

#include <cctype>

namespace vexelrun {

namespace {

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// The source without comments ({ }, (* *), //), lower case outside quotes,
// cut at ";".
std::vector<std::string> Statements(std::string_view source) {
  std::vector<std::string> statements;
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < source.size(); i++) {
    char c = source[i];
    if (quoted) {
      current += c;
      if (c == '\'') quoted = false;
      continue;
    }
    if (c == '{') {
      size_t end = source.find('}', i);
      i = end == std::string_view::npos ? source.size() : end;
      current += ' ';
      continue;
    }
    if (c == '(' && i + 1 < source.size() && source[i + 1] == '*') {
      size_t end = source.find("*)", i + 2);
      i = end == std::string_view::npos ? source.size() : end + 1;
      current += ' ';
      continue;
    }
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      size_t end = source.find('\n', i);
      i = end == std::string_view::npos ? source.size() : end;
      current += ' ';
      continue;
    }
    // "array [1..3]" is "array[1..3]".
    if (c == '[') current = Trim(current);
    if (c == '\'') quoted = true;
    if (c == ';') {
      statements.push_back(Trim(current));
      current.clear();
      continue;
    }
    current += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!Trim(current).empty()) statements.push_back(Trim(current));
  return statements;
}

bool StartsWithWord(const std::string& s, std::string_view word) {
  return s.compare(0, word.size(), word) == 0 &&
         (s.size() == word.size() || !std::isalnum(static_cast<unsigned char>(s[word.size()])));
}

}  // namespace

PascalType ParseTypeText(std::string_view text) {
  PascalType type;
  struct Word {
    const char* word;
    PascalKind kind;
  };
  static const Word kWords[] = {
      {"integer", PascalKind::kInteger}, {"word", PascalKind::kWord},       {"longint", PascalKind::kLongint},
      {"byte", PascalKind::kByte},       {"pointer", PascalKind::kPointer}, {"string", PascalKind::kString},
      {"char", PascalKind::kChar},       {"real", PascalKind::kReal},       {"boolean", PascalKind::kBoolean},
  };
  PascalKind kind = PascalKind::kUnknown;
  for (const Word& w : kWords) {
    if (text.find(w.word) != std::string_view::npos) kind = w.kind;
  }
  if (text.find("record") != std::string_view::npos) {
    type.kind = PascalKind::kRecord;
    size_t open = text.find("array[");
    if (open != std::string_view::npos) {
      try {
        type.records = std::stoi(std::string(text.substr(open + 6))) + 1;
      } catch (const std::exception&) {
        return PascalType{};
      }
    }
    return type;
  }
  if (text.find("external") != std::string_view::npos || text.find("sprites") != std::string_view::npos) {
    type.kind = PascalKind::kExternal;
    return type;
  }
  size_t open = text.find("array[");
  if (open == std::string_view::npos) {
    type.kind = kind;
    return type;
  }
  size_t close = text.find(']', open);
  std::string dims(text.substr(open + 6, close == std::string_view::npos ? 0 : close - open - 6));
  size_t at = 0;
  while (at <= dims.size()) {
    size_t comma = dims.find(',', at);
    std::string dim = dims.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dots = dim.find("..");
    if (dots == std::string::npos) return PascalType{};
    try {
      type.bounds.emplace_back(std::stoi(dim.substr(0, dots)), std::stoi(dim.substr(dots + 2)));
    } catch (const std::exception&) {
      return PascalType{};
    }
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  type.kind = PascalKind::kArray;
  type.element = kind;
  return type;
}

namespace {

const char* KindName(PascalKind kind) {
  switch (kind) {
    case PascalKind::kWord:
      return "word";
    case PascalKind::kInteger:
      return "integer";
    case PascalKind::kByte:
      return "byte";
    case PascalKind::kLongint:
      return "longint";
    case PascalKind::kPointer:
      return "pointer";
    case PascalKind::kString:
      return "string";
    case PascalKind::kChar:
      return "char";
    case PascalKind::kReal:
      return "real";
    case PascalKind::kBoolean:
      return "boolean";
    case PascalKind::kExternal:
      return "external";
    case PascalKind::kRecord:
      return "record";
    case PascalKind::kArray:
      return "array";
    case PascalKind::kUnknown:
      break;
  }
  return "?";
}

}  // namespace

uint32_t StorageBytes(const PascalType& type) {
  switch (type.kind) {
    case PascalKind::kChar:
      return 1;
    case PascalKind::kLongint:
    case PascalKind::kPointer:
    case PascalKind::kReal:
    case PascalKind::kString:
      return 4;
    case PascalKind::kRecord:
      return type.record_size * static_cast<uint32_t>(type.records);
    case PascalKind::kArray: {
      PascalType element;
      element.kind = type.element;
      uint32_t bytes = StorageBytes(element);
      for (const auto& [lower, upper] : type.bounds) bytes *= static_cast<uint32_t>(upper - lower + 1);
      return bytes;
    }
    default:
      return 2;
  }
}

std::string TypeName(const PascalType& type) {
  if (type.kind == PascalKind::kRecord && type.records > 1) {
    return "array[0.." + std::to_string(type.records - 1) + "] of record";
  }
  if (type.kind != PascalKind::kArray) return KindName(type.kind);
  std::string name = "array[";
  for (size_t i = 0; i < type.bounds.size(); i++) {
    name += (i ? "," : "") + std::to_string(type.bounds[i].first) + ".." + std::to_string(type.bounds[i].second);
  }
  return name + "] of " + KindName(type.element);
}

namespace {

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  size_t at = 0;
  for (;;) {
    size_t comma = list.find(',', at);
    std::string name = Trim(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return names;
}

// One field declaration "a, b: integer" of a record: each name takes the
// room of itself and the names after it, arrays their whole size.
void AddFields(PascalType& record, const std::string& declaration) {
  size_t colon = declaration.find(':');
  if (colon == std::string::npos) return;
  PascalType type = ParseTypeText(declaration.substr(colon + 1));
  std::vector<std::string> names = Names(declaration.substr(0, colon));
  uint32_t size = StorageBytes(type);
  for (size_t i = 0; i < names.size(); i++) {
    record.fields.push_back({names[i], type, record.record_size});
    record.record_size += type.kind == PascalKind::kArray ? size : size * static_cast<uint32_t>(names.size() - i);
  }
}

}  // namespace

std::map<std::string, PascalType> ReadDeclarations(std::string_view source) {
  std::map<std::string, PascalType> variables;
  bool in_var = false;
  PascalType* record = nullptr;  // the record whose fields are being read
  for (std::string s : Statements(source)) {
    if (StartsWithWord(s, "var")) {
      in_var = true;
      s = Trim(s.substr(3));
    }
    if (!in_var) continue;
    if (record != nullptr) {
      if (StartsWithWord(s, "end")) {
        record = nullptr;
      } else {
        AddFields(*record, s);  // fields are no variables of their own
      }
      continue;
    }
    if (StartsWithWord(s, "begin") || StartsWithWord(s, "end") || s.find("procedure ") != std::string::npos) {
      in_var = false;
      continue;
    }
    size_t colon = s.find(':');
    if (colon == std::string::npos) continue;
    PascalType type = ParseTypeText(s.substr(colon + 1));
    std::vector<std::string> names = Names(s.substr(0, colon));
    for (const std::string& name : names) variables[name] = type;
    if (type.kind == PascalKind::kRecord && !names.empty()) {
      record = &variables[names.front()];
      // The statement ran on to the first field: "r: record a: integer".
      size_t after = s.find("record", colon);
      std::string first = Trim(s.substr(after + 6));
      if (!first.empty()) AddFields(*record, first);
    }
  }
  return variables;
}

}  // namespace vexelrun
