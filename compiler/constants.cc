/*
 * Evaluates constant expressions at compile time and puts the results into the source text in
 * place of the constants' names. A const section evaluates each declaration to a literal, stores
 * it under its name, and hooks a rewriter into the reader, so that statements read later arrive
 * with the values already in them. The evaluator therefore never looks up a constant: names have
 * to be replaced before it runs. The rewriter also tracks the parameters and locals of the routine
 * being read, since these hide constants of the same name, and must note them before it
 * substitutes.
 */
#include "compiler/constants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "compiler/compilation.h"
#include "compiler/declarations.h"
#include "compiler/expression.h"
#include "compiler/tokens.h"

namespace vexelpas {
namespace {

// `kind` tells which of the other members counts. Booleans and nil are integers here (true is 1),
// and a single char is a text of length 1.
struct Value {
  enum Kind { kInteger, kReal, kText } kind = kInteger;
  int64_t integer = 0;
  double real = 0;
  std::string text;  // chars and strings, without quotes
  double AsReal() const { return kind == kReal ? real : static_cast<double>(integer); }
};

// A recursive descent over the expression's text, with Pascal's three
// levels of operators.
class Evaluator {
 public:
  Evaluator(Compilation& c, std::string_view text) : c_(c), t_(text) {}

  Value Whole() {
    Value v = Simple();
    Blanks();
    // Text left over, as in "2 3", is an error, not ignored.
    if (at_ != t_.size()) Fail();
    return v;
  }

 private:
  [[noreturn]] void Fail() { ReportError(c_, kErrNotConstant); }

  void Blanks() {
    while (at_ < t_.size() && t_[at_] == ' ') ++at_;
  }

  // The word operator at the read position, taken when it is `word`.
  bool Word(std::string_view word) {
    Blanks();
    if (t_.substr(at_, word.size()) != word) return false;
    const std::size_t end = at_ + word.size();
    // The word must end here: without this test the "or" of "ord" would be taken as an operator.
    if (end < t_.size() && IsNameChar(t_[end])) return false;
    at_ = end;
    return true;
  }

  bool Symbol(char ch) {
    Blanks();
    if (at_ < t_.size() && t_[at_] == ch) {
      ++at_;
      return true;
    }
    return false;
  }

  static bool IsInteger(const Value& v) { return v.kind == Value::kInteger; }

  // Applied after each operator, so a step out of the 32-bit range is an error even if a later one
  // would return: 2147483647+1-1 fails. The 64-bit member holds the oversized result long enough
  // to be seen.
  Value Checked(Value v) {
    if (v.kind == Value::kInteger && (v.integer > 2147483647LL || v.integer < -2147483648LL))
      ReportError(c_, kErrWideInteger);
    return v;
  }

  // The lowest level: its operands are whole terms, so 2+3*4 is 2+12. Operators of one level run
  // from left to right, and "or" and "xor" rank with + and -.
  Value Simple() {
    Value v = Term();
    for (;;) {
      if (Symbol('+')) {
        Value r = Term();
        // Two texts are joined; a text with a number falls through to NeedNumber, which fails.
        if (v.kind == Value::kText && r.kind == Value::kText) {
          v.text += r.text;
        } else if (IsInteger(v) && IsInteger(r)) {
          v.integer += r.integer;
        } else {
          v = Real(NeedNumber(v).AsReal() + NeedNumber(r).AsReal());
        }
      } else if (Symbol('-')) {
        Value r = NeedNumber(Term());
        v = NeedNumber(v);
        v = IsInteger(v) && IsInteger(r) ? Integer(v.integer - r.integer) : Real(v.AsReal() - r.AsReal());
      } else if (Word("or")) {
        v.integer = Whole(v) | Whole(Term());
      } else if (Word("xor")) {
        v.integer = Whole(v) ^ Whole(Term());
      } else {
        return Checked(v);
      }
      v = Checked(v);
    }
  }

