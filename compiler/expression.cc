#include "compiler/expression.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "compiler/arith.h"
#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/constants.h"
#include "compiler/declarations.h"
#include "compiler/label_stack.h"
#include "compiler/literals.h"
#include "compiler/operand.h"
#include "compiler/tokens.h"

namespace vexelpas {
namespace {

struct Operator {
  std::string_view text;
  int priority;
};

// Word operators carry their blanks; the priority decides the order of
// reduction, and operators of one priority are reduced left to right.
constexpr std::array<Operator, 19> kOperators = {{
    {"=", 0},     {">", 0},     {"<", 0},     {"<>", 0},    {">=", 0},    {"<=", 0},    {"+", 1},
    {"-", 1},     {" or ", 1},  {" xor ", 1}, {"*", 2},     {"/", 2},     {" div ", 2}, {" mod ", 2},
    {" shl ", 2}, {" shr ", 2}, {" and ", 2}, {" rol ", 2}, {" ror ", 2},
}};

constexpr std::string_view kIndexSet = "[(+-*/ ><=";
constexpr std::string_view kOperandSet = "[(+-*/ :.><=";
// Where an operand ends.
constexpr std::string_view kStops = " *+-/<>=";
// What may stand before the "(" of a group (anything else makes it the
// argument list of a call).
constexpr std::string_view kGroupOpeners = " *+-/<>=";
constexpr std::size_t kMaxText = 255;

bool In(std::string_view set, char ch) { return set.find(ch) != std::string_view::npos; }

// A set of characters as a table, for the tests made at every character of
// an expression.
struct CharSet {
  std::array<bool, 256> members{};
  constexpr explicit CharSet(std::string_view set) {
    for (const char ch : set) members[static_cast<unsigned char>(ch)] = true;
  }
  constexpr bool Has(char ch) const { return members[static_cast<unsigned char>(ch)]; }
};
constexpr CharSet kIndexChars(kIndexSet), kOperandChars(kOperandSet), kStopChars(kStops);

// The first characters of all operators (word operators begin with their
// blank): no operator starts at any other character.
constexpr bool MayStartOperator(char ch) {
  return ch == ' ' || ch == '=' || ch == '<' || ch == '>' || ch == '+' || ch == '-' || ch == '*' || ch == '/';
}

constexpr bool EveryOperatorStartsSo() {
  for (const Operator& op : kOperators)
    if (!MayStartOperator(op.text[0])) return false;
  return true;
}
static_assert(EveryOperatorStartsSo(), "an operator begins with a character that MayStartOperator rejects");

void CheckLength(Compilation& c, std::string_view text) {
  if (text.size() > kMaxText) ReportError(c, kErrExpressionTooLong);
}

// The sign of a real literal's exponent, as in "6.0E+0000".
bool IsExponentSign(std::string_view t, std::size_t i) {
  if (i < 2 || (t[i] != '+' && t[i] != '-') || (t[i - 1] != 'e' && t[i - 1] != 'E')) return false;
  std::size_t k = i - 1;
  bool dot = false;
  while (k > 0 && ((t[k - 1] >= '0' && t[k - 1] <= '9') || t[k - 1] == '.')) {
    dot = dot || t[k - 1] == '.';
    --k;
  }
  if (k == i - 1 || !dot || t[k] < '0' || t[k] > '9') return false;
  return k == 0 || !IsNameChar(t[k - 1]);
}

// A "+" or "-" that begins an operand rather than joining two.
bool IsSign(std::string_view t, std::size_t i) {
  if (t[i] != '+' && t[i] != '-') return false;
  return i == 0 || In("(<>=[,*/+- ", t[i - 1]) || IsExponentSign(t, i);
}

// The sign of a number literal ("-5", "1.5e-3"): part of one operand. A
// sign before a name ("-x") still asks for a calculation.
bool IsLiteralSign(std::string_view t, std::size_t i) {
  if (!IsSign(t, i)) return false;
  return IsExponentSign(t, i) || (i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9');
}

char CloserOf(char opening) { return opening == '(' ? ')' : ']'; }

void MarkInUse(Compilation& c, std::string_view reg) {
  if (!IsDataRegister(reg)) return;
  c.calc.data_registers.Take(reg[1] - '0');
  c.calc.spent_index_registers.Free(reg[1] - '0');
}

// A sign before an operand that is not a number: Pascal applies it to the
// whole term after a relation or at the start, and to the factor after any
// other operator.
std::string NormalizeSigns(Compilation& c, std::string t) {
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (ch == '\'') i = StepOver(t, i) - 1;
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (depth != 0 || (ch != '+' && ch != '-') || !IsSign(t, i) || IsExponentSign(t, i)) continue;
    std::string operand = OperandBeside(c, t, i + 1, false);
    if (IsNumberText(c, t.substr(i, operand.size() + 1))) {
      i += operand.size();
      continue;
    }
    if (ch == '+') {
      t.erase(i, 1);
      --i;
    } else if (i == 0 || In("<>=", t[i - 1])) {
      t.insert(i, "0");
      ++i;
    } else {
      t.replace(i, operand.size() + 1, "(0-" + operand + ")");
      ++depth;  // the scan goes on inside the new group
    }
    CheckLength(c, t);
  }
  return t;
}

// The leftmost operator of one priority outside all brackets.
bool FindOperator(std::string_view t, int priority, std::size_t* position, std::string_view* op) {
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (ch == '\'') i = StepOver(t, i) - 1;
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (depth != 0 || !MayStartOperator(ch)) continue;
    std::string_view best;
    for (const Operator& candidate : kOperators) {
      if (candidate.priority != priority || candidate.text[0] != ch ||
          t.substr(i, candidate.text.size()) != candidate.text)
        continue;
      if ((candidate.text == "+" || candidate.text == "-") && IsSign(t, i)) continue;
      if (candidate.text.size() > best.size()) best = candidate.text;
    }
    if (!best.empty()) {
      *position = i;
      *op = best;
      return true;
    }
  }
  return false;
}

// A movem list of the registers in `set`: "d0/d2-d4".
std::string MovemList(RegisterSet set) {
  std::string list;
  for (int from = 0; from < RegisterSet::kCount; ++from) {
    if (!set.IsTaken(from)) continue;
    int to = from;
    while (to + 1 < RegisterSet::kCount && set.IsTaken(to + 1)) ++to;
    if (!list.empty()) list += "/";
    list += std::string{'d', static_cast<char>('0' + from)};
    if (to > from) list += std::string{'-', 'd', static_cast<char>('0' + to)};
    from = to;
  }
  return list;
}

// Free registers below which a part of a calculation compiled again for
// want of registers makes room first.
constexpr int kRoom = 5;

// Compiles one part of a calculation (`part` returns its operand). In a
// calculation compiled again because the registers ran out, a part that
// finds fewer than kRoom of them free first pushes the values that the
// unfinished parts around it hold on the system stack, all but those it
// reads itself (`reads`) and the floating-point library's d6 and d7, and
// takes them back after it; a result in one of their registers moves to
// one that was free.
// The registers that `reads` names are dead once the part has read them
// (an index the operand took its element by): free again, unless the result
// is in one.
void FreeRead(Compilation& c, RegisterSet reads, const std::string& result) {
  for (int r = 0; r < RegisterSet::kCount; ++r)
    if (reads.IsTaken(r) && !(IsDataRegister(result) && result[1] - '0' == r)) c.calc.data_registers.Free(r);
}

template <class Part>
std::string WithRoom(Compilation& c, RegisterSet reads, Part&& part) {
  if (!c.making_room) return part();
  const RegisterSet before = c.calc.data_registers;
  RegisterSet saved;
  int free = 0;
  for (int r = 0; r < RegisterSet::kCount; ++r) {
    if (!before.IsTaken(r)) ++free;
    if (before.IsTaken(r) && !reads.IsTaken(r) && !(c.calc.float_flag && r >= 6)) saved.Take(r);
  }
  if (free >= kRoom || saved == RegisterSet{}) {
    std::string result = part();
    FreeRead(c, reads, result);
    return result;
  }
  const std::array<bool, 8> real = c.calc.real_register;
  const std::string list = MovemList(saved);
  c.writer.EmitLine(Instr("movem.l", list + ",-(a7)"));
  RegisterSet inner = before;
  for (int r = 0; r < RegisterSet::kCount; ++r)
    if (saved.IsTaken(r)) inner.Free(r);
  c.calc.data_registers = inner;
  std::string result = part();
  if (IsDataRegister(result) && saved.IsTaken(result[1] - '0')) {
    const int home = before.FirstFree();
    if (home < 0) ReportError(c, kErrNoRegisters);
    const std::string moved{'d', static_cast<char>('0' + home)};
    c.writer.EmitLine(Instr("move.l", result + "," + moved));
    c.calc.real_register[static_cast<std::size_t>(home)] =
        c.calc.real_register[static_cast<std::size_t>(result[1] - '0')];
    result = moved;
  }
  c.writer.EmitLine(Instr("movem.l", "(a7)+," + list));
  for (int r = 0; r < RegisterSet::kCount; ++r)
    if (saved.IsTaken(r)) c.calc.real_register[static_cast<std::size_t>(r)] = real[static_cast<std::size_t>(r)];
  c.calc.data_registers = before;
  FreeRead(c, reads, result);
  return result;
}

std::string SingleOperand(Compilation& c, std::string_view text) {
  return WithRoom(c, RegistersNamedIn(text), [&] {
    std::string r = AllocDataRegister(c);
    MoveOperand(c, text, Direction::kLoad, r);
    // Free again but holding the value: the caller uses it at once.
    FreeDataRegister(c, r);
    return r;
  });
}

// Compiles the parts of an index ("i+1,j") that hold operators.
std::string CompileIndexList(Compilation& c, const std::string& list) {
  std::string result;
  std::string part;
  int depth = 0;
  auto flush = [&]() {
    result += HasTopLevelOperator(c, part, true) ? Trim(CompileExpression(c, part)) : part;
    part.clear();
  };
  for (std::size_t i = 0; i < list.size(); i = StepOver(list, i)) {
    const char ch = list[i];
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch == ',' && depth == 0) {
      flush();
      result += ',';
    } else {
      part += std::string_view(list).substr(i, StepOver(list, i) - i);
    }
  }
  flush();
  return result;
}

// Operations whose result depends on whether a word counts with a sign.
bool SignMatters(std::string_view expr) {
  return expr.find_first_of("<>=/") != std::string_view::npos || Contains(expr, " div ") || Contains(expr, " mod ") ||
         Contains(expr, " shr ") || Contains(expr, " ror ");
}

// One past the bracket that closes the one at `open`, or the end of the
// text when it is never closed.
std::size_t PastBrackets(Compilation& c, std::string_view expr, std::size_t open) {
  std::string closers;
  std::size_t k = open;
  for (; k < expr.size(); k = StepOver(expr, k))
    if (StepBrackets(c, closers, expr[k]) && closers.empty()) break;
  return k < expr.size() ? k + 1 : k;
}

