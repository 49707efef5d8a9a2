// The types of a program's variables as the report takes them: from the
// table that the kit's compiler writes for the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "compiler/safe_names.h"
#include "tests/test_support.h"
#include "vexelrun/pascal_type.h"
#include "vexelrun/variable_table.h"

namespace vexelrun {
namespace {

// The variables of `source`, a whole program or declarations alone, by
// Pascal name; none when the compiler refuses the program.
std::map<std::string, PascalType> ReadDeclarations(const std::string& source) {
  vexel_test::ScratchFolder folder;
  const std::string program =
      source.rfind("program", 0) == 0 ? source : "program 'p';\r\nuses vexcon;\r\n" + source + "\r\nbegin\r\nend.\r\n";
  vexel_test::WriteText(folder.path() / "p.pas", program);
  const std::string kit = vexel_test::KitDir();
  const std::string command =
      "cd '" + folder.path().string() + "' && VEXELPAS='" + kit + "' '" + kit + "/BIN/vexelpas' p >/dev/null 2>&1";
  std::map<std::string, PascalType> by_label, by_name;
  if (std::system(command.c_str()) != 0) return by_name;
  EXPECT_TRUE(ReadVariableTable(vexel_test::ReadText(folder.path() / "p.vtab"), by_label));
  for (auto& [label, type] : by_label) by_name.emplace(vexelpas::PascalNameOfLabel(label), std::move(type));
  return by_name;
}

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
      "begin\r\n  i := 1;\r\nend.\r\n");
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
  } kWant[] = {{"x", 0}, {"y", 4}, {"a", 6}, {"z", 10}};  // x has the room of x and y; z even
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(kWant[i].name, r.fields[i].name);
    EXPECT_EQ(kWant[i].offset, r.fields[i].offset);
  }
  EXPECT_EQ(14u, r.record_size);
  EXPECT_EQ("record", TypeName(r));
  const PascalType& rs = vars.at("rs");
  EXPECT_EQ(4u, rs.record_size);
  EXPECT_EQ(12u, StorageBytes(rs));
  EXPECT_EQ("array[0..2] of record", TypeName(rs));
  EXPECT_EQ(1u, vars.count("after"));
  EXPECT_EQ(0u, vars.count("f"));
}