  Value Term() {
    Value v = Factor();
    for (;;) {
      if (Symbol('*')) {
        Value r = NeedNumber(Factor());
        v = NeedNumber(v);
        v = IsInteger(v) && IsInteger(r) ? Integer(v.integer * r.integer) : Real(v.AsReal() * r.AsReal());
      } else if (Symbol('/')) {
        Value r = NeedNumber(Factor());
        v = NeedNumber(v);
        if (r.AsReal() == 0) ReportError(c_, kErrDivisionByZero);
        // The result is real even for integers: 6/2 gives 3.0, which no longer fits where an
        // integer is needed.
        v = Real(v.AsReal() / r.AsReal());
      } else if (Word("div") || Word("mod")) {
        // Word has just moved past the operator, so the three characters before the read position
        // tell which of the two it was.
        const bool is_div = t_.substr(at_ - 3, 3) == "div";
        const int64_t a = Whole(v);
        const int64_t b = Whole(Factor());
        if (b == 0) ReportError(c_, kErrDivisionByZero);
        // Rounds towards zero, and the remainder takes the sign of the dividend: -7 div 2 is -3
        // and -7 mod 2 is -1.
        v = Integer(is_div ? a / b : a % b);
      } else if (Word("and")) {
        v = Integer(Whole(v) & Whole(Factor()));
      } else if (Word("shl")) {
        const int64_t a = Whole(v);
        // Shifts in 32 bits with the count taken modulo 32; the next line reads bit 31 as the sign
        // again, so 1 shl 31 is -2147483648 and not a range error.
        v = Integer(static_cast<int64_t>(static_cast<uint32_t>(a) << (Whole(Factor()) & 31)));
        v.integer = static_cast<int32_t>(v.integer);
      } else if (Word("shr")) {
        const int64_t a = Whole(v);
        // Zeros come in from the left, also for negative values: -1 shr 1 is 2147483647. The
        // result stays unsigned, so -1 shr 0 is 4294967295 and Checked refuses it.
        v = Integer(static_cast<int64_t>(static_cast<uint32_t>(a) >> (Whole(Factor()) & 31)));
      } else {
        return v;
      }
      v = Checked(v);
    }
  }

  Value Factor() {
    Blanks();
    if (at_ >= t_.size()) Fail();
    const char ch = t_[at_];
    if (ch == '(') {
      ++at_;
      Value v = Simple();
      if (!Symbol(')')) Fail();
      return v;
    }
    if (ch == '-' || ch == '+') {
      ++at_;
      // The sign binds to the factor after it, before any operator of Term, so signs can also be
      // stacked or stand before a bracket.
      Value v = NeedNumber(Factor());
      if (ch == '-') {
        v.integer = -v.integer;
        v.real = -v.real;
      }
      return v;
    }
    if (Word("not")) return Integer(~Whole(Factor()));
    if (Word("true")) return Integer(1);
    if (Word("false") || Word("nil")) return Integer(0);
    if (ch == '\'') return Quoted();
    // The words with a value of their own were tried above; any other name has to be a function
    // with a bracket, or Function fails.
    if (IsNameChar(ch) && !(ch >= '0' && ch <= '9')) return Function();
    if (ch == '#') {
      ++at_;
      Value code = Number();
      if (!IsInteger(code) || code.integer < 0 || code.integer > 255) Fail();
      Value v;
      v.kind = Value::kText;
      v.text = std::string(1, static_cast<char>(code.integer));
      return v;
    }
    return Number();
  }

  // A standard function of constants: ord, chr, succ, pred, abs, sqr,
  // odd, length of values, high, low and sizeof of a type or variable.
  Value Function() {
    const std::size_t start = at_;
    while (at_ < t_.size() && IsNameChar(t_[at_])) ++at_;
    const std::string name(t_.substr(start, at_ - start));
    if (!Symbol('(')) Fail();
    if (name == "high" || name == "low" || name == "sizeof") {
      // Takes the text up to the first ")", since the argument is a name and not an expression to
      // evaluate.
      const std::size_t close = t_.find(')', at_);
      if (close == std::string_view::npos) Fail();
      const std::string argument = Trim(t_.substr(at_, close - at_));
      at_ = close + 1;
      if (name == "sizeof") return Integer(SizeOf(argument));
      const std::string bound = BoundLiteral(c_, argument, name == "high");
      // The bound comes back as literal text, so a second Evaluator reads it and leaves this one's
      // position after the bracket.
      return Evaluator(c_, bound).Whole();
    }
    Value v = Simple();
    if (!Symbol(')')) Fail();
    const bool one_char = v.kind == Value::kText && v.text.size() == 1;
    const int64_t code = one_char ? static_cast<unsigned char>(v.text[0]) : 0;
    if (name == "ord" && one_char) return Integer(code);
    if (name == "ord") return Integer(Whole(v));
    if (name == "length" && v.kind == Value::kText) return Integer(static_cast<int64_t>(v.text.size()));
    // A char stays a char: succ('a') is 'b', while succ(1) is 2. Stepping past code 0 or 255 fails
    // in Char.
    if ((name == "succ" || name == "pred") && one_char) return Char(code + (name == "succ" ? 1 : -1));
    if (name == "succ" || name == "pred") return Integer(Whole(v) + (name == "succ" ? 1 : -1));
    if (name == "chr") return Char(Whole(v));
    if (name == "odd") return Integer(Whole(v) & 1);
    if (name == "abs" || name == "sqr") {
      v = NeedNumber(v);
      // The argument came through Simple and fits 32 bits, so its square is at most 2^62 and
      // Checked can still see it whole.
      if (name == "sqr") return IsInteger(v) ? Checked(Integer(v.integer * v.integer)) : Real(v.real * v.real);
      return IsInteger(v) ? Integer(v.integer < 0 ? -v.integer : v.integer) : Real(std::fabs(v.real));
    }
    Fail();
  }