// The type of the field `name` of the record whose name (and index, if
// any) stands before the "." at `dot`; kTypeUnknown when there is none.
uint8_t FieldType(Compilation& c, std::string_view expr, std::size_t dot, const std::string& name) {
  std::size_t k = dot;
  for (int depth = 0; k > 0 && (depth > 0 || expr[k - 1] == ']');) {
    --k;
    if (expr[k] == '\'') k = TokenStartBefore(expr, k + 1);
    if (expr[k] == ']') ++depth;
    if (expr[k] == '[') --depth;
  }
  const std::size_t end = k;
  while (k > 0 && IsNameChar(expr[k - 1])) --k;
  const int r = c.tables.FindRecord(expr.substr(k, end - k));
  if (r < 0) return kTypeUnknown;
  uint8_t type = kTypeUnknown;
  const RecordEntry& entry = c.tables.records[static_cast<std::size_t>(r)];
  for (int f = 0; f < entry.field_count && f < kMaxRecordFields; ++f)
    if (entry.fields[static_cast<std::size_t>(f)].name == name) type = entry.fields[static_cast<std::size_t>(f)].type;
  return type;
}

// The type of the standard function `function`'s value, or kTypeUnknown
// for abs and sqr, which are of their argument's type.
uint8_t StandardFunctionType(StandardFunction function) {
  if (function == StandardFunction::kSqrt || function == StandardFunction::kSin || function == StandardFunction::kCos ||
      function == StandardFunction::kInt || function == StandardFunction::kFrac)
    return kTypeReal;
  if (function == StandardFunction::kTrunc || function == StandardFunction::kRound) return kTypeLongint;
  if (function == StandardFunction::kLength || function == StandardFunction::kTextCompare ||
      function == StandardFunction::kPos)
    return kTypeInteger;
  if (function == StandardFunction::kUpcase) return kTypeChar;
  if (function == StandardFunction::kToLongint) return kTypeLongint;
  if (function == StandardFunction::kToInteger || function == StandardFunction::kToByte) return kTypeInteger;
  if (function == StandardFunction::kToWord) return kTypeWord;
  if (function == StandardFunction::kRandom) return kTypeInteger;
  return kTypeUnknown;
}

// The type of the name that ends just before `*end`: a variable, a standard
// function or an own function. A function whose arguments are calculations
// of their own has `*end` moved past them: only its value takes part.
uint8_t NameType(Compilation& c, std::string_view expr, const std::string& name, std::size_t* end) {
  const std::size_t j = *end;
  if (const VarRecord* record = c.tables.FindVariable(name))
    return j < expr.size() && expr[j] == '^' && record->target != kTypeUnknown ? record->target : record->type;
  const bool call = j < expr.size() && expr[j] == '(';
  if (const StandardFunction function = call ? CalledStandardFunction(c, name + "()") : StandardFunction::kNone;
      function != StandardFunction::kNone) {
    // abs and sqr leave their argument to the scan.
    const uint8_t type = StandardFunctionType(function);
    if (type != kTypeUnknown) *end = PastBrackets(c, expr, j);
    return type;
  }
  const int f = c.tables.function_count == 0 ? -1 : c.tables.FindProcedure(name);
  if (call && f < 0 && (name == "high" || name == "low")) {
    // The bound of an array of reals is an index, no real.
    const std::size_t past = PastBrackets(c, expr, j);
    const VarRecord* array = c.tables.FindVariable(TrimmedView(expr.substr(j + 1, past - j - 2)));
    if (array != nullptr && array->type == kTypeArrayOfReal) {
      *end = past;
      return kTypeInteger;
    }
  }
  if (f < 0 || !c.tables.procedures[static_cast<std::size_t>(f)].IsFunction()) return kTypeUnknown;
  if (call) *end = PastBrackets(c, expr, j);
  return c.tables.procedures[static_cast<std::size_t>(f)].result_type;
}

// Scans the name that begins at `i`; returns where the scan goes on.
std::size_t ScanName(Compilation& c, std::string_view expr, std::size_t i, bool* has_real, bool* has_long,
                     bool* has_char) {
  std::size_t j = i;
  while (j < expr.size() && IsNameChar(expr[j])) ++j;
  const std::string name(expr.substr(i, j - i));
  const bool field = i > 0 && expr[i - 1] == '.';
  const bool library = (i > 0 && expr[i - 1] == ':') || expr.substr(j, 2) == "::";
  uint8_t type = kTypeUnknown;
  if (field)
    type = FieldType(c, expr, i - 1, name);
  else if (!library)
    type = NameType(c, expr, name, &j);
  if (type == kTypeReal || type == kTypeArrayOfReal) *has_real = true;
  if (TypeSizeLetter(type) == 'l') *has_long = true;
  // A char field was always loaded as a number, sign-extended; only the
  // char variables, parameters and functions that calculations took late
  // count.
  if (type == kTypeChar && !field && has_char != nullptr) *has_char = true;
  // A word (0 to 65535) compares and divides without sign: in longwords,
  // zero-extended. So does an element of an array of word.
  if (type == kTypeWord && SignMatters(expr)) *has_long = true;
  if (type == kTypeArrayOfWord && !field && SignMatters(expr)) {
    const VarRecord* array = c.tables.FindVariable(name);
    if (array != nullptr && array->unsigned_elements) *has_long = true;
  }
  return j;
}

// Scans the number literal that begins at `i`; returns where the scan goes
// on. A literal beyond a word's range asks for a longint calculation.
std::size_t ScanLiteral(std::string_view expr, std::size_t i, bool* has_long) {
  std::size_t j = i + 1;
  if (expr[i] == '$') {
    while (j < expr.size() && IsNameChar(expr[j])) ++j;
    if (j - i > 5) *has_long = true;
    return j;
  }
  while (j < expr.size() && (IsNameChar(expr[j]) || expr[j] == '.')) ++j;
  const std::optional<int32_t> value = ReadInteger(expr.substr(i, j - i));
  if (value && (*value > 32767 || *value < -32767)) *has_long = true;
  return j;
}

// What the names and literals of an expression need: a real calculation,
// or a longint one; and whether a char variable, parameter or function
// takes part.
void ScanOperands(Compilation& c, std::string_view expr, bool* has_real, bool* has_long, bool* has_char = nullptr) {
  for (std::size_t i = 0; i < expr.size();) {
    const char ch = expr[i];
    if (ch == '$' || (ch >= '0' && ch <= '9'))
      i = ScanLiteral(expr, i, has_long);
    else if (IsNameChar(ch))
      i = ScanName(c, expr, i, has_real, has_long, has_char);
    else
      ++i;
  }
}

// The end of the operand that starts at `i` (blanks skipped before it): a
// bracketed group, or a name or literal with its indexes, arguments,
// fields and dereferences.
std::size_t OperandEnd(Compilation& c, std::string_view t, std::size_t i) {
  std::string closers;
  if (i < t.size() && t[i] == '(') {
    for (std::size_t k = i; k < t.size(); k = StepOver(t, k))
      if (StepBrackets(c, closers, t[k]) && closers.empty()) return k + 1;
    ReportError(c, kErrWrongBracket);
  }
  std::size_t k = i;
  if (k < t.size() && t[k] == '$') ++k;
  while (k < t.size()) {
    if (IsNameChar(t[k]) || t[k] == '^' || t[k] == ':' || (t[k] == '.' && k + 1 < t.size() && t[k + 1] != '.')) {
      ++k;
    } else if (t[k] == '[' || t[k] == '(') {
      for (; k < t.size(); k = StepOver(t, k))
        if (StepBrackets(c, closers, t[k]) && closers.empty()) break;
      if (k == t.size()) ReportError(c, kErrWrongBracket);
      ++k;
    } else {
      break;
    }
  }
  if (k == i) ReportError(c, kErrInstructionEndsWrong);
  return k;
}

bool IsBooleanName(const Compilation& c, std::string_view text) {
  if (text == "true" || text == "false") return true;
  const std::size_t name_end = text.find_first_of("[(.");
  const std::string_view name = TrimmedView(text.substr(0, name_end));
  // A record array's index may hold calls ("rs[abs(i)].done"); only a call
  // of the name itself is no field.
  if (FieldDot(text) != std::string_view::npos && text[name_end] != '(') {
    const int r = c.tables.FindRecord(TrimmedView(name));
    if (r < 0) return false;
    std::string_view field = text.substr(FieldDot(text) + 1);
    field = TrimmedView(field.substr(0, field.find('[')));
    const RecordEntry& entry = c.tables.records[static_cast<std::size_t>(r)];
    for (int f = 0; f < entry.field_count && f < kMaxRecordFields; ++f)
      if (entry.fields[static_cast<std::size_t>(f)].name == field)
        return entry.fields[static_cast<std::size_t>(f)].boolean;
    return false;
  }
  if (const VarRecord* v = c.tables.FindVariable(name)) return v->boolean;
  if (name == "odd") return true;
  const int f = c.tables.FindProcedure(name);
  return f >= 0 && c.tables.procedures[static_cast<std::size_t>(f)].result_boolean;
}

}  // namespace

RegisterSet RegistersNamedIn(std::string_view text) {
  RegisterSet named;
  for (std::size_t k = 0; k + 1 < text.size(); ++k)
    if (text[k] == 'd' && text[k + 1] >= '0' && text[k + 1] <= '7' && (k == 0 || !IsNameChar(text[k - 1])) &&
        (k + 2 == text.size() || !IsNameChar(text[k + 2])))
      named.Take(text[k + 1] - '0');
  return named;
}

bool IsBooleanExpression(Compilation& c, std::string_view text) {
  std::string_view t = TrimmedView(text);
  if (t.empty()) return false;
  if (t.substr(0, 4) == "not ") return IsBooleanExpression(c, t.substr(4));
  // A leading sign makes a number of what follows, unless a relation
  // comes later ("-a < b"); it is no operand of its own. Nor is a literal
  // first ("'a' = c"), which OperandEnd does not read.
  const bool sign = t[0] == '-' || t[0] == '+' || t[0] == '\'';
  // Brackets around the whole change nothing: "(b)" and "((i = 1))" are
  // booleans (not of them was the complement of their bits, so true).
  if (!sign && t[0] == '(' && OperandEnd(c, t, 0) == t.size()) {
    return IsBooleanExpression(c, t.substr(1, t.size() - 2));
  } else if (!sign && OperandEnd(c, t, 0) == t.size()) {
    return IsBooleanName(c, t);
  }
  // A relation anywhere outside brackets gives a boolean; so do and, or
  // and xor of booleans.
  int depth = 0;
  std::size_t start = 0;
  bool all_boolean = true;
  bool joined = false;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    const char ch = i < t.size() ? t[i] : ' ';
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch == '\'') i = StepOver(t, i) - 1;
    if (depth != 0 || ch == '\'') continue;
    if (i < t.size() && (ch == '=' || ch == '<' || ch == '>')) return true;
    if (IsKeywordAt(t, i, "in")) return true;
    std::size_t length = 0;
    for (std::string_view op : {" and ", " or ", " xor "})
      if (t.substr(i, op.size()) == op) length = op.size();
    if (length != 0) joined = true;
    if (i == t.size() && !joined) return false;  // an operation of numbers
    if (i == t.size() || length != 0) {
      std::string_view part = TrimmedView(t.substr(start, i - start));
      if (part.substr(0, 4) == "not ") part = TrimmedView(part.substr(4));
      if (part.empty() || !IsBooleanExpression(c, part)) all_boolean = false;
      start = i + length;
      if (length != 0) i += length - 1;
    }
  }
  return all_boolean;
}

