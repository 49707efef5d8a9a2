#include "compiler/operand.h"

#include "compiler/arith.h"
#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/declarations.h"
#include "compiler/expression.h"
#include "compiler/label_stack.h"
#include "compiler/literals.h"
#include "compiler/tokens.h"
#include "compiler/units.h"

namespace vexelpas {
namespace {

const VarRecord* LookUp(const Compilation& c, std::string_view name) { return c.tables.FindVariable(name); }

int SlotOf(const Compilation& c, const VarRecord* record) {
  return static_cast<int>(record - c.tables.variables.data());
}

bool IsAddressRegister(std::string_view text) {
  return text.size() == 2 && text[0] == 'a' && text[1] >= '0' && text[1] <= '7';
}

// "(a4)", "-2(a6)", "-(a6)", "4(a5)": an address form on a4 to a7, not a
// name that begins so ("abs(a6_)").
bool IsFrameForm(std::string_view text) {
  for (std::size_t p = text.find("(a"); p != std::string_view::npos; p = text.find("(a", p + 1))
    if (p + 3 < text.size() && text[p + 2] >= '4' && text[p + 2] <= '7' && text[p + 3] == ')') return true;
  return false;
}

// A text that, followed by a blank, appears in the list of registers and
// register forms (so "d0", but also "0" or "d").
bool IsRegisterName(std::string_view name) {
  static constexpr std::string_view kRegisters = "d0 d1 d2 d3 d4 d5 d6 d7 a0 a1 a2 a3 a4 a5 (a7) (a6) (a5) (a4) ";
  if (name.empty()) return false;
  for (std::size_t at = kRegisters.find(name); at != std::string_view::npos; at = kRegisters.find(name, at + 1))
    if (at + name.size() < kRegisters.size() && kRegisters[at + name.size()] == ' ') return true;
  return false;
}

// The name part of "name[index]", trimmed: a view into `text`.
std::string_view WithoutIndex(std::string_view text) { return TrimmedView(text.substr(0, text.find('['))); }

const VarRecord& FindField(Compilation& c, std::string_view record_name, std::string_view field_name) {
  int r = c.tables.FindRecord(record_name);
  if (r < 0) ReportError(c, kErrUnknownRecord);
  const RecordEntry& entry = c.tables.records[static_cast<std::size_t>(r)];
  for (int i = 0; i < entry.field_count && i < kMaxRecordFields; ++i)
    if (entry.fields[static_cast<std::size_t>(i)].name == field_name) return entry.fields[static_cast<std::size_t>(i)];
  ReportError(c, kErrUnknownRecord);
}

// `name` is no variable: a whole record is one, but of no type that a
// calculation takes (error 17); anything else is unknown (error 16).
[[noreturn]] void ReportNoVariable(Compilation& c, std::string_view name) {
  const std::string_view trimmed = TrimmedView(name);
  if (c.tables.FindRecord(trimmed) >= 0) ReportError(c, kErrWrongOperandType, "record " + std::string(trimmed));
  const std::string detail = DescribeUnknownOperand(c.calculation_text, trimmed);
  // The ";" is missing where the statement's first line ends.
  if (detail.find("';'") != std::string::npos) ReportErrorAt(c.reader.statement_line(), kErrUnknownElement, detail);
  ReportError(c, kErrUnknownElement, detail);
}

void MarkRegister(Compilation& c, std::string_view reg, bool real) {
  if (IsDataRegister(reg)) c.calc.real_register[static_cast<std::size_t>(reg[1] - '0')] = real;
}

bool HoldsReal(const Compilation& c, std::string_view reg) {
  return IsDataRegister(reg) && c.calc.real_register[static_cast<std::size_t>(reg[1] - '0')];
}

// A word value loaded into a data register of a longint or real
// calculation must fill all 32 bits: integers are sign-extended, word
// variables (0 to 65535) zero-extended.
void ExtendLoad(Compilation& c, std::string_view reg, char letter, bool unsigned_word = false) {
  if (c.calc.OperationSize() != 'l' || letter == 'l' || !IsDataRegister(reg)) return;
  if (unsigned_word)
    c.writer.EmitLine(Instr("and.l", "#$ffff," + std::string(reg)));
  else
    c.writer.EmitLine(Instr("ext.l", reg));
}

// A char's code (0 to 255) loaded into the low byte of `reg` fills the
// register's word, or its longword in a longint or real calculation.
void ZeroExtendChar(Compilation& c, std::string_view reg) {
  if (!IsDataRegister(reg)) return;
  c.writer.EmitLine(Instr("and", c.calc.OperationSize() == 'l' ? 'l' : 'w', "#$ff," + std::string(reg)));
  MarkRegister(c, reg, false);
}

// The move between `b` and the element or field that `place` addresses; a
// loaded character becomes a word.
void MoveThrough(Compilation& c, bool store, char letter, const std::string& b, const char* place, bool unsigned_word,
                 bool real) {
  if (store) {
    c.writer.EmitLine(Instr("move", letter, b + "," + place));
    return;
  }
  c.writer.EmitLine(Instr("move", letter, std::string(place) + "," + b));
  if (letter == 'b' && c.calc.unsigned_chars) return ZeroExtendChar(c, b);
  if (letter == 'b') c.writer.EmitLine(Instr("ext.w", b));
  ExtendLoad(c, b, letter, unsigned_word);
  MarkRegister(c, b, real);
}

// An index computed inside another calculation: always integer word
// arithmetic, whatever the outer calculation computes, since the result
// addresses bytes through a word register.
void IndexCalculation(Compilation& c, const std::string& statement, RegisterSet reserved) {
  CalculationState saved = c.calc;
  c.calc.calculation_size = 'w';
  c.calc.float_flag = false;
  CompileCalculation(c, statement, reserved);
  c.calc.calculation_size = saved.calculation_size;
  c.calc.float_flag = saved.float_flag;
  c.calc.real_destination = saved.real_destination;
}

// The immediate of a stored number: a real destination takes the real
// pattern, anything else the literal.
std::string StoreImmediate(Compilation& c, const std::string& number) {
  if (c.calc.float_flag) return "#" + FfpHex(c, number);
  return "#" + number;
}

// The size letter of an operand without a record field, whose type is
// `type`; errors 17.
char PlainSizeLetter(Compilation& c, std::string_view text, uint8_t type) {
  if (IsDataRegister(text) || IsFrameForm(text)) return 'w';
  if (IsAddressRegister(text)) return 'l';
  if (type == kTypeString) ReportError(c, kErrWrongOperandType, "the string " + std::string(text) + " is no number");
  char letter = TypeSizeLetter(type);
  if (letter == 0) ReportError(c, kErrWrongOperandType, std::string(text));
  return letter;
}

// A movem list of d0-d7/a0-a5 without the data register `left_out`.
std::string RegistersExcept(std::string_view left_out) {
  const int n = left_out[1] - '0';
  std::string list;
  auto range = [&list](int from, int to) {
    if (from > to) return;
    if (!list.empty()) list += "/";
    list += "d" + IntToStr(from);
    if (to > from) list += "-d" + IntToStr(to);
  };
  range(0, n - 1);
  range(n + 1, 7);
  return list + "/a0-a5";
}

// The value of `argument`, a calculation of its own in `type`, moved into
// `into`; every other register keeps its value.
void ComputeInto(Compilation& c, const std::string& argument, uint8_t type, const std::string& into) {
  const std::string saved = IsDataRegister(into) ? RegistersExcept(into) : "d0-d7/a0-a5";
  c.writer.EmitLine(Instr("movem.l", saved + ",-(a7)"));
  const CalculationState outer = c.calc;
  c.calc = CalculationState{};
  // Registers the argument reads keep their values: abs(a[3 + i] + b)
  // computed b into the register that held 3 + i.
  const std::string scratch = ComputeValue(c, argument, type, RegistersNamedIn(argument));
  c.calc = outer;
  c.writer.EmitLine(Instr("move", type == kTypeInteger ? 'w' : 'l', scratch + "," + into));
  c.writer.EmitLine(Instr("movem.l", "(a7)+," + saved));
}

// length of a string: its characters before the zero, counted into `b`.
// a0 may hold an element's address for the calculation around the call.
void CompileLength(Compilation& c, const std::string& argument, const std::string& b) {
  c.writer.EmitLine(Instr("move.l", "a0,-(a7)"));
  LoadTextAddress(c, Trim(argument));
  const std::string count = "__label_length_" + IntToStr(c.labels.serial++);
  c.writer.EmitLines({Instr("move.w", "#-1," + b), Label(count), Instr("addq.w", "#1," + b), Instr("tst.b", "(a0)+"),
                      Instr("bne", count), Instr("move.l", "(a7)+,a0")});
  // A longint or real calculation takes the word whole.
  ExtendLoad(c, b, 'w');
  MarkRegister(c, b, false);
  c.calc.last_access_size = 'w';
}

// random(n): 0 to n - 1 from the program's own generator, a 16-bit linear
// congruence whose state is the hidden word of RandomState (randomize sets
// it from the clock): the next state times n, its high word.
void CompileRandom(Compilation& c, const std::string& argument, const std::string& b) {
  const std::string state = RandomState(c);
  ComputeInto(c, Trim(argument), kTypeInteger, b);
  const std::string scratch = b == "d7" ? "d6" : "d7";
  c.writer.EmitLines({Instr("move.l", scratch + ",-(a7)"), Instr("move.w", state + "," + scratch),
                      Instr("mulu.w", "#25173," + scratch), Instr("add.w", "#13849," + scratch),
                      Instr("move.w", scratch + "," + state), Instr("mulu.w", b + "," + scratch),
                      Instr("swap", scratch), Instr("move.w", scratch + "," + b), Instr("move.l", "(a7)+," + scratch)});
  // A longint or real calculation takes the word whole.
  ExtendLoad(c, b, 'w', /*unsigned_word=*/true);
  MarkRegister(c, b, false);
  c.calc.last_access_size = 'w';
}

// integer(x), longint(x), word(x), byte(x) of an integer, longint, char or
// boolean value: computed in its own type, then taken as Pascal takes it -
// the low word with sign, the whole longword, the low word without sign,
// the low byte - and widened for a longint or real calculation around it.
void CompileCast(Compilation& c, StandardFunction function, const std::string& argument, const std::string& b) {
  const std::string a = Trim(argument);
  // An untyped pointer's target has the size the cast names: longint(p^)
  // reads a longword, integer(p^) and word(p^) a word, byte(p^) a byte.
  const VarRecord* pointer =
      a.size() > 1 && a.back() == '^' ? LookUp(c, TrimmedView(std::string_view(a).substr(0, a.size() - 1))) : nullptr;
  const bool untyped_target = pointer != nullptr && pointer->type == kTypePointer && pointer->target == kTypeUnknown;
  const uint8_t type =
      IsCharLiteral(a) || untyped_target
          ? static_cast<uint8_t>(function == StandardFunction::kToLongint ? kTypeLongint : kTypeInteger)
          : CalculationType(c, a);
  if (type == kTypeReal) ReportError(c, kErrWrongOperandType, "a real takes trunc or round, not a cast: " + a);
  if (untyped_target) {
    const char size = function == StandardFunction::kToLongint ? 'l'
                      : function == StandardFunction::kToByte  ? 'b'
                                                               : 'w';
    c.writer.EmitLine(Instr("move.l", OperandAddress(c, a.substr(0, a.size() - 1)) + ",a2"));
    if (size == 'b') c.writer.EmitLine(Instr("clr.w", b));
    c.writer.EmitLine(Instr("move", size, "(a2)," + b));
  } else if (IsCharLiteral(a)) {
    c.writer.EmitLine(Instr("move.w", "#" + IntToStr(static_cast<unsigned char>(a[1])) + "," + b));
  } else {
    ComputeInto(c, a, type, b);
  }
  const char outer = c.calc.OperationSize();
  if (function == StandardFunction::kToLongint) {
    // An integer value fills the longword with its sign, a word with zeros.
    if (type != kTypeLongint && IsWordValue(c, a)) {
      c.writer.EmitLine(Instr("and.l", "#$ffff," + b));
    } else if (type != kTypeLongint) {
      c.writer.EmitLine(Instr("ext.l", b));
    }
    c.calc.last_access_size = 'l';
  } else if (function == StandardFunction::kToInteger) {
    if (outer == 'l') c.writer.EmitLine(Instr("ext.l", b));
    c.calc.last_access_size = 'w';
  } else {
    const char* mask = function == StandardFunction::kToByte ? "#$ff," : "#$ffff,";
    c.writer.EmitLine(Instr("and", outer == 'l' ? 'l' : 'w', mask + b));
    c.calc.last_access_size = 'w';
  }
  MarkRegister(c, b, false);
}

// upcase of a char: a to z become A to Z, every other code stays.
void CompileUpcase(Compilation& c, const std::string& argument, const std::string& b) {
  const std::string a = Trim(argument);
  if (IsCharLiteral(a)) {
    c.writer.EmitLine(Instr("move.w", "#" + IntToStr(static_cast<unsigned char>(a[1])) + "," + b));
  } else {
    // chr(...) has become its code by now: any value counts as a code.
    ComputeInto(c, a, kTypeInteger, b);
    c.writer.EmitLine(Instr("and.w", "#$ff," + b));
  }
  const std::string kept = "__label_upcase_" + IntToStr(c.labels.serial++);
  c.writer.EmitLines({Instr("cmp.w", "#97," + b), Instr("blt", kept), Instr("cmp.w", "#122," + b), Instr("bgt", kept),
                      Instr("sub.w", "#32," + b), Label(kept)});
  // A longint or real calculation takes the word whole.
  ExtendLoad(c, b, 'w');
  MarkRegister(c, b, false);
  c.calc.last_access_size = 'w';
}

// The two texts of "s,'a,b'", as a call's arguments are split.
std::pair<std::string, std::string> TwoTexts(Compilation& c, const std::string& argument) {
  const std::vector<std::string> texts = SplitArguments(c, argument);
  if (texts.size() != 2) ReportError(c, kErrWrongArgument);
  return {Trim(texts[0]), Trim(texts[1])};
}

// pos(part, text): where part first begins in text, counted from 1; 0 when
// nowhere, or when part is empty.
void CompilePos(Compilation& c, const std::string& argument, const std::string& b) {
  const auto [part, text] = TwoTexts(c, argument);
  const std::string serial = IntToStr(c.labels.serial++);
  const std::string next = "__label_pos_" + serial, compare = "__label_pos_compare_" + serial,
                    none = "__label_pos_none_" + serial, done = "__label_pos_end_" + serial;
  c.writer.EmitLine(Instr("movem.l", "a0-a3,-(a7)"));
  LoadTextAddress(c, part);
  c.writer.EmitLine(Instr("move.l", "a0,a2"));
  LoadTextAddress(c, text);
  c.writer.EmitLines({Instr("move.w", "#0," + b), Instr("tst.b", "(a2)"), Instr("beq", none), Label(next),
                      Instr("tst.b", "(a0)"), Instr("beq", none), Instr("addq.w", "#1," + b), Instr("move.l", "a0,a1"),
                      Instr("move.l", "a2,a3"), Label(compare), Instr("tst.b", "(a3)"), Instr("beq", done)});
  // A text that ends first has its zero against a character: no match.
  c.writer.EmitLines({Instr("cmpm.b", "(a3)+,(a1)+"), Instr("beq", compare), Instr("addq.l", "#1,a0"),
                      Instr("bra", next), Label(none), Instr("move.w", "#0," + b), Label(done),
                      Instr("movem.l", "(a7)+,a0-a3")});
  // A longint or real calculation takes the word whole.
  ExtendLoad(c, b, 'w');
  MarkRegister(c, b, false);
  c.calc.last_access_size = 'w';
}

// Two texts ("s,'abc'") compared character by character, codes without
// sign, up to the first that differs or their common end: -1, 0 or 1 into
// `b`, so that "__textcompare(s,t) < 0" is "s < t".
void CompileTextCompare(Compilation& c, const std::string& argument, const std::string& b) {
  const auto [left, right] = TwoTexts(c, argument);
  c.writer.EmitLine(Instr("movem.l", "a0/a1,-(a7)"));
  LoadTextAddress(c, left);
  c.writer.EmitLine(Instr("move.l", "a0,a1"));
  LoadTextAddress(c, right);
  const std::string serial = IntToStr(c.labels.serial++);
  const std::string next = "__label_compare_" + serial, differ = "__label_compare_differ_" + serial,
                    above = "__label_compare_above_" + serial, done = "__label_compare_end_" + serial;
  c.writer.EmitLines({Label(next), Instr("move.b", "(a1)+," + b), Instr("cmp.b", "(a0)+," + b), Instr("bne", differ),
                      Instr("tst.b", b), Instr("bne", next), Instr("move.w", "#0," + b), Instr("bra", done),
                      Label(differ), Instr("bhi", above), Instr("move.w", "#-1," + b), Instr("bra", done), Label(above),
                      Instr("move.w", "#1," + b), Label(done), Instr("movem.l", "(a7)+,a0/a1")});
  // A longint or real calculation takes the word whole.
  ExtendLoad(c, b, 'w');
  MarkRegister(c, b, false);
  c.calc.last_access_size = 'w';
}

// abs, sqr, sqrt, sin, cos, int, frac, trunc and round of `argument` into `b`.
void CompileStandardFunction(Compilation& c, StandardFunction function, const std::string& argument,
                             const std::string& b) {
  if (!IsDataRegister(b)) ReportError(c, kErrInstructionEndsWrong);
  c.writer.EmitLine("; Standard function");
  if (function == StandardFunction::kLength) return CompileLength(c, argument, b);
  if (function == StandardFunction::kTextCompare) return CompileTextCompare(c, argument, b);
  if (function == StandardFunction::kUpcase) return CompileUpcase(c, argument, b);
  if (function == StandardFunction::kPos) return CompilePos(c, argument, b);
  if (function == StandardFunction::kRandom) return CompileRandom(c, argument, b);
  if (function == StandardFunction::kToInteger || function == StandardFunction::kToLongint ||
      function == StandardFunction::kToWord || function == StandardFunction::kToByte)
    return CompileCast(c, function, argument, b);
  if (function == StandardFunction::kAbs || function == StandardFunction::kSqr) {
    const uint8_t type = CalculationType(c, argument);
    const bool real = type == kTypeReal;
    if (real && !c.calc.float_flag) ReportError(c, kErrWrongOperandType);
    ComputeInto(c, argument, type, b);
    if (!real) ExtendLoad(c, b, type == kTypeInteger ? 'w' : 'l');
    MarkRegister(c, b, real);
    c.calc.last_access_size = type == kTypeInteger ? 'w' : 'l';
    const char size = real ? 'l' : c.calc.OperationSize();
    if (function == StandardFunction::kAbs) {
      if (real) {
        c.writer.EmitLine(Instr("bclr", "#7," + b));  // the sign bit of a real
        return;
      }
      NewLabel(c, "abs");
      c.writer.EmitLine(Instr("tst", size, b));
      c.writer.EmitLine(Instr("bpl", TopLabel(c)));
      c.writer.EmitLine(Instr("neg", size, b));
      PlaceLabel(c);
      return;
    }
    // The square is the product with a copy.
    const std::string copy = AllocDataRegister(c);
    c.writer.EmitLine(Instr("move.l", b + "," + copy));
    MarkRegister(c, copy, real);
    const std::string product = EmitOperation(c, b, copy, "*");
    if (product != b) c.writer.EmitLine(Instr("move.l", product + "," + b));
    MarkRegister(c, b, real);
    FreeDataRegister(c, copy);
    FreeDataRegister(c, product == b ? copy : product);
    return;
  }
  // The others take a real (an integer is converted) and call the
  // floating-point library, whose routines keep every register but d7.
  const char* routine = function == StandardFunction::kSqrt    ? "ffpsqrt"
                        : function == StandardFunction::kSin   ? "ffpsin"
                        : function == StandardFunction::kCos   ? "ffpcos"
                        : function == StandardFunction::kInt   ? "ffpint"
                        : function == StandardFunction::kFrac  ? "ffpfrac"
                        : function == StandardFunction::kTrunc ? "ffpfpi"
                                                               : "ffpround";
  const bool gives_real = function != StandardFunction::kTrunc && function != StandardFunction::kRound;
  const bool keep_d7 = b != "d7";
  if (keep_d7) c.writer.EmitLine(Instr("move.l", "d7,-(a7)"));
  ComputeInto(c, argument, kTypeReal, "d7");
  c.writer.EmitLine(Instr("jsr", std::string("ffp68343::") + routine));
  if (keep_d7) {
    c.writer.EmitLine(Instr("move.l", "d7," + b));
    c.writer.EmitLine(Instr("move.l", "(a7)+,d7"));
  }
  MarkRegister(c, b, gives_real);
  c.calc.last_access_size = 'l';
}

}  // namespace

char TypeSizeLetter(uint8_t type) {
  switch (type) {
    case kTypeWord:
    case kTypeInteger:
    case kTypeArrayOfWord:
      return 'w';
    case kTypeLongint:
    case kTypePointer:
    case kTypeArrayOfLongint:
    case kTypeReal:
    case kTypeArrayOfReal:
      return 'l';
    case kTypeArrayOfChar:
    case kTypeChar:
      return 'b';
    default:
      return 0;
  }
}

std::size_t FieldDot(std::string_view text) {
  int depth = 0;
  for (std::size_t k = 0; k < text.size(); k = StepOver(text, k)) {
    const char ch = text[k];
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch == '.' && depth == 0) return k;
  }
  return std::string_view::npos;
}

