/*
 * Runs short Pascal declarations through the declaration parser and compares the symbol tables
 * they leave behind with expected values. Parameter lists go straight to ParseParamList with a
 * RecordList to fill; var sections go through CompileStatement, which gets the first statement and
 * reads the rest from the reader itself. Error cases wrap the call in ErrorNumberOf, where 0
 * stands for no error. The tables fill up as declarations are compiled, so cases that must not see
 * each other's names build a new TestCompilation.
 */
#include "compiler/declarations.h"

#include <gtest/gtest.h>

#include "compiler/test_util.h"

namespace vexelpas {
namespace {

// Sizes add up from the last name backwards: c takes 4 bytes, b adds 2 for 6, a adds 2 for 8, and
// the end mark has 0. An offset leaves out the record's own size, giving 6, 4 and 0.
TEST(ParseParamList, SizesAndOffsets) {
  TestCompilation t;
  RecordList r;
  ParseParamList(t.c, "(a, b: integer; c: longint);", r);
  EXPECT_EQ("a", r[0].name.str());
  EXPECT_EQ("b", r[1].name.str());
  EXPECT_EQ("c", r[2].name.str());
  EXPECT_EQ(std::string(kEndMark), r[3].name.str());
  EXPECT_EQ((std::vector<int>{1, 1, 2}), (std::vector<int>{r[0].type, r[1].type, r[2].type}));
  EXPECT_EQ((std::vector<int>{8, 6, 4, 0}), (std::vector<int>{r[0].accumulated_size, r[1].accumulated_size,
                                                              r[2].accumulated_size, r[3].accumulated_size}));
  EXPECT_EQ((std::vector<int>{6, 4, 0}), (std::vector<int>{r[0].offset, r[1].offset, r[2].offset}));

  // The same `r` is filled again, so the end mark has to replace the old first record for the list
  // to read as empty.
  ParseParamList(t.c, "();", r);
  EXPECT_EQ(std::string(kEndMark), r[0].name.str());
  EXPECT_EQ(0, r[0].accumulated_size);
}

// One single-parameter list and what its first record must hold. `array_size` is in bytes, and
// scalars have 0 there and an empty formula.
struct TypeCase {
  const char* list;
  int type;
  int array_size;
  const char* formula;
};

// The formula counts elements, not bytes: each index has its lower bound taken off and is
// multiplied by the lengths of the dimensions after it. For [0..1, 0..2, 1..2] the factors are 3*2
// = 6, 2 and 1, and the size is 2*3*2 = 12 reals of 4 bytes, 48. A lower bound of -2 turns into
// "+2".
TEST(ParseParamList, TypesAndArrays) {
  const TypeCase kCases[] = {
      {"(x: word);", kTypeWord, 0, ""},
      {"(x: byte);", kTypeInteger, 0, ""},
      {"(x: pointer);", kTypePointer, 0, ""},
      {"(x: char);", kTypeChar, 0, ""},
      {"(x: real);", kTypeReal, 0, ""},
      {"(x: unsignedword);", kTypeWord, 0, ""},  // type words are found inside longer words
      {"(a: array[1..10] of integer);", kTypeArrayOfWord, 20, "1*(%var-1);"},
      {"(a: array[1..3,1..4] of integer);", kTypeArrayOfWord, 24, "4*(%var-1)+1*(%var-1);"},
      {"(a: array[0..9] of integer);", kTypeArrayOfWord, 20, "1*(%var+0);"},
      {"(a: array[-2..2] of char);", kTypeArrayOfChar, 5, "1*(%var+2);"},
      {"(a: array[1..5] of longint);", kTypeArrayOfLongint, 20, "1*(%var-1);"},
      {"(a: array[0..1, 0..2, 1..2] of real);", kTypeArrayOfReal, 48, "6*(%var+0)+2*(%var+0)+1*(%var-1);"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.list);
    TestCompilation t;
    RecordList r;
    ParseParamList(t.c, k.list, r);
    EXPECT_EQ(k.type, r[0].type);
    EXPECT_EQ(k.array_size, r[0].array_size);
    EXPECT_EQ(k.formula, r[0].index_formula.str());
  }
}

// Source text and the error number it must raise, shared by the parameter list and var section
// tests.
struct ErrorCase {
  const char* text;
  int error;
};

TEST(ParseParamList, Errors) {
  const ErrorCase kCases[] = {
      {"a: integer;", 7},
      {"(a: integer)", 1},
      {"(a: foo);", 9},
      {"(a);", 9},
      {"(_x: integer);", 22},
      {"(1x: integer);", 22},
      {"(a, , b: integer);", 22},  // an empty name would end the table early
      {"(my var: integer);", 8},
      {"(a: array[1..5] of string);", 29},
      {"(a: array[1..5] of pointer);", 29},
      {"(a: array[1..n] of integer);", 29},
      {"(a: array[1..40000] of longint);", 29},  // more bytes than the size field holds
      {"(a: array[10..1] of integer);", 51},
      {"(a: array[5] of integer);", 52},
      {"(a: array[..5] of integer);", 52},
      {"(a, b, c, d, e, f, g, h, i, j: integer);", kErrTooManyNames},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.text);
    TestCompilation t;
    RecordList r;
    EXPECT_EQ(k.error, ErrorNumberOf([&] { ParseParamList(t.c, k.text, r); }));
  }
  // Nine names are the most that fit, since the end mark needs a record too; the case with ten
  // names above fails.
  TestCompilation t;
  RecordList r;
  EXPECT_EQ(0, ErrorNumberOf([&] { ParseParamList(t.c, "(a, b, c, d, e, f, g, h, i: integer);", r); }));
}

// Compiles "var " + source and returns the compilation for inspection.
struct VarSection {
  // `source` is passed on as it stands, so each test writes its own "var". One CompileStatement
  // call has to take in the whole section.
  explicit VarSection(std::string_view source) : t(source) { CompileStatement(t.c, t.c.reader.ReadStatement()); }
  const VarRecord& global(int i) const { return t.c.tables.variables[static_cast<std::size_t>(i)]; }
  std::string data(int i) const { return t.c.tables.data[static_cast<std::size_t>(i)].text.str(); }
  TestCompilation t;
};

// "mystring" checks that a type word inside a variable's name does not decide its type. Strings
// and files share type 9; the first letter of their data entry tells them apart, S for a string
// and E for a file.
TEST(VarSection, DeclaresVariablesStringsAndFiles) {
  VarSection v(
      "var x: byte; n, m: longint;\n"
      "  s: string[5];\n"
      "  t: string = 'Hi';\n"
      "  f: external = 'pic.bin';\n"
      "  g: sprites = 'sp';\n"
      "  h: sprites = 'big.dat';\n"
      "  mystring: integer;\n"
      "begin");
  const char* names[] = {"x", "n", "m", "s", "t", "f", "g", "h", "mystring"};
  const int types[] = {1, 2, 2, 9, 9, 9, 9, 9, 1};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(names[i], v.global(i).name.str());
    EXPECT_EQ(types[i], v.global(i).type);
  }
  EXPECT_EQ(9, v.t.c.tables.next_global);
  // Without a first value, string[5] is stored as the letter S and five blanks.
  EXPECT_EQ("S     ", v.data(0));
  EXPECT_EQ(5, v.t.c.tables.data[0].capacity);
  EXPECT_EQ("SHi", v.data(1));
  // A string's capacity is its type's, whatever its first value.
  EXPECT_EQ(255, v.t.c.tables.data[1].capacity);
  EXPECT_EQ("Epic.bin", v.data(2));
  // Only s, t, f, g and h have data entries; the four numeric variables add none.
  EXPECT_EQ(5, v.t.c.tables.data_count);
  // The section ends before "begin", which is read again.
  EXPECT_EQ("begin", v.t.c.reader.ReadStatement());
}

