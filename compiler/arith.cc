/*
 * Turns one binary operation of a Pascal expression into constant text or into 68000 assembler
 * lines sent to c.writer. EmitOperation picks the path: two constants are folded at compile time,
 * integer work becomes instructions on the two operand registers, and real work becomes calls into
 * the ffp68343 library. The returned text is the folded constant or the register that received the
 * result, which may be the left or the right one, so the caller has to go on with that name. The
 * flags in c.calc.real_register record which data registers hold a real, and they are right only
 * while operations are emitted in the order they will run.
 */
#include "compiler/arith.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "compiler/compilation.h"
#include "compiler/literals.h"
#include "compiler/operand.h"

namespace vexelpas {
namespace {

// Operators that take integers only: in a float calculation EmitOperation rejects them as soon as
// one operand register holds a real.
bool IsWordOperator(std::string_view op) {
  return op == "div" || op == "mod" || op == "shl" || op == "shr" || op == "and" || op == "or" || op == "xor" ||
         op == "rol" || op == "ror";
}

// The digit of the register name is the index, so "d3" reads flag 3. Anything but a data register
// counts as not real.
bool Holds(const Compilation& c, std::string_view reg) {
  return IsDataRegister(reg) && c.calc.real_register[static_cast<std::size_t>(reg[1] - '0')];
}

// Has to follow every change of a register's kind: a flag left true would make MakeReal skip a
// conversion that is needed.
void SetHolds(Compilation& c, std::string_view reg, bool real) {
  if (IsDataRegister(reg)) c.calc.real_register[static_cast<std::size_t>(reg[1] - '0')] = real;
}

// A label of its own for a jump inside one operation: the serial advances,
// the label stack is left as it was.
std::string LocalLabel(Compilation& c, std::string_view name) {
  // A label opened and dropped at once: its name and the serial it takes.
  if (c.labels.open.size() >= kMaxOpenLabels) ReportError(c, kErrTooDeeplyNested);
  // With name "div" and serial 12 this gives "__label_div_12"; the serial keeps two uses of the
  // same name apart.
  std::string label = "__label_";
  label += name;
  label += '_';
  label += IntToStr(c.labels.serial++);
  return label;
}

// Any operator not tested falls through to ">=", so callers must pass relations only. Integers
// passed in lose nothing, as a long double holds each 32-bit value exactly.
bool Compare(std::string_view op, long double l, long double r) {
  if (op == "=") return l == r;
  if (op == "<>") return l != r;
  if (op == "<") return l < r;
  if (op == ">") return l > r;
  if (op == "<=") return l <= r;
  return l >= r;
}

// Integer text is tried first, so the warning comes only for a real constant; text that reads as
// neither gives 0.
int32_t ReadFoldOperand(Compilation& c, std::string_view text) {
  if (std::optional<int32_t> value = ReadInteger(text)) return *value;
  // A real constant outside a float calculation becomes its integer part.
  if (ReadReal(text)) {
    ReportWarning(c, kWarnFloatConverted);
    return static_cast<int32_t>(std::stol(RealToIntegerText(c, text)));
  }
  return 0;
}

// Works on unsigned copies because signed overflow is undefined in C++, while these wrap:
// 2147483647 + 1 folds to -2147483648.
std::string FoldInteger(Compilation& c, int32_t l, int32_t r, std::string_view op) {
  auto ul = static_cast<uint32_t>(l);
  auto ur = static_cast<uint32_t>(r);
  uint32_t result = 0;
  if (op == "+") {
    result = ul + ur;
  } else if (op == "-") {
    result = ul - ur;
  } else if (op == "*") {
    result = ul * ur;
  } else if (op == "/" || op == "div" || op == "mod") {
    if (r == 0) ReportError(c, kErrDivisionByZero);
    // The 64-bit quotient lets -2147483648 div -1 be computed without overflow; it wraps to
    // -2147483648 on the way back. For mod the remainder takes the sign of the left operand: -7
    // mod 3 has quotient -2, and -7 + 6 leaves -1.
    int64_t quotient = static_cast<int64_t>(l) / r;  // truncated towards zero
    if (op == "mod")
      result = static_cast<uint32_t>(static_cast<int64_t>(l) - quotient * r);
    else
      result = static_cast<uint32_t>(quotient);
  } else if (op == "shl" || op == "rol") {
    // A C++ shift by 32 or more is undefined, so only the low five bits of the count are used: 33
    // shifts by 1.
    result = ul << (ur & 31);
  } else if (op == "shr" || op == "ror") {
    // The unsigned operand makes zeros come in from the top: -1 shr 28 gives 15.
    result = ul >> (ur & 31);
  } else if (op == "and") {
    result = ul & ur;
  } else if (op == "or") {
    result = ul | ur;
  } else if (op == "xor") {
    result = ul ^ ur;
  } else {
    result = Compare(op, l, r) ? 1 : 0;
  }
  return IntToStr(static_cast<int32_t>(result));
}

std::string Fold(Compilation& c, const std::string& left, const std::string& right, std::string_view op) {
  c.writer.EmitLine("; Optimized calculation: " + left + " " + std::string(op) + " " + right);
  bool has_real = Contains(left, ".") || Contains(right, ".");
  // Two integer constants of a float calculation fold as integers (and "/"
  // as reals); a relation always gives the integer 1 or 0.
  if (c.calc.float_flag && (has_real || op == "/")) {
    // Mixed operands are fine here: each is read as a real if possible, else as an integer, so 1.5
    // + 2 needs no conversion beforehand.
    auto read = [&](const std::string& text) -> long double {
      if (std::optional<long double> value = ReadReal(text)) return *value;
      if (std::optional<int32_t> value = ReadInteger(text)) return *value;
      ReportError(c, kErrIllegalReal);
    };
    long double l = read(left);
    long double r = read(right);
    if (IsRelation(op)) return Compare(op, l, r) ? "1" : "0";
    long double result = 0;
    if (op == "+") {
      result = l + r;
    } else if (op == "-") {
      result = l - r;
    } else if (op == "*") {
      result = l * r;
    } else if (op == "/") {
      if (r == 0) ReportError(c, kErrDivisionByZero);
      result = l / r;
    } else {
      ReportError(c, kErrWrongOperators);
    }
    // No real beyond the compiler's own range reaches the text.
    if (!std::isfinite(result)) ReportError(c, kErrIllegalReal);
    // 7 / 2 in a float calculation ends here as " 3.50000000000000E+0000"; outside one it goes to
    // FoldInteger and gives 3.
    return FormatReal(result);
  }
  return FoldInteger(c, ReadFoldOperand(c, left), ReadFoldOperand(c, right), op);
}

// Leaves the product in r. The product of the two high words would start at bit 32, so it is left
// out, and the low 32 bits are the same for signed and unsigned operands. With l = $00010002 and r
// = $00030004: 2*4 = 8, then 1*4 and 2*3 are added to the high word, giving $000A0008. The two
// registers must differ.
void LongMultiply(Compilation& c, const std::string& l, const std::string& r) {
  // The low longword of l * r from three word products; l is free
  // afterwards, so it serves as scratch.
  c.writer.EmitLine("; Longint multiplication");
  // After both pushes the high and low words of r are at (sp) and 2(sp), those of l at 4(sp) and
  // 6(sp). The offsets below depend on this order.
  c.writer.EmitLine(Instr("move.l", l + ",-(sp)"));
  c.writer.EmitLine(Instr("move.l", r + ",-(sp)"));
  c.writer.EmitLine(Instr("mulu.w", "6(sp)," + r));
  c.writer.EmitLine(Instr("move.w", "4(sp)," + l));
  c.writer.EmitLine(Instr("mulu.w", "2(sp)," + l));
  // swap and clr.w together shift the partial product left by 16 bits.
  c.writer.EmitLine(Instr("swap", l));
  c.writer.EmitLine(Instr("clr.w", l));
  c.writer.EmitLine(Instr("add.l", l + "," + r));
  c.writer.EmitLine(Instr("move.w", "6(sp)," + l));
  c.writer.EmitLine(Instr("mulu.w", "(sp)," + l));
  c.writer.EmitLine(Instr("swap", l));
  c.writer.EmitLine(Instr("clr.w", l));
  c.writer.EmitLine(Instr("add.l", l + "," + r));
  c.writer.EmitLine(Instr("addq.l", "#8,sp"));
}

// Leaves the quotient in l, while r may come out negated, as its magnitude. The loop compares
// unsigned, so -2147483648, which neg leaves unchanged, still counts as 2147483648. For -7 div 2
// the loop finds 3 and the last step makes it -3.
void LongDivide(Compilation& c, const std::string& l, const std::string& r) {
  // Shift-and-subtract on the magnitudes, then the sign: the quotient is
  // truncated towards zero. Three other registers are borrowed.
  std::string temps[3];
  int n = 0;
  // Takes the lowest free registers: with l = d0 and r = d2 they are d1, d3 and d4. Only two of
  // the eight can be excluded, so three are always found.
  for (char d = '0'; d <= '7' && n < 3; ++d) {
    std::string reg = std::string("d") + d;
    if (reg != l && reg != r) temps[n++] = reg;
  }
  const std::string& rest = temps[0];
  const std::string& count = temps[1];
  const std::string& sign = temps[2];
  std::string list = temps[0] + "/" + temps[1] + "/" + temps[2];
  std::string nonzero = LocalLabel(c, "div");
  std::string positive_left = LocalLabel(c, "div");
  std::string positive_right = LocalLabel(c, "div");
  std::string step = LocalLabel(c, "div");
  std::string next = LocalLabel(c, "div");
  std::string done = LocalLabel(c, "div");
  c.writer.EmitLine("; Longint division");
  c.writer.EmitLine(Instr("movem.l", list + ",-(sp)"));
  // The exclusive or has its top bit set just when the signs differ. It must be taken before the
  // operands are made positive.
  c.writer.EmitLine(Instr("move.l", l + "," + sign));
  c.writer.EmitLine(Instr("eor.l", r + "," + sign));
  c.writer.EmitLine(Instr("tst.l", r));
  c.writer.EmitLine(Instr("bne", nonzero));
  c.writer.EmitLine(Instr("divu.w", r + "," + l));  // raises the division-by-zero exception
  c.writer.EmitLine(Label(nonzero));
  c.writer.EmitLine(Instr("tst.l", l));
  c.writer.EmitLine(Instr("bpl", positive_left));
  c.writer.EmitLine(Instr("neg.l", l));
  c.writer.EmitLine(Label(positive_left));
  c.writer.EmitLine(Instr("tst.l", r));
  c.writer.EmitLine(Instr("bpl", positive_right));
  c.writer.EmitLine(Instr("neg.l", r));
  c.writer.EmitLine(Label(positive_right));
  c.writer.EmitLine(Instr("moveq", "#0," + rest));
  // dbra runs until the counter passes zero, so 31 gives 32 passes, one for each bit of the
  // dividend.
  c.writer.EmitLine(Instr("moveq", "#31," + count));
  c.writer.EmitLine(Label(step));
  // Shifts rather than "add.l dn,dn": the line optimizer drops any
  // instruction whose two operands read the same.
  c.writer.EmitLine(Instr("lsl.l", "#1," + l));
  // Takes in the bit that lsl just pushed out of l through the X flag, so nothing that changes X
  // may come between the two.
  c.writer.EmitLine(Instr("roxl.l", "#1," + rest));
  c.writer.EmitLine(Instr("cmp.l", r + "," + rest));
  // Carry means the remainder is still below the divisor: nothing is subtracted and the quotient
  // bit stays 0. Otherwise addq sets the low bit that the shift left empty.
  c.writer.EmitLine(Instr("bcs", next));
  c.writer.EmitLine(Instr("sub.l", r + "," + rest));
  c.writer.EmitLine(Instr("addq.l", "#1," + l));
  c.writer.EmitLine(Label(next));
  c.writer.EmitLine(Instr("dbra", count + "," + step));
  c.writer.EmitLine(Instr("tst.l", sign));
  c.writer.EmitLine(Instr("bpl", done));
  c.writer.EmitLine(Instr("neg.l", l));
  c.writer.EmitLine(Label(done));
  c.writer.EmitLine(Instr("movem.l", "(sp)+," + list));
}

// Leaves 1 or 0 in r, written only at the operation's size, so the higher bits of r keep what they
// had.
void Relation(Compilation& c, const std::string& l, const std::string& r, std::string_view op, bool real) {
  const char size = c.calc.OperationSize();
  if (real) {
    c.writer.EmitLine(Instr("move.l", l + ",d6"));
    c.writer.EmitLine(Instr("move.l", r + ",d7"));
    c.writer.EmitLine(Instr("jsr", "ffp68343::fpcmp"));
  } else {
    // Compares l against r, so the branch mnemonics read in source order: "bgt" is taken when l >
    // r. The real path relies on fpcmp leaving its flags the same way round.
    c.writer.EmitLine({kInstrIndent, "cmp.", std::string_view(&size, 1), " ", r, ",", l});
  }
  std::string true_label = LocalLabel(c, "cmp");
  std::string end_label = LocalLabel(c, "cmp");
  const char* branch = op == ">"    ? "bgt"
                       : op == ">=" ? "bge"
                       : op == "<"  ? "blt"
                       : op == "<=" ? "ble"
                       : op == "<>" ? "bne"
                                    : "beq";
  // A relation in every condition: its lines go to the writer in parts.
  const std::string_view letter(&size, 1);
  // The branch has to come before clr, which overwrites the condition codes.
  c.writer.EmitLine({kInstrIndent, branch, " ", true_label});
  c.writer.EmitLine({kInstrIndent, "clr.", letter, " ", r});
  c.writer.EmitLine({kInstrIndent, "bra ", end_label});
  c.writer.EmitLine({true_label, ":"});
  c.writer.EmitLine({kInstrIndent, "move.", letter, " #1,", r});
  c.writer.EmitLine({end_label, ":"});
  // The answer is an integer even when two reals were compared.
  SetHolds(c, r, false);
}

// One instruction on the two registers: "left,right" with the result in
// right, or "right,left" (subtraction, shifts: the count first) with the
// result in left.
struct Instruction {
  std::string_view op;
  std::string_view mnemonic;
  bool into_left;
};

// Operators with no entry here (multiplication, division, mod and the relations) need more than
// one plain instruction and are handled in IntegerCode.
constexpr Instruction kInstructions[] = {
    {"+", "add", false},  {"-", "sub", true},    {"shl", "lsl", true}, {"shr", "lsr", true},  {"rol", "rol", true},
    {"ror", "ror", true}, {"and", "and", false}, {"or", "or", false},  {"xor", "eor", false},
};

// The result is in l for subtraction, shifts, rotates and division, and in r for the rest. A word
// "-" on d0 and d1 emits "sub.w d1,d0" and returns d0.
std::string IntegerCode(Compilation& c, const std::string& l, const std::string& r, std::string_view op) {
  const char size = c.calc.OperationSize();
  const bool long_size = size == 'l';
  std::string result = r;
  for (const Instruction& instruction : kInstructions) {
    if (instruction.op != op) continue;
    const std::string& from = instruction.into_left ? r : l;
    result = instruction.into_left ? l : r;
    c.writer.EmitLine({kInstrIndent, instruction.mnemonic, ".", std::string_view(&size, 1), " ", from, ",", result});
    SetHolds(c, result, false);
    return result;
  }
  if (op == "*") {
    if (long_size)
      LongMultiply(c, l, r);
    else
      c.writer.EmitLine(Instr("muls", size, l + "," + r));
  } else if (op == "/" || op == "div") {
    if (long_size) {
      LongDivide(c, l, r);
    } else {
      // divs divides all 32 bits of the register.
      c.writer.EmitLine(Instr("ext.l", l));
      // divs puts the quotient in the low word and the remainder in the high word, so only the low
      // word of l is the result.
      c.writer.EmitLine(Instr("divs", size, r + "," + l));
    }
    result = l;
  } else if (op == "mod") {
    c.writer.EmitLine("; Calling the MOD function");
    // Whole longwords are pushed below, so the upper half of each register must first be a proper
    // sign extension.
    if (!long_size) {
      c.writer.EmitLine(Instr("ext.l", l));
      c.writer.EmitLine(Instr("ext.l", r));
    }
    c.writer.EmitLine(Instr("move.l", l + ",-(sp)"));
    c.writer.EmitLine(Instr("move.l", r + ",-(sp)"));
    c.writer.EmitLine(Instr("bsr", "__pascal_mod"));
    // The remainder is read as a longword at (a4). The 68000 stores the high byte first, so its
    // low word is at offset 2 and its low byte at 3.
    if (size == 'l')
      c.writer.EmitLine(Instr("move.l", "(a4)," + r));
    else if (size == 'b')
      c.writer.EmitLine(Instr("move.b", "3(a4)," + r));
    else
      c.writer.EmitLine(Instr("move.w", "2(a4)," + r));
  } else {
    Relation(c, l, r, op, false);
  }
  SetHolds(c, result, false);
  return result;
}

// The integer in `reg` becomes a real in the same register.
void MakeReal(Compilation& c, const std::string& reg) {
  // Converting twice would take the bits of a real for an integer.
  if (Holds(c, reg)) return;
  ConvertToReal(c, reg);
  c.writer.EmitLine(Instr("move.l", "d7," + reg));
  SetHolds(c, reg, true);
}

}  // namespace

// Compare and Relation each treat one of these six as their fallback, so a new relation has to be
// added to both.
bool IsRelation(std::string_view op) {
  return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// Writes a sign or a space, 14 decimals and an exponent of at least four digits: -1234.5 becomes
// "-1.23450000000000E+0003". The value must be finite, since "inf" has no exponent for stoi to
// read; Fold checks this first.
std::string FormatReal(long double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", std::fabs(value));
  std::string text(buffer);  // "6.00000000000000e+00"
  std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  int exponent = std::stoi(text.substr(e + 1));
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return std::string(value < 0 ? "-" : " ") + mantissa + tail;
}

// Operands are constants or register names, and both registers may be overwritten. Two constants
// emit no instruction.
std::string EmitOperation(Compilation& c, std::string_view left_text, std::string_view right_text,
                          std::string_view op_text) {
  std::string op = Trim(op_text);
  std::string left(left_text);
  std::string right(right_text);
  if (IsNumber(c, left) && IsNumber(c, right)) return Fold(c, left, right, op);

  if (!c.calc.float_flag) return IntegerCode(c, left, right, op);

  // A float calculation: integers stay integers until they meet a real.
  bool real = Holds(c, left) || Holds(c, right);
  if (IsRelation(op)) {
    if (!real) return IntegerCode(c, left, right, op);
    MakeReal(c, left);
    MakeReal(c, right);
    Relation(c, left, right, op, true);
    return right;
  }
  if (IsWordOperator(op)) {
    if (real) ReportError(c, kErrWrongOperators);
    return IntegerCode(c, left, right, op);
  }
  // "/" goes on to the library even for two integers, because in a float calculation its result is
  // a real.
  if (!real && op != "/") return IntegerCode(c, left, right, op);
  MakeReal(c, left);
  MakeReal(c, right);
  c.writer.EmitLine("; Float calculation, calling the FFP68343 library");
  c.writer.EmitLine(Instr("move.l", left + ",d6"));
  c.writer.EmitLine(Instr("move.l", right + ",d7"));
  const char* routine = op == "+" ? "ffpadd" : op == "-" ? "ffpsub" : op == "*" ? "ffpmul2" : "ffpdiv";
  c.writer.EmitLine(Instr("jsr", "ffp68343::" + std::string(routine)));
  // The next operation loads d6 and d7 again: the result moves out of d7.
  c.writer.EmitLine(Instr("move.l", "d7," + right));
  SetHolds(c, right, true);
  return right;
}

}  // namespace vexelpas
