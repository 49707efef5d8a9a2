#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include "compiler/block.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

const std::string kEnd(kEndOfInput);

// Statements up to and including the first END_OF_INFILE.
std::vector<std::string> Statements(std::string_view source) {
  TestCompilation t(source);
  std::vector<std::string> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(t.c.reader.ReadStatement());
    if (out.back() == kEnd) break;
  }
  return out;
}

struct CutCase {
  const char* name;
  std::string source;
  std::vector<std::string> statements;
};

TEST(SourceReader, CutsStatements) {
  const CutCase kCases[] = {
      {"empty file", "", {kEnd}},
      {"comment", "{ a } x := 1;", {"x := 1;", kEnd}},
      {"nested comment", "{ { a } } y;", {"y;", kEnd}},
      {"unclosed comment", "x := 1; { unclosed\nmore;\nlines;", {"x := 1;", kEnd}},
      {"closing brace in quotes", "s := 'a } b'; { c }", {"s := 'a } b';", kEnd}},
      {"lower case outside quotes", "A := B;", {"a := b;", kEnd}},
      {"semicolon and brackets in quotes", "s := 'AB;CD'; t := ':-)';", {"s := 'AB;CD';", "t := ':-)';", kEnd}},
      {"semicolon in parentheses", "f(X; Y);", {"f(x; y);", kEnd}},
      {"then", "if a = 1 then x := 2;", {"if a = 1 then", "x := 2;", kEnd}},
      {"end after a statement", "begin x := 1 end;", {"begin", "x := 1;", "end;", kEnd}},
      {"end with a dot", "end. x;", {"end", ". x;", kEnd}},
      {"words of their own",
       "while a < b do repeat else try asm x: record",
       {"while a < b do", "repeat", "else", "try", "asm", "x: record", kEnd}},
      {"a line end joins lines", "x := 1\n+2;", {"x := 1+2;", kEnd}},
      {"a line end ends a keyword", "begin\nx := 1;\nwhile a do\nb;", {"begin", "x := 1;", "while a do", "b;", kEnd}},
      {"keyword glued to a digit", "if a = 1then x;", {"if a = 1then x;", kEnd}},
      // Whole words only: none of these is cut inside a name.
      {"downto", "for i := 10 downto 1 do", {"for i := 10 downto 1 do", kEnd}},
      {"done and double", "x := done + double;", {"x := done + double;", kEnd}},
      {"endx and trying", "endx := trying;", {"endx := trying;", kEnd}},
      {"end_macro_file", "end_macro_file;", {"end_macro_file;", kEnd}},
      {"begins, thence, asmx", "begins := thence + asmx;", {"begins := thence + asmx;", kEnd}},
      {"end of input after end", "end", {"end", kEnd}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.statements, Statements(k.source));
  }
}

// Errors of the reader, at the line they belong to. A closing brace
// outside comments and literals closes nothing: counting it took the
// statements after it into a comment ("} a := 1; { b := 2;" compiled only
// b := 2). A string literal ends on its line: one left open is an error at
// the line it began on, not the rest of the source taken into its text.
TEST(SourceReader, ReadingErrorsAtTheirLines) {
  struct ReadErrorCase {
    const char* source;
    ErrorNumber error;
    uint32_t line;
  };
  const ReadErrorCase kCases[] = {
      {"} a := 1; { b := 2;", kErrStrayBrace, 1},
      {"x := 1;\n}\ny := 2;", kErrStrayBrace, 2},
      {"{ a } }", kErrStrayBrace, 1},
      {"s := 'abc;\nx := 1;\ny := 2;", kErrOpenLiteral, 1},
      {"x := 1;\n\nwriteln('a;\nend.", kErrOpenLiteral, 3},
      {"s := 'it''s;", kErrOpenLiteral, 1},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.source);
    TestCompilation t(k.source);
    try {
      for (int i = 0; i < 10; ++i) t.c.reader.ReadStatement();
      ADD_FAILURE() << "no error";
    } catch (const CompileError& error) {
      EXPECT_EQ(k.error, error.number);
      EXPECT_EQ(k.line, error.line);
    }
  }
}