std::string RewriteBooleans(Compilation& c, std::string_view text) {
  std::string t(text);
  // "not x": the innermost, rightmost first. A boolean's not is the test
  // for 0, an integer's the complement of its bits.
  for (;;) {
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i < t.size(); i = StepOver(t, i))
      if (IsKeywordAt(t, i, "not")) at = i;
    if (at == std::string::npos) break;
    std::size_t begin = at + 3;
    while (begin < t.size() && t[begin] == ' ') ++begin;
    if (begin >= t.size()) ReportError(c, kErrInstructionEndsWrong);
    const std::size_t end = OperandEnd(c, t, begin);
    const std::string operand = t.substr(begin, end - begin);
    const bool boolean = IsBooleanExpression(c, operand);
    t.replace(at, end - at, boolean ? "(" + operand + "=0)" : "(" + operand + " xor -1)");
    CheckLength(c, t);
  }
  // true and false, where no variable takes the name.
  for (const char* word : {"true", "false"}) {
    for (std::size_t at = FindKeyword(t, word); at != 0; at = FindKeyword(t, word)) {
      if (c.tables.FindVariable(word) != nullptr) break;
      t.replace(at - 1, std::string_view(word).size(), word[0] == 't' ? "1" : "0");
    }
  }
  return t;
}

namespace {

// The lower bound and the length of an array's first dimension, from its
// index formula "m*(%var-l)+...": m is the product of the later lengths.
void FirstDimension(Compilation& c, const VarRecord& v, long* lower, long* length) {
  const std::string formula = v.index_formula;
  long multiplier = 0;
  if (!ParseDecimal(Before(formula, "*"), &multiplier) || multiplier <= 0) ReportError(c, kErrUnknownElement);
  const std::string bound = Before(After(formula, "%var"), ")");
  long value = 0;
  if (bound.size() < 2 || !ParseDecimal(bound.substr(1), &value)) ReportError(c, kErrUnknownElement);
  *lower = bound[0] == '-' ? value : -value;
  const long element = TypeSizeLetter(v.type) == 'l' ? 4 : TypeSizeLetter(v.type) == 'w' ? 2 : 1;
  *length = v.array_size / element / multiplier;
}

// low() or high() of an array or an ordinal type, as a literal.
std::string Bound(Compilation& c, const std::string& argument, bool high) {
  struct Range {
    const char* type;
    const char* low;
    const char* high;
  };
  static constexpr Range kRanges[] = {
      {"integer", "(-32768)", "32767"},           {"word", "0", "65535"}, {"byte", "0", "255"},
      {"longint", "(-2147483648)", "2147483647"}, {"char", "0", "255"},   {"boolean", "0", "1"},
  };
  const VarRecord* v = c.tables.FindVariable(argument);
  if (v == nullptr) {
    for (const Range& r : kRanges)
      if (argument == r.type) return high ? r.high : r.low;
    for (const TypeEntry& t : c.types) {
      if (!(t.name == argument) || !t.bounded) continue;
      const long bound = high ? t.high : t.low;
      return bound < 0 ? "(" + IntToStr(bound) + ")" : IntToStr(bound);
    }
    // An array of records holds its elements from 0 to its high bound
    // (its low bound is not kept: low stays refused).
    if (const int r = c.tables.FindRecord(argument); high && r >= 0) {
      const RecordEntry& entry = c.tables.records[static_cast<std::size_t>(r)];
      if (entry.array && entry.element_size > 0) return IntToStr(entry.total_size / entry.element_size - 1);
    }
    ReportError(c, kErrUnknownElement);
  }
  if (!IsArrayType(v->type)) ReportError(c, kErrUnknownElement);
  // An open array's high bound is the word its caller passed.
  if (v->open_array) return high ? IntToStr(v->offset) + "(a5)" : "0";
  long lower = 0, length = 0;
  FirstDimension(c, *v, &lower, &length);
  const long bound = high ? lower + length - 1 : lower;
  return bound < 0 ? "(" + IntToStr(bound) + ")" : IntToStr(bound);
}

// True when the call from `at` to `end` is a whole argument of a routine's
// char parameter (f(chr(k + 1))): that argument is compiled on its own as a
// char, and rewritten here into a number it was refused with error 26.
bool IsCharArgument(const Compilation& c, std::string_view t, std::size_t at, std::size_t end) {
  std::size_t before = at;
  while (before > 0 && t[before - 1] == ' ') --before;
  std::size_t after = end;
  while (after < t.size() && t[after] == ' ') ++after;
  if (before == 0 || (t[before - 1] != '(' && t[before - 1] != ',') || after == t.size() ||
      (t[after] != ')' && t[after] != ','))
    return false;
  int depth = 0;
  std::size_t index = 0;
  std::size_t open = before - 1;
  for (;; --open) {
    if (t[open] == '\'') open = TokenStartBefore(t, open + 1);
    const char ch = t[open];
    if (ch == ')' || ch == ']') ++depth;
    if ((ch == '(' || ch == '[') && depth-- == 0) break;
    if (ch == ',' && depth == 0) ++index;
    if (open == 0) return false;
  }
  if (t[open] != '(') return false;
  std::size_t name_end = open;
  while (name_end > 0 && t[name_end - 1] == ' ') --name_end;
  std::size_t name_start = name_end;
  while (name_start > 0 && IsNameChar(t[name_start - 1])) --name_start;
  const int f = c.tables.FindProcedure(t.substr(name_start, name_end - name_start));
  if (f < 0) return false;
  const RecordList& parameters = c.tables.procedures[static_cast<std::size_t>(f)].parameters;
  return index < parameters.size() && !(parameters[index].name == kEndMark) && parameters[index].type == kTypeChar &&
         !parameters[index].by_address;
}

// A standard function that is worked out on the text: its call replaced.
bool RewriteOne(Compilation& c, std::string& t) {
  static constexpr const char* kNames[] = {"low", "high", "ord", "chr", "char", "succ", "pred", "odd", "sizeof"};
  // Every call has its "(": the name is the word before it.
  for (std::size_t open = t.find('('); open != std::string::npos; open = t.find('(', open + 1)) {
    std::size_t end = open;
    while (end > 0 && t[end - 1] == ' ') --end;
    std::size_t i = end;
    while (i > 0 && IsNameChar(t[i - 1])) --i;
    if (i == end || end - i > 6 || (i > 0 && (t[i - 1] == '.' || t[i - 1] == ':'))) continue;
    if (InLiteral(t, i)) continue;
    const std::string name = t.substr(i, end - i);
    const char* const* found = nullptr;
    for (const char* const& n : kNames)
      if (name == n) found = &n;
    if (found == nullptr || c.tables.FindVariable(name) != nullptr || c.tables.FindProcedure(name) >= 0) continue;
    const std::string argument = BracketContent(c, std::string_view(t).substr(open));
    if ((name == "chr" || name == "succ" || name == "pred") && IsCharArgument(c, t, i, open + argument.size() + 2))
      continue;
    const std::string a = Trim(argument);
    std::string replacement;
    if (name == "low" || name == "high") {
      replacement = Bound(c, a, name == "high");
    } else if (name == "sizeof") {
      replacement = EvaluateConstant(c, "sizeof(" + a + ")");
    } else if (name == "ord" && a.size() == 3 && a[0] == '\'' && a[2] == '\'') {
      replacement = IntToStr(static_cast<unsigned char>(a[1]));
    } else if (name == "ord" || name == "chr" || name == "char") {
      replacement = "(" + a + ")";
    } else if (name == "succ") {
      replacement = "((" + a + ")+1)";
    } else if (name == "pred") {
      replacement = "((" + a + ")-1)";
    } else {
      replacement = "((" + a + ") and 1)";
    }
    t.replace(i, open + argument.size() + 2 - i, replacement);
    CheckLength(c, t);
    return true;
  }
  return false;
}

}  // namespace

std::string BoundLiteral(Compilation& c, const std::string& argument, bool high) { return Bound(c, argument, high); }

std::string RewriteStandardFunctions(Compilation& c, std::string_view text) {
  std::string t(text);
  while (RewriteOne(c, t)) {
  }
  return t;
}

StandardFunction CalledStandardFunction(const Compilation& c, std::string_view text) {
  static constexpr std::pair<const char*, StandardFunction> kFunctions[] = {
      {"abs", StandardFunction::kAbs},
      {"sqr", StandardFunction::kSqr},
      {"sqrt", StandardFunction::kSqrt},
      {"sin", StandardFunction::kSin},
      {"cos", StandardFunction::kCos},
      {"int", StandardFunction::kInt},
      {"frac", StandardFunction::kFrac},
      {"trunc", StandardFunction::kTrunc},
      {"round", StandardFunction::kRound},
      {"length", StandardFunction::kLength},
      {"__textcompare", StandardFunction::kTextCompare},
      {"upcase", StandardFunction::kUpcase},
      {"pos", StandardFunction::kPos},
      {"integer", StandardFunction::kToInteger},
      {"longint", StandardFunction::kToLongint},
      {"word", StandardFunction::kToWord},
      {"byte", StandardFunction::kToByte},
      {"random", StandardFunction::kRandom},
  };
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos || text.back() != ')') return StandardFunction::kNone;
  const std::string_view name = TrimmedView(text.substr(0, open));
  for (const auto& [word, function] : kFunctions) {
    if (name != word) continue;
    if (c.tables.FindVariable(name) != nullptr || c.tables.FindProcedure(name) >= 0) return StandardFunction::kNone;
    return function;
  }
  return StandardFunction::kNone;
}

namespace {

// An expression of decimal integers and operators alone ("30000 * 15").
bool IsIntegerConstantExpression(std::string_view t) {
  bool digit = false;
  for (std::size_t i = 0; i < t.size();) {
    const char ch = t[i];
    if (ch >= '0' && ch <= '9') {
      digit = true;
      ++i;
    } else if (IsNameChar(ch)) {
      std::size_t end = i;
      while (end < t.size() && IsNameChar(t[end])) ++end;
      const std::string_view word = t.substr(i, end - i);
      if (word != "div" && word != "mod" && word != "shl" && word != "shr") return false;
      i = end;
    } else if (std::string_view(" +-*()").find(ch) == std::string_view::npos) {
      return false;
    } else {
      ++i;
    }
  }
  return digit;
}

}  // namespace

