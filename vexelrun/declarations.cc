#include "vexelrun/declarations.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vexelrun {

namespace {

// The compiler refuses an array or a record of more bytes.
constexpr uint64_t kMaxStorage = 65535;

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// `word` at `at` as a word of its own.
bool WordAt(std::string_view s, size_t at, std::string_view word) {
  if (s.substr(at, word.size()) != word) return false;
  if (at > 0 && IsNameChar(s[at - 1])) return false;
  return at + word.size() >= s.size() || !IsNameChar(s[at + word.size()]);
}

bool StartsWithWord(std::string_view s, std::string_view word) { return WordAt(s, 0, word); }

// `word` as a word of its own anywhere outside quotes.
bool HasWord(std::string_view s, std::string_view word) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\'') quoted = !quoted;
    if (!quoted && WordAt(s, i, word)) return true;
  }
  return false;
}

// The first `what` outside quotes and brackets.
size_t FindOutside(std::string_view s, std::string_view what) {
  bool quoted = false;
  int depth = 0;
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (depth == 0 && s.compare(i, what.size(), what) == 0) return i;
    if (c == '(' || c == '[') depth++;
    if ((c == ')' || c == ']') && depth > 0) depth--;
  }
  return std::string_view::npos;
}

// The parts of a list cut at the commas outside quotes and brackets.
std::vector<std::string> List(std::string_view s) {
  std::vector<std::string> parts;
  for (;;) {
    size_t comma = FindOutside(s, ",");
    parts.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return parts;
}

std::string WithoutSemicolon(std::string_view s) {
  std::string t = Trim(s);
  if (!t.empty() && t.back() == ';') t.pop_back();
  return Trim(t);
}

// "end;" ends an assembly part: in any case, blanks before its ";" too.
bool IsAssemblyPartEnd(std::string_view line) {
  std::string text = Trim(line);
  if (text.size() < 4 || text.back() != ';') return false;
  std::string word = Trim(std::string_view(text).substr(0, text.size() - 1));
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  return word == "end";
}

// The statements the compiler reads: comments and the text that
// conditional directives leave out dropped ({ } nesting by count, (* *) and
// // outside quotes), lower case outside quotes, cut at ";" outside
// brackets and after the keywords that end a statement; "end", "else" and
// "until" also end the text before them. An assembly part is skipped whole,
// its text being no Pascal. A line break is a blank here (where the
// compiler joins the lines, the program does not compile).
class StatementReader {
 public:
  explicit StatementReader(std::string_view source) : s_(source) {}

  std::vector<std::string> All() {
    for (at_ = 0; at_ < s_.size(); at_++) Take(s_[at_]);
    Finish(current_);
    return std::move(statements_);
  }

 private:
  char Next() const { return at_ + 1 < s_.size() ? s_[at_ + 1] : '\0'; }

  void Finish(const std::string& statement) {
    std::string s = Trim(statement);
    if (!s.empty()) statements_.push_back(s);
  }

  bool Skipping() const {
    for (const Condition& c : conditions_)
      if (c.holds == c.in_else) return true;
    return false;
  }

  void Directive() {
    size_t end = s_.find('}', at_);
    std::string text(s_.substr(at_ + 2, end == std::string_view::npos ? std::string_view::npos : end - at_ - 2));
    at_ = end == std::string_view::npos ? s_.size() : end;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    text = Trim(text);
    size_t name_end = 0;
    while (name_end < text.size() && IsNameChar(text[name_end])) name_end++;
    const std::string name = text.substr(0, name_end);
    const std::string symbol = Trim(std::string_view(text).substr(name_end));
    const bool defined = std::find(defines_.begin(), defines_.end(), symbol) != defines_.end();
    if (name == "ifdef" || name == "ifndef") {
      conditions_.push_back({defined == (name == "ifdef"), false});
    } else if (name == "else" && !conditions_.empty()) {
      conditions_.back().in_else = true;
    } else if (name == "endif" && !conditions_.empty()) {
      conditions_.pop_back();
    } else if (Skipping()) {
      return;
    } else if (name == "define" && !defined) {
      defines_.push_back(symbol);
    } else if (name == "undef" && defined) {
      defines_.erase(std::find(defines_.begin(), defines_.end(), symbol));
    }
  }

  void Take(char c) {
    if (Comment(c) || braces_ != 0 || Skipping()) return;
    if (c == '\'') quoted_ = !quoted_;
    if (quoted_ || c == '\'') {
      current_ += c;
      return;
    }
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '(') parens_++;
    if (c == ')' && parens_ > 0) parens_--;
    current_ += c;
    if (parens_ != 0) return;
    if (c == ';') {
      Finish(current_);
      current_.clear();
    } else if (c >= 'a' && c <= 'z' && !IsNameChar(Next())) {
      WordEnded();
    }
  }

  // True when `c` opens, closes or lies in a comment or a directive; a
  // comment ends a word.
  bool Comment(char c) {
    if (star_comment_) {
      if (c == '*' && Next() == ')') {
        star_comment_ = false;
        at_++;
        current_ += ' ';
      }
      return true;
    }
    if (braces_ == 0 && !quoted_ && c == '(' && Next() == '*') {
      star_comment_ = true;
      at_++;
      return true;
    }
    if (braces_ == 0 && !quoted_ && c == '/' && Next() == '/') {
      size_t end = s_.find('\n', at_);
      at_ = (end == std::string_view::npos ? s_.size() : end) - 1;
      return true;
    }
    if (c == '}') {
      if (braces_ > 0) braces_--;
      current_ += ' ';
      return true;
    }
    if (c != '{') return false;
    if (braces_ == 0 && !quoted_ && Next() == '$') {
      Directive();
      current_ += ' ';
    } else {
      braces_++;
    }
    return true;
  }

  // A word has ended the statement so far: cut it after the keywords that
  // end a statement, and before "end", "else" and "until".
  void WordEnded() {
    size_t start = current_.size();
    while (start > 0 && IsNameChar(current_[start - 1])) start--;
    const std::string word = current_.substr(start);
    const std::string before = Trim(std::string_view(current_).substr(0, start));
    if (word == "end" || word == "else" || word == "until") {
      if (!before.empty()) Finish(before + ";");
      current_ = word;
      if (word == "until") return;
      if (word == "end") {
        // The ";" after an end belongs to it, also after blanks.
        size_t k = at_ + 1;
        while (k < s_.size() && (s_[k] == ' ' || s_[k] == '\t')) k++;
        if (k < s_.size() && s_[k] == ';') {
          current_ += ';';
          at_ = k;
        }
      }
    } else if (word != "do" && word != "asm" && word != "try" && word != "then" && word != "begin" &&
               word != "record" && word != "repeat") {
      return;
    }
    Finish(current_);
    current_.clear();
    if (word == "asm") SkipAssemblyPart();
  }

  // The lines after the one of "asm", up to the one of "end;".
  void SkipAssemblyPart() {
    size_t line = s_.find('\n', at_);
    while (line != std::string_view::npos) {
      size_t end = s_.find('\n', line + 1);
      std::string_view text =
          s_.substr(line + 1, end == std::string_view::npos ? std::string_view::npos : end - line - 1);
      line = end;
      if (IsAssemblyPartEnd(text)) break;
    }
    at_ = line == std::string_view::npos ? s_.size() : line;
  }

  struct Condition {
    bool holds;
    bool in_else;
  };

  std::string_view s_;
  size_t at_ = 0;
  std::string current_;
  std::vector<std::string> statements_;
  bool quoted_ = false, star_comment_ = false;
  int braces_ = 0, parens_ = 0;
  std::vector<Condition> conditions_;
  std::vector<std::string> defines_{"vexelpas"};
};

