/*
 * Stateless string helpers that read a view and hand back new strings, positions or flags. The
 * cutting functions all rest on a plain first-match search and report a missing pattern by a
 * return value. Keyword search has two steps: FindKeyword proposes each plain match, and
 * IsKeywordAt accepts or rejects it by the characters on either side.
 */
#include "compiler/text.h"

#include <cstdio>

namespace vexelpas {

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return std::string(TrimmedView(s)); }

std::string LastWord(std::string_view s) {
  // Trailing blanks go first; otherwise the last blank of "x := b;  " would end the text and the
  // word would be empty.
  std::string t = TrimRight(s);
  std::size_t blank = t.rfind(' ');
  return blank == std::string::npos ? t : t.substr(blank + 1);
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string IntToStr(long n) { return std::to_string(n); }

std::string HexByte(int n) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02x", n & 0xff);
  return buf;
}

std::string RepeatChar(int count, char ch) {
  // A negative count must not reach the cast, where it would become a huge size. RightAligned
  // relies on this when the digits are wider than the field.
  return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : std::string();
}

std::string RightAligned(long n, int width) {
  std::string digits = IntToStr(n);
  return RepeatChar(width - static_cast<int>(digits.size()), ' ') + digits;
}

std::size_t Pos(std::string_view s, std::string_view pattern) {
  std::size_t at = s.find(pattern);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string Before(std::string_view s, std::string_view pattern) {
  std::size_t at = s.find(pattern);
  return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

// The result is also empty when the pattern ends the text, so it does not tell whether the pattern
// was there.
std::string After(std::string_view s, std::string_view pattern) {
  std::size_t at = s.find(pattern);
  return at == std::string_view::npos ? std::string() : std::string(s.substr(at + pattern.size()));
}

std::string Between(std::string_view s, std::string_view open, std::string_view close) {
  std::size_t a = s.find(open);
  if (a == std::string_view::npos) return {};
  a += open.size();
  // Starting past the opening text lets `open` and `close` be equal: "a'b'c" with two quotes gives
  // "b".
  std::size_t b = s.find(close, a);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(a, b - a));
}

bool IsKeywordAt(std::string_view s, std::size_t at, std::string_view keyword) {
  // `at` may equal the size of `s`, which gives false; beyond it substr throws.
  if (keyword.empty() || s.substr(at, keyword.size()) != keyword) return false;
  if (IsNameChar(keyword.front()) && at > 0 && IsNameChar(s[at - 1])) return false;
  const std::size_t end = at + keyword.size();
  return !(IsNameChar(keyword.back()) && end < s.size() && IsNameChar(s[end]));
}

std::size_t FindKeyword(std::string_view s, std::string_view keyword) {
  if (keyword.empty()) return 0;
  // A rejected match moves the search on by one character: in "entry := 1; try" index 2 fails and
  // index 12 gives 13.
  for (std::size_t at = s.find(keyword); at != std::string_view::npos; at = s.find(keyword, at + 1))
    if (IsKeywordAt(s, at, keyword)) return at + 1;
  return 0;
}

bool HasKeyword(std::string_view s, std::string_view keyword) { return FindKeyword(s, keyword) != 0; }

// `*value` is written only on success, so a caller's earlier value survives a false return.
bool ParseDecimal(std::string_view s, long* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == s.size()) return false;
  long n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // Tested before multiplying, so the largest result is 1000000009, which fits a 32-bit long.
    if (n > 100000000L) return false;  // far beyond any bound or capacity
    n = n * 10 + (s[i] - '0');
  }
  *value = negative ? -n : n;
  return true;
}

}  // namespace vexelpas