bool IsWordValue(Compilation& c, std::string_view operand) {
  const std::string_view a = TrimmedView(operand);
  if (a.empty()) return false;
  if (const VarRecord* v = c.tables.FindVariable(a)) return v->type == kTypeWord;
  if (CalledStandardFunction(c, a) == StandardFunction::kToWord) return true;
  if (const int f = c.tables.function_count == 0 ? -1 : CalledFunction(c, a); f >= 0)
    return c.tables.procedures[static_cast<std::size_t>(f)].result_type == kTypeWord;
  const std::size_t dot = FieldDot(a);
  if (dot != std::string_view::npos) {
    const std::string_view field = a.substr(dot + 1);
    if (field.empty() || field.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos)
      return false;
    return FieldType(c, a, dot, std::string(field)) == kTypeWord;
  }
  const std::size_t open = a.find('[');
  if (open == std::string_view::npos || a.back() != ']') return false;
  if (IndexText(c, a.substr(open + 1), '[').size() + open + 1 != a.size()) return false;
  const VarRecord* array = c.tables.FindVariable(TrimmedView(a.substr(0, open)));
  return array != nullptr && array->unsigned_elements;
}

uint8_t CalculationType(Compilation& c, std::string_view expression) {
  bool has_real = false, has_long = false;
  ScanOperands(c, expression, &has_real, &has_long);
  // Literals that fit a word may still make a value that does not.
  if (!has_real && !has_long && IsIntegerConstantExpression(expression)) {
    long value = 0;
    if (ParseDecimal(EvaluateConstant(c, expression), &value) && (value < -32768 || value > 32767)) return kTypeLongint;
  }
  return has_real ? kTypeReal : has_long ? kTypeLongint : kTypeInteger;
}

bool StepBrackets(Compilation& c, std::string& expected, char ch) {
  if (ch == '(' || ch == '[') {
    expected.push_back(CloserOf(ch));
    return true;
  }
  if (ch == ')' || ch == ']') {
    if (expected.empty() || expected.back() != ch) ReportError(c, kErrWrongBracket);
    expected.pop_back();
    return true;
  }
  return false;
}

std::string AllocDataRegister(Compilation& c) {
  const int reg = c.calc.data_registers.FirstFree();
  if (reg < 0) ReportError(c, kErrNoRegisters);
  c.calc.data_registers.Take(reg);
  c.calc.spent_index_registers.Free(reg);
  return std::string{'d', static_cast<char>('0' + reg)};
}

void FreeDataRegister(Compilation& c, std::string_view text) {
  if (IsDataRegister(text)) c.calc.data_registers.Free(text[1] - '0');
}

std::string SqueezeBlanks(std::string_view text) {
  std::string_view rest = TrimmedView(text);
  std::string out;
  out.reserve(rest.size());
  while (!rest.empty()) {
    std::size_t i = 0;
    std::string_view found;
    // A quoted text keeps its blanks and holds no operator ('a b', 'x+y').
    bool quoted = false;
    for (; i < rest.size(); ++i) {
      if (rest[i] == '\'') quoted = !quoted;
      if (quoted || rest[i] == '\'') {
        out += rest[i];
        continue;
      }
      if (MayStartOperator(rest[i])) {
        for (const Operator& op : kOperators) {
          if (op.text[0] == rest[i] && rest.substr(i, op.text.size()) == op.text) {
            found = op.text;
            break;
          }
        }
        if (!found.empty()) break;
      }
      if (rest[i] != ' ') out += rest[i];
    }
    if (found.empty()) break;
    out += found;
    rest = TrimmedView(rest.substr(i + found.size()));
  }
  return out;
}

std::string BracketContent(Compilation& c, std::string_view text) {
  if (text.empty() || (text[0] != '(' && text[0] != '[')) ReportError(c, kErrBracketNotFound);
  std::string closers;
  for (std::size_t i = 0; i < text.size(); i = StepOver(text, i)) {
    StepBrackets(c, closers, text[i]);
    if (closers.empty()) return std::string(text.substr(1, i - 1));
  }
  // The group is never closed.
  ReportError(c, kErrWrongBracket);
}

std::string OperandBeside(Compilation& c, std::string_view t, std::size_t position, bool left_side) {
  std::string expected;
  if (!left_side) {
    std::size_t j = position;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    for (; j < t.size(); j = StepOver(t, j)) {
      char ch = t[j];
      if (expected.empty() && kStopChars.Has(ch) && !IsExponentSign(t, j)) break;
      StepBrackets(c, expected, ch);
    }
    if (!expected.empty()) ReportError(c, kErrWrongBracket);
    return std::string(t.substr(position, j - position));
  }
  std::size_t j = position;  // one past the next character to take
  while (j > 0) {
    char ch = t[j - 1];
    if (expected.empty() && kStopChars.Has(ch)) {
      if (IsExponentSign(t, j - 1)) {
        --j;
        continue;
      }
      if (IsSign(t, j - 1)) --j;
      break;
    }
    if (ch == ')' || ch == ']') {
      expected.push_back(ch == ')' ? '(' : '[');
    } else if (ch == '(' || ch == '[') {
      if (expected.empty() || expected.back() != ch) ReportError(c, kErrWrongBracket);
      expected.pop_back();
    } else if (ch == '\'') {
      j = TokenStartBefore(t, j) + 1;
    }
    --j;
  }
  if (!expected.empty()) ReportError(c, kErrWrongBracket);
  return std::string(t.substr(j, position - j));
}

bool HasTopLevelOperator(Compilation& c, std::string_view text, bool index_set) {
  const CharSet& set = index_set ? kIndexChars : kOperandChars;
  std::string expected;
  bool found = false;
  for (std::size_t i = 0; i < text.size(); i = StepOver(text, i)) {
    const char ch = text[i];
    if (ch == '(' || ch == '[' || ch == ')' || ch == ']')
      StepBrackets(c, expected, ch);
    else if (!found && expected.empty() && set.Has(ch) && !IsLiteralSign(text, i))
      found = true;
  }
  if (!expected.empty()) ReportError(c, kErrWrongBracket);
  return found;
}

std::string ReduceOperators(Compilation& c, std::string_view text) {
  std::string t(text);
  if (!HasTopLevelOperator(c, t, true)) return SingleOperand(c, t);
  std::string result;
  bool reduced = false;
  for (int priority = 2; priority >= 0; --priority) {
    std::size_t p = 0;
    std::string_view op;
    while (FindOperator(t, priority, &p, &op)) {
      std::string left = OperandBeside(c, t, p, true);
      std::string right = OperandBeside(c, t, p + op.size(), false);
      std::size_t start = p - left.size();
      t.erase(start, left.size() + op.size() + right.size());
      if (IsNumberText(c, left) && IsNumberText(c, right)) {
        result = Trim(EmitOperation(c, left, right, op));
      } else {
        RegisterSet reads = RegistersNamedIn(left);
        reads.TakeAll(RegistersNamedIn(right));
        result = WithRoom(c, reads, [&] {
          std::string r1 = AllocDataRegister(c);
          MoveOperand(c, left, Direction::kLoad, r1);
          std::string r2 = AllocDataRegister(c);
          MoveOperand(c, right, Direction::kLoad, r2);
          std::string value = EmitOperation(c, r1, r2, op);
          FreeDataRegister(c, value == r2 ? r1 : r2);
          MarkInUse(c, value);
          // Partial results consumed by this operation are free again.
          FreeDataRegister(c, left);
          FreeDataRegister(c, right);
          return value;
        });
        MarkInUse(c, result);
      }
      t.insert(start, result);
      CheckLength(c, t);
      reduced = true;
    }
  }
  if (!reduced) return SingleOperand(c, t);
  return result;
}

namespace {

// A label of its own for a jump inside one condition.
std::string ConditionLabel(Compilation& c) {
  NewLabel(c, "cond");
  std::string label = TopLabel(c);
  DropLabel(c);
  return label;
}

// A part of a condition that computing could fault or change something:
// an element with a computed index, a division, a dereference, a call of
// an own function or a library routine.
bool MayFaultOrAct(const Compilation& c, std::string_view part) {
  for (std::size_t i = 0; i < part.size();) {
    const Token token = TokenAt(part, i);
    const std::string_view text = part.substr(token.begin, token.end - token.begin);
    if (token.kind == TokenKind::kSymbol && (text == "/" || text == "^" || text == "::")) return true;
    if (token.kind == TokenKind::kSymbol && text == "[") {
      const std::size_t close = part.find(']', token.end);
      const std::string_view index = part.substr(token.end, close == std::string_view::npos ? 0 : close - token.end);
      for (char ch : index)
        if (IsNameChar(ch) && !(ch >= '0' && ch <= '9')) return true;
    }
    if (token.kind == TokenKind::kName &&
        (text == "div" || text == "mod" || (text != "not" && CalledFunction(c, text) >= 0)))
      return true;
    i = token.end > i ? token.end : i + 1;
  }
  return false;
}

// A condition of booleans joined by and and or alone, outside brackets: its
// parts and the operator before each but the first (" and ", " or ").
bool SplitAtAndOr(std::string_view t, std::vector<std::string>* parts, std::vector<std::string_view>* ops) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < t.size(); i = StepOver(t, i)) {
    const char ch = t[i];
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (depth != 0 || !MayStartOperator(ch)) continue;
    std::string_view best;
    for (const Operator& candidate : kOperators)
      if (t.substr(i, candidate.text.size()) == candidate.text && candidate.text.size() > best.size() &&
          !((candidate.text == "+" || candidate.text == "-") && IsSign(t, i)))
        best = candidate.text;
    if (best.empty()) continue;
    if (best != " and " && best != " or ") return false;
    parts->emplace_back(t.substr(start, i - start));
    ops->push_back(best);
    start = i + best.size();
    i = start - 1;
  }
  parts->emplace_back(t.substr(start));
  return !ops->empty();
}