uint32_t ElementBytes(PascalKind kind) {
  switch (kind) {
    case PascalKind::kChar:
      return 1;
    case PascalKind::kLongint:
    case PascalKind::kPointer:
    case PascalKind::kReal:
    case PascalKind::kString:
      return 4;
    case PascalKind::kUnknown:
    case PascalKind::kExternal:
      return 0;
    default:
      return 2;
  }
}

// A constant's value where the reader can work it out: a whole number, a
// char, a boolean or a name of an enumeration. Reals and strings are none.
struct Constant {
  int64_t value = 0;
  PascalKind kind = PascalKind::kInteger;  // kInteger, kChar, kBoolean or kEnumeration
  std::string enumeration;
};

Constant Value(int64_t value, PascalKind kind = PascalKind::kInteger) {
  Constant c;
  c.value = value;
  c.kind = kind;
  return c;
}

ArrayBound Bound(int64_t lower, int64_t upper, PascalKind index = PascalKind::kInteger) {
  ArrayBound b;
  b.lower = static_cast<int>(lower);
  b.upper = static_cast<int>(upper);
  b.index = index;
  return b;
}

// A name of a type section; an enumeration and a subrange also have bounds
// for an array's index.
struct NamedType {
  PascalType type;
  std::optional<ArrayBound> range;
};

