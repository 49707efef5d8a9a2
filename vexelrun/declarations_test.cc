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
      "  a: array[1..3,0..1] of real; // a comment; to the line's end\r\n"
      "\tv: array [1..2] of word; (* a comment; in stars *)\r\n"
      "  rec: record\r\n    field: integer;\r\n  end;\r\n"
      "procedure q(arg: integer);\r\nvar local: longint;\r\nbegin\r\nend;\r\n"
      "begin\r\n  x := 1;\r\nend.\r\n");
  const struct {
    const char* name;
    const char* type;
  } kWant[] = {{"i", "integer"},
               {"j", "integer"},
               {"w", "word"},
               {"b", "byte"},
               {"l", "longint"},
               {"p", "pointer"},
               {"r", "real"},
               {"c", "char"},
               {"s", "string"},
               {"t", "string"},
               {"f", "external"},
               {"a", "array[1..3,0..1] of real"},
               {"v", "array[1..2] of word"},
               {"rec", "record"},
               {"local", "longint"}};
  for (const auto& w : kWant) {
    SCOPED_TRACE(w.name);
    auto found = vars.find(w.name);
    ASSERT_NE(vars.end(), found);
    EXPECT_EQ(w.type, TypeName(found->second));
  }
  EXPECT_EQ(std::size(kWant), vars.size());  // no fields, parameters or statements
}

TEST(Declarations, RecordFieldsLieWhereTheCompilerPutsThem) {
  auto vars = ReadDeclarations(
      "var r: record\r\n  x, y: integer;\r\n  a: array[1..3] of char;\r\n  z: real;\r\nend;\r\n"
      "  rs: array[2] of record\r\n  f: longint;\r\nend;\r\n  after: integer;\r\nbegin\r\nend.\r\n");
  const PascalType& r = vars.at("r");
  ASSERT_EQ(4u, r.fields.size());
  const struct {
    const char* name;
    uint32_t offset;
  } kWant[] = {{"x", 0}, {"y", 4}, {"a", 6}, {"z", 9}};  // x has the room of x and y
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(kWant[i].name, r.fields[i].name);
    EXPECT_EQ(kWant[i].offset, r.fields[i].offset);
  }
  EXPECT_EQ(13u, r.record_size);
  EXPECT_EQ("record", TypeName(r));
  const PascalType& rs = vars.at("rs");
  EXPECT_EQ(4u, rs.record_size);
  EXPECT_EQ(12u, StorageBytes(rs));
  EXPECT_EQ("array[0..2] of record", TypeName(rs));
  EXPECT_EQ(1u, vars.count("after"));
  EXPECT_EQ(0u, vars.count("f"));
}

TEST(Declarations, TypeWordsAsTheCompilerReadsThem) {
  const struct {
    const char* text;
    const char* type;
  } kCases[] = {
      {"unsignedword", "word"},  // a substring counts
      {"integer", "integer"},
      {"array[-2..2] of char", "array[-2..2] of char"},
      {"array[0..9] of integer", "array[0..9] of integer"},
      {"array[1..x] of integer", "?"},  // not a dimension
      {"thing", "?"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.type, TypeName(ParseTypeText(c.text)));
  }
}

}  // namespace
}  // namespace vexelrun