// and and or of booleans whose later parts could fault or act (a[j] > x,
// a div b > 2, f(x)) stop once the value is decided, as Pascal has them
// by default; `{$B+}` asks for every part. Every part is computed into one
// register in turn, and each but the last is tested: false ends its chain
// of and, true the whole. The register, or empty when the condition is
// left to the operators.
std::string CompileGuardedCondition(Compilation& c, std::string_view t) {
  if (c.reader.complete_evaluation()) return {};
  std::vector<std::string> parts;
  std::vector<std::string_view> ops;
  if (!SplitAtAndOr(t, &parts, &ops)) return {};
  bool guarded = false;
  for (std::size_t k = 1; k < parts.size(); ++k)
    if (MayFaultOrAct(c, parts[k])) guarded = true;
  if (!guarded) return {};
  // Only booleans: and and or of integers are operations on their bits. A
  // part that is no operand at all is left to the operators to report.
  for (const std::string& part : parts) {
    bool boolean = false;
    try {
      boolean = IsBooleanExpression(c, part);
    } catch (const CompileError&) {
    }
    if (!boolean) return {};
  }
  const char size = c.calc.OperationSize();
  const std::string result = AllocDataRegister(c);
  MarkInUse(c, result);
  const std::string end = ConditionLabel(c);
  std::string next_chain = ConditionLabel(c);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A part of its own computes in its own registers; the result stays.
    std::string_view part = parts[k];
    if (part.size() > 2 && part[0] == '(' && PastBrackets(c, part, 0) == part.size())
      part = part.substr(1, part.size() - 2);
    const std::string value = Trim(CompileExpression(c, part));
    MoveOperand(c, value, Direction::kLoad, result);
    FreeDataRegister(c, value);
    MarkInUse(c, result);
    if (k + 1 == parts.size()) break;
    c.writer.EmitLine(Instr("tst", size, result));
    if (ops[k] == " and ") {
      c.writer.EmitLine(Instr("beq", next_chain));
      continue;
    }
    c.writer.EmitLine(Instr("bne", end));
    c.writer.EmitLine(Label(next_chain));
    next_chain = ConditionLabel(c);
  }
  c.writer.EmitLine(Label(next_chain));
  c.writer.EmitLine(Label(end));
  return result;
}

}  // namespace

std::string CompileExpression(Compilation& c, std::string_view text) {
  std::string t = SqueezeBlanks(text);
  CheckLength(c, t);
  t = NormalizeSigns(c, t);
  if (std::string guarded = CompileGuardedCondition(c, t); !guarded.empty()) return guarded;

  // Groups first, innermost by recursion. A "(" after a name opens the
  // argument list of a call, which stays part of its operand.
  for (std::size_t i = 0; i < t.size();) {
    char ch = t[i];
    if (ch == '[') {
      i += IndexText(c, std::string_view(t).substr(i + 1), '[').size() + 1;
    } else if (ch == '(' && (i == 0 || In(kGroupOpeners, t[i - 1]))) {
      std::string inner = BracketContent(c, std::string_view(t).substr(i));
      std::string value = WithRoom(c, RegistersNamedIn(inner), [&] { return Trim(CompileExpression(c, inner)); });
      // A group of one operand comes back in a register that is free again;
      // it must stay taken while the later groups and operators are compiled.
      MarkInUse(c, value);
      t.replace(i, inner.size() + 2, value);
      CheckLength(c, t);
      i += value.size();
    } else if (ch == '(') {
      i += IndexText(c, std::string_view(t).substr(i + 1), '(').size() + 1;
    } else {
      i = StepOver(t, i);
    }
  }

  if (!HasTopLevelOperator(c, t, false) && !Contains(t, "[") && IsNumberText(c, t)) return Trim(t);

  // Indexes that hold operators; those among the arguments of an own
  // function belong to the calculations of its arguments.
  int in_function_call = 0;
  std::vector<bool> groups;
  for (std::size_t i = 0; i < t.size(); i = StepOver(t, i)) {
    if (t[i] == '(' && c.tables.function_count != 0) {
      std::size_t k = i;
      while (k > 0 && IsNameChar(t[k - 1])) --k;
      const bool call = k < i && CalledFunction(c, t.substr(k, i - k)) >= 0;
      groups.push_back(call);
      if (call) ++in_function_call;
    } else if (t[i] == '(') {
      groups.push_back(false);
    } else if (t[i] == ')' && !groups.empty()) {
      if (groups.back()) --in_function_call;
      groups.pop_back();
    }
    if (t[i] != '[' || in_function_call > 0) continue;
    std::string inner = BracketContent(c, std::string_view(t).substr(i));
    if (!HasTopLevelOperator(c, inner, true)) continue;
    t.replace(i + 1, inner.size(), CompileIndexList(c, inner));
    CheckLength(c, t);
  }
  return ReduceOperators(c, t);
}