// Each source declares `name`, which must get `type`; "?" where the reader
// cannot work the type out, so that the report shows the storage's bytes.
TEST(Declarations, TypesOfConstTypeAndVarSections) {
  const struct {
    const char* source;
    const char* name;
    const char* type;
  } kCases[] = {
      // Bounds of constants and constant expressions.
      {"const n = 3; m = n + 1;\r\nvar r: array[1..m] of longint;", "r", "array[1..4] of longint"},
      {"const n = 10; var a: array[0..(n div 3) * 2 - 1, 1..n mod 4] of word;", "a", "array[0..5,1..2] of word"},
      {"const lo = -2; var a: array[lo..lo + 4] of char;", "a", "array[-2..2] of char"},
      {"const n = $10; var a: array[1..n] of integer;", "a", "array[1..16] of integer"},
      {"const n = 3; var t: array[1..n] of integer = (7, 8, 9);", "t", "array[1..3] of integer"},
      // Enumerations: their names are constants, their type an index type.
      {"type color = (red, green, blue);\r\nvar c: color;", "c", "color"},
      {"type color = (red, green, blue); var b: array[color] of boolean;", "b", "array[red..blue] of boolean"},
      {"type color = (red, green, blue); var g: array[green..blue] of color;", "g", "array[green..blue] of color"},
      {"type color = (red, green, blue); const last = blue; var n: array[red..last] of integer;", "n",
       "array[red..blue] of integer"},
      {"type color = (red, green, blue); var n: array[0..blue] of integer;", "n", "array[0..2] of integer"},
      {"type color = (red, green, blue); warm = red..green; var w: warm; a: array[warm] of real;", "a",
       "array[red..green] of real"},
      {"type color = (red, green, blue); warm = red..green; var w: warm;", "w", "color"},
      // Subranges are integers (longints beyond them), other index types too.
      {"type digit = 0..9; var d: digit;", "d", "integer"},
      {"type big = 0..100000; var b: big;", "b", "longint"},
      {"type digit = 0..9; var a: array[digit] of integer;", "a", "array[0..9] of integer"},
      {"var a: array['a'..'c'] of integer;", "a", "array['a'..'c'] of integer"},
      {"type letter = 'a'..'z'; var l: letter; a: array[letter] of byte;", "a", "array['a'..'z'] of byte"},
      {"type letter = 'a'..'z'; var l: letter;", "l", "char"},
      {"var a: array[char] of byte;", "a", "array[#0..#255] of byte"},
      {"var a: array[boolean] of integer;", "a", "array[false..true] of integer"},
      // Aliases are the type they stand for; arrays of arrays one array.
      {"type int = integer; myint = int; var q: myint;", "q", "integer"},
      {"type int = integer; row = array[1..3] of int; grid = array[1..2] of row; var g: grid;", "g",
       "array[1..2,1..3] of integer"},
      {"var m: array [1..2] of array[0..1] of real;", "m", "array[1..2,0..1] of real"},
      {"type flags = packed array[1..2] of boolean; var f: flags;", "f", "array[1..2] of boolean"},
      {"type point = record x, y: integer; end; var p, q: point;", "q", "record"},
      {"type point = record x, y: integer; end; var ps: array[1..3] of point;", "ps", "array[1..3] of record"},
      {"type point = record x: integer end; pt = point; var p: pt;", "p", "record"},
      // Names in any case; sections in any order; comments of every kind.
      {"TYPE Color = (Red, Green); CONST Top = GREEN; VAR C: array[RED..Top] of COLOR;", "c",
       "array[red..green] of color"},
      {"var a: integer; const n = 2; var b: array[1..n] of word; type w = word; var c: w;", "c", "word"},
      {"var a: integer; const n = 2; var b: array[1..n] of word; type w = word; var c: w;", "b", "array[1..2] of word"},
      {"const {n = 9;} n = 2; (* n = 5; *) // n = 1;\r\ntype t = array[1..n] of integer; var v: t;", "v",
       "array[1..2] of integer"},
      {"const s = 'a;(*b//'; n = 4; var v: array[1..n] of char;", "v", "array[1..4] of char"},
      // Directives decide which text counts; vexelpas is defined.
      {"{$ifdef debug} var d: longint; {$else} var d: integer; {$endif}", "d", "integer"},
      {"{$define big}{$ifndef big} var d: word; {$else} var d: real; {$endif}", "d", "real"},
      {"{$ifdef vexelpas} var d: pointer; {$endif}", "d", "pointer"},
      // Typed constants and first values.
      {"const start: integer = 42;", "start", "integer"},
      {"const primes: array[1..3] of integer = (2, 3, 5);", "primes", "array[1..3] of integer"},
      {"var l: longint = 70000; t: string = 'x: word = 1';", "t", "string"},
      {"var done: boolean = true;", "done", "boolean"},
      // An assembly part's text is no Pascal.
      {"procedure p;\r\nbegin\r\nasm\r\n  dc.b '{' ; var after: word\r\nend;\r\nend;\r\nvar after: real;", "after",
       "real"},
      // What the reader cannot work out.
      {"var a: array[1..k] of integer;", "a", "?"},
      {"const r = 1.5; var a: array[1..r] of integer;", "a", "?"},
      {"const n = 2; var a: array[1..n / 2] of integer;", "a", "?"},
      {"var a: array[3..1] of integer;", "a", "?"},
      {"var a: array of integer;", "a", "?"},
      {"var a: array[1..2] of pointer;", "a", "?"},
      {"var t: thing;", "t", "?"},
      {"type point = record x: integer; y: thing; end; var p: point;", "p", "?"},
      {"type point = record x: integer; end; var ps: array[-1..3] of point;", "ps", "?"},
      {"var a: array[1..40000] of integer;", "a", "?"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    auto vars = ReadDeclarations(c.source);
    auto found = vars.find(c.name);
    // What the compiler refuses has no table, and so no type.
    if (std::string(c.type) == "?" && found == vars.end()) continue;
    ASSERT_NE(vars.end(), found);
    EXPECT_EQ(c.type, TypeName(found->second));
  }
}

// A routine's locals have a label of their name, and so are reported, only
// where the compiler gives them static storage under that name.
TEST(Declarations, LocalsAsTheCompilerStoresThem) {
  auto vars = ReadDeclarations(
      "var i: longint;\r\n"
      "procedure p;\r\nvar i: integer; j: word;\r\nbegin\r\n  if j > 0 then\r\n  begin\r\n    j := 0;\r\n  end;\r\n"
      "end;\r\n"
      "procedure q;\r\nvar j: real;\r\nbegin\r\nend;\r\n"
      "function f(a: integer; b: integer): integer;\r\nvar k: integer; s: string[3];\r\n"
      "const typed: char = 'x';\r\nbegin\r\n  f := 1;\r\nend;\r\n"
      "procedure r(n: integer);\r\nvar m: integer;\r\nbegin\r\n  if n > 0 then r(n - 1);\r\nend;\r\n"
      "var last: byte;\r\nbegin\r\nend.\r\n");
  const struct {
    const char* name;
    const char* type;  // nullptr: not there
  } kWant[] = {
      {"i", "longint"},                   // the global; p's own i has storage of another name
      {"j", "word"},                      // the first procedure's
      {"k", nullptr},                     // on a function's stack
      {"s", "string"},                    // strings always have storage of their own
      {"typed", "char"}, {"m", nullptr},  // r calls itself
      {"n", nullptr},                     // parameters
      {"a", nullptr},    {"last", "byte"},
  };
  for (const auto& w : kWant) {
    SCOPED_TRACE(w.name);
    auto found = vars.find(w.name);
    if (w.type == nullptr) {
      EXPECT_EQ(vars.end(), found);
    } else {
      ASSERT_NE(vars.end(), found);
      EXPECT_EQ(w.type, TypeName(found->second));
    }
  }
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
    auto vars = ReadDeclarations(std::string("var v: ") + c.text + ";");
    if (std::string(c.type) == "?" && vars.count("v") == 0) continue;
    ASSERT_EQ(1u, vars.count("v"));
    EXPECT_EQ(c.type, TypeName(vars.at("v")));
  }
}

}  // namespace
}  // namespace vexelrun
