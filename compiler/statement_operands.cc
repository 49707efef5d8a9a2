/*
 * Sorts out the text of operands: whether it is a number, which type and size it has, how assembly
 * addresses it, and whether it is an expression still to be split. Literals are also loaded here,
 * with the move size chosen from their value or spelling. The functions work on plain text and
 * look names up in the compilation's variable tables. Malformed text ends in ReportError, which
 * doesn't return.
 */
#include "compiler/statement_operands.h"

#include <cmath>
#include <cstdlib>

#include "compiler/compilation.h"

namespace vexelpas {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsHexDigit(char ch) { return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// d0 to d7, a0 to a7 and the stack forms "(a4)", "-(a6)", "-2(a6)", "4(a5)".
bool IsDataRegister(std::string_view s) { return s.size() == 2 && s[0] == 'd' && s[1] >= '0' && s[1] <= '7'; }
bool IsAddressRegister(std::string_view s) { return s.size() == 2 && s[0] == 'a' && s[1] >= '0' && s[1] <= '7'; }
bool IsStackForm(std::string_view s) {
  // Goes on after a register below a4, so "(a0)" alone is no stack form.
  for (std::size_t at = s.find("(a"); at != std::string_view::npos; at = s.find("(a", at + 1))
    if (at + 2 < s.size() && s[at + 2] >= '4' && s[at + 2] <= '7') return true;
  return false;
}

// Cuts the index first, so "@t[3]" gives "t" and "p^[2]" gives "p".
std::string NameOf(std::string_view text) {
  std::string name = Trim(Before(text, "["));
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  if (!name.empty() && name.back() == '^') name.pop_back();
  return name;
}

}  // namespace

// Trims the caller's text in place, even when the answer is false.
bool IsNumber(Compilation& c, std::string& text) {
  text = Trim(text);
  if (text.empty()) return false;
  if (Contains(text, ".")) {
    const std::size_t dot = text.find('.');
    // A digit must stand before the point: ".5" and "-.5" are no numbers.
    if (dot == 0 || !IsDigit(text[dot - 1])) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != nullptr && *end == 0;
  }
  if (text[0] == '$') {
    for (std::size_t i = 1; i < text.size(); ++i)
      if (!IsHexDigit(text[i])) ReportError(c, 37);
    return true;
  }
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
    // Tested after every digit, so value cannot overflow however long the text is. 2147483648
    // itself passes here, because it is valid after a minus; the last line refuses it otherwise.
    if (value > 2147483648LL) return false;
  }
  return text[0] == '-' || value <= 2147483647LL;
}

char LoadLiteral(Compilation& c, std::string_view literal, std::string_view destination) {
  const std::string text(literal);
  if (Contains(text, ".") && c.calc.float_flag) {
    c.writer.EmitLine(Instr("move.l", "#" + FfpHex(text) + "," + std::string(destination)));
    return 'l';
  }
  char size = 'w';
  if (!text.empty() && text[0] == '$') {
    // Hex goes by its length, not its value: "$FFFF" is a word, "$00001" a long.
    size = text.size() <= 5 ? 'w' : 'l';
  } else {
    const long long value = std::llabs(std::atoll(text.c_str()));
    // The sign is gone by now, so -32768 is loaded as a long too.
    size = value <= 32767 ? 'w' : 'l';
  }
  c.writer.EmitLine(Instr(std::string("move.") + size, "#" + text + "," + std::string(destination)));
  return size;
}

std::string OperandAddress(Compilation& c, std::string_view text) {
  if (Contains(text, "(a")) return std::string(text);
  const std::string name = Before(text, "[");
  if (Contains("d0 d1 d2 d3 d4 d5 d6 d7 a0 a1 a2 a3 a4 a5 (a7) (a6) (a5) (a4) ", name + " ")) return name;
  // Only records from kParameterBase up are searched; a match at offset 8 gives "8(a5)", and any
  // other name is returned as written.
  for (int k = kParameterBase; k < kVariableRecords; ++k) {
    const VarRecord& v = c.tables.variables[static_cast<std::size_t>(k)];
    if (!v.name.empty() && v.name == name) return IntToStr(v.offset) + "(a5)";
  }
  return std::string(text);
}

// Registers and stack forms are recognised before the table is asked, so a variable named d0 would
// not be found.
uint8_t VariableType(Compilation& c, std::string_view text) {
  const std::string t = Trim(text);
  if (IsDataRegister(t)) return kTypeWord;
  if (IsAddressRegister(t)) return kTypeLongint;
  if (IsStackForm(t)) return kTypeWord;
  const VarRecord* v = c.tables.FindVariable(NameOf(t));
  if (v == nullptr) ReportError(c, 16);
  return v->type;
}

char SizeLetter(Compilation& c, std::string_view text) {
  switch (VariableType(c, text)) {
    case kTypeWord:
    case kTypeInteger:
    case kTypeArrayOfWord:
      return 'w';
    case kTypeLongint:
    case kTypePointer:
    case kTypeReal:
    case kTypeArrayOfLongint:
    case kTypeArrayOfReal:
      return 'l';
    case kTypeArrayOfChar:
      return 'b';
    default:
      ReportError(c, 17);
  }
}

// Reads on after the first operator so that brackets further along are still checked. "a[i+1]"
// gives false, "(a)+b" true, and a leading sign counts as an operator.
bool HasTopLevelOperator(Compilation& c, std::string_view text, bool operand_set) {
  const std::string_view set = operand_set ? "+-*/ :.><=" : "+-*/ ><=";
  std::string closers;
  bool found = false;
  for (char ch : text) {
    if (ch == '(' || ch == '[') {
      closers.push_back(ch == '(' ? ')' : ']');
    } else if (ch == ')' || ch == ']') {
      if (closers.empty() || closers.back() != ch) ReportError(c, 30);
      closers.pop_back();
    } else if (closers.empty() && set.find(ch) != std::string_view::npos) {
      found = true;
    }
  }
  if (!closers.empty()) ReportError(c, 30);
  return found;
}

std::string FfpHex(std::string_view text) {
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  // Zero has no leading mantissa bit, and the sum below would give it the exponent byte 64.
  if (value == 0) return "$00000000";
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  // The mantissa lies in [0.5, 1), so its 24 bits start with a one; further bits are cut off, not
  // rounded. For 1.0 it is 0.5 with exponent 1, which gives "$80000041".
  const uint32_t bits = static_cast<uint32_t>(std::ldexp(mantissa, 24));
  const int last = (value < 0 ? 128 : 0) + exponent + 64;
  return "$" + HexByte(static_cast<int>(bits >> 16)) + HexByte(static_cast<int>(bits >> 8)) +
         HexByte(static_cast<int>(bits)) + HexByte(last);
}

}  // namespace vexelpas
