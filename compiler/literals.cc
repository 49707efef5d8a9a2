/*
 * Recognises numeric literals and turns them into the immediate operands of move instructions.
 * ReadInteger and ReadReal accept a text only as a whole, and the number tests, the size choice
 * and the conversions build on them. LoadLiteral joins these parts: a text with a point becomes a
 * floating-point pattern inside a float calculation, and elsewhere an integer whose size then
 * picks the move.
 */
#include "compiler/literals.h"

#include <cmath>
#include <cstdlib>

#include "compiler/compilation.h"

namespace vexelpas {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ReadInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] == '$') {
    // A lone "$" reads as 0. At most eight digits may follow, so the 32-bit sum below cannot
    // overflow.
    if (text.size() == 1 || text.size() > 9) return text.size() == 1 ? std::optional<int32_t>(0) : std::nullopt;
    uint32_t n = 0;
    for (char ch : text.substr(1)) {
      int digit = HexDigitValue(ch);
      if (digit < 0) return std::nullopt;
      n = n * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(n);
  }
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    n = n * 10 + (text[i] - '0');
    // The loop lets 2147483648 pass because it is valid after a minus sign; the test after the
    // negation refuses it when positive. Stopping here also keeps a long run of digits from
    // overflowing n.
    if (n > 2147483648LL) return std::nullopt;
  }
  if (negative) n = -n;
  if (n > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(n);
}

std::optional<long double> ReadReal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  // A digit must come before the point, while none is needed after it: ".5" is refused and "1."
  // accepted.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsDigit(text[i]);) ++i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // The scan only checks the form; strtold rounds the digits correctly.
  std::string copy(text);
  return std::strtold(copy.c_str(), nullptr);
}

bool IsNumber(Compilation& c, std::string& text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) text = Trim(text);
  return IsNumberText(c, text);
}

bool IsNumberText(Compilation& c, std::string_view text) {
  text = TrimmedView(text);
  // Only a text with a point is tried as a real, so "2e3" is no number here although ReadReal
  // would take it.
  std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) return dot > 0 && IsDigit(text[dot - 1]) && ReadReal(text).has_value();
  if (!text.empty() && text[0] == '$') {
    for (std::size_t i = 1; i < text.size(); ++i)
      if (HexDigitValue(text[i]) < 0) ReportError(c, kErrNumberSystem);
    return true;
  }
  return ReadInteger(text).has_value();
}

char IntegerLiteralSize(std::string_view literal) {
  if (!literal.empty() && literal[0] == '$') return literal.size() <= 5 ? 'w' : 'l';
  std::optional<int32_t> value = ReadInteger(literal);
  // Text that cannot be read counts as 0 and so gets a word. The lower bound makes -32768 a long.
  int64_t n = value ? *value : 0;
  return (n > 32767 || n < -32767) ? 'l' : 'w';
}

std::string RealToIntegerText(Compilation& c, std::string_view real_text) {
  long double value = ReadReal(Trim(real_text)).value_or(0);
  // Cuts towards zero before the range test, so -1.7 gives -1 and 2147483647.9 still fits. An
  // exponent too large for the type yields infinity, which the test refuses.
  long double whole = std::trunc(value);
  if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) ReportError(c, kErrIllegalReal);
  return IntToStr(static_cast<long>(whole));
}

char LoadLiteral(Compilation& c, std::string_view literal_text, std::string_view destination) {
  std::string literal = Trim(literal_text);
  if (Contains(literal, ".")) {
    if (c.calc.float_flag) {
      c.writer.EmitLine(Instr("move.l", "#" + FfpHex(c, literal) + "," + std::string(destination)));
      return 'l';
    }
    ReportWarning(c, kWarnFloatConverted);
    // The assembler takes no real immediate; the warning promises the
    // integer.
    literal = RealToIntegerText(c, literal);
  }
  char size = IntegerLiteralSize(literal);
  c.writer.EmitLine(Instr("move", size, "#" + literal + "," + std::string(destination)));
  return size;
}

std::optional<std::string> RealToFfp(long double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return std::string("00000000");
  int e = 0;
  long double m = std::frexp(std::fabs(value), &e);  // 0.5 <= m < 1
  // With 64 added, this range becomes 0 to 127 and fills seven bits, leaving the top bit of the
  // last byte for the sign. For 1.0, m is 0.5 and e is 1: the mantissa is 800000, the last byte
  // 41, the result "80000041"; -1.0 ends in c1.
  if (e < -64 || e > 63) return std::nullopt;
  auto mantissa = static_cast<uint32_t>(std::ldexp(m, 24));  // truncated
  int last = (value < 0 ? 128 : 0) + e + 64;
  return HexByte(static_cast<int>(mantissa >> 16)) + HexByte(static_cast<int>(mantissa >> 8)) +
         HexByte(static_cast<int>(mantissa)) + HexByte(last);
}

std::string FfpHex(Compilation& c, std::string_view real_text) {
  std::string text = Trim(real_text);
  // The real form is tried first and also covers plain decimals, even those beyond 32 bits; the
  // integer form then serves "$" literals.
  long double value = 0;
  if (std::optional<long double> real = ReadReal(text))
    value = *real;
  else if (std::optional<int32_t> integer = ReadInteger(text))
    value = *integer;
  std::optional<std::string> pattern = RealToFfp(value);
  if (!pattern) ReportError(c, kErrIllegalReal);
  return "$" + *pattern;
}

}  // namespace vexelpas