namespace {

// The record and field parts of `text`, split at its field's dot.
std::string_view RecordPart(std::string_view text) { return WithoutIndex(text.substr(0, FieldDot(text))); }
std::string_view FieldPart(std::string_view text) { return WithoutIndex(text.substr(FieldDot(text) + 1)); }

}  // namespace

namespace {

// A name alone (a variable, a register, a function called without
// arguments): no standard function, number, field, element or library
// symbol can be one, so none of their tests is made for it.
bool IsPlainName(std::string_view text) {
  if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || text[0] == '_')) return false;
  for (const char ch : text)
    if (!IsNameChar(ch)) return false;
  return true;
}

}  // namespace

uint8_t VariableType(Compilation& c, std::string_view text) {
  // A name alone, the commonest operand: its record says it all.
  if (IsPlainName(text) && !IsDataRegister(text) && !IsAddressRegister(text)) {
    const VarRecord* record = LookUp(c, text);
    if (!record) ReportNoVariable(c, text);
    return record->type;
  }
  std::size_t dot = FieldDot(text);
  if (dot != std::string_view::npos && !(dot + 1 < text.size() && text[dot + 1] >= '0' && text[dot + 1] <= '9'))
    return FindField(c, RecordPart(text), FieldPart(text)).type;
  if (IsDataRegister(text)) return kTypeWord;
  if (IsAddressRegister(text)) return kTypeLongint;
  if (IsFrameForm(text)) return kTypeWord;
  std::string_view name = text;
  if (!name.empty() && name[0] == '@') name.remove_prefix(1);
  if (!name.empty() && name.back() == '^') name.remove_suffix(1);
  const VarRecord* record = LookUp(c, WithoutIndex(name));
  if (!record) ReportNoVariable(c, WithoutIndex(name));
  if (name.size() < text.size() && text.back() == '^' && record->target != kTypeUnknown) return record->target;
  // A string's character is an element as a char array's is.
  if (record->type == kTypeString && Contains(name, "[")) return kTypeArrayOfChar;
  return record->type;
}

