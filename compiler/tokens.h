// Statement text read a token at a time.
//
// Every stage that walks brackets, operators or quotes reads statement text
// through here, so that they all agree on where a literal begins and ends:
// a quoted literal is one token whatever it holds ('(', 'a+b', 'it''s'),
// and no bracket, quote or operator inside it counts.
#ifndef VEXEL_COMPILER_TOKENS_H
#define VEXEL_COMPILER_TOKENS_H

#include <cstddef>
#include <string_view>

namespace vexelpas {

enum class TokenKind {
  kEnd,      // past the text
  kBlank,    // a run of blanks
  kName,     // a letter or "_", then letters, digits and "_", in any case
  kNumber,   // 12, 1.5, 1.5e-3, $ff
  kLiteral,  // 'text' with '' for a quote; an unclosed one runs to the end
  kSymbol,   // := <> <= >= .. :: or any one other character
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the token
};

// The token that begins at the 0-based position `at` of `text`.
Token TokenAt(std::string_view text, std::size_t at);

// Where a walk that follows brackets goes on after the character at `at`:
// past a whole literal when one begins there, else one character on.
inline std::size_t StepOver(std::string_view text, std::size_t at) {
  return text[at] == '\'' ? TokenAt(text, at).end : at + 1;
}

// For walks from right to left: where the token that ends just before
// `end` begins (the opening quote of a literal that closes there).
std::size_t TokenStartBefore(std::string_view text, std::size_t end);

// True when the 0-based position `at` lies inside a quoted literal, after
// its opening quote: a word there is the literal's text.
bool InLiteral(std::string_view text, std::size_t at);

}  // namespace vexelpas

#endif