// A record whose fields are being read, for a type or variables.
// The distance of two elements of a record array: a record with a field
// wider than a byte keeps it at an even address in every element, as the
// compiler lays it out.
uint32_t ElementStride(const PascalType& record) {
  for (const RecordField& field : record.fields) {
    const bool byte_wide = field.type.kind == PascalKind::kChar ||
                           (field.type.kind == PascalKind::kArray && field.type.element == PascalKind::kChar);
    if (!byte_wide) return record.record_size + record.record_size % 2;
  }
  return record.record_size;
}

struct OpenRecord {
  PascalType type;
  std::string type_name;               // a type section's record
  std::vector<std::string> variables;  // else the variables it is
  std::optional<ArrayBound> array;     // "array[n] of record": 0..n
  bool readable = true;
};

// A procedure or function read so far.
struct Routine {
  std::string name;
  bool function = false;
  bool calls_itself = false;
  bool in_body = false;
  int depth = 0;
  std::vector<std::pair<std::string, PascalType>> locals;
};

class DeclarationReader {
 public:
  std::map<std::string, PascalType> Read(std::string_view source) {
    for (const std::string& s : StatementReader(source).All()) {
      Statement(s);
      if (main_body_) break;
    }
    std::map<std::string, PascalType> variables = globals_;
    for (const auto& [name, type] : locals_) variables.emplace(name, type);
    return variables;
  }

  PascalType TypeOf(std::string_view text) const {
    std::string t = WithoutSemicolon(text);
    if (StartsWithWord(t, "packed")) t = Trim(std::string_view(t).substr(6));
    if (auto named = types_.find(t); named != types_.end()) return named->second.type;
    if (StartsWithWord(t, "array")) return ArrayOf(t);
    return Words(t);
  }

 private:
  enum class Section { kNone, kVar, kConst, kType };

  void Statement(std::string s) {
    if (record_) {
      if (s == "end" || s == "end;") {
        CloseRecord();
      } else {
        AddFields(*record_, s);
      }
      return;
    }
    if (routine_ && routine_->in_body) {
      Body(s);
      return;
    }
    const bool procedure = StartsWithWord(s, "procedure");
    if (procedure || StartsWithWord(s, "function")) {
      std::string rest = Trim(std::string_view(s).substr(procedure ? 9 : 8));
      size_t end = 0;
      while (end < rest.size() && IsNameChar(rest[end])) end++;
      routine_ = Routine();
      routine_->name = rest.substr(0, end);
      routine_->function = !procedure;
      section_ = Section::kNone;
      return;
    }
    if (s == "begin") {
      if (routine_) {
        routine_->in_body = true;
        routine_->depth = 1;
      } else {
        main_body_ = true;
      }
      return;
    }
    for (const auto& [word, section] :
         {std::pair{"var", Section::kVar}, std::pair{"const", Section::kConst}, std::pair{"type", Section::kType}}) {
      if (StartsWithWord(s, word)) {
        section_ = section;
        s = Trim(std::string_view(s).substr(std::string_view(word).size()));
      }
    }
    if (StartsWithWord(s, "program") || StartsWithWord(s, "uses") || StartsWithWord(s, "import")) {
      section_ = Section::kNone;
      return;
    }
    if (s.empty()) return;
    switch (section_) {
      case Section::kVar:
        DeclareVariables(s);
        break;
      case Section::kConst:
        DeclareConstant(s);
        break;
      case Section::kType:
        DeclareType(s);
        break;
      case Section::kNone:
        break;
    }
  }