char SizeLetter(Compilation& c, std::string_view text) {
  if (!IsPlainName(text) && FieldDot(text) != std::string_view::npos) {
    uint8_t type = FindField(c, RecordPart(text), FieldPart(text)).type;
    if (type == kTypeWord || type == kTypeInteger || type == kTypeArrayOfWord) return 'w';
    if (type == kTypeLongint || type == kTypePointer || type == kTypeArrayOfLongint) return 'l';
    if (type == kTypeArrayOfChar || type == kTypeChar) return 'b';
    ReportError(c, kErrWrongOperandType);
  }
  return PlainSizeLetter(c, text, VariableType(c, text));
}

char ElementSizeLetter(Compilation& c, std::string_view name) {
  const VarRecord* record = LookUp(c, name);
  if (!record) ReportNoVariable(c, name);
  switch (record->type) {
    case kTypeArrayOfWord:
      return 'w';
    case kTypeArrayOfLongint:
    case kTypeArrayOfReal:
      return 'l';
    case kTypeArrayOfChar:
    case kTypeString:
      return 'b';
    default:
      ReportError(c, kErrUnknownElement);
  }
}

const VarRecord* AddressedParameter(const Compilation& c, std::string_view name) {
  if (!c.block.inside_procedure) return nullptr;
  const VarRecord* record = LookUp(c, TrimmedView(name));
  return record != nullptr && record->by_address && SlotOf(c, record) >= kParameterBase ? record : nullptr;
}