TEST(VarSection, SpritePathUnderTheRoot) {
  TestCompilation t("var g: sprites = 'sp'; h: sprites = 'big.dat'; begin");
  // The root has to be set before the section is compiled, because the full path is built into the
  // data entry at that point. A name without an extension gets ".LIB", while "big.dat" keeps its
  // own.
  t.c.root = "C:\\KIT\\";
  CompileStatement(t.c, t.c.reader.ReadStatement());
  EXPECT_EQ("EC:\\KIT\\SPRITES\\sp.LIB", t.c.tables.data[0].text.str());
  EXPECT_EQ("EC:\\KIT\\SPRITES\\big.dat", t.c.tables.data[1].text.str());
}

// The statement is compiled once, so b is found only if the second "var" is read as part of the
// same section. The procedure heading must still be there for the next read.
TEST(VarSection, VarOnTheNextLineContinuesTheSection) {
  VarSection v("var a: integer;\nvar b: integer;\nprocedure p();");
  EXPECT_EQ("a", v.global(0).name.str());
  EXPECT_EQ("b", v.global(1).name.str());
  EXPECT_EQ("procedure p();", v.t.c.reader.ReadStatement());
}

// Unlike "begin" or a procedure heading, "end;" is used up by the section, so the next read gives
// "x;". Running out of input ends a section without an error.
TEST(VarSection, EndConsumesAndEndOfInputStops) {
  VarSection v("var a: integer; end; x;");
  EXPECT_EQ("x;", v.t.c.reader.ReadStatement());
  VarSection w("var a: integer;");
  EXPECT_EQ(1, w.t.c.tables.next_global);
}