namespace {

// "destination:=expression;" taken apart.
struct Assignment {
  std::string destination;
  std::string expression;
  // The expression as written, before the rewritings; whether it held a
  // char literal.
  std::string written;
  bool char_literal = false;
};

// Where the quoted literal that begins at `open` ends (one past its
// closing quote, or npos when it is never closed), and its text with
// doubled quotes taken as one.
std::size_t QuotedEnd(std::string_view t, std::size_t open, std::string* text) {
  for (std::size_t j = open + 1; j < t.size(); ++j) {
    if (t[j] != '\'') {
      *text += t[j];
    } else if (j + 1 < t.size() && t[j + 1] == '\'') {
      *text += '\'';
      ++j;
    } else {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

// Whether the "(" at `open` begins a call's arguments: a name before it
// that is no word operator.
bool OpensCall(std::string_view t, std::size_t open) {
  std::size_t end = open;
  while (end > 0 && t[end - 1] == ' ') --end;
  std::size_t k = end;
  while (k > 0 && IsNameChar(t[k - 1])) --k;
  if (k == end) return end > 0 && t[end - 1] == ':';
  const std::string_view word = t.substr(k, end - k);
  for (std::string_view op : {"and", "or", "xor", "not", "div", "mod", "shl", "shr", "rol", "ror"})
    if (word == op) return false;
  return !(word[0] >= '0' && word[0] <= '9');
}

// Char literals ('x', '''') become their codes, except among the
// arguments of a call, where a routine's own parameter decides what a
// quoted text is. True when one was replaced.
bool RewriteCharLiterals(std::string& t) {
  bool replaced = false;
  std::vector<bool> calls;
  int open_calls = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\'') {
      std::string text;
      const std::size_t end = QuotedEnd(t, i, &text);
      if (end == std::string::npos) break;
      if (open_calls > 0 || text.size() != 1) {
        i = end - 1;
        continue;
      }
      const std::string code = IntToStr(static_cast<unsigned char>(text[0]));
      t.replace(i, end - i, code);
      i += code.size() - 1;
      replaced = true;
    } else if (t[i] == '(') {
      calls.push_back(OpensCall(t, i));
      if (calls.back()) ++open_calls;
    } else if (t[i] == ')' && !calls.empty()) {
      if (calls.back()) --open_calls;
      calls.pop_back();
    }
  }
  return replaced;
}

}  // namespace

bool IsCharValue(Compilation& c, std::string_view text) {
  std::string_view t = TrimmedView(text);
  while (t.size() >= 2 && t[0] == '(' && OperandEnd(c, t, 0) == t.size()) t = TrimmedView(t.substr(1, t.size() - 2));
  if (IsCharLiteral(t)) return true;
  // The target of a pointer to char.
  if (t.size() > 1 && t.back() == '^') {
    const VarRecord* pointer = c.tables.FindVariable(TrimmedView(t.substr(0, t.size() - 1)));
    if (pointer != nullptr && pointer->target == kTypeChar) return true;
  }
  // A sign makes a number (writeln(-ord(c)) stopped with error 5 here).
  if (t.empty() || t[0] == '\'' || t[0] == '-' || t[0] == '+' || OperandEnd(c, t, 0) != t.size() ||
      IsNumberText(c, t) || Contains(t, "::") || Contains(t, "^") || Contains(t, "@"))
    return false;
  if (const int f = CalledFunction(c, t); f >= 0)
    return c.tables.procedures[static_cast<std::size_t>(f)].result_type == kTypeChar;
  // A string's character, whatever its index holds (s[length(s)]).
  if (const std::size_t bracket = t.find('['); bracket != std::string_view::npos && bracket < t.find('(')) {
    const VarRecord* text = c.tables.FindVariable(TrimmedView(t.substr(0, bracket)));
    if (text != nullptr && text->type == kTypeString) return true;
  }
  // A call of the name itself; a bracket inside an index (a[abs(i)]) is
  // the index's.
  const std::size_t open = t.find('(');
  if (open != std::string_view::npos && open < t.find('[')) {
    const std::string_view name = TrimmedView(t.substr(0, open));
    if (c.tables.FindVariable(name) != nullptr || c.tables.FindProcedure(name) >= 0 || t.back() != ')') return false;
    if (name == "chr" || name == "char" || name == "upcase") return true;
    if (name == "succ" || name == "pred") return IsCharValue(c, t.substr(open + 1, t.size() - open - 2));
    return false;
  }
  const uint8_t type = VariableType(c, t);
  return type == kTypeChar || (type == kTypeArrayOfChar && Contains(t, "["));
}

namespace {

// The reader keeps the case inside parentheses (for the arguments of
// calls); names, word operators and hexadecimal digits are compared in
// lower case, so only quoted texts keep theirs.
std::string LowerOutsideQuotes(std::string_view text) {
  std::string s(text);
  for (std::size_t i = 0; i < s.size(); i = StepOver(s, i))
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
  return s;
}

// The statement in lower case and split at ":=", with booleans and the
// standard functions that work on the text already rewritten.
// The words, literals and relations of an expression, for finding the
// relations between two texts.
struct TextToken {
  std::size_t start, end;
  char kind;  // 'n' a word, 'q' a literal, 'r' a relation, 'o' anything else
};

std::vector<TextToken> RelationTokens(std::string_view t) {
  std::vector<TextToken> tokens;
  for (std::size_t i = 0; i < t.size();) {
    const char ch = t[i];
    std::size_t j = i + 1;
    char kind = 'o';
    if (ch == ' ') {
      ++i;
      continue;
    }
    if (ch == '\'') {
      j = TokenAt(t, i).end;
      kind = 'q';
    } else if (IsNameChar(ch)) {
      while (j < t.size() && IsNameChar(t[j])) ++j;
      kind = 'n';
    } else if (ch == '<' || ch == '>' || ch == '=') {
      if (ch != '=' && j < t.size() && (t[j] == '=' || (ch == '<' && t[j] == '>'))) ++j;
      kind = 'r';
    }
    tokens.push_back({i, j, kind});
    i = j;
  }
  return tokens;
}

// A relation between two texts ("s = t", "name <> 'end'", "(s < t)"): each
// side a whole operand between the relation and a bracket, a comma or the
// end, one a string variable or parameter and the other one too or a
// literal. It becomes "__textcompare(s,t)=0", whose value (-1, 0 or 1)
// orders the texts as their characters do, so the relation is an integer
// one. Anything else is left as it is.
std::string RewriteTextRelations(Compilation& c, const std::string& t) {
  const std::vector<TextToken> tokens = RelationTokens(t);
  auto text_operand = [&](const TextToken& k, bool* variable) {
    if (k.kind == 'q') return true;
    if (k.kind != 'n') return false;
    const VarRecord* v = c.tables.FindVariable(std::string_view(t).substr(k.start, k.end - k.start));
    *variable = *variable || (v != nullptr && v->type == kTypeString);
    return v != nullptr && v->type == kTypeString;
  };
  auto delimits = [&](std::size_t n, const char* set) {
    return n >= tokens.size() || (tokens[n].kind == 'o' && std::strchr(set, t[tokens[n].start]) != nullptr);
  };
  std::string out = t;
  for (std::size_t n = tokens.size() >= 3 ? tokens.size() - 2 : 0; n >= 1; --n) {
    bool variable = false;
    if (tokens[n].kind != 'r' || !text_operand(tokens[n - 1], &variable) || !text_operand(tokens[n + 1], &variable) ||
        !variable || !(n < 2 || delimits(n - 2, "(,")) || !delimits(n + 2, "),"))
      continue;
    const TextToken &left = tokens[n - 1], &relation = tokens[n], &right = tokens[n + 1];
    out = out.substr(0, left.start) + "__textcompare(" + t.substr(left.start, left.end - left.start) + "," +
          t.substr(right.start, right.end - right.start) + ")" +
          t.substr(relation.start, relation.end - relation.start) + "0" + out.substr(right.end);
  }
  return out;
}

// Where the operand that ends just before `end` begins: a name with its
// indexes and fields, or a quoted char; blanks before `end` skipped.
std::size_t MemberStart(std::string_view t, std::size_t end) {
  std::size_t i = end;
  while (i > 0 && t[i - 1] == ' ') --i;
  if (i > 0 && t[i - 1] == '\'') {
    const std::size_t open = TokenStartBefore(t, i);
    return open + 1 < i ? open : i;
  }
  int depth = 0;
  for (; i > 0; --i) {
    const char ch = t[i - 1];
    if (ch == ']' || ch == ')') {
      ++depth;
    } else if (ch == '[' || ch == '(') {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && !IsNameChar(ch) && ch != '.') {
      break;
    }
  }
  return i;
}

// Where the left side of "in" begins: "in" binds last, so "i + 5 in [3]"
// tests i + 5 and "not i in [15]" tests not i. A relation, and, or, xor,
// a bracket or a comma before it ends it.
std::size_t SetMemberStart(std::string_view t, std::size_t end) {
  std::size_t start = MemberStart(t, end);
  for (;;) {
    std::size_t i = start;
    while (i > 0 && t[i - 1] == ' ') --i;
    if (i == 0) return start;
    const char ch = t[i - 1];
    std::size_t op = i - 1;
    const bool word = i >= 3 && (i == 3 || !IsNameChar(t[i - 4]));
    const std::string_view last = word ? t.substr(i - 3, 3) : std::string_view();
    if (last == "not") {
      start = i - 3;
      continue;
    }
    if (last == "div" || last == "mod" || last == "shl" || last == "shr") {
      op = i - 3;
    } else if (ch != '+' && ch != '-' && ch != '*' && ch != '/') {
      return start;
    }
    std::size_t j = op;
    while (j > 0 && t[j - 1] == ' ') --j;
    if (j == 0 || t[j - 1] == '(' || t[j - 1] == ',') return ch == '-' || ch == '+' ? op : start;
    const std::size_t before = MemberStart(t, j);
    if (before == j) return start;
    start = before;
  }
}

// "x in [1, 3..5, 'a']": a set of constants written where it is tested
// becomes the comparisons it stands for, "((x=1) or ((x>=3) and (x<=5)) or
// (x='a'))"; the empty set is false. Sets as values stay error 66, and so
// does a member that calls a routine of the program (it would be called once
// per comparison).
std::string RewriteSetMembership(Compilation& c, std::string t) {
  for (std::size_t at = t.size(); at-- > 0;) {
    if (!IsKeywordAt(t, at, "in") || InLiteral(t, at)) continue;
    std::size_t open = at + 2;
    while (open < t.size() && t[open] == ' ') ++open;
    // "in" before anything but a set is a name of the program's.
    if (open >= t.size() || t[open] != '[') continue;
    const std::string elements = IndexText(c, std::string_view(t).substr(open + 1), '[');
    const std::size_t start = SetMemberStart(t, at);
    std::string member = Trim(t.substr(start, at - start));
    // A computed member is one operand of the comparisons it becomes.
    if (start != MemberStart(t, at)) member = "(" + member + ")";
    if (member.empty()) ReportError(c, kErrSet);
    for (std::size_t k = 0; k < member.size(); ++k) {
      if (member[k] != '(') continue;
      std::size_t n = k;
      while (n > 0 && IsNameChar(member[n - 1])) --n;
      if (c.tables.FindProcedure(member.substr(n, k - n)) >= 0) ReportError(c, kErrSet);
    }
    // No bracket more than needed: every level of them takes a register.
    std::vector<std::string> tests;
    for (const std::string& whole : SplitArguments(c, elements.substr(0, elements.size() - 1))) {
      const std::string element = Trim(whole);
      const std::size_t dots = element.find("..");
      tests.push_back(dots == std::string::npos ? member + "=" + element
                                                : "(" + member + ">=" + Trim(element.substr(0, dots)) + ") and (" +
                                                      member + "<=" + Trim(element.substr(dots + 2)) + ")");
    }
    std::string joined = tests.empty() ? "1=0" : tests.size() == 1 ? tests[0] : std::string();
    for (std::size_t k = 0; tests.size() > 1 && k < tests.size(); ++k) joined += (k ? " or (" : "(") + tests[k] + ")";
    t.replace(start, open + 1 + elements.size() - start, "(" + joined + ")");
  }
  return t;
}

Assignment ReadAssignment(Compilation& c, std::string_view statement) {
  CheckLength(c, statement);
  const std::string s = LowerOutsideQuotes(TrimmedView(statement));
  const std::size_t assign = s.find(":=");
  if (assign == std::string::npos) ReportError(c, kErrInstructionEndsWrong);
  Assignment a{std::string(TrimmedView(std::string_view(s).substr(0, assign))), s.substr(assign + 2), {}, false};
  std::string& expr = a.expression;
  if (!expr.empty() && expr.back() == ';') expr.pop_back();
  if (!expr.empty() && (expr.front() == ' ' || expr.back() == ' ')) expr = Trim(expr);
  a.written = expr;
  c.calculation_text = expr;
  // A set test is a relation that not and the booleans see as one.
  if (Contains(expr, "in")) expr = RewriteSetMembership(c, expr);
  if (Contains(expr, "true") || Contains(expr, "false") || Contains(expr, "not")) expr = RewriteBooleans(c, expr);
  if (expr.find_first_of("=<>") != std::string::npos) expr = RewriteTextRelations(c, expr);
  if (Contains(expr, "(")) expr = RewriteStandardFunctions(c, expr);
  if (Contains(expr, "'")) a.char_literal = RewriteCharLiterals(expr);
  return a;
}

// The outermost calculation of a statement: its float flag, its register
// table and its size, from the destination and the operands.
void BeginOutermost(Compilation& c, const Assignment& a, RegisterSet reserved) {
  const uint8_t type = VariableType(c, a.destination);
  const bool real_destination = type == kTypeReal || type == kTypeArrayOfReal;
  bool has_real = false;
  bool has_long = false;
  bool has_char = false;
  ScanOperands(c, a.expression, &has_real, &has_long, &has_char);
  c.calc.unsigned_chars = has_char || a.char_literal || type == kTypeChar;
  c.calc.real_destination = real_destination;
  c.calc.float_flag = real_destination || has_real;
  c.calc.real_register = {};
  c.writer.EmitLine("");
  c.writer.EmitLine("; Beginning of a calculation");
  c.calc.data_registers = reserved;
  c.calc.spent_index_registers = {};
  char letter = SizeLetter(c, a.destination);
  // Characters are loaded as words; a word destination takes a longint
  // or real value by its low word, so such values are computed whole.
  if (letter == 'b') letter = 'w';
  if (letter == 'w' && (c.calc.float_flag || has_long)) letter = 'l';
  c.calc.calculation_size = letter;
}

// Where a value is pushed or passed in a register for a routine: such a
// destination takes a real or an integer as it is.
bool IsArgumentDestination(const std::string& destination) {
  return destination == "-(a6)" || destination == "-(a7)" || destination == "(a4)" ||
         (destination.size() == 2 && (destination[0] == 'd' || destination[0] == 'a') && destination[1] >= '0' &&
          destination[1] <= '7');
}

// Stores the calculation's result. An integer variable or a condition of a
// float calculation takes an integer (a relation's 1 or 0), never a real.
void StoreResult(Compilation& c, const std::string& destination, const std::string& result, bool outermost) {
  c.writer.EmitLine("; Save result");
  std::string number = result;
  const bool is_number = IsNumber(c, number);
  if (is_number && outermost) {
    const bool is_long = number[0] == '$' ? number.size() > 5 : IntegerLiteralSize(number) == 'l';
    c.calc.calculation_size = is_long ? 'l' : 'w';
  }
  std::string stored = result;
  long value = 0;
  if (is_number && ParseDecimal(number, &value) && (value < -32768 || value > 65535) &&
      !IsArgumentDestination(destination) && SizeLetter(c, destination) == 'w') {
    // A word keeps the low word of a constant beyond its range, as Pascal
    // does: "move.w #450000" would not assemble.
    stored = IntToStr(static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(value) & 0xffffu)));
  }
  const bool float_flag = c.calc.float_flag;
  if (float_flag && !c.calc.real_destination) {
    const bool real_value =
        is_number ? Contains(number, ".")
                  : IsDataRegister(result) && c.calc.real_register[static_cast<std::size_t>(result[1] - '0')];
    if (real_value && !IsArgumentDestination(destination)) ReportError(c, kErrWrongOperandType);
    if (!real_value) c.calc.float_flag = false;
  }
  MoveOperand(c, destination, Direction::kStore, stored);
  c.calc.float_flag = float_flag;
}

// The data entry of the global string `name` that holds text (not a file
// or sprite path), or null.
DataEntry* StringData(Compilation& c, std::string_view name) {
  for (int k = 0; k < c.tables.data_count; ++k) {
    DataEntry& entry = c.tables.data[static_cast<std::size_t>(k)];
    if (entry.name == name) return !entry.text.empty() && entry.text.str()[0] == kDataString ? &entry : nullptr;
  }
  return nullptr;
}

// "s := 'text'" and "s := t" for a string variable: the text is copied
// with its zero, cut to the destination's capacity as a short string is,
// and the bytes after the zero become blanks again, so the storage keeps
// its form (text, blanks, and the closing zero at the capacity, which
// nothing overwrites).
void CopyText(Compilation& c, const std::string& destination, int capacity);