std::string PointerOperand(const VarRecord& parameter) {
  return IntToStr(static_cast<int16_t>(parameter.offset + (parameter.open_array ? 2 : 0))) + "(a5)";
}

std::string OperandAddress(const Compilation& c, std::string_view text) {
  if (Contains(text, "(a")) return std::string(text);
  const std::string_view name = text.substr(0, text.find('['));
  if (IsRegisterName(name)) return std::string(name);
  const VarRecord* record = LookUp(c, name);
  if (record && SlotOf(c, record) >= kParameterBase) return IntToStr(static_cast<int16_t>(record->offset)) + "(a5)";
  return std::string(text);
}

std::string OperandKind(std::string_view text) {
  auto kind = [](char letter, std::string_view rest) {
    std::string out;
    out.reserve(rest.size() + 1);
    out += letter;
    out += rest;
    return out;
  };
  if (Contains(text, "::")) return kind('L', Contains(text, "(") ? TrimmedView(text.substr(0, text.find('('))) : "");
  if (std::size_t bracket = text.find('['); bracket != std::string_view::npos)
    return kind('A', TrimmedView(text.substr(0, bracket)));
  return kind(Contains(text, "^") ? 'D' : ' ', text);
}

std::string IndexText(Compilation& c, std::string_view text, char opening) {
  std::string closers(1, opening == '(' ? ')' : ']');
  for (std::size_t i = 0; i < text.size(); i = StepOver(text, i))
    if (StepBrackets(c, closers, text[i]) && closers.empty()) return std::string(text.substr(0, i + 1));
  ReportError(c, kErrWrongBracket);
}

char LibrarySymbolSize(const SymbolDescription& description, bool constant) {
  if (constant) return 'l';
  const std::string& kept = description.result_types[0].str();
  if (!kept.empty() && (kept[0] == 'l' || kept[0] == 'r' || kept[0] == 'p' || kept[0] == 's')) return 'l';
  return 'w';
}

void ConvertToReal(Compilation& c, std::string_view reg) {
  c.writer.EmitLine("; Converting an integer to a float");
  // A partial result of a longint or real calculation is a whole longword.
  char letter = IsDataRegister(reg) ? (c.calc.OperationSize() == 'l' ? 'l' : 'w') : SizeLetter(c, reg);
  c.writer.EmitLine(Instr("move", letter, OperandAddress(c, reg) + ",d7"));
  if (letter != 'l') c.writer.EmitLine(Instr("ext.l", "d7"));
  c.writer.EmitLine(Instr("jsr", "ffp68343::ffpifp"));
}