  // A statement of a routine's body: where the body ends, and whether the
  // routine calls itself, which gives its locals places on the stack.
  void Body(const std::string& s) {
    Routine& r = *routine_;
    bool quoted = false;
    for (size_t i = 0; i < s.size() && !r.calls_itself; i++) {
      if (s[i] == '\'') quoted = !quoted;
      if (!quoted && WordAt(s, i, r.name) && (i == 0 || s[i - 1] != '.')) r.calls_itself = true;
    }
    const bool opens = s == "begin" || s == "try" || StartsWithWord(s, "case") ||
                       (s.size() >= 6 && s.compare(s.size() - 6, 6, "record") == 0);
    if (opens) r.depth++;
    if (s == "end" || s == "end;" || s == "end.") r.depth--;
    if (r.depth > 0) return;
    for (const auto& [name, type] : r.locals) {
      // Strings, files and records always have storage of their own.
      const bool stored = type.kind == PascalKind::kString || type.kind == PascalKind::kExternal ||
                          type.kind == PascalKind::kRecord ||
                          (type.kind == PascalKind::kArray && type.element == PascalKind::kRecord);
      if (stored || (!r.function && !r.calls_itself)) locals_.emplace(name, type);
    }
    routine_.reset();
  }

  void Declare(const std::vector<std::string>& names, const PascalType& type, bool global = false) {
    for (const std::string& name : names) {
      if (name.empty()) continue;
      if (routine_ && !global) {
        routine_->locals.emplace_back(name, type);
      } else {
        globals_.emplace(name, type);
      }
    }
  }

  // "a, b: integer", "s: string[8]", "r: record", "x: integer = 5". A
  // typed constant is a global also in a routine.
  void DeclareVariables(const std::string& s, bool typed_constant = false) {
    size_t colon = FindOutside(s, ":");
    if (colon == std::string::npos) return;
    std::vector<std::string> names = List(std::string_view(s).substr(0, colon));
    std::string rest = WithoutSemicolon(std::string_view(s).substr(colon + 1));
    PascalType type;
    // As the compiler tells them apart: by these words anywhere.
    if (HasWord(s, "string")) {
      type.kind = PascalKind::kString;
    } else if (HasWord(s, "external") || HasWord(s, "sprites")) {
      type.kind = PascalKind::kExternal;
    } else if (HasWord(s, "record")) {
      OpenRecord record;
      record.variables = names;
      if (StartsWithWord(rest, "array")) {
        std::optional<Constant> count = Evaluate(Between(rest, '[', ']'));
        if (count && count->value >= 0 && count->value <= static_cast<int64_t>(kMaxStorage)) {
          record.array = Bound(0, count->value);
        } else {
          record.readable = false;
        }
      }
      record.type.kind = PascalKind::kRecord;
      record_ = record;
      return;
    } else {
      size_t equals = FindOutside(rest, "=");
      const std::string written = Trim(std::string_view(rest).substr(0, equals));
      // "x: 1..10", "c: (red, green)": a type of its own, as the compiler
      // makes one, named as no program can name one.
      const bool enumeration = !written.empty() && written.front() == '(';
      const bool subrange = FindOutside(written, "..") != std::string::npos && written.find('[') == std::string::npos &&
                            !StartsWithWord(written, "array");
      if (enumeration || subrange) {
        const std::string name = "_anon" + std::to_string(anonymous_++);
        DeclareType(name + " = " + written);
        type = types_[name].type;
      } else {
        type = TypeOf(written);
      }
    }
    Declare(names, type, typed_constant);
  }

  void DeclareConstant(const std::string& s) {
    std::string text = WithoutSemicolon(s);
    size_t equals = FindOutside(text, "=");
    if (equals == std::string::npos) return;
    std::string name = Trim(std::string_view(text).substr(0, equals));
    // "n: integer = 5" is a typed constant: a variable with a first value.
    if (name.find(':') != std::string::npos) {
      DeclareVariables(text, /*typed_constant=*/true);
      return;
    }
    constants_[name] = Evaluate(std::string_view(text).substr(equals + 1));
  }

