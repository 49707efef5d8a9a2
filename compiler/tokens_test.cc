#include "compiler/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexelpas {
namespace {

// The statement cut into its tokens, each as "kind:text".
std::vector<std::string> Cut(std::string_view t) {
  static const char* const kKinds[] = {"end", "blank", "name", "number", "literal", "symbol"};
  std::vector<std::string> out;
  for (std::size_t at = 0; at < t.size();) {
    const Token k = TokenAt(t, at);
    EXPECT_EQ(at, k.begin);
    EXPECT_GT(k.end, at);
    out.push_back(std::string(kKinds[static_cast<int>(k.kind)]) + ":" + std::string(t.substr(at, k.end - at)));
    at = k.end;
  }
  return out;
}

struct CutCase {
  const char* text;
  std::vector<std::string> tokens;
};

TEST(Tokens, LiteralsNamesNumbersAndSymbols) {
  const CutCase kCases[] = {
      {"i:=ord('(')", {"name:i", "symbol::=", "name:ord", "symbol:(", "literal:'('", "symbol:)"}},
      {"s<>'it''s (' ", {"name:s", "symbol:<>", "literal:'it''s ('", "blank: "}},
      {"x1 := 1.5e-3+$fF", {"name:x1", "blank: ", "symbol::=", "blank: ", "number:1.5e-3", "symbol:+", "number:$fF"}},
      {"a[1..n]", {"name:a", "symbol:[", "number:1", "symbol:..", "name:n", "symbol:]"}},
      {"vexcon::WriteInt", {"name:vexcon", "symbol:::", "name:WriteInt"}},
      {"2e x<=y>=z", {"number:2", "name:e", "blank: ", "name:x", "symbol:<=", "name:y", "symbol:>=", "name:z"}},
      {"'open", {"literal:'open"}},  // never closed: to the end
      {"''''+''", {"literal:''''", "symbol:+", "literal:''"}},
  };
  for (const CutCase& k : kCases) EXPECT_EQ(k.tokens, Cut(k.text)) << k.text;
}

TEST(Tokens, WalksStepOverWholeLiterals) {
  const std::string_view t = "f('(', ')')";
  EXPECT_EQ(2u, StepOver(t, 1));   // the call's own "("
  EXPECT_EQ(5u, StepOver(t, 2));   // '(' at once
  EXPECT_EQ(10u, StepOver(t, 7));  // ')'
  // From the right: a closing quote leads back to its opening one.
  EXPECT_EQ(7u, TokenStartBefore(t, 10));
  EXPECT_EQ(2u, TokenStartBefore(t, 5));
  EXPECT_EQ(1u, TokenStartBefore(t, 2));
}

TEST(Tokens, WordsInsideLiteralsAreText) {
  const std::string_view t = "show('the end'); end";
  EXPECT_FALSE(InLiteral(t, 5));               // the opening quote
  EXPECT_TRUE(InLiteral(t, 10));               // "end" in the text
  EXPECT_TRUE(InLiteral(t, 13));               // the closing quote
  EXPECT_FALSE(InLiteral(t, 17));              // the statement's own end
  EXPECT_TRUE(InLiteral("x('it''s end", 10));  // never closed: to the end
}

}  // namespace
}  // namespace vexelpas