namespace {

// One move of MoveOperand: the operand without its marks and the other side.
struct Access {
  bool store = false;
  // The operand without a leading "@" and without its "^" and what follows.
  std::string operand;
  // The register on the other side. For a store it may also be a number,
  // which becomes an immediate, or d7 once an integer is converted for a
  // real destination.
  std::string other;
  bool address_of = false;
  bool dereference = false;
  // A store of a number: the number, trimmed.
  std::string number;
  bool stores_number = false;
};

Access ReadAccess(Compilation& c, std::string_view operand, Direction direction, std::string_view other) {
  Access x;
  x.store = direction == Direction::kStore;
  x.operand = TrimmedView(operand);
  x.other = other;
  std::string& a = x.operand;
  // "|" and "~" are how a program writes a sign the parser must not split at.
  if (std::size_t p = a.find('|'); p != std::string::npos) a[p] = '+';
  if (std::size_t p = a.find('~'); p != std::string::npos) a[p] = '-';
  if (!a.empty() && a[0] == '@') {
    x.address_of = true;
    a.erase(0, 1);
  }
  // A "^" inside brackets belongs to an argument (longint(p^)), not to
  // this operand.
  int depth = 0;
  for (std::size_t p = 0; p < a.size(); p = StepOver(a, p)) {
    if (a[p] == '(' || a[p] == '[') ++depth;
    if (a[p] == ')' || a[p] == ']') --depth;
    if (a[p] != '^' || depth != 0) continue;
    x.dereference = true;
    a.erase(p);
    break;
  }
  if (x.address_of && x.dereference) ReportError(c, kErrPointerAndMemoryAccess);
  return x;
}

// A real calculation storing through an address: an integer value is
// converted first and stored from d7.
void ReadyStoredValue(Compilation& c, Access& x) {
  if (!x.store || !c.calc.float_flag || x.stores_number || HoldsReal(c, x.other) || !IsDataRegister(x.other)) return;
  ConvertToReal(c, x.other);
  x.other = "d7";
}

// A stored number becomes the immediate of the move.
void MakeImmediate(Compilation& c, Access& x) {
  if (x.stores_number) x.other = StoreImmediate(c, x.number);
}

void LoadFunctionResult(Compilation& c, const Access& x, int function) {
  if (x.address_of) ReportError(c, kErrRoutinePointer);
  if (x.store) ReportError(c, kErrIllegalPointerUse);
  const uint8_t type = CompileFunctionCall(c, function, x.operand, x.other);
  const char letter = TypeSizeLetter(type) == 'l' ? 'l' : 'w';
  c.calc.last_access_size = letter;
  ExtendLoad(c, x.other, letter, type == kTypeWord || type == kTypeChar);
  MarkRegister(c, x.other, type == kTypeReal);
}

void LoadStandardFunction(Compilation& c, const Access& x, StandardFunction function) {
  if (x.store || x.address_of) ReportError(c, kErrIllegalPointerUse);
  const std::string& a = x.operand;
  const std::size_t open = a.find('(');
  CompileStandardFunction(c, function, a.substr(open + 1, a.size() - open - 2), x.other);
}

// A number literal loaded; a real outside a float calculation becomes its
// integer part.
void LoadNumber(Compilation& c, const Access& x) {
  if (x.store || x.address_of) ReportError(c, kErrIllegalPointerUse);
  std::string a = x.operand;
  const std::string& b = x.other;
  if (Contains(a, ".")) {
    if (c.calc.float_flag) {
      c.calc.last_access_size = LoadLiteral(c, a, b);
      MarkRegister(c, b, true);
      return;
    }
    ReportWarning(c, kWarnFloatConverted);
    a = RealToIntegerText(c, a);
  }
  const char size = IntegerLiteralSize(a);
  if (!c.calc.destination_dereferenced) {
    // In parts: nearly every statement has a number in it.
    c.writer.EmitLine({" move.", std::string_view(&size, 1), " #", a, ",", b});
    if (c.calc.OperationSize() == 'l' && size == 'w') c.writer.EmitLine(Instr("ext.l", b));
  } else {
    c.writer.EmitLine(Instr("move", size, "#" + a + "," + b));
  }
  c.calc.last_access_size = size;
  MarkRegister(c, b, false);
}

// The index between the brackets of `part` ("rs[i+1]"), trimmed.
std::string IndexInside(Compilation& c, const std::string& part) {
  std::string index = IndexText(c, After(part, "["), '[');
  index.pop_back();
  return Trim(index);
}

// The registers an index calculation must leave alone: `base`, and the
// data register that holds the value a store is about to write (d0 is
// saved around the calculation where it matters). Without it
// "a[k] := a[7 - k]" and "a[i] := (n + 1)" computed the index over the
// value they were storing.
RegisterSet IndexReservation(const Access& x, RegisterSet base) {
  if (x.store && IsDataRegister(x.other) && x.other != "d0") base.Take(x.other[1] - '0');
  return base;
}

// True when data register `reg`, which an index is computed into, holds a
// value that the calculation still needs: taken, and neither the operand's
// own register nor a float calculation's reserved one.
bool KeepsIndexRegister(const Compilation& c, const Access& x, int reg) {
  const std::string name{'d', static_cast<char>('0' + reg)};
  return c.calc.data_registers.IsTaken(reg) && !c.calc.spent_index_registers.IsTaken(reg) && !c.calc.float_flag &&
         x.other != name;
}

// Adds `index`, computed into d7, to the address in a1.
void AddIndexToFieldAddress(Compilation& c, const std::string& index, const Access& x, uint16_t element_size = 0) {
  // A field inside the index is addressed in a1 too (rs[rs[1].n].v); a
  // number's point is no field.
  bool field_inside = false;
  for (std::size_t i = 0; i + 1 < index.size(); ++i)
    if (index[i] == '.' && IsNameChar(index[i + 1]) && !(index[i + 1] >= '0' && index[i + 1] <= '9'))
      field_inside = true;
  // d7 may hold a value of the calculation around the field (a divisor
  // computed first): it is kept across the index.
  const bool keep = KeepsIndexRegister(c, x, 7);
  const bool taken_before = c.calc.data_registers.IsTaken(7);
  if (keep) c.writer.EmitLine(Instr("move.l", "d7,-(a7)"));
  if (field_inside) c.writer.EmitLine(Instr("move.l", "a1,-(a7)"));
  IndexCalculation(c, "d7:=" + index + ";", IndexReservation(x, {0, 7}));
  if (field_inside) c.writer.EmitLine(Instr("move.l", "(a7)+,a1"));
  if (element_size == 0) {
    c.writer.EmitLine(Instr("adda.w", "d7,a1"));
  } else {
    // The element number times its size, without sign, in 32 bits.
    c.writer.EmitLine(Instr("mulu.w", "#" + IntToStr(element_size) + ",d7"));
    c.writer.EmitLine(Instr("adda.l", "d7,a1"));
  }
  if (keep) c.writer.EmitLine(Instr("move.l", "(a7)+,d7"));
  if (!taken_before) c.calc.spent_index_registers.Take(7);
}

// A char holds a code: chr(300) has no byte to be.
void CheckCharCode(Compilation& c, const Access& x) {
  if (!x.store || !x.stores_number) return;
  const std::optional<int32_t> code = ReadInteger(x.number);
  if (!code || *code < 0 || *code > 255) ReportError(c, kErrWrongOperandType, "no char has the code " + x.number);
}

std::string ElementNumber(Compilation& c, const VarRecord& array, std::string indexes);

// The bytes from an array field's start to its element `indexes`: the
// element number from the field's own bounds, times the element's size.
std::string FieldElementOffset(Compilation& c, const VarRecord& field, const std::string& indexes) {
  if (!IsArrayType(field.type) || field.index_formula.empty()) return indexes;
  std::string number = ElementNumber(c, field, indexes);
  if (!number.empty() && number.back() == ';') number.pop_back();
  const char size = TypeSizeLetter(field.type);
  return size == 'l' ? "4*(" + number + ")" : size == 'w' ? "2*(" + number + ")" : number;
}

// A field of a record or of an element of a record array ("rs[i].v[j]"),
// addressed in a1.
void MoveRecordField(Compilation& c, Access& x) {
  const std::size_t dot = FieldDot(x.operand);
  const std::string record_part = Trim(x.operand.substr(0, dot));
  const std::string field_part = Trim(x.operand.substr(dot + 1));
  const std::string record_name(WithoutIndex(record_part));
  if (c.tables.FindRecord(record_name) < 0) ReportError(c, kErrUnknownRecord);
  ReadyStoredValue(c, x);
  c.writer.EmitLine(Instr("lea", record_name + ",a1"));
  const VarRecord& field = FindField(c, record_name, WithoutIndex(field_part));
  const RecordEntry& entry = c.tables.records[static_cast<std::size_t>(c.tables.FindRecord(record_name))];
  if (Contains(record_part, "[") && entry.total_size > kLargestWordOffset + 1) {
    // Past 32 KB the element's bytes are counted in a longword.
    AddIndexToFieldAddress(c, IndexInside(c, record_part), x, entry.element_size);
  } else if (Contains(record_part, "[")) {
    AddIndexToFieldAddress(c, IntToStr(entry.element_size) + "*(" + IndexInside(c, record_part) + ")", x);
  }
  c.writer.EmitLine(Instr(field.accumulated_size > kLargestWordOffset ? "adda.l" : "adda.w",
                          "#" + IntToStr(field.accumulated_size) + ",a1"));
  const char size = TypeSizeLetter(field.type);
  if (size == 0) ReportError(c, kErrWrongOperandType);
  if (field.type == kTypeChar) CheckCharCode(c, x);
  if (Contains(field_part, "[")) AddIndexToFieldAddress(c, FieldElementOffset(c, field, IndexInside(c, field_part)), x);
  c.calc.last_access_size = size;
  if (x.address_of) {
    c.writer.EmitLine(Instr("move.l", "a1," + x.other));
    return;
  }
  MakeImmediate(c, x);
  MoveThrough(c, x.store, size, x.other, "(a1)", field.type == kTypeWord, false);
}

// Where the first index of `list` ends: at the first comma outside
// brackets, so that a call's arguments stay inside its index.
std::size_t IndexEnd(std::string_view list) {
  int depth = 0;
  for (std::size_t k = 0; k < list.size(); k = StepOver(list, k)) {
    const char ch = list[k];
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch == ',' && depth == 0) return k;
  }
  return std::string_view::npos;
}