  Value Char(int64_t code) {
    if (code < 0 || code > 255) Fail();
    Value v;
    v.kind = Value::kText;
    v.text = std::string(1, static_cast<char>(code));
    return v;
  }

  // The bytes the kit stores a type or variable in (a byte and a boolean
  // are words here, a real is the calculator's 4-byte one).
  int64_t SizeOf(const std::string& name) {
    static constexpr std::pair<const char*, int> kSizes[] = {
        {"integer", 2}, {"word", 2}, {"byte", 2}, {"boolean", 2},  {"longint", 4},
        {"pointer", 4}, {"real", 4}, {"char", 1}, {"string", 256},
    };
    for (const auto& [word, size] : kSizes)
      if (name == word) return size;
    if (const VarRecord* v = c_.tables.FindVariable(name); v != nullptr) {
      if (IsArrayType(v->type)) return v->array_size;
      if (v->type == kTypeChar) return 1;
      if (v->type == kTypeInteger || v->type == kTypeWord) return 2;
      if (v->type == kTypeLongint || v->type == kTypeReal || v->type == kTypePointer) return 4;
    }
    if (const int r = c_.tables.FindRecord(name); r >= 0)
      return c_.tables.records[static_cast<std::size_t>(r)].total_size;
    // A named type is measured through the text it stands for; a type whose text is its own name
    // is passed over, as it would recurse without end.
    for (const TypeEntry& t : c_.types)
      if (t.name == name && !t.record && t.text != name) return SizeOf(Trim(t.text));
    Fail();
  }

  Value Quoted() {
    Value v;
    v.kind = Value::kText;
    ++at_;
    for (;;) {
      if (at_ >= t_.size()) Fail();
      if (t_[at_] == '\'') {
        // A doubled quote is one quote of the text: 'it''s' holds it's. Literal doubles it again
        // on the way out.
        if (at_ + 1 < t_.size() && t_[at_ + 1] == '\'') {
          v.text += '\'';
          at_ += 2;
          continue;
        }
        ++at_;
        return v;
      }
      v.text += t_[at_++];
    }
  }

  Value Number() {
    Blanks();
    const std::size_t start = at_;
    if (at_ < t_.size() && t_[at_] == '$') {
      ++at_;
      while (at_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[at_]))) ++at_;
      // One to eight digits after the $. The value is taken unsigned, so $ffffffff is 4294967295
      // and not -1; it is valid only if an operator such as "and 255" brings it into range.
      if (at_ == start + 1 || at_ - start > 9) Fail();
      return Integer(
          static_cast<int64_t>(std::strtoull(std::string(t_.substr(start + 1, at_ - start - 1)).c_str(), nullptr, 16)));
    }
    bool real = false;
    while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
    if (at_ == start) Fail();
    // The point needs a digit on both sides; otherwise it is left unread.
    if (at_ + 1 < t_.size() && t_[at_] == '.' && t_[at_ + 1] >= '0' && t_[at_ + 1] <= '9') {
      real = true;
      ++at_;
      while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
    }
    if (at_ < t_.size() && t_[at_] == 'e') {
      real = true;
      ++at_;
      if (at_ < t_.size() && (t_[at_] == '+' || t_[at_] == '-')) ++at_;
      const std::size_t digits = at_;
      while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
      if (at_ == digits) Fail();
    }
    // A number must not run into a name: "12ab" fails, and so does "7div 2" without its blank.
    if (at_ < t_.size() && IsNameChar(t_[at_])) Fail();
    const std::string literal(t_.substr(start, at_ - start));
    if (real) return Real(std::strtod(literal.c_str(), nullptr));
    // 2147483647 has ten digits, so anything longer is refused before strtoll reads it, leading
    // zeros included.
    if (literal.size() > 10) ReportError(c_, kErrWideInteger);
    return Checked(Integer(std::strtoll(literal.c_str(), nullptr, 10)));
  }