  void DeclareType(const std::string& s) {
    std::string text = WithoutSemicolon(s);
    size_t equals = FindOutside(text, "=");
    if (equals == std::string::npos) return;
    const std::string name = Trim(std::string_view(text).substr(0, equals));
    std::string body = Trim(std::string_view(text).substr(equals + 1));
    if (StartsWithWord(body, "packed")) body = Trim(std::string_view(body).substr(6));
    NamedType named;
    if (body == "record") {
      OpenRecord record;
      record.type_name = name;
      record.type.kind = PascalKind::kRecord;
      record_ = record;
      return;
    }
    if (!body.empty() && body[0] == '(') {
      // An enumeration: its names are the constants 0, 1, 2 ...
      std::vector<std::string> values = List(Between(body, '(', ')'));
      named.type.kind = PascalKind::kEnumeration;
      named.type.enumeration = name;
      named.type.names = values;
      for (size_t k = 0; k < values.size(); k++) {
        constants_[values[k]] = Constant{static_cast<int64_t>(k), PascalKind::kEnumeration, name};
      }
      named.range = Bound(0, static_cast<int64_t>(values.size()) - 1, PascalKind::kEnumeration);
      named.range->enumeration = name;
      named.range->names = values;
    } else if (FindOutside(body, "..") != std::string::npos && body.find('[') == std::string::npos) {
      named = Subrange(body);
    } else if (auto other = types_.find(body); other != types_.end()) {
      named = other->second;
    } else {
      named.type = TypeOf(body);
    }
    types_[name] = named;
  }

  // "1..9", "'a'..'z'", "green..blue": an integer (a longint beyond the
  // integers), a char, or the enumeration its bounds are names of.
  NamedType Subrange(std::string_view body) const {
    NamedType named;
    std::optional<ArrayBound> range = Range(body);
    if (!range) return named;
    named.range = range;
    if (range->index == PascalKind::kEnumeration) {
      named.type = types_.at(range->enumeration).type;
    } else if (range->index == PascalKind::kChar) {
      named.type.kind = PascalKind::kChar;
    } else {
      named.type.kind = range->lower < -32768 || range->upper > 32767 ? PascalKind::kLongint : PascalKind::kInteger;
    }
    return named;
  }

  // The bounds "lower..upper" of constant expressions, in the way their
  // values are written when both are of one kind.
  std::optional<ArrayBound> Range(std::string_view text) const {
    size_t dots = FindOutside(text, "..");
    if (dots == std::string_view::npos) return std::nullopt;
    std::optional<Constant> lower = Evaluate(text.substr(0, dots)), upper = Evaluate(text.substr(dots + 2));
    if (!lower || !upper || lower->value > upper->value) return std::nullopt;
    if (lower->value < -2147483647 || upper->value > 2147483647) return std::nullopt;
    ArrayBound bound = Bound(lower->value, upper->value);
    auto enumeration = types_.find(lower->enumeration);
    if (lower->kind == upper->kind && lower->enumeration == upper->enumeration &&
        (lower->kind != PascalKind::kEnumeration ||
         (enumeration != types_.end() && enumeration->second.type.kind == PascalKind::kEnumeration))) {
      bound.index = lower->kind;
      if (bound.index == PascalKind::kEnumeration) {
        bound.names = enumeration->second.type.names;
        bound.enumeration = lower->enumeration;
      }
    }
    return bound;
  }

  // One dimension: bounds, or an index type.
  std::optional<ArrayBound> Dimension(const std::string& dim) const {
    if (FindOutside(dim, "..") != std::string::npos) return Range(dim);
    if (auto named = types_.find(dim); named != types_.end()) return named->second.range;
    if (dim == "boolean") return Bound(0, 1, PascalKind::kBoolean);
    if (dim == "char") return Bound(0, 255, PascalKind::kChar);
    if (dim == "byte") return Bound(0, 255);
    return std::nullopt;
  }