// The element number of an array access: the array's index formula with
// each "%var" replaced by one index of `indexes` ("i+1,j").
std::string ElementNumber(Compilation& c, const VarRecord& array, std::string indexes) {
  indexes += ",";
  std::string formula = array.index_formula;
  std::string result;
  for (std::size_t comma = IndexEnd(indexes); comma != std::string::npos; comma = IndexEnd(indexes)) {
    // More indexes than dimensions would leave text behind the ";".
    if (!Contains(formula, "%var")) ReportError(c, kErrInstructionEndsWrong);
    result += Before(formula, "%var") + indexes.substr(0, comma);
    formula = After(formula, "%var");
    indexes = indexes.substr(comma + 1);
  }
  if (Contains(formula, "%var")) ReportError(c, kErrInstructionEndsWrong);
  return result + formula;
}

// The address of the array's first element, into a0.
void LoadArrayAddress(Compilation& c, const VarRecord& array, const std::string& name, bool store) {
  if (array.by_address && SlotOf(c, &array) >= kParameterBase) {
    // An array parameter holds the address of the caller's array.
    if (store && array.read_only) ReportError(c, kErrReadOnlyParameter);
    c.writer.EmitLine(Instr("move.l", PointerOperand(array) + ",a0"));
  } else {
    // A local array per call is addressed from the frame pointer.
    c.writer.EmitLine(Instr("lea", (SlotOf(c, &array) >= kParameterBase ? OperandAddress(c, name) : name) + ",a0"));
  }
}

// An element of the array `name`, addressed in a0 from its element number,
// computed into d6.
void MoveArrayElement(Compilation& c, Access& x, const std::string& name) {
  std::string indexes = IndexText(c, After(x.operand, "["), '[');
  indexes.pop_back();
  const VarRecord* array = LookUp(c, name);
  const bool text = array != nullptr && array->type == kTypeString;
  if (!array) ReportNoVariable(c, name);
  if (!(IsArrayType(array->type) || text)) ReportError(c, kErrUnknownElement);
  // A string's characters count from 1, as an array[1..capacity] of char.
  VarRecord characters;
  if (text) {
    characters = *array;
    characters.index_formula = "1*(%var-1);";
  }
  const std::string element = ElementNumber(c, text ? characters : *array, indexes);
  ReadyStoredValue(c, x);
  c.writer.EmitLine("; Building arrayindex!");
  if (text) {
    // A string parameter by value is the caller's text, which it takes no
    // store to; a var one is the caller's to change.
    if (x.store && Contains(OperandAddress(c, name), "(a5)") && !WritableTextParameter(c, name, /*whole=*/false))
      ReportError(c, kErrReadOnlyParameter, name);
    if (x.store || x.address_of) MarkStringWritten(c, name);
    LoadTextAddress(c, name);
  } else {
    LoadArrayAddress(c, *array, name, x.store);
  }
  // As d7 for a field: d6 may hold a value the calculation still needs.
  const bool keep = KeepsIndexRegister(c, x, 6);
  const bool taken_before = c.calc.data_registers.IsTaken(6);
  if (keep) c.writer.EmitLine(Instr("move.l", "d6,-(a7)"));
  c.writer.EmitLine(Instr("movem.l", "d0/a0,-(a7)"));
  IndexCalculation(c, "d6:=" + element, IndexReservation(x, {6}));
  c.writer.EmitLine(Instr("movem.l", "(a7)+,d0/a0"));
  const char letter = ElementSizeLetter(c, name);
  // An element beyond the first 32 KB lies past any word offset: the
  // element number, 0 to 65534, is widened and the offset counted in a
  // longword.
  const char offset = array->array_size > kLargestWordOffset + 1 ? 'l' : 'w';
  if (offset == 'l') c.writer.EmitLine(Instr("and.l", "#$ffff,d6"));
  if (letter == 'w') c.writer.EmitLine(Instr(offset == 'l' ? "lsl.l" : "lsl.w", "#1,d6"));
  if (letter == 'l') c.writer.EmitLine(Instr(offset == 'l' ? "lsl.l" : "lsl.w", "#2,d6"));
  c.writer.EmitLine(Instr("lea", offset == 'l' ? "0(a0,d6.l),a0" : "0(a0,d6.w),a0"));
  if (keep) c.writer.EmitLine(Instr("move.l", "(a7)+,d6"));
  if (!taken_before) c.calc.spent_index_registers.Take(6);
  c.calc.last_access_size = letter;
  if (x.address_of) {
    if (x.store) ReportError(c, kErrLibraryPointer);
    c.writer.EmitLine(Instr("move.l", "a0," + x.other));
    return;
  }
  MakeImmediate(c, x);
  // A string's character counts as its code, 0 to 255, as Pascal's ord
  // has it; a char array's element keeps its old sign extension alone.
  const bool unsigned_chars = c.calc.unsigned_chars;
  if (text) c.calc.unsigned_chars = true;
  MoveThrough(c, x.store, letter, x.other, "(a0)", array->unsigned_elements, array->type == kTypeArrayOfReal);
  c.calc.unsigned_chars = unsigned_chars;
}