// "concat" or "copy" when `piece` is a whole call of that function of texts
// (and the program has no routine or variable of the name), else empty.
std::string CalledTextFunction(Compilation& c, const std::string& piece) {
  const std::size_t open = piece.find('(');
  if (open == std::string::npos || piece.back() != ')') return {};
  const std::string name = Trim(piece.substr(0, open));
  if (name != "concat" && name != "copy") return {};
  if (c.tables.FindVariable(name) != nullptr || c.tables.FindProcedure(name) >= 0) return {};
  int depth = 0;
  for (std::size_t i = open; i < piece.size(); i = StepOver(piece, i)) {
    if (piece[i] == '(') ++depth;
    if (piece[i] == ')' && --depth == 0) return i + 1 == piece.size() ? name : std::string();
  }
  return {};
}

// The parts of a joined text ("s + ' ' + t"), split at the "+" outside
// quotes and brackets; concat's arguments are parts of their own.
std::vector<std::string> TextPieces(Compilation& c, const std::string& written) {
  std::vector<std::string> pieces(1);
  int depth = 0;
  for (std::size_t i = 0; i < written.size(); i = StepOver(written, i)) {
    const char ch = written[i];
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (depth == 0 && ch == '+') {
      pieces.emplace_back();
      continue;
    }
    pieces.back() += std::string_view(written).substr(i, StepOver(written, i) - i);
  }
  std::vector<std::string> out;
  for (const std::string& whole : pieces) {
    const std::string piece = Trim(whole);
    if (CalledTextFunction(c, piece) == "concat") {
      for (const std::string& argument : SplitArguments(c, ArgumentText(piece)))
        for (std::string& part : TextPieces(c, argument)) out.push_back(std::move(part));
    } else {
      out.push_back(piece);
    }
  }
  return out;
}

// A char variable of the program or of the routine, which a join takes as
// one character.
bool IsCharPiece(Compilation& c, const std::string& piece) {
  const VarRecord* v = c.tables.FindVariable(piece);
  return v != nullptr && v->type == kTypeChar && !Contains(OperandAddress(c, piece), "(a5)");
}

// A char that a calculation gives (s[i], upcase(c), chr(n)) as a piece of a
// join; a quoted text, even of one character, is a text piece.
bool IsCharExpressionPiece(Compilation& c, const std::string& piece) {
  if (piece.empty() || piece[0] == '\'') return false;
  const VarRecord* v = c.tables.FindVariable(piece);
  if (v != nullptr && v->type == kTypeString) return false;
  return IsCharValue(c, piece);
}

// copy(t, index, count): its three arguments, or none when `piece` is no
// call of copy.
std::vector<std::string> CopyArguments(Compilation& c, const std::string& piece) {
  if (CalledTextFunction(c, piece) != "copy") return {};
  std::vector<std::string> arguments = SplitArguments(c, ArgumentText(piece));
  if (arguments.size() != 3) ReportError(c, kErrWrongArgument);
  for (std::string& argument : arguments) argument = Trim(argument);
  return arguments;
}

// One text into the join: its characters up to its zero, while d0 counts
// room; at none left, to its end.
void JoinText(Compilation& c, const std::string& text, const std::string& at) {
  LoadTextAddress(c, text);
  c.writer.EmitLines({Label("__label_join_" + at), Instr("move.b", "(a0)+,d1"), Instr("beq", "__label_join_end_" + at),
                      Instr("subq.w", "#1,d0"), Instr("bmi", "__label_join_end_" + at), Instr("move.b", "d1,(a1)+"),
                      Instr("bra", "__label_join_" + at), Label("__label_join_end_" + at)});
}

// copy(t, index, count) into the join, index and count from the procedure
// stack: the characters from index (1 when below) on, at most count of
// them, none past t's end.
void JoinCopy(Compilation& c, const std::string& text, const std::string& at) {
  const std::string skip = "__label_join_skip_" + at, take = "__label_join_take_" + at, end = "__label_join_end_" + at;
  c.writer.EmitLine(Instr("move.w", "(a6)+,d2"));
  c.writer.EmitLine(Instr("move.w", "(a6)+,d3"));
  LoadTextAddress(c, text);
  c.writer.EmitLines({Instr("subq.w", "#1,d2"), Instr("ble", take), Label(skip), Instr("tst.b", "(a0)"),
                      Instr("beq", end), Instr("addq.l", "#1,a0"), Instr("subq.w", "#1,d2"), Instr("bgt", skip),
                      Label(take), Instr("subq.w", "#1,d3"), Instr("bmi", end), Instr("move.b", "(a0)+,d1"),
                      Instr("beq", end), Instr("subq.w", "#1,d0"), Instr("bmi", end), Instr("move.b", "d1,(a1)+"),
                      Instr("bra", take), Label(end)});
}

// "s := t + ' ' + u", "s := c", "s := copy(t, 2, 3)": the pieces (texts,
// char variables and copies) one after another into a buffer on the
// system stack, at most `capacity` characters and a zero; a0 is left at
// the buffer, so that a destination among the pieces is read whole before
// it is written. The copies' index and count are computed first, onto the
// procedure stack, so that no calculation meets the join's registers.
// Gives the buffer's size, for the caller to take it off the stack.
int JoinIntoBuffer(Compilation& c, const std::vector<std::string>& pieces, int capacity) {
  for (std::size_t k = pieces.size(); k-- > 0;) {
    if (IsCharPiece(c, pieces[k])) continue;
    if (const std::vector<std::string> arguments = CopyArguments(c, pieces[k]); !arguments.empty()) {
      CompileCalculation(c, "-(a6):=" + arguments[2] + ";");
      CompileCalculation(c, "-(a6):=" + arguments[1] + ";");
    } else if (IsCharExpressionPiece(c, pieces[k])) {
      CompileCalculation(c, "-(a6):=" + pieces[k] + ";");
    }
  }
  const int size = (capacity + 2) & ~1;
  const std::string serial = IntToStr(c.labels.serial++);
  c.writer.EmitLines({Instr("lea", "-" + IntToStr(size) + "(a7),a7"), Instr("move.l", "a7,a1"),
                      Instr("move.w", "#" + IntToStr(capacity) + ",d0")});
  // A piece that finds no room goes to its own end, not past the others:
  // every value computed onto the procedure stack is taken off again.
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::string at = serial + "_" + IntToStr(static_cast<long>(k)), end = "__label_join_end_" + at;
    if (IsCharPiece(c, pieces[k])) {
      c.writer.EmitLines({Instr("move.b", pieces[k] + ",d1"), Instr("subq.w", "#1,d0"), Instr("bmi", end),
                          Instr("move.b", "d1,(a1)+"), Label(end)});
    } else if (const std::vector<std::string> arguments = CopyArguments(c, pieces[k]); !arguments.empty()) {
      JoinCopy(c, arguments[0], at);
    } else if (IsCharExpressionPiece(c, pieces[k])) {
      c.writer.EmitLines({Instr("move.w", "(a6)+,d1"), Instr("subq.w", "#1,d0"), Instr("bmi", end),
                          Instr("move.b", "d1,(a1)+"), Label(end)});
    } else {
      JoinText(c, pieces[k], at);
    }
  }
  c.writer.EmitLines({Instr("move.b", "#0,(a1)"), Instr("move.l", "a7,a0")});
  return size;
}

// A string parameter as a destination: its type's capacity; 0 for any
// other destination.
int VarTextCapacity(Compilation& c, const std::string& name) {
  const VarRecord* v = c.tables.FindVariable(name);
  if (v == nullptr || !WritableTextParameter(c, name, /*whole=*/true)) return 0;
  return v->text_capacity;
}

void CompileTextAssignment(Compilation& c, const Assignment& a) {
  const int var_capacity = VarTextCapacity(c, a.destination);
  if (const VarRecord* v = c.tables.FindVariable(a.destination); v != nullptr && v->read_only && v->type == kTypeString)
    ReportError(c, kErrReadOnlyParameter, a.destination);
  DataEntry* destination = var_capacity > 0 ? nullptr : StringData(c, a.destination);
  // A string parameter by value is the caller's text.
  if (var_capacity == 0 && (destination == nullptr || Contains(OperandAddress(c, a.destination), "(a5)")))
    ReportError(c, kErrWrongOperandType);
  const int capacity = var_capacity > 0 ? var_capacity : destination->capacity;
  if (destination != nullptr) destination->written = true;
  c.writer.EmitLine("");
  c.writer.EmitLine("; Text copied, cut to the capacity");
  const std::vector<std::string> pieces = TextPieces(c, a.written);
  if (pieces.size() == 1 && !IsCharPiece(c, pieces[0]) && !IsCharExpressionPiece(c, pieces[0]) &&
      CopyArguments(c, pieces[0]).empty()) {
    LoadTextAddress(c, pieces[0]);
    if (capacity > 0) CopyText(c, a.destination, capacity);
    return;
  }
  const int buffer = JoinIntoBuffer(c, pieces, capacity);
  if (capacity > 0) CopyText(c, a.destination, capacity);
  c.writer.EmitLine(Instr("lea", IntToStr(buffer) + "(a7),a7"));
}

// The text at a0 into the string `destination` of `capacity` characters.
void CopyText(Compilation& c, const std::string& destination, int capacity) {
  // A var parameter holds its text's address.
  if (const std::string address = OperandAddress(c, destination); Contains(address, "(a5)")) {
    c.writer.EmitLine(Instr("move.l", address + ",a1"));
  } else {
    c.writer.EmitLine(Instr("lea", destination + ",a1"));
  }
  const std::string serial = IntToStr(c.labels.serial++);
  const std::string copy = "__label_text_" + serial, fill = "__label_text_fill_" + serial,
                    fill_test = "__label_text_next_" + serial, done = "__label_text_end_" + serial;
  c.writer.EmitLine(Instr("move.w", "#" + IntToStr(capacity - 1) + ",d0"));
  c.writer.EmitLine(Label(copy));
  c.writer.EmitLine(Instr("move.b", "(a0)+,(a1)+"));
  // Out at the zero copied, or after the capacity's last byte.
  c.writer.EmitLine(Instr("dbeq", "d0," + copy));
  c.writer.EmitLine(Instr("bne", done));
  // d0 is the number of bytes after the zero.
  c.writer.EmitLine(Instr("bra", fill_test));
  c.writer.EmitLine(Label(fill));
  c.writer.EmitLine(Instr("move.b", "#32,(a1)+"));
  c.writer.EmitLine(Label(fill_test));
  c.writer.EmitLine(Instr("dbra", "d0," + fill));
  c.writer.EmitLine(Label(done));
  c.writer.EmitLine("");
}

}  // namespace

bool IsCharLiteral(std::string_view t) {
  std::string text;
  return !t.empty() && t[0] == '\'' && QuotedEnd(t, 0, &text) == t.size() && text.size() == 1;
}

