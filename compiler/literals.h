// Numeric literals: decimal and "$" hexadecimal integers and real numbers,
// and the fast floating-point bit pattern that real constants get in
// generated code.
#ifndef VEXEL_COMPILER_LITERALS_H
#define VEXEL_COMPILER_LITERALS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;

// Trims `text` in place and tells whether it is a numeric literal: "5",
// "-5", "+5", "$1F", "$", "1.5", "2.0e3". A "$" literal with a character that
// is not a hexadecimal digit stops the compilation with error 37.
bool IsNumber(Compilation& c, std::string& text);
// The same test on a copy, for callers that keep their text.
bool IsNumberText(Compilation& c, std::string_view text);

// Reads a decimal or "$" integer literal as a 32-bit value ("$ffffffff" is
// -1); nothing for anything else.
std::optional<int32_t> ReadInteger(std::string_view text);
// Reads a real literal (optional sign, digits, ".", digits, exponent);
// nothing for anything else.
std::optional<long double> ReadReal(std::string_view text);

// 'w' or 'l': the size with which an integer literal is moved. A "$"
// literal is a word up to four digits; a decimal one up to 32767.
char IntegerLiteralSize(std::string_view literal);

// Writes the move of a literal into `destination` and returns its size
// letter. A real literal outside a float calculation warns (3) and is moved
// as its integer part.
char LoadLiteral(Compilation& c, std::string_view literal, std::string_view destination);

// "$" + the 8 hexadecimal digits of the real's fast floating-point pattern;
// text that is no real counts as 0. A magnitude outside the format stops
// the compilation with error 46.
std::string FfpHex(Compilation& c, std::string_view real_text);

// The 8 lower-case hexadecimal digits of the value's pattern, the mantissa
// truncated to 24 bits; nothing when the magnitude lies outside the format
// (below 2^-65 or from 2^63 on).
std::optional<std::string> RealToFfp(long double value);

// The integer that a real literal becomes outside a float calculation:
// its integer part, as decimal text. Error 46 beyond 32 bits.
std::string RealToIntegerText(Compilation& c, std::string_view real_text);

}  // namespace vexelpas

#endif