TEST(VarSection, RecordsGoToTheRecordTableOnly) {
  VarSection v(
      "var r: record a: integer; b: longint; end;\n"
      "q: array[4] of record a: integer; b: longint; end;\n"
      "p: record x, y: integer; z: array[1..3] of char; end;\n"
      "i: integer; begin");
  const auto& records = v.t.c.tables.records;
  EXPECT_EQ("r", records[0].name.str());
  EXPECT_EQ(2, records[0].field_count);
  EXPECT_EQ("a", records[0].fields[0].name.str());
  // For a record's field, `accumulated_size` is its distance in bytes from the start of the
  // record: a lies at 0 and b follows its 2 bytes.
  EXPECT_EQ(0, records[0].fields[0].accumulated_size);
  EXPECT_EQ("b", records[0].fields[1].name.str());
  EXPECT_EQ(2, records[0].fields[1].accumulated_size);
  EXPECT_EQ(6, records[0].element_size);
  EXPECT_EQ(6, records[0].total_size);
  // array[4] of record has the elements 0 to 4, so it takes 5 * 6 = 30 bytes.
  EXPECT_EQ(30, records[1].total_size);
  // x's accumulated size covers y too, so y lies 4 bytes after x.
  EXPECT_EQ(0, records[2].fields[0].accumulated_size);
  EXPECT_EQ(4, records[2].fields[1].accumulated_size);
  EXPECT_EQ(6, records[2].fields[2].accumulated_size);
  EXPECT_EQ(9, records[2].total_size);
  EXPECT_TRUE(records[3].name.empty());
  // No variable record for a record, and none left over from its fields.
  EXPECT_EQ(1, v.t.c.tables.next_global);
  EXPECT_EQ("i", v.global(0).name.str());
}

// A 68000 reads words and longwords at even addresses only: a wider field
// after an odd number of char bytes moves one byte on, and the elements of
// a record array with such a field keep it even. A record of chars alone
// keeps its odd size.
TEST(VarSection, RecordFieldsWiderThanAByteLieEven) {
  VarSection v(
      "var r: record c: char; i: integer; t: array[1..3] of char; l: longint; d: char; end;\n"
      "q: array[2] of record i: integer; c: char; end;\n"
      "s: array[2] of record a, b, c: char; end;\n"
      "begin");
  const auto& records = v.t.c.tables.records;
  // c fills byte 0 and i moves from 1 to 2; t takes bytes 4 to 6, so l moves from 7 to 8, and d
  // follows at 12. The single record keeps its odd total of 13, as no element comes after it.
  const int kOffsets[] = {0, 2, 4, 8, 12};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(kOffsets[k], records[0].fields[k].accumulated_size) << k;
  EXPECT_EQ(13, records[0].total_size);
  // i and c need 3 bytes, rounded up to 4 so that i stays even in the next element; three elements
  // make 12.
  EXPECT_EQ(4, records[1].element_size);
  EXPECT_EQ(12, records[1].total_size);
  EXPECT_EQ(6, records[2].element_size);  // a holds the room of a, b and c
  EXPECT_EQ(18, records[2].total_size);
}