  static Value Integer(int64_t n) {
    Value v;
    v.integer = n;
    return v;
  }
  static Value Real(double r) {
    Value v;
    v.kind = Value::kReal;
    v.real = r;
    return v;
  }
  Value NeedNumber(Value v) {
    // A char is no number in Pascal: ord() makes one.
    if (v.kind == Value::kText) Fail();
    return v;
  }
  int64_t Whole(const Value& v) {
    if (!IsInteger(v)) Fail();
    return v.integer;
  }

  Compilation& c_;
  std::string_view t_;
  std::size_t at_ = 0;
};

std::string Literal(const Value& v) {
  if (v.kind == Value::kText) {
    std::string out = "'";
    for (char ch : v.text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
  }
  std::string text;
  if (v.kind == Value::kInteger) {
    text = std::to_string(v.integer < 0 ? -v.integer : v.integer);
  } else {
    char buffer[40];
    // Nine significant digits, without a sign. %g drops a zero fraction, so 6 is printed as "6"
    // and becomes "6.0", and "1e+20" becomes "1.0e+20".
    std::snprintf(buffer, sizeof buffer, "%.9g", std::fabs(v.real));
    text = buffer;
    // A real literal needs its point.
    const std::size_t e = text.find('e');
    if (text.find('.') == std::string::npos) text.insert(e == std::string::npos ? text.size() : e, ".0");
  }
  // A negative value is a bracketed group, so that "x - n" and "-n" read
  // as Pascal reads them.
  const bool negative = v.kind == Value::kInteger ? v.integer < 0 : v.real < 0;
  return negative ? "(-" + text + ")" : text;
}

bool IsSectionEnd(const std::string& s) {
  for (const char* word : {"begin", "var", "const", "type", "procedure", "function"})
    if (FindKeyword(s, word) == 1) return true;
  return s == kEndOfInput;
}

void DeclareConstant(Compilation& c, const std::string& declaration) {
  std::string text = Trim(declaration);
  if (!text.empty() && text.back() == ';') text.pop_back();
  if (!Contains(text, "=")) ReportError(c, kErrNotConstant);
  const std::string name = Trim(Before(text, "="));
  // "n: integer = 5" is a typed constant: a variable with a first value.
  if (Contains(name, ":")) {
    CompileTypedConstant(c, text);
    return;
  }
  // A visible constant declared again arrives with its value in place of its name ("n = 6" as "5 =
  // 6") and fails here. The loop below catches a name that was hidden and so was not replaced.
  if (name.empty() || !(IsNameChar(name[0]) && !(name[0] >= '0' && name[0] <= '9')) || name[0] == '_')
    ReportError(c, kErrIllegalVariableDefinition);
  for (char ch : name)
    if (!IsNameChar(ch)) ReportError(c, kErrBadVariableName);
  for (const auto& k : c.constants)
    if (k.first == name) ReportError(c, kErrIllegalVariableDefinition);
  if (c.tables.FindVariable(name) != nullptr || c.tables.FindProcedure(name) >= 0)
    ReportError(c, kErrIllegalVariableDefinition);
  c.constants.emplace_back(name, EvaluateConstant(c, After(text, "=")));
}

}  // namespace

std::string EvaluateConstant(Compilation& c, std::string_view expression) {
  // The Evaluator only views the trimmed text, a temporary that lives to the end of this
  // statement. Keeping the Evaluator in a variable would leave that view dangling.
  return Literal(Evaluator(c, Trim(expression)).Whole());
}

