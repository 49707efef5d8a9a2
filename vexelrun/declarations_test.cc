#include "vexelrun/declarations.h"

#include <gtest/gtest.h>

namespace vexelrun {
namespace {

TEST(Declarations, ReadsEveryVarSection) {
  auto vars = ReadDeclarations(
      "program 'p';\r\nuses vexcon;\r\n"
      "var i, J: Integer; { a comment; with a semicolon }\r\n"
      "  w: word; b: byte; l: longint; p: pointer; r: real; c: char;\r\n"
      "  s: string[10]; t: string = 'a;b'; f: external = 'x.bin';\r\n"
      "  a: array[1..3,0..1] of real;\r\n"
      "  rec: record\r\n    field: integer;\r\n  end;\r\n"
      "procedure q(arg: integer);\r\nvar local: longint;\r\nbegin\r\nend;\r\n"
      "begin\r\n  x := 1;\r\nend.\r\n");
  const struct {
    const char* name;
    const char* type;
  } kWant[] = {{"i", "integer"},   {"j", "integer"}, {"w", "word"},      {"b", "byte"},
               {"l", "longint"},   {"p", "pointer"}, {"r", "real"},      {"c", "char"},
               {"s", "string"},    {"t", "string"},  {"f", "external"},  {"a", "array[1..3,0..1] of real"},
               {"rec", "record"},  {"local", "longint"}};
  for (const auto& w : kWant) {
    SCOPED_TRACE(w.name);
    auto found = vars.find(w.name);
    ASSERT_NE(vars.end(), found);
    EXPECT_EQ(w.type, TypeName(found->second));
  }
  EXPECT_EQ(std::size(kWant), vars.size());  // no fields, parameters or statements
}

TEST(Declarations, TypeWordsAsTheCompilerReadsThem) {
  const struct {
    const char* text;
    const char* type;
  } kCases[] = {
      {"unsignedword", "word"},             // a substring counts
      {"integer", "integer"},
      {"array[-2..2] of char", "array[-2..2] of char"},
      {"array[0..9] of integer", "array[0..9] of integer"},
      {"array[1..x] of integer", "?"},      // not a dimension
      {"thing", "?"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.type, TypeName(ParseTypeText(c.text)));
  }
}

}  // namespace
}  // namespace vexelrun