void CompileStr(Compilation& c, const std::string& value, const std::string& destination) {
  DataEntry* text = StringData(c, destination);
  if (text == nullptr || Contains(OperandAddress(c, destination), "(a5)")) ReportError(c, kErrWrongOperandType);
  text->written = true;
  // A width ("i:5") is a colon of its own, not a library's "::".
  for (std::size_t k = 0; k < value.size(); ++k)
    if (value[k] == ':' && (k == 0 || value[k - 1] != ':') && (k + 1 == value.size() || value[k + 1] != ':'))
      ReportError(c, kErrFieldWidth);
  if (CalculationType(c, value) == kTypeReal) ReportError(c, kErrWrongOperandType);
  const int capacity = text->capacity;
  c.writer.EmitLine("");
  c.writer.EmitLine("; A number as its decimal text");
  const std::string number = ComputeValue(c, value, kTypeLongint);
  const std::string serial = IntToStr(c.labels.serial++);
  const std::string digit = "__label_str_" + serial, positive = "__label_str_positive_" + serial,
                    unsigned_digits = "__label_str_digits_" + serial;
  // Digits from the last, into a buffer on the system stack: the 32-bit
  // value divided by 10 in two word steps, as a 68000 divides.
  c.writer.EmitLines({Instr("move.l", number + ",d1"),
                      Instr("lea", "-12(a7),a7"),
                      Instr("lea", "12(a7),a1"),
                      Instr("move.b", "#0,-(a1)"),
                      Instr("move.l", "d1,d4"),
                      Instr("bpl", positive),
                      Instr("neg.l", "d1"),
                      Label(positive),
                      Label(digit),
                      Instr("move.l", "d1,d2"),
                      Instr("clr.w", "d2"),
                      Instr("swap", "d2"),
                      Instr("divu.w", "#10,d2"),
                      Instr("move.w", "d2,d3"),
                      Instr("move.w", "d1,d2"),
                      Instr("divu.w", "#10,d2"),
                      Instr("swap", "d3"),
                      Instr("move.w", "d2,d3"),
                      Instr("swap", "d2"),
                      Instr("add.b", "#48,d2"),
                      Instr("move.b", "d2,-(a1)"),
                      Instr("move.l", "d3,d1"),
                      Instr("bne", digit),
                      Instr("tst.l", "d4"),
                      Instr("bpl", unsigned_digits),
                      Instr("move.b", "#45,-(a1)"),
                      Label(unsigned_digits),
                      Instr("move.l", "a1,a0")});
  if (capacity > 0) CopyText(c, destination, capacity);
  c.writer.EmitLine(Instr("lea", "12(a7),a7"));
}

bool WritableTextParameter(Compilation& c, const std::string& name, bool whole) {
  const VarRecord* v = c.tables.FindVariable(name);
  if (v == nullptr || v->type != kTypeString || v->read_only || !c.block.inside_procedure ||
      !Contains(OperandAddress(c, name), "(a5)"))
    return false;
  if (!v->text_by_var && c.block.recursive_routine)
    ReportError(c, kErrWrongOperandType, "a string parameter by value is written in a routine that calls itself");
  RecordList& parameters = c.tables.procedures[c.tables.procedure_count - 1u].parameters;
  for (VarRecord& p : parameters) {
    if (!(p.name == name)) continue;
    if (p.text_by_var && whole) p.text_assigned = true;
    if (!p.text_by_var) p.text_copied = true;
  }
  return true;
}

void CopyTextInto(Compilation& c, const std::string& destination, int capacity) { CopyText(c, destination, capacity); }

void LoadTextAddress(Compilation& c, const std::string& source) {
  if (const int f = CalledFunction(c, source);
      f >= 0 && c.tables.procedures[static_cast<std::size_t>(f)].result_type == kTypeString) {
    // Every register is kept around the call: a join's too.
    CompileFunctionCall(c, f, source, "a0");
    return;
  }
  std::string text;
  if (!source.empty() && source[0] == '\'') {
    if (QuotedEnd(source, 0, &text) != source.size()) ReportError(c, kErrWrongOperandType);
    c.writer.EmitLine(Instr("lea", AddStringConstant(c, text) + ",a0"));
    return;
  }
  const VarRecord* variable = c.tables.FindVariable(source);
  if (variable == nullptr || variable->type != kTypeString) ReportError(c, kErrWrongOperandType);
  const std::string address = OperandAddress(c, source);
  // A string parameter holds the text's address.
  if (Contains(address, "(a5)")) {
    c.writer.EmitLine(Instr("move.l", address + ",a0"));
    return;
  }
  if (StringData(c, source) == nullptr) ReportError(c, kErrWrongOperandType);
  c.writer.EmitLine(Instr("lea", source + ",a0"));
}

namespace {

// "a := 'abc'" for a whole array of char: the literal's characters from
// the first element on, zeros after them, as Free Pascal fills it.
bool CompileCharArrayLiteral(Compilation& c, const Assignment& a) {
  const std::string destination = Trim(a.destination);
  const VarRecord* array = c.tables.FindVariable(destination);
  std::string text;
  const std::string written = Trim(a.written);
  if (array == nullptr || array->type != kTypeArrayOfChar || written.empty() || written[0] != '\'' ||
      QuotedEnd(written, 0, &text) != written.size())
    return false;
  if (text.size() > array->array_size)
    ReportError(c, kErrWrongOperandType, "'" + text + "' is longer than " + destination);
  if (const VarRecord* passed = AddressedParameter(c, destination); passed != nullptr) {
    if (passed->read_only) ReportError(c, kErrReadOnlyParameter);
    c.writer.EmitLine(Instr("move.l", PointerOperand(*passed) + ",a0"));
  } else {
    c.writer.EmitLine(Instr("lea", OperandAddress(c, destination) + ",a0"));
  }
  for (const char ch : text)
    c.writer.EmitLine(Instr("move.b", "#" + IntToStr(static_cast<unsigned char>(ch)) + ",(a0)+"));
  if (const std::size_t zeros = array->array_size - text.size(); zeros > 0) {
    const std::string loop = "__label_fill_" + IntToStr(c.labels.serial++);
    c.writer.EmitLines({Instr("move.w", "#" + IntToStr(static_cast<long>(zeros) - 1) + ",d0"), Label(loop),
                        Instr("clr.b", "(a0)+"), Instr("dbra", "d0," + loop)});
  }
  c.writer.EmitLine("");
  return true;
}

}  // namespace

bool IsCharExpression(Compilation& c, std::string_view text) {
  const std::string t = LowerOutsideQuotes(Trim(text));
  bool has_real = false, has_long = false, has_char = false;
  ScanOperands(c, t, &has_real, &has_long, &has_char);
  return has_char && IsCharValue(c, t);
}

namespace {

void CompileCalculationOnce(Compilation& c, std::string_view statement, RegisterSet reserved) {
  Assignment a = ReadAssignment(c, statement);
  c.calc.destination_dereferenced = Contains(a.destination, "^");
  // Inside a function its name as a destination is its result.
  if (c.block.current_function >= 0 &&
      c.tables.procedures[static_cast<std::size_t>(c.block.current_function)].name == a.destination &&
      c.tables.FindVariable(a.destination) == nullptr)
    a.destination = "result";
  // A string function's result is a text of its own storage.
  if (a.destination == "result" && c.block.current_function >= 0) {
    const ProcedureEntry& f = c.tables.procedures[static_cast<std::size_t>(c.block.current_function)];
    if (f.result_type == kTypeString) a.destination = TextResultName(f.name.str());
  }

  const bool outermost = c.calc.calculation_size == kNoCalculation;
  if (outermost && IsWholeRecord(c, a.destination)) return CopyRecord(c, a.destination, a.written, reserved);
  // A record is no value of any other destination.
  if (IsWholeRecord(c, a.written)) ReportError(c, kErrWrongOperandType);
  if (outermost && CompileCharArrayLiteral(c, a)) return;
  if (outermost && Trim(a.destination).find_first_of("[.^@(") == std::string::npos &&
      VariableType(c, a.destination) == kTypeString)
    return CompileTextAssignment(c, a);
  if (outermost) {
    BeginOutermost(c, a, reserved);
    // A char takes a char, as in Pascal: an integer goes in through chr.
    if (VariableType(c, a.destination) == kTypeChar && !IsCharValue(c, a.written)) ReportError(c, kErrWrongOperandType);
  } else {
    if (a.char_literal) c.calc.unsigned_chars = true;
    // A nested calculation computes a real where its caller asks for one.
    c.calc.real_destination = c.calc.float_flag;
  }
  const RegisterSet registers_before = c.calc.data_registers;
  c.calc.data_registers.TakeAll(reserved);
  // The floating-point calls take their operands in d6 and d7, which hold
  // nothing from one call to the next: an index may take them without
  // keeping them.
  if (c.calc.float_flag) {
    for (int reg : {6, 7})
      if (!c.calc.data_registers.IsTaken(reg)) c.calc.spent_index_registers.Take(reg);
    c.calc.data_registers.TakeAll({6, 7});
  }

  const std::string& expr = a.expression;
  const std::string result =
      HasTopLevelOperator(c, expr, false) || !IsNumberText(c, expr) ? CompileExpression(c, expr) : expr;
  StoreResult(c, a.destination, result, outermost);
  c.writer.EmitLine("");
  if (outermost) {
    c.calc.calculation_size = kNoCalculation;
    c.calc.unsigned_chars = false;
  } else {
    // The temporaries of an index or argument are dead once it is stored;
    // only its reservations stay taken for the rest of the outer
    // calculation.
    c.calc.data_registers = registers_before;
    // Where registers ran short, those of the caller's own use (the index
    // register it takes the value from at once) are free again too.
    if (!c.making_room) c.calc.data_registers.TakeAll(reserved);
  }
}

}  // namespace

void CompileCalculation(Compilation& c, std::string_view statement, RegisterSet reserved) {
  if (c.making_room || c.calc.calculation_size != kNoCalculation) return CompileCalculationOnce(c, statement, reserved);
  // A calculation that runs out of registers is taken back and compiled
  // again making room; every other keeps the code it always had.
  const CalculationState calc = c.calc;
  const std::size_t labels_open = c.labels.open.size();
  const AsmWriter::Checkpoint start = c.writer.Hold();
  try {
    CompileCalculationOnce(c, statement, reserved);
    c.writer.Release();
    return;
  } catch (const CompileError& e) {
    if (e.number != kErrNoRegisters) {
      c.writer.Release();
      throw;
    }
  }
  c.writer.Rewind(start);
  c.writer.Release();
  c.calc = calc;
  c.labels.open.resize(labels_open);
  c.making_room = true;
  c.warnings_given = true;
  try {
    CompileCalculationOnce(c, statement, reserved);
  } catch (const CompileError&) {
    c.making_room = false;
    c.warnings_given = false;
    throw;
  }
  c.making_room = false;
  c.warnings_given = false;
}

}  // namespace vexelpas