  // "array[<dimensions>] of <type>"; an array of arrays is one array of
  // more dimensions, and an array of records has one dimension from 0 on.
  PascalType ArrayOf(const std::string& t) const {
    size_t open = t.find('['), close = t.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return PascalType{};
    std::string after = Trim(std::string_view(t).substr(close + 1));
    if (!StartsWithWord(after, "of")) return PascalType{};
    PascalType element = TypeOf(std::string_view(after).substr(2));
    PascalType type;
    type.kind = PascalKind::kArray;
    for (const std::string& dim : List(std::string_view(t).substr(open + 1, close - open - 1))) {
      std::optional<ArrayBound> bound = Dimension(dim);
      if (!bound) return PascalType{};
      type.bounds.push_back(*bound);
    }
    switch (element.kind) {
      case PascalKind::kArray:
        if (element.element == PascalKind::kRecord) return PascalType{};
        type.bounds.insert(type.bounds.end(), element.bounds.begin(), element.bounds.end());
        type.element = element.element;
        break;
      case PascalKind::kRecord:
        if (type.bounds.size() != 1 || type.bounds[0].lower < 0 || element.fields.empty()) return PascalType{};
        type.element = PascalKind::kRecord;
        break;
      case PascalKind::kPointer:
      case PascalKind::kString:
      case PascalKind::kExternal:
      case PascalKind::kUnknown:
        return PascalType{};
      default:
        type.element = element.kind;
    }
    type.enumeration = element.enumeration;
    type.names = element.names;
    type.fields = element.fields;
    type.record_size = element.record_size;
    if (StorageBytes(type) > kMaxStorage) return PascalType{};
    return type;
  }

  // A type text of type words, as the compiler reads them.
  static PascalType Words(const std::string& t) {
    struct Word {
      const char* word;
      PascalKind kind;
    };
    static const Word kWords[] = {
        {"integer", PascalKind::kInteger}, {"word", PascalKind::kWord},       {"longint", PascalKind::kLongint},
        {"byte", PascalKind::kByte},       {"pointer", PascalKind::kPointer}, {"string", PascalKind::kString},
        {"char", PascalKind::kChar},       {"real", PascalKind::kReal},
    };
    PascalType type;
    for (const Word& w : kWords) {
      if (t.find(w.word) != std::string::npos) type.kind = w.kind;
    }
    if (type.kind == PascalKind::kUnknown && HasWord(t, "boolean")) type.kind = PascalKind::kBoolean;
    return type;
  }

  // One field declaration "a, b: integer" of a record: each name takes the
  // room of itself and the names after it, an array its own size.
  void AddFields(OpenRecord& record, const std::string& declaration) const {
    size_t colon = FindOutside(declaration, ":");
    if (colon == std::string::npos) {
      record.readable = false;
      return;
    }
    PascalType type = TypeOf(std::string_view(declaration).substr(colon + 1));
    if (type.kind == PascalKind::kUnknown || type.kind == PascalKind::kRecord || type.kind == PascalKind::kExternal ||
        (type.kind == PascalKind::kArray && type.element == PascalKind::kRecord)) {
      record.readable = false;
      return;
    }
    std::vector<std::string> names = List(std::string_view(declaration).substr(0, colon));
    uint32_t size = StorageBytes(type);
    // As the compiler lays them out: a field wider than a byte at an even
    // offset.
    const bool wide =
        type.kind != PascalKind::kChar && !(type.kind == PascalKind::kArray && type.element == PascalKind::kChar);
    for (size_t i = 0; i < names.size(); i++) {
      if (wide) record.type.record_size += record.type.record_size % 2;
      record.type.fields.push_back({names[i], type, record.type.record_size});
      record.type.record_size +=
          type.kind == PascalKind::kArray ? size : size * static_cast<uint32_t>(names.size() - i);
    }
  }

  void CloseRecord() {
    OpenRecord record = std::move(*record_);
    record_.reset();
    PascalType type;
    if (record.readable && record.type.record_size <= kMaxStorage) {
      type = record.type;
      if (record.array) {
        if (record.array->upper > 0) type.record_size = ElementStride(type);
        type.kind = PascalKind::kArray;
        type.element = PascalKind::kRecord;
        type.bounds = {*record.array};
        if (StorageBytes(type) > kMaxStorage) type = PascalType{};
      }
    }
    if (!record.type_name.empty()) {
      types_[record.type_name] = NamedType{type, std::nullopt};
    } else {
      Declare(record.variables, type);
    }
  }

  static std::string Between(std::string_view s, char open, char close) {
    size_t from = s.find(open), to = s.rfind(close);
    if (from == std::string_view::npos || to == std::string_view::npos || to < from) return "";
    return std::string(s.substr(from + 1, to - from - 1));
  }

  std::optional<Constant> Evaluate(std::string_view text) const;

  std::map<std::string, std::optional<Constant>> constants_;
  std::map<std::string, NamedType> types_;
  int anonymous_ = 0;  // the types that var declarations make
  std::map<std::string, PascalType> globals_, locals_;
  std::optional<OpenRecord> record_;
  std::optional<Routine> routine_;
  Section section_ = Section::kNone;
  bool main_body_ = false;
};

