// Text helpers shared by every stage of the compiler.
//
// Positions are 1-based as in the compiler's statement handling: Pos returns
// 0 when the pattern is absent. Only the blank (code 32) counts as a blank; a
// tab is an ordinary character.
#ifndef VEXEL_COMPILER_TEXT_H
#define VEXEL_COMPILER_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace vexelpas {

std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string Trim(std::string_view s);
// Trim without a copy: the part of `s` itself. Inline, as nearly every
// operand passes through it.
inline std::string_view TrimmedView(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size() && s[first] == ' ') ++first;
  std::size_t end = s.size();
  while (end > first && s[end - 1] == ' ') --end;
  return s.substr(first, end - first);
}
// The characters of TrimRight(s) after its last blank; all of it without one.
std::string LastWord(std::string_view s);
// Letters a to z in upper case, as in DOS file names and the compiler's
// names alike.
using dos::UpperCase;
std::string LowerCase(std::string_view s);
std::string IntToStr(long n);
// Two lower-case hexadecimal digits of the low byte of n ("0a", "ff").
std::string HexByte(int n);
// `count` copies of `ch`; empty when count <= 0.
std::string RepeatChar(int count, char ch);
// n in decimal, padded with blanks on the left to `width` places.
std::string RightAligned(long n, int width);

// 1-based position of the first occurrence of `pattern` in `s`, 0 if none.
std::size_t Pos(std::string_view s, std::string_view pattern);
inline bool Contains(std::string_view s, std::string_view pattern) { return s.find(pattern) != std::string_view::npos; }
// Text before the first occurrence of `pattern` (all of `s` if absent).
std::string Before(std::string_view s, std::string_view pattern);
// Text after the first occurrence of `pattern` (empty if absent).
std::string After(std::string_view s, std::string_view pattern);
// Text between the first `open` and the first `close` after it (empty if
// either is absent).
std::string Between(std::string_view s, std::string_view open, std::string_view close);

// A character that can be part of a name: letter, digit or "_".
inline bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// 1-based position of the first occurrence of a keyword as a word of its own.
// Where the keyword's text begins with a name character, the character before
// the match must not be one; where it ends with one, the character after the
// match must not be one. So "try" is not found in "entry", "end" not in
// "endx" or "legend", while ":=" and "procedure " match as plain text on the
// side without a letter. 0 if none.
std::size_t FindKeyword(std::string_view s, std::string_view keyword);
// True when a non-empty `keyword` stands at the 0-based position `at` of `s`
// as FindKeyword would find it there.
bool IsKeywordAt(std::string_view s, std::size_t at, std::string_view keyword);
bool HasKeyword(std::string_view s, std::string_view keyword);

// Decimal number with an optional leading "-"; false for anything else.
bool ParseDecimal(std::string_view s, long* value);

}  // namespace vexelpas

#endif
