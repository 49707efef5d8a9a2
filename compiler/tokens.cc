/*
 * Splits statement text into tokens without keeping state between calls. TokenAt picks the kind
 * from the first character and leaves the end of numbers and quoted literals to two helpers. The
 * other two functions walk from the start of the text, since whether a quote opens or closes
 * depends on what precedes it.
 */
#include "compiler/tokens.h"

#include "compiler/text.h"

namespace vexelpas {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Expects a digit or "$" at `at`. After "$" it takes every name character, so "$xyz" is one number
// token too.
std::size_t NumberEnd(std::string_view t, std::size_t at) {
  std::size_t k = at + 1;
  if (t[at] == '$') {
    while (k < t.size() && IsNameChar(t[k])) ++k;
    return k;
  }
  while (k < t.size() && IsDigit(t[k])) ++k;
  // "1..5" is a range, not a real.
  if (k + 1 < t.size() && t[k] == '.' && IsDigit(t[k + 1])) {
    k += 2;
    while (k < t.size() && IsDigit(t[k])) ++k;
  }
  if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    // The exponent counts only when a digit follows; "2e x" stays the number 2 and the name e.
    if (e < t.size() && IsDigit(t[e])) {
      k = e;
      while (k < t.size() && IsDigit(t[k])) ++k;
    }
  }
  return k;
}

std::size_t LiteralEnd(std::string_view t, std::size_t at) {
  std::size_t k = at + 1;
  while (k < t.size()) {
    if (t[k] != '\'') {
      ++k;
    } else if (k + 1 < t.size() && t[k + 1] == '\'') {
      // A doubled quote is text, so both are skipped: in "''''" k goes from 1 to 3, and the quote
      // there closes the literal at 4.
      k += 2;
    } else {
      return k + 1;
    }
  }
  return k;
}

}  // namespace

Token TokenAt(std::string_view t, std::size_t at) {
  if (at >= t.size()) return {TokenKind::kEnd, t.size(), t.size()};
  const char ch = t[at];
  std::size_t k = at + 1;
  if (ch == ' ') {
    while (k < t.size() && t[k] == ' ') ++k;
    return {TokenKind::kBlank, at, k};
  }
  if (ch == '\'') return {TokenKind::kLiteral, at, LiteralEnd(t, at)};
  // Must come before the name test, because IsNameChar accepts digits as well.
  if (IsDigit(ch) || (ch == '$' && k < t.size() && IsNameChar(t[k]))) return {TokenKind::kNumber, at, NumberEnd(t, at)};
  if (IsNameChar(ch)) {
    while (k < t.size() && IsNameChar(t[k])) ++k;
    return {TokenKind::kName, at, k};
  }
  if (k < t.size()) {
    const std::string_view pair = t.substr(at, 2);
    for (std::string_view two : {":=", "<>", "<=", ">=", "..", "::"})
      if (pair == two) return {TokenKind::kSymbol, at, at + 2};
  }
  return {TokenKind::kSymbol, at, k};
}

std::size_t TokenStartBefore(std::string_view t, std::size_t end) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < end; at = TokenAt(t, at).end) start = at;
  return start;
}

bool InLiteral(std::string_view t, std::size_t at) {
  for (std::size_t k = 0; k < t.size();) {
    const Token token = TokenAt(t, k);
    // The first token that ends past `at` holds it, so the walk can stop there.
    if (at < token.end) return token.kind == TokenKind::kLiteral && at > token.begin;
    k = token.end;
  }
  return false;
}

}  // namespace vexelpas