// The value of a library function: the call moves the result from where
// the routine leaves it.
void LoadLibraryFunction(Compilation& c, const Access& x) {
  if (x.store) ReportError(c, kErrIllegalLibraryUse);
  const std::string description = CompileLibraryCall(c, x.operand, /*as_function=*/true, x.other);
  if (description.empty()) ReportError(c, kErrWrongArrayDefinition);
  const char letter = description[0] == 'w' ? 'w' : 'l';
  c.calc.last_access_size = letter;
  ExtendLoad(c, x.other, letter);
  MarkRegister(c, x.other, description[0] == 'r');
}

// "lib::v" or "lib::f(...)".
void MoveLibrarySymbol(Compilation& c, Access& x) {
  if (x.address_of) ReportError(c, kErrIllegalImport);
  if (Contains(x.operand, "(")) return LoadLibraryFunction(c, x);
  const std::string library = Trim(Before(x.operand, "::"));
  const std::string symbol = Trim(After(x.operand, "::"));
  SymbolDescription description;
  std::string text = LookUpLibrarySymbol(c, library, symbol, description);
  const bool constant = !text.empty() && text[0] == '#';
  if (constant) text.erase(0, 1);
  const char letter = LibrarySymbolSize(description, constant);
  if (x.store) {
    if (constant) ReportError(c, kErrWrongType);
    ReadyStoredValue(c, x);
    MakeImmediate(c, x);
    c.writer.EmitLine(Instr("move", letter, x.other + "," + library + "::" + text));
  } else {
    c.writer.EmitLine(Instr("move", letter, (constant ? "#" : "") + library + "::" + text + "," + x.other));
    ExtendLoad(c, x.other, letter);
    MarkRegister(c, x.other, false);
  }
  c.calc.last_access_size = letter;
}

// The target of a pointer declared to a type, addressed in a2: moved in
// the size of that type, and loaded as a value of it.
void MoveTypedTarget(Compilation& c, Access& x, const std::string& pointer, uint8_t target) {
  ReadyStoredValue(c, x);
  c.writer.EmitLine(Instr("move.l", OperandAddress(c, pointer) + ",a2"));
  const char letter = TypeSizeLetter(target);
  c.calc.last_access_size = letter;
  if (x.stores_number) {
    if (target == kTypeChar) CheckCharCode(c, x);
    x.other = StoreImmediate(c, x.number);
  }
  if (x.store) return c.writer.EmitLine(Instr("move", letter, x.other + ",(a2)"));
  if (letter == 'b' && IsDataRegister(x.other)) c.writer.EmitLine(Instr("clr.l", x.other));
  c.writer.EmitLine(Instr("move", letter, "(a2)," + x.other));
  if (letter != 'b') ExtendLoad(c, x.other, letter, target == kTypeWord);
  MarkRegister(c, x.other, target == kTypeReal);
}

// The target of `pointer`, addressed in a2. An untyped pointer's has no
// type of its own: the move takes the size of the other side.
void MovePointerTarget(Compilation& c, Access& x, const std::string& pointer) {
  const VarRecord* record = LookUp(c, pointer);
  if (record != nullptr && record->target != kTypeUnknown) return MoveTypedTarget(c, x, pointer, record->target);
  ReadyStoredValue(c, x);
  c.writer.EmitLine(Instr("move.l", OperandAddress(c, pointer) + ",a2"));
  if (x.stores_number) {
    c.calc.last_access_size = IntegerLiteralSize(x.number);
    x.other = StoreImmediate(c, x.number);
  }
  if (!c.calc.destination_dereferenced && !x.stores_number) c.calc.last_access_size = SizeLetter(c, x.other);
  const char letter = c.calc.last_access_size;
  if (x.store) {
    c.writer.EmitLine(Instr("move", letter, x.other + ",(a2)"));
  } else {
    c.writer.EmitLine(Instr("move", letter, "(a2)," + x.other));
    ExtendLoad(c, x.other, letter);
    MarkRegister(c, x.other, false);
  }
}

// "@" of a var parameter: the address it holds.
void LoadParameterAddress(Compilation& c, const Access& x, const VarRecord& parameter) {
  c.writer.EmitLine(Instr("move.l", PointerOperand(parameter) + "," + x.other));
  c.calc.last_access_size = 'l';
  MarkRegister(c, x.other, false);
}

// "@" of a plain operand, whose address form is `address`.
void LoadAddress(Compilation& c, const Access& x, const std::string& address) {
  if (x.store) ReportError(c, kErrIllegalPointerUse);
  c.writer.EmitLine(Instr("lea", address + ",a3"));
  c.writer.EmitLine(Instr("move.l", "a3," + x.other));
  c.calc.last_access_size = SizeLetter(c, x.operand);
  MarkRegister(c, x.other, false);
}

void LoadPlainOperand(Compilation& c, const Access& x, const std::string& address) {
  const std::string& a = x.operand;
  const std::string& b = x.other;
  // A plain operand holds no record field: one look-up gives its type for
  // the size letter and for the extension.
  const uint8_t type = VariableType(c, a);
  char letter = PlainSizeLetter(c, a, type);
  // Partial results are whole longwords in a longint or real calculation.
  if (IsDataRegister(a) && c.calc.OperationSize() == 'l') letter = 'l';
  c.writer.EmitLine({kInstrIndent, "move.", std::string_view(&letter, 1), " ", address, ",", b});
  if (letter == 'b') return ZeroExtendChar(c, b);
  if (!IsDataRegister(a)) {
    ExtendLoad(c, b, letter, type == kTypeWord && !IsFrameForm(a) && !IsAddressRegister(a));
    MarkRegister(c, b, type == kTypeReal);
  } else {
    MarkRegister(c, b, HoldsReal(c, a));
  }
}