// Constant expressions as the compiler works them out, on whole numbers:
// + - * div mod and or xor shl shr not, brackets, earlier constants. A char,
// a boolean or a name of an enumeration standing alone keeps its kind.
class Evaluator {
 public:
  Evaluator(std::string_view text, const std::map<std::string, std::optional<Constant>>& constants)
      : t_(text), constants_(constants) {}

  std::optional<Constant> Whole() {
    std::optional<Constant> v = Simple();
    Blanks();
    if (!v || at_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  void Blanks() {
    while (at_ < t_.size() && t_[at_] == ' ') at_++;
  }

  bool Symbol(char c) {
    Blanks();
    if (at_ < t_.size() && t_[at_] == c) {
      at_++;
      return true;
    }
    return false;
  }

  bool Word(std::string_view word) {
    Blanks();
    if (!WordAt(t_, at_, word)) return false;
    at_ += word.size();
    return true;
  }

  static std::optional<Constant> Number(int64_t n) {
    if (n > 2147483647LL || n < -2147483648LL) return std::nullopt;
    return Value(n);
  }

  std::optional<Constant> Simple() {
    std::optional<Constant> v = Term();
    while (v) {
      std::optional<Constant> r;
      if (Symbol('+')) {
        if ((r = Term())) v = Number(v->value + r->value);
      } else if (Symbol('-')) {
        if ((r = Term())) v = Number(v->value - r->value);
      } else if (Word("or")) {
        if ((r = Term())) v = Number(v->value | r->value);
      } else if (Word("xor")) {
        if ((r = Term())) v = Number(v->value ^ r->value);
      } else {
        return v;
      }
      if (!r) return std::nullopt;
    }
    return v;
  }

  std::optional<Constant> Term() {
    std::optional<Constant> v = Factor();
    while (v) {
      std::optional<Constant> r;
      if (Symbol('*')) {
        if ((r = Factor())) v = Number(v->value * r->value);
      } else if (Word("div") || Word("mod")) {
        const bool div = t_.substr(at_ - 3, 3) == "div";
        r = Factor();
        if (!r || r->value == 0) return std::nullopt;
        v = Number(div ? v->value / r->value : v->value % r->value);
      } else if (Word("and")) {
        if ((r = Factor())) v = Number(v->value & r->value);
      } else if (Word("shl")) {
        if ((r = Factor())) v = Number(static_cast<int32_t>(static_cast<uint32_t>(v->value) << (r->value & 31)));
      } else if (Word("shr")) {
        if ((r = Factor())) v = Number(static_cast<uint32_t>(v->value) >> (r->value & 31));
      } else {
        return v;
      }
      if (!r) return std::nullopt;
    }
    return v;
  }

  std::optional<Constant> Factor() {
    Blanks();
    if (at_ >= t_.size()) return std::nullopt;
    const char c = t_[at_];
    if (c == '(') {
      at_++;
      std::optional<Constant> v = Simple();
      if (!Symbol(')')) return std::nullopt;
      return v;
    }
    if (c == '-' || c == '+') {
      at_++;
      std::optional<Constant> v = Factor();
      if (!v || v->kind == PascalKind::kChar) return std::nullopt;
      return Number(c == '-' ? -v->value : v->value);
    }
    if (Word("not")) {
      std::optional<Constant> v = Factor();
      return v ? Number(~v->value) : std::nullopt;
    }
    if (Word("true")) return Value(1, PascalKind::kBoolean);
    if (Word("false")) return Value(0, PascalKind::kBoolean);
    if (Word("nil")) return Value(0);
    if (c == '\'') {
      // One char; a string is no number.
      if (at_ + 2 < t_.size() && t_[at_ + 1] != '\'' && t_[at_ + 2] == '\'') {
        at_ += 3;
        return Value(static_cast<unsigned char>(t_[at_ - 2]), PascalKind::kChar);
      }
      if (t_.compare(at_, 4, "''''") == 0) {
        at_ += 4;
        return Value('\'', PascalKind::kChar);
      }
      return std::nullopt;
    }
    if (c == '#') {
      at_++;
      std::optional<Constant> code = Digits();
      if (!code || code->value > 255) return std::nullopt;
      return Value(code->value, PascalKind::kChar);
    }
    if (IsNameChar(c) && !std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = at_;
      while (end < t_.size() && IsNameChar(t_[end])) end++;
      auto found = constants_.find(std::string(t_.substr(at_, end - at_)));
      at_ = end;
      if (found == constants_.end()) return std::nullopt;
      return found->second;
    }
    return Digits();
  }

  // A decimal or "$" hexadecimal number; a real is none.
  std::optional<Constant> Digits() {
    Blanks();
    const bool hex = at_ < t_.size() && t_[at_] == '$';
    if (hex) at_++;
    const size_t start = at_;
    while (at_ < t_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(t_[at_]))
                                   : std::isdigit(static_cast<unsigned char>(t_[at_]))))
      at_++;
    if (at_ == start || at_ - start > (hex ? 8 : 10)) return std::nullopt;
    if (at_ < t_.size() && (IsNameChar(t_[at_]) || (t_[at_] == '.' && t_.compare(at_, 2, "..") != 0)))
      return std::nullopt;
    return Number(std::stoll(std::string(t_.substr(start, at_ - start)), nullptr, hex ? 16 : 10));
  }