// The record with too many fields has 8 + 9 = 17 of them in two declarations, as ten names in one
// would raise kErrTooManyNames first. The repeated names are tried in both orders of record and
// variable, because the two kinds live in different tables but must not share a name.
TEST(VarSection, Errors) {
  const ErrorCase kCases[] = {
      {"var t: string = Hi;", 20},
      {"var t: string = 'Hi;", kErrOpenLiteral},
      {"var f: external;", 20},
      {"var g: sprites = 'x;", kErrOpenLiteral},
      {"var s: string[x];", 9},
      {"var s: string[256];", kErrDataTextTooLong},
      {"var r: array[x] of record", 29},
      {"var r: record a: integer;", kErrEndNotFound},
      {"var r: record a, b, c, d, e, f, g, h: integer; i, j, k, l, m, n, o, p, q: integer; end;", kErrTooManyFields},
      {"var x: integer; var y: integer; z;", 9},
      // Each global is a label of the output: a second one of a name would
      // not assemble.
      {"var i: integer; var i: longint;", 22},
      {"var c: array[1..8] of char; c: array[1..8] of char;", 22},
      {"var s: string = 'a'; s: external = 'b.bin';", 22},
      {"var r: record a: integer; end; var r: integer;", 22},
      {"var r: integer; var r: record a: integer; end;", 22},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.text);
    TestCompilation t(k.text);
    EXPECT_EQ(k.error, ErrorNumberOf([&] { t.CompileAll(); }));
  }
}

// Each limit is tried from both sides: a table filled to its limit compiles, and one more entry
// raises the error.
TEST(VarSection, Capacities) {
  {
    std::string source = "var";
    for (int i = 0; i < kGlobalVariables; ++i) source += "\n v" + std::to_string(i) + ": integer;";
    TestCompilation t(source + " begin");
    EXPECT_EQ(0, ErrorNumberOf([&] { CompileStatement(t.c, t.c.reader.ReadStatement()); }));
    TestCompilation u(source + " one: integer;");
    EXPECT_EQ(kErrTooManyGlobals, ErrorNumberOf([&] { CompileStatement(u.c, u.c.reader.ReadStatement()); }));
  }
  {
    std::string source = "var";
    // One entry fewer than kMaxRecordEntries can be used. The next record raises 43, the general
    // internal error, not a capacity message of its own.
    for (int i = 0; i < kMaxRecordEntries - 1; ++i) source += "\n r" + std::to_string(i) + ": record a: integer; end;";
    TestCompilation t(source + " begin");
    EXPECT_EQ(0, ErrorNumberOf([&] { CompileStatement(t.c, t.c.reader.ReadStatement()); }));
    TestCompilation u(source + " last: record a: integer; end;");
    EXPECT_EQ(43, ErrorNumberOf([&] { CompileStatement(u.c, u.c.reader.ReadStatement()); }));
  }
  {
    TestCompilation t;
    for (int i = 0; i < kMaxDataEntries; ++i) AddDataEntry(t.c, "Sx", "x");
    EXPECT_EQ(kErrTooManyStrings, ErrorNumberOf([&] { AddDataEntry(t.c, "Sx", "x"); }));
    TestCompilation u;
    // The kind letter counts towards the length, so 256 is the letter S and 255 characters of
    // text.
    EXPECT_EQ(0, ErrorNumberOf([&] { AddDataEntry(u.c, std::string(256, 'S'), "x"); }));
    EXPECT_EQ(kErrDataTextTooLong, ErrorNumberOf([&] { AddDataEntry(u.c, std::string(257, 'S'), "x"); }));
  }
}

TEST(StringConstants, NumberedFromZeroAndShared) {
  TestCompilation t("var t: string = 'Hi'; begin");
  CompileStatement(t.c, t.c.reader.ReadStatement());
  EXPECT_EQ("_apv_0", AddStringConstant(t.c, "hello"));
  EXPECT_EQ("_apv_1", AddStringConstant(t.c, "world"));
  EXPECT_EQ("_apv_0", AddStringConstant(t.c, "hello"));
  // A variable's storage is its own, whatever text it holds first.
  EXPECT_EQ("_apv_2", AddStringConstant(t.c, "Hi"));
  // t is global 0 and the three constants follow it, the repeated "hello" adding nothing. The
  // number in a name counts constants only, which is why "_apv_1" is found at index 2.
  EXPECT_EQ(4, t.c.tables.next_global);
  EXPECT_EQ("_apv_1", t.c.tables.variables[2].name.str());
  EXPECT_EQ(kTypeString, t.c.tables.variables[2].type);
  EXPECT_EQ("Sworld", t.c.tables.data[2].text.str());
}

}  // namespace
}  // namespace vexelpas