std::string SubstituteConstants(const Compilation& c, std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char ch = s[i];
    // Passes over what cannot start a name. In the hex number $ab the "a" is skipped because of
    // the $, and the "b" because of the "a", so constants of those names leave it alone.
    if (!IsNameChar(ch) || (i > 0 && (IsNameChar(s[i - 1]) || s[i - 1] == '$'))) {
      out += s.substr(i, StepOver(s, i) - i);
      i = StepOver(s, i);
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && IsNameChar(s[end])) ++end;
    const std::string_view word = s.substr(i, end - i);
    // Record fields and library symbols keep their names.
    const bool field = i > 0 && s[i - 1] == '.' && !(i > 1 && s[i - 2] == '.');
    // A name on either side of "::" stays as written. A single point before it marks a field, as
    // in p.n, while in 1..n the n is a bound and is replaced.
    const bool library = s.substr(end, 2) == "::" || (i > 1 && s[i - 1] == ':' && s[i - 2] == ':');
    const std::string* value = nullptr;
    if (!field && !library && !(word[0] >= '0' && word[0] <= '9')) {
      // A routine's own local comes before a constant of the name, and a
      // name the routine declares hides the constant.
      for (const auto& k : c.scoped_locals)
        if (k.first == word) value = &k.second;
      const bool hidden = std::find(c.shadowing.begin(), c.shadowing.end(), word) != c.shadowing.end();
      for (const auto& k : c.constants)
        if (value == nullptr && !hidden && k.first == word) value = &k.second;
    }
    out += value != nullptr ? std::string_view(*value) : word;
    i = end;
  }
  // The inserted values are not scanned again in this pass.
  return out;
}

namespace {

// The names of "a, b" (with "var", "const" or "out" before them), when the
// text is only names; none otherwise.
std::vector<std::string> DeclaredNames(std::string_view text) {
  std::string list = Trim(text);
  for (const char* mode : {"var", "const", "out"})
    if (FindKeyword(list, mode) == 1) list = Trim(list.substr(std::string_view(mode).size()));
  std::vector<std::string> names;
  // Any other character rejects the whole text, so only plain lists of names hide constants.
  for (const char ch : list)
    if (!IsNameChar(ch) && ch != ',' && ch != ' ') return {};
  while (!list.empty()) {
    const std::string name = Trim(Before(list, ","));
    if (!name.empty()) names.push_back(name);
    list = Contains(list, ",") ? After(list, ",") : std::string();
  }
  return names;
}

void NoteShadowingNames(Compilation& c, const std::string& statement) {
  const std::string t = Trim(statement);
  if (FindKeyword(t, "procedure") == 1 || FindKeyword(t, "function") == 1) {
    // A new heading drops the names of the routine before it. From "(a, b: integer; var c: word)"
    // the loop below collects a, b and c.
    c.shadowing.clear();
    c.routine_heading = true;
    const std::size_t open = t.find('('), close = t.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    std::string parameters = t.substr(open + 1, close - open - 1);
    while (!parameters.empty()) {
      const std::string group = Contains(parameters, ";") ? Before(parameters, ";") : parameters;
      for (std::string& name : DeclaredNames(Before(group, ":"))) c.shadowing.push_back(std::move(name));
      parameters = Contains(parameters, ";") ? After(parameters, ";") : std::string();
    }
    return;
  }
  if (!c.routine_heading) return;
  // From the body's begin on, a colon no longer declares anything, so the collecting stops.
  if (t == "begin") {
    c.routine_heading = false;
    return;
  }
  // A local's declaration, "n: integer;" or "var n, m: integer;".
  const std::size_t colon = t.find(':');
  if (colon == std::string::npos || t.compare(colon, 2, ":=") == 0) return;
  for (std::string& name : DeclaredNames(t.substr(0, colon))) c.shadowing.push_back(std::move(name));
}

}  // namespace

void RewriteWithConstants(Compilation& c, std::string& statement) {
  // The names have to be noted first: with a constant n = 5, a local "n: integer" would otherwise
  // become "5: integer".
  NoteShadowingNames(c, statement);
  statement = SubstituteConstants(c, statement);
}

void CompileConstSection(Compilation& c, std::string_view first) {
  std::string declaration = Trim(first);
  for (;;) {
    // The section's first declaration was read by the caller, perhaps with no rewriter in place,
    // so it is substituted here. Later ones may use the constants declared above them.
    DeclareConstant(c, c.constants.empty() ? declaration : SubstituteConstants(c, declaration));
    // From the first constant on, every statement read names values.
    if (!c.reader.rewrite_statement) c.reader.rewrite_statement = [&c](std::string& s) { RewriteWithConstants(c, s); };
    const std::string next = Trim(c.reader.ReadStatement());
    if (IsSectionEnd(next)) {
      // The statement that ends the section, or the end of input, goes back to the reader for the
      // caller to handle.
      c.reader.PutBackStatement(next);
      return;
    }
    declaration = next;
  }
}

}  // namespace vexelpas