  std::string_view t_;
  const std::map<std::string, std::optional<Constant>>& constants_;
  size_t at_ = 0;
};

std::optional<Constant> DeclarationReader::Evaluate(std::string_view text) const {
  std::string t = Trim(text);
  return Evaluator(t, constants_).Whole();
}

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
    case PascalKind::kEnumeration:
    case PascalKind::kUnknown:
      break;
  }
  return "?";
}

// A bound as its index type writes it.
std::string BoundText(const ArrayBound& bound, int value) {
  switch (bound.index) {
    case PascalKind::kChar:
      // As the report writes a char's value.
      if (value == '\'') return "''''";
      if (value >= 0x20 && value < 0x7f) return "'" + std::string(1, static_cast<char>(value)) + "'";
      return "#" + std::to_string(value);
    case PascalKind::kBoolean:
      if (value == 0 || value == 1) return value ? "true" : "false";
      break;
    case PascalKind::kEnumeration:
      if (value >= 0 && static_cast<size_t>(value) < bound.names.size()) return bound.names[static_cast<size_t>(value)];
      break;
    default:
      break;
  }
  return std::to_string(value);
}

}  // namespace

PascalType ParseTypeText(std::string_view text) { return DeclarationReader().TypeOf(text); }

uint32_t StorageBytes(const PascalType& type) {
  switch (type.kind) {
    case PascalKind::kRecord:
      return type.record_size;
    case PascalKind::kArray: {
      if (type.element == PascalKind::kRecord) {
        return type.bounds.empty() ? 0 : static_cast<uint32_t>(type.bounds[0].upper + 1) * type.record_size;
      }
      uint64_t bytes = ElementBytes(type.element);
      for (const ArrayBound& b : type.bounds) {
        bytes *= static_cast<uint64_t>(static_cast<int64_t>(b.upper) - b.lower + 1);
        if (bytes > 0xffffffffu) return 0xffffffffu;
      }
      return static_cast<uint32_t>(bytes);
    }
    default:
      return ElementBytes(type.kind);
  }
}

std::string TypeName(const PascalType& type) {
  // A var declaration's own enumeration is named by its values.
  if (type.kind == PascalKind::kEnumeration && type.enumeration.rfind("_anon", 0) == 0) {
    std::string list;
    for (const std::string& name : type.names) list += (list.empty() ? "(" : ", ") + name;
    return list + ")";
  }
  if (type.kind == PascalKind::kEnumeration) return type.enumeration;
  if (type.kind != PascalKind::kArray) return KindName(type.kind);
  std::string name = "array[";
  for (size_t i = 0; i < type.bounds.size(); i++) {
    const ArrayBound& b = type.bounds[i];
    name += (i ? "," : "") + BoundText(b, b.lower) + ".." + BoundText(b, b.upper);
  }
  return name + "] of " + (type.element == PascalKind::kEnumeration ? type.enumeration : KindName(type.element));
}

std::map<std::string, PascalType> ReadDeclarations(std::string_view source) { return DeclarationReader().Read(source); }

}  // namespace vexelrun