void StorePlainOperand(Compilation& c, const Access& x, const std::string& address) {
  const std::string& b = x.other;
  if (c.calc.float_flag) {
    if (x.stores_number) {
      c.writer.EmitLine(Instr("move.l", "#" + FfpHex(c, x.number) + "," + address));
    } else if (HoldsReal(c, b) || !IsDataRegister(b)) {
      c.writer.EmitLine(Instr("move.l", OperandAddress(c, b) + "," + address));
    } else {
      ConvertToReal(c, b);
      c.writer.EmitLine(Instr("move.l", "d7," + address));
    }
    c.calc.last_access_size = 'l';
    return;
  }
  const char letter = SizeLetter(c, x.operand);
  if (letter == 'b') CheckCharCode(c, x);
  if (x.stores_number)
    c.writer.EmitLine({" move.", std::string_view(&letter, 1), " #", x.number, ",", address});
  else
    c.writer.EmitLine({kInstrIndent, "move.", std::string_view(&letter, 1), " ", b, ",", address});
  c.calc.last_access_size = letter;
}

// A variable, a register or an address form. A var parameter stands for
// the variable whose address it holds.
void MovePlainOperand(Compilation& c, const Access& x) {
  std::string address = OperandAddress(c, x.operand);
  // Only a parameter ("offset(a5)") passes an address or is read-only.
  const VarRecord* parameter =
      c.block.inside_procedure && address.size() > 4 && address.compare(address.size() - 4, 4, "(a5)") == 0
          ? LookUp(c, x.operand)
          : nullptr;
  if (parameter != nullptr && parameter->by_address) {
    if (IsArrayType(parameter->type)) ReportError(c, kErrUnknownElement);
    if (x.address_of) return LoadParameterAddress(c, x, *parameter);
    if (x.store && parameter->read_only) ReportError(c, kErrReadOnlyParameter);
    c.writer.EmitLine(Instr("move.l", PointerOperand(*parameter) + ",a2"));
    address = "(a2)";
  } else if (x.store && parameter != nullptr && parameter->read_only) {
    ReportError(c, kErrReadOnlyParameter);
  }
  if (x.address_of) return LoadAddress(c, x, address);
  if (x.store) return StorePlainOperand(c, x, address);
  LoadPlainOperand(c, x, address);
}

}  // namespace

namespace {

// A whole record or an element of a record array ("p", "ps[i + 1]"): its
// entry, with what stands between its brackets in `index` (empty for
// none); null for anything else. A variable of the name hides the record.
const RecordEntry* WholeRecordEntry(Compilation& c, std::string_view text, std::string* index) {
  text = TrimmedView(text);
  const std::size_t bracket = text.find('[');
  const std::string_view name = TrimmedView(text.substr(0, bracket));
  if (name.empty()) return nullptr;
  // Most programs have few records: that look-up first.
  const int r = c.tables.FindRecord(name);
  if (r < 0 || LookUp(c, name) != nullptr) return nullptr;
  for (char ch : name)
    if (!IsNameChar(ch)) return nullptr;
  index->clear();
  if (bracket != std::string_view::npos) {
    const std::string group = IndexText(c, text.substr(bracket + 1), '[');
    // "ps[i].x" and "ps[i] + 1" are more than an element.
    if (bracket + 1 + group.size() != text.size()) return nullptr;
    *index = Trim(group.substr(0, group.size() - 1));
  }
  return &c.tables.records[static_cast<std::size_t>(r)];
}

}  // namespace

bool IsWholeRecord(Compilation& c, std::string_view text) {
  std::string index;
  return WholeRecordEntry(c, text, &index) != nullptr;
}

void CopyRecord(Compilation& c, std::string_view destination, std::string_view source, RegisterSet reserved) {
  std::string to_index, from_index;
  const RecordEntry* to = WholeRecordEntry(c, destination, &to_index);
  const RecordEntry* from = WholeRecordEntry(c, source, &from_index);
  if (to == nullptr || from == nullptr || !(to->type == from->type)) ReportError(c, kErrWrongOperandType);
  // An array of records is copied by its elements, and a record is none.
  if (to->array == to_index.empty() || from->array == from_index.empty()) ReportError(c, kErrWrongOperandType);
  c.writer.EmitLine("");
  c.writer.EmitLine("; Record copied");
  c.calc.data_registers = reserved;
  c.calc.spent_index_registers = {};
  reserved.Take(7);
  // Both indexes are computed before either address is taken, since their
  // calculations may address elements and fields through a0 and a1.
  auto offset_into_d7 = [&c, reserved](const RecordEntry& entry, const std::string& index) {
    IndexCalculation(c, "d7:=" + IntToStr(entry.element_size) + "*(" + index + ");", reserved);
  };
  if (!to_index.empty()) {
    offset_into_d7(*to, to_index);
    c.writer.EmitLine(Instr("move.w", "d7,-(a7)"));
  }
  if (!from_index.empty()) offset_into_d7(*from, from_index);
  c.writer.EmitLine(Instr("lea", from->name.str() + ",a0"));
  if (!from_index.empty()) c.writer.EmitLine(Instr("adda.w", "d7,a0"));
  c.writer.EmitLine(Instr("lea", to->name.str() + ",a1"));
  if (!to_index.empty()) c.writer.EmitLine(Instr("adda.w", "(a7)+,a1"));
  if (to->element_size == 0) return;
  // Byte by byte: a record of chars may lie at an odd address.
  const std::string copy = "__label_record_" + IntToStr(c.labels.serial++);
  c.writer.EmitLine(Instr("move.w", "#" + IntToStr(to->element_size - 1) + ",d0"));
  c.writer.EmitLine(Label(copy));
  c.writer.EmitLine(Instr("move.b", "(a0)+,(a1)+"));
  c.writer.EmitLine(Instr("dbra", "d0," + copy));
  c.writer.EmitLine("");
}

void MoveOperand(Compilation& c, std::string_view operand, Direction direction, std::string_view other) {
  Access x = ReadAccess(c, operand, direction, other);
  if (!x.dereference && IsPlainName(x.operand)) {
    if (const int function = CalledFunction(c, x.operand); function >= 0) return LoadFunctionResult(c, x, function);
    if (x.store) {
      x.number = x.other;
      x.stores_number = IsNumber(c, x.number);
    }
    return MovePlainOperand(c, x);
  }
  if (!x.dereference) {
    if (const int function = CalledFunction(c, x.operand); function >= 0) return LoadFunctionResult(c, x, function);
    if (const StandardFunction function = CalledStandardFunction(c, x.operand); function != StandardFunction::kNone)
      return LoadStandardFunction(c, x, function);
  }
  if (IsNumberText(c, x.operand)) return LoadNumber(c, x);
  if (x.store) {
    x.number = x.other;
    x.stores_number = IsNumber(c, x.number);
  }
  // A "." among a library function's arguments ("lib::f(x, 0.5)") makes no
  // record field.
  const bool library_call =
      Contains(x.operand, "::") && Before(x.operand, "::").find_first_of("[.(") == std::string::npos;
  if (FieldDot(x.operand) != std::string::npos && !library_call) return MoveRecordField(c, x);
  std::string kind = OperandKind(x.operand);
  if (x.dereference) kind = "D" + Trim(kind);
  switch (kind[0]) {
    case 'A':
      return MoveArrayElement(c, x, kind.substr(1));
    case 'L':
      return MoveLibrarySymbol(c, x);
    case 'D':
      return MovePointerTarget(c, x, kind.substr(1));
    default:
      return MovePlainOperand(c, x);
  }
}

}  // namespace vexelpas
