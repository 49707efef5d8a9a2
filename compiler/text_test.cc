/*
 * Checks the text helpers against fixed results, then runs a table of statements through
 * FindKeyword. The table holds near misses beside true matches, so loosening or tightening the
 * word-boundary test makes a row fail.
 */
#include "compiler/text.h"

#include <gtest/gtest.h>

namespace vexelpas {
namespace {

TEST(Text, Helpers) {
  EXPECT_EQ("a b ", TrimLeft("  a b "));
  EXPECT_EQ("", TrimLeft("   "));
  EXPECT_EQ("  a b", TrimRight("  a b  "));
  EXPECT_EQ("a\tb", Trim(" a\tb "));  // a tab is no blank
  EXPECT_EQ("b;", LastWord("x := b;  "));
  EXPECT_EQ("begin", LastWord("begin"));
  EXPECT_EQ("ABC1_X", UpperCase("abC1_x"));
  EXPECT_EQ("-12", IntToStr(-12));
  EXPECT_EQ("0a", HexByte(10));
  // Bits above the low byte are dropped: 0x1ff keeps ff.
  EXPECT_EQ("ff", HexByte(0x1ff));
  EXPECT_EQ("", RepeatChar(-1, '*'));
  EXPECT_EQ("***", RepeatChar(3, '*'));
  EXPECT_EQ("   3", RightAligned(3, 4));
  // A number wider than the field is kept whole, not cut.
  EXPECT_EQ("12345", RightAligned(12345, 4));
  EXPECT_EQ(3u, Pos("abcabc", "ca"));
  EXPECT_EQ(0u, Pos("abc", "x"));
}

struct KeywordCase {
  const char* statement;
  const char* keyword;
  // The expected 1-based position; 0 where the keyword must not be found.
  std::size_t position;
};

TEST(Text, FindKeywordMatchesWholeWordsOnly) {
  // A keyword that ends in a blank is checked on its left side only: "procedure " fails in
  // "myprocedure x;" because of the "y" before it.
  const KeywordCase kCases[] = {
      {"entry := 1;", "try", 0},
      {"country := 0;", "try", 0},
      {"try", "try", 1},
      {"x := legend;", "end", 0},
      {"endx := 1;", "end", 0},
      {"end;", "end", 1},
      {"end", "end", 1},
      {"x := a_end;", "end", 0},
      {"x := f(1);", ":=", 3},
      {"lib::f(1);", "::", 4},
      {"x:=f(1);", ":=", 2},
      {"writeln(A);", ");", 10},
      {"procedure p();", "procedure ", 1},
      {"myprocedure x;", "procedure ", 0},
      {"if a = b then", "if ", 1},
      {"elif a", "if ", 0},
      {"var a: integer;", "var ", 1},
      {"myvar x;", "var ", 0},
      {"while a < b do", "while", 1},
      {"whilex := 1;", "while", 0},
      {"mystring: integer;", "string", 0},
      {"s: string[5];", "string", 4},
      {"s:string='x';", "string", 3},
      {"entry := 1; try", "try", 13},
  };
  for (const auto& k : kCases) {
    // All rows share one expectation, so the trace names the row that failed.
    SCOPED_TRACE(std::string(k.statement) + " / " + k.keyword);
    EXPECT_EQ(k.position, FindKeyword(k.statement, k.keyword));
  }
}

}  // namespace
}  // namespace vexelpas