// Pascal as people write it: names in any case, tabs, every kind of
// comment, and no ";" before end, else or until.
TEST(SourceReader, ReadsPascalAsPeopleWriteIt) {
  const CutCase kCases[] = {
      {"names in brackets in any case", "P(Count, N: Integer);", {"p(count, n: integer);", kEnd}},
      {"number literals keep their case in brackets",
       "f($FF, 1E5, x1B); Y := $FF;",
       {"f($FF, 1.0E5, x1b);", "y := $ff;", kEnd}},
      {"string literals keep their text", "s := 'The End (* x *) // y';", {"s := 'The End (* x *) // y';", kEnd}},
      {"tabs are blanks", "if\ta = 1\tthen\n\tx := 2;\n\tend;", {"if a = 1 then", "x := 2;", "end;", kEnd}},
      {"a tab in a string stays", "s := 'a\tb';", {"s := 'a\tb';", kEnd}},
      {"star comment", "(* a\n b *) x := (* c *) 1;", {"x :=  1;", kEnd}},
      {"line comment", "x := 1; // a; b\ny := 2; //", {"x := 1;", "y := 2;", kEnd}},
      {"comment kinds inside each other", "{ (* } x; (* { *) y; { // } z;", {"x;", "y;", "z;", kEnd}},
      {"a blank before the semicolon", "p(3) ;\nx := 1 ;", {"p(3);", "x := 1;", kEnd}},
      {"a blank between end and its semicolon", "end ;", {"end;", kEnd}},
      {"end right after a statement",
       "begin a := 1 end else b := 2;",
       {"begin", "a := 1;", "end", "else", "b := 2;", kEnd}},
      {"else right after a statement",
       "if n = 0 then inc(n) else inc(m);",
       {"if n = 0 then", "inc(n);", "else", "inc(m);", kEnd}},
      {"end on the next line",
       "inc(a); inc(b)\nend;\nx := 1\nend. y;",
       {"inc(a);", "inc(b);", "end;", "x := 1;", "end", ". y;", kEnd}},
      {"else on the next line",
       "begin a := 1 end\nelse b := 2 end;",
       {"begin", "a := 1;", "end", "else", "b := 2;", "end;", kEnd}},
      {"until right after a statement",
       "repeat x := x + 1 until x > 3;",
       {"repeat", "x := x + 1;", "until x > 3;", kEnd}},
      {"keyword after a bracket", "if (a)then x;", {"if (a)then", "x;", kEnd}},
      {"if right before a bracket", "if(a>4)then x; elif(b);", {"if (a>4)then", "x;", "elif(b);", kEnd}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.statements, Statements(k.source));
  }
}

TEST(SourceReader, KeepsLongLinesAndStatementsWhole) {
  // Nothing of a line or a statement is dropped, however long: the stages
  // that take statements refuse what is too long for them by name.
  const std::string line = "a;" + std::string(298, 'b');
  EXPECT_EQ((std::vector<std::string>{"a;", std::string(298, 'b') + "c;", kEnd}), Statements(line + "\nc;"));
  const std::string part = std::string(200, 'c');
  EXPECT_EQ((std::vector<std::string>{part + std::string(100, 'd') + ";", "e;", kEnd}),
            Statements(part + "\n" + std::string(100, 'd') + ";e;"));
}

TEST(SourceReader, WritesLineNumberComments) {
  TestCompilation t("a;\n\nb;\nc;");
  t.c.reader.StartCompilingPass(/*line_number_comments=*/true);
  EXPECT_EQ("a;", t.c.reader.ReadStatement());
  EXPECT_EQ("b;", t.c.reader.ReadStatement());
  EXPECT_EQ(3, t.c.reader.line_number());
  EXPECT_EQ((std::vector<std::string>{"", "; Line number    1", "; Line number    2", "; Line number    3"}),
            t.Lines());
}

TEST(SourceReader, NextCharGivesZeroAtTheEndOnEveryCall) {
  TestCompilation t("ab");
  EXPECT_EQ('a', t.c.reader.NextChar());
  EXPECT_EQ('b', t.c.reader.NextChar());
  EXPECT_EQ('\0', t.c.reader.NextChar());
  EXPECT_EQ('\0', t.c.reader.NextChar());
  EXPECT_EQ(kEnd, t.c.reader.ReadStatement());
}

// A statement given back is read again whole, even when it began on an
// earlier line or held a comment, and nothing after it is lost or doubled.
TEST(SourceReader, PutBackAcrossLines) {
  TestCompilation t("x :=\n {note} 1;\ny := 2;");
  const std::string first = t.c.reader.ReadStatement();
  EXPECT_EQ("x :=  1;", first);
  t.c.reader.PutBackStatement(first);
  EXPECT_EQ("x :=  1;", t.c.reader.ReadStatement());
  EXPECT_EQ("y := 2;", t.c.reader.ReadStatement());
  EXPECT_EQ(kEnd, t.c.reader.ReadStatement());
}

TEST(SourceReader, OpenBodyTakesBeginOrGivesTheStatementBack) {
  {
    TestCompilation t("begin x := 1;");
    OpenBody(t.c, Construct::kIf);
    EXPECT_EQ(1, t.c.block.block_depth);
    EXPECT_EQ((Action{Construct::kIf, /*single=*/false}), t.c.action_stack.PopItem());
    EXPECT_EQ("x := 1;", t.c.reader.ReadStatement());
  }
  {
    TestCompilation t("x\n:= 1; y;");
    OpenBody(t.c, Construct::kIf);
    EXPECT_EQ(0, t.c.block.block_depth);
    EXPECT_EQ((Action{Construct::kIf, /*single=*/true}), t.c.action_stack.PopItem());
    EXPECT_EQ("x:= 1;", t.c.reader.ReadStatement());
    EXPECT_EQ("y;", t.c.reader.ReadStatement());
  }
}

}  // namespace
}  // namespace vexelpas
