// The text the expression compiler writes, line by line before the line
// optimizer, worked out by hand from the code patterns it promises.
#include "compiler/expression.h"

#include <gtest/gtest.h>

#include "compiler/arith.h"
#include "compiler/operand.h"
#include "compiler/test_util.h"
#include "compiler/units.h"

namespace vexelpas {
namespace {

using Lines = std::vector<std::string>;

// A compilation with globals i, j, k (integer), u (word), l, m, n (longint),
// p (pointer), x, y, z (real), a (array[0..9] of integer), ra
// (array[1..3] of real), ca (array[1..4] of char), mat (array[1..3,1..4] of
// integer), a parameter lx at offset -4 and the records r (f integer at 4,
// v array at 6, g longint at 10) and rs (three of them, 14 bytes each).
struct Fixture {
  Fixture() {
    Declare("i", kTypeInteger);
    Declare("j", kTypeInteger);
    Declare("k", kTypeInteger);
    Declare("u", kTypeWord);
    Declare("l", kTypeLongint);
    Declare("m", kTypeLongint);
    Declare("n", kTypeLongint);
    Declare("p", kTypePointer);
    Declare("x", kTypeReal);
    Declare("y", kTypeReal);
    Declare("z", kTypeReal);
    Declare("dx", kTypeInteger);
    Declare("s", kTypeString);
    Declare("a", kTypeArrayOfWord, "1*(%var+0);");
    Declare("ra", kTypeArrayOfReal, "1*(%var-1);");
    Declare("ca", kTypeArrayOfChar, "1*(%var-1);");
    Declare("mat", kTypeArrayOfWord, "4*(%var-1)+1*(%var-1);");
    VarRecord& lx = t.c.tables.variables[kParameterBase];
    lx.name = "lx";
    lx.type = kTypeInteger;
    lx.offset = static_cast<uint16_t>(-4);
    Record(0, "r", 14);
    Record(1, "rs", 14);
  }
  void Declare(const char* name, uint8_t type, const char* formula = "") {
    VarRecord& v = t.c.tables.variables[t.c.tables.next_global++];
    v.name = name;
    v.type = type;
    v.index_formula = formula;
  }
  void Record(int index, const char* name, uint16_t size) {
    RecordEntry& entry = t.c.tables.records[static_cast<std::size_t>(index)];
    entry.name = name;
    entry.element_size = size;
    const struct {
      const char* name;
      uint8_t type;
      uint16_t offset;
    } kFields[] = {{"f", kTypeInteger, 4}, {"v", kTypeArrayOfWord, 6}, {"g", kTypeLongint, 10}};
    for (const auto& f : kFields) {
      VarRecord& field = entry.fields[static_cast<std::size_t>(entry.field_count++)];
      field.name = f.name;
      field.type = f.type;
      field.accumulated_size = f.offset;
    }
  }
  // The lines of one calculation, without the writer's first empty line.
  Lines Compile(const std::string& statement, RegisterSet reserved = {}) {
    CompileCalculation(t.c, statement, reserved);
    Lines lines = t.Lines();
    return Lines(lines.begin() + 1, lines.end());
  }
  int Error(const std::string& statement) {
    return ErrorNumberOf([&] { CompileCalculation(t.c, statement); });
  }
  TestCompilation t;
};

Lines Calculation(const Lines& body, const Lines& store) {
  Lines lines = {"", "; Beginning of a calculation"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("; Save result");
  lines.insert(lines.end(), store.begin(), store.end());
  lines.push_back("");
  return lines;
}

struct CalculationCase {
  const char* statement;
  Lines lines;
};

// Each statement compiled on a fresh fixture gives exactly its lines.
void ExpectCalculations(const std::vector<CalculationCase>& cases) {
  for (const auto& k : cases) {
    SCOPED_TRACE(k.statement);
    Fixture f;
    EXPECT_EQ(k.lines, f.Compile(k.statement));
  }
}

TEST(Expression, WorkedExamples) {
  {
    Fixture f;
    EXPECT_EQ(Calculation({"  move.w k,d0", " move.w #2,d1", "  muls.w d0,d1", "  move.w j,d0", "  move.w d1,d2",
                           "  add.w d0,d2"},
                          {"  move.w d2,i"}),
              f.Compile("i:=j+k*2;"));
    EXPECT_EQ(kNoCalculation, f.t.c.calc.calculation_size);
  }
  {
    Fixture f;
    EXPECT_EQ(Calculation({"  move.w i,d0", "  move.w j,d1", "  cmp.w d1,d0", "  blt __label_cmp_1", "  clr.w d1",
                           "  bra __label_cmp_2", "__label_cmp_1:", "  move.w #1,d1", "__label_cmp_2:"},
                          {"  move.w d1,-2(a6)"}),
              f.Compile("-2(a6):=i<j;"));
    EXPECT_EQ(3, f.t.c.labels.serial);
    EXPECT_TRUE(f.t.c.labels.open.empty());
  }
}

TEST(Expression, NumbersAndGroups) {
  ExpectCalculations({
      {"i:=5;", Calculation({}, {" move.w #5,i"})},
      {"i:=(5);", Calculation({}, {" move.w #5,i"})},
      {"l:=5;", Calculation({}, {" move.l #5,l"})},
      {"i:=-5;", Calculation({}, {" move.w #-5,i"})},
      {"i:=~5;", Calculation({" move.w #-5,d0"}, {"  move.w d0,i"})},
      {"i:=2*3;", Calculation({"; Optimized calculation: 2 * 3"}, {" move.w #6,i"})},
      {"i:=7 mod 3;", Calculation({"; Optimized calculation: 7 mod 3"}, {" move.w #1,i"})},
      // A "$" literal may begin an expression.
      {"i:=$10 shl 2;", Calculation({"; Optimized calculation: $10 shl 2"}, {" move.w #64,i"})},
      {"i:=i  div  j;",
       Calculation({"  move.w i,d0", "  move.w j,d1", "  ext.l d0", "  divs.w d1,d0"}, {"  move.w d0,i"})},
      // Left to right within one priority: (100 div 7) mod 4.
      {"i:=100 div 7 mod 4;",
       Calculation({"; Optimized calculation: 100 div 7", "; Optimized calculation: 14 mod 4"}, {" move.w #2,i"})},
      // A folded negative is an operand again, sign and all.
      {"i:=(2-5)*j;",
       Calculation({"; Optimized calculation: 2 - 5", " move.w #-3,d0", "  move.w j,d1", "  muls.w d0,d1"},
                   {"  move.w d1,i"})},
      // A group of one operand keeps its register while the next is loaded.
      {"i:=(i)+(j);",
       Calculation({"  move.w i,d0", "  move.w j,d1", "  move.w d0,d2", "  move.w d1,d3", "  add.w d2,d3"},
                   {"  move.w d3,i"})},
      // A leading sign applies to the term after it.
      {"i:=-j;", Calculation({" move.w #0,d0", "  move.w j,d1", "  sub.w d1,d0"}, {"  move.w d0,i"})},
      {"i:=+j;", Calculation({"  move.w j,d0"}, {"  move.w d0,i"})},
      // A real literal outside a float calculation is its integer part.
      {"i:=1.5;", Calculation({" move.w #1,d0"}, {"  move.w d0,i"})},
      // A name that begins like a register is an ordinary variable.
      {"i:=dx;", Calculation({"  move.w dx,d0"}, {"  move.w d0,i"})},
  });
}

TEST(Expression, OperatorsOfOnePriorityLeftToRight) {
  ExpectCalculations({
      {"i:=i*j div k;", Calculation({"  move.w i,d0", "  move.w j,d1", "  muls.w d0,d1", "  move.w d1,d0",
                                     "  move.w k,d2", "  ext.l d0", "  divs.w d2,d0"},
                                    {"  move.w d0,i"})},
      {"i:=i+j or k;", Calculation({"  move.w i,d0", "  move.w j,d1", "  add.w d0,d1", "  move.w d1,d0",
                                    "  move.w k,d2", "  or.w d0,d2"},
                                   {"  move.w d2,i"})},
      {"i:=i-j+k;", Calculation({"  move.w i,d0", "  move.w j,d1", "  sub.w d1,d0", "  move.w d0,d1", "  move.w k,d2",
                                 "  add.w d1,d2"},
                                {"  move.w d2,i"})},
      // A relation inside a larger expression: its operands are compiled
      // first, and a group may follow it.
      {"i:=i+1>j;", Calculation({"  move.w i,d0", " move.w #1,d1", "  add.w d0,d1", "  move.w d1,d0", "  move.w j,d2",
                                 "  cmp.w d2,d0", "  bgt __label_cmp_1", "  clr.w d2", "  bra __label_cmp_2",
                                 "__label_cmp_1:", "  move.w #1,d2", "__label_cmp_2:"},
                                {"  move.w d2,i"})},
      {"i:=i<(j+3);", Calculation({"  move.w j,d0", " move.w #3,d1", "  add.w d0,d1", "  move.w i,d0", "  move.w d1,d2",
                                   "  cmp.w d2,d0", "  blt __label_cmp_1", "  clr.w d2", "  bra __label_cmp_2",
                                   "__label_cmp_1:", "  move.w #1,d2", "__label_cmp_2:"},
                                  {"  move.w d2,i"})},
      {"i:=i shl 2;", Calculation({"  move.w i,d0", " move.w #2,d1", "  lsl.w d1,d0"}, {"  move.w d0,i"})},
      {"i:=i mod j;",
       Calculation({"  move.w i,d0", "  move.w j,d1", "; Calling the MOD function", "  ext.l d0", "  ext.l d1",
                    "  move.l d0,-(sp)", "  move.l d1,-(sp)", "  bsr __pascal_mod", "  move.w 2(a4),d1"},
                   {"  move.w d1,i"})},
  });
}

TEST(Expression, LongintSizes) {
  ExpectCalculations({
      // Partial results are copied whole; integers are sign-extended,
      // words zero-extended.
      {"l:=l-m+n;", Calculation({"  move.l l,d0", "  move.l m,d1", "  sub.l d1,d0", "  move.l d0,d1", "  move.l n,d2",
                                 "  add.l d1,d2"},
                                {"  move.l d2,l"})},
      {"l:=l+i;", Calculation({"  move.l l,d0", "  move.w i,d1", "  ext.l d1", "  add.l d0,d1"}, {"  move.l d1,l"})},
      {"l:=l+u;",
       Calculation({"  move.l l,d0", "  move.w u,d1", "  and.l #$ffff,d1", "  add.l d0,d1"}, {"  move.l d1,l"})},
      {"l:=l mod m;", Calculation({"  move.l l,d0", "  move.l m,d1", "; Calling the MOD function", "  move.l d0,-(sp)",
                                   "  move.l d1,-(sp)", "  bsr __pascal_mod", "  move.l (a4),d1"},
                                  {"  move.l d1,l"})},
      {"l:=l*m;", Calculation({"  move.l l,d0", "  move.l m,d1", "; Longint multiplication", "  move.l d0,-(sp)",
                               "  move.l d1,-(sp)", "  mulu.w 6(sp),d1", "  move.w 4(sp),d0", "  mulu.w 2(sp),d0",
                               "  swap d0", "  clr.w d0", "  add.l d0,d1", "  move.w 6(sp),d0", "  mulu.w (sp),d0",
                               "  swap d0", "  clr.w d0", "  add.l d0,d1", "  addq.l #8,sp"},
                              {"  move.l d1,l"})},
      {"l:=l div m;", Calculation({"  move.l l,d0",
                                   "  move.l m,d1",
                                   "; Longint division",
                                   "  movem.l d2/d3/d4,-(sp)",
                                   "  move.l d0,d4",
                                   "  eor.l d1,d4",
                                   "  tst.l d1",
                                   "  bne __label_div_1",
                                   "  divu.w d1,d0",
                                   "__label_div_1:",
                                   "  tst.l d0",
                                   "  bpl __label_div_2",
                                   "  neg.l d0",
                                   "__label_div_2:",
                                   "  tst.l d1",
                                   "  bpl __label_div_3",
                                   "  neg.l d1",
                                   "__label_div_3:",
                                   "  moveq #0,d2",
                                   "  moveq #31,d3",
                                   "__label_div_4:",
                                   "  lsl.l #1,d0",
                                   "  roxl.l #1,d2",
                                   "  cmp.l d1,d2",
                                   "  bcs __label_div_5",
                                   "  sub.l d1,d2",
                                   "  addq.l #1,d0",
                                   "__label_div_5:",
                                   "  dbra d3,__label_div_4",
                                   "  tst.l d4",
                                   "  bpl __label_div_6",
                                   "  neg.l d0",
                                   "__label_div_6:",
                                   "  movem.l (sp)+,d2/d3/d4"},
                                  {"  move.l d0,l"})},
      // A condition on longints compares longwords and stores the word.
      {"-2(a6):=l>m;",
       Calculation({"  move.l l,d0", "  move.l m,d1", "  cmp.l d1,d0", "  bgt __label_cmp_1", "  clr.l d1",
                    "  bra __label_cmp_2", "__label_cmp_1:", "  move.l #1,d1", "__label_cmp_2:"},
                   {"  move.w d1,-2(a6)"})},
      // An integer destination takes a longint value by its low word.
      {"i:=l;", Calculation({"  move.l l,d0"}, {"  move.w d0,i"})},
  });
}

TEST(Expression, Reals) {
  ExpectCalculations({
      {"x:=1.5;", Calculation({"  move.l #$c0000041,d0"}, {"  move.l d0,x"})},
      {"x:=5;", Calculation({}, {"  move.l #$a0000043,x"})},
      {"x:=y;", Calculation({"  move.l y,d0"}, {"  move.l d0,x"})},
      // An integer becomes a real where it is stored into one.
      {"x:=i;", Calculation({"  move.w i,d0", "  ext.l d0"}, {"; Converting an integer to a float", "  move.l d0,d7",
                                                              "  jsr ffp68343::ffpifp", "  move.l d7,x"})},
      // Every result leaves d7 before the next call loads it.
      {"x:=x*y+y;", Calculation({"  move.l x,d0", "  move.l y,d1", "; Float calculation, calling the FFP68343 library",
                                 "  move.l d0,d6", "  move.l d1,d7", "  jsr ffp68343::ffpmul2", "  move.l d7,d1",
                                 "  move.l d1,d0", "  move.l y,d2", "; Float calculation, calling the FFP68343 library",
                                 "  move.l d0,d6", "  move.l d2,d7", "  jsr ffp68343::ffpadd", "  move.l d7,d2"},
                                {"  move.l d2,x"})},
      // An integer meets a real: converted in its register.
      {"x:=y*i;", Calculation({"  move.l y,d0", "  move.w i,d1", "  ext.l d1", "; Converting an integer to a float",
                               "  move.l d1,d7", "  jsr ffp68343::ffpifp", "  move.l d7,d1",
                               "; Float calculation, calling the FFP68343 library", "  move.l d0,d6", "  move.l d1,d7",
                               "  jsr ffp68343::ffpmul2", "  move.l d7,d1"},
                              {"  move.l d1,x"})},
      {"x:=2.0*3.0;", Calculation({"; Optimized calculation: 2.0 * 3.0"}, {"  move.l #$c0000043,x"})},
      // A folded real is an operand again, exponent sign and all.
      {"x:=(2.0*3.0)+y;", Calculation({"; Optimized calculation: 2.0 * 3.0", "  move.l #$c0000043,d0", "  move.l y,d1",
                                       "; Float calculation, calling the FFP68343 library", "  move.l d0,d6",
                                       "  move.l d1,d7", "  jsr ffp68343::ffpadd", "  move.l d7,d1"},
                                      {"  move.l d1,x"})},
      // A condition on reals compares reals.
      {"-2(a6):=x>y;", Calculation({"  move.l x,d0", "  move.l y,d1", "  move.l d0,d6", "  move.l d1,d7",
                                    "  jsr ffp68343::fpcmp", "  bgt __label_cmp_1", "  clr.l d1", "  bra __label_cmp_2",
                                    "__label_cmp_1:", "  move.l #1,d1", "__label_cmp_2:"},
                                   {"  move.w d1,-2(a6)"})},
      // A real argument is pushed as it is.
      {"-(a6):=x*y;",
       Calculation({"  move.l x,d0", "  move.l y,d1", "; Float calculation, calling the FFP68343 library",
                    "  move.l d0,d6", "  move.l d1,d7", "  jsr ffp68343::ffpmul2", "  move.l d7,d1"},
                   {"  move.l d1,-(a6)"})},
      {"ra[2]:=i;",
       Calculation({"  move.w i,d0", "  ext.l d0"},
                   {"; Converting an integer to a float", "  move.l d0,d7", "  jsr ffp68343::ffpifp",
                    "; Building arrayindex!", "  lea ra,a0", "  movem.l d0/a0,-(a7)", "; Optimized calculation: 2 - 1",
                    "; Optimized calculation: 1 * 1", "; Save result", " move.w #1,d6", "", "  movem.l (a7)+,d0/a0",
                    "  lsl.w #2,d6", "  lea 0(a0,d6.w),a0", "  move.l d7,(a0)"})},
  });
}

TEST(Expression, CharArrayIndexIsComputedInWords) {
  Fixture f;
  Lines lines = f.Compile("ca[i*2]:=66;");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  muls.w d0,d1"), lines.end());
  EXPECT_EQ("  move.b #66,(a0)", lines[lines.size() - 2]);
}

TEST(Expression, Errors) {
  const struct {
    std::string statement;
    int error;
  } kCases[] = {
      {"i:=" + std::string(300, '1') + ";", kErrExpressionTooLong},
      {"i:=(j+k;", 30},
      {"i:=j+k);", 30},
      {"i:=(j]+k;", 30},
      {"i:=a[j;", 30},
      {"i:=zz;", 16},
      {"zz:=1;", 16},
      {"i:=-;", 16},
      {"i:=j+;", 16},
      {"i:=5 div 0;", kErrDivisionByZero},
      {"i:=5 mod (3-3);", kErrDivisionByZero},
      {"x:=1.0/0.0;", kErrDivisionByZero},
      {"x:=1.0e30;", 46},
      {"x:=1.0e99999;", 46},
      {"x:=1.0e4000*1.0e4000;", 46},
      {"i:=1.0e99999;", 46},
      {"i:=$1G;", 37},
      {"i:=x;", 17},
      {"-2(a6):=x;", 17},
      {"i:=s;", 17},
      {"x:=y shl 2;", 50},
      {"i:=a[1,2];", 5},
      {"i:=mat[1];", 5},
      // Nine group results waiting at once.
      {"i:=(j+1)+(j+2)+(j+3)+(j+4)+(j+5)+(j+6)+(j+7)+(j+8)+(j+9);", 40},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    Fixture f;
    EXPECT_EQ(k.error, f.Error(k.statement));
  }
  // Folded texts may not grow past 255 characters either.
  Fixture f;
  std::string growing = "x:=";
  for (int i = 0; i < 25; ++i) growing += "(1.0*1.0)+";
  EXPECT_EQ(kErrExpressionTooLong, f.Error(growing + "x;"));
}

TEST(Expression, TextOperations) {
  EXPECT_EQ("a div b+c", SqueezeBlanks("a  div  b + c"));
  EXPECT_EQ("x or y", SqueezeBlanks("x  or y"));
  EXPECT_EQ("a<=b", SqueezeBlanks(" a < = b "));
  TestCompilation t;
  EXPECT_EQ("a+(b)", BracketContent(t.c, "(a+(b))+c"));
  EXPECT_EQ("i,j", BracketContent(t.c, "[i,j]"));
  EXPECT_EQ(41, ErrorNumberOf([&] { BracketContent(t.c, "a(b)"); }));
  EXPECT_EQ(30, ErrorNumberOf([&] { BracketContent(t.c, "(a"); }));
  EXPECT_EQ("b", OperandBeside(t.c, "a+b*c", 3, true));
  EXPECT_EQ("c", OperandBeside(t.c, "a+b*c", 4, false));
  EXPECT_EQ("-5", OperandBeside(t.c, "-5*a", 2, true));
  EXPECT_EQ("-3", OperandBeside(t.c, "a*-3", 2, false));
  EXPECT_EQ("6.0E+0000", OperandBeside(t.c, "6.0E+0000+x", 9, true));
  EXPECT_EQ("f(a+1)", OperandBeside(t.c, "f(a+1)+2", 6, true));
  EXPECT_EQ("b", OperandBeside(t.c, "a+1>b", 4, false));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "a[i+1]", true));
  EXPECT_TRUE(HasTopLevelOperator(t.c, "a[i]+1", true));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "r.f", true));
  EXPECT_TRUE(HasTopLevelOperator(t.c, "r.f", false));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "-5", true));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "1.5e-3", true));
  EXPECT_TRUE(HasTopLevelOperator(t.c, "-x", false));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "", true));
  EXPECT_EQ(30, ErrorNumberOf([&] { HasTopLevelOperator(t.c, "a)", true); }));
}

TEST(Expression, Registers) {
  TestCompilation t;
  t.c.calc.data_registers = {0, 2};
  EXPECT_EQ("d1", AllocDataRegister(t.c));
  EXPECT_EQ("d3", AllocDataRegister(t.c));
  FreeDataRegister(t.c, "d0");
  FreeDataRegister(t.c, "dx");
  FreeDataRegister(t.c, "d8");
  EXPECT_EQ((RegisterSet{1, 2, 3}), t.c.calc.data_registers);
  t.c.calc.data_registers = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(40, ErrorNumberOf([&] { AllocDataRegister(t.c); }));
  // An index's own registers are free again once it is stored; its
  // reservation of d6 stays.
  Fixture f;
  f.t.c.calc.calculation_size = 'w';
  f.t.c.calc.data_registers = {0};
  MoveOperand(f.t.c, "a[i]", Direction::kLoad, "d0");
  EXPECT_EQ((RegisterSet{0, 6}), f.t.c.calc.data_registers);
}

TEST(Arith, FoldsConstants) {
  const struct {
    const char* left;
    const char* op;
    const char* right;
    bool float_flag;
    const char* result;
  } kCases[] = {
      {"2", "*", "3", false, "6"},
      {"7", " mod ", "3", false, "1"},
      {"-7", " mod ", "2", false, "-1"},
      {"-7", " div ", "2", false, "-3"},
      {"7", " rol ", "1", false, "14"},
      {"-1", " shr ", "28", false, "15"},
      {"1", "<", "2", false, "1"},
      {"2", "<", "1", false, "0"},
      {"$10", " shl ", "2", false, "64"},
      {"2147483647", "+", "1", false, "-2147483648"},
      {"$ff", " and ", "12", false, "12"},
      {"2.0", "*", "3.0", true, " 6.00000000000000E+0000"},
      {"1", "/", "4", true, " 2.50000000000000E-0001"},
      {"2.0", "-", "3.0", true, "-1.00000000000000E+0000"},
      {"2.0", ">", "1.0", true, "1"},
      // Two integers of a float calculation stay integers.
      {"7", " div ", "2", true, "3"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::string(k.left) + k.op + k.right);
    TestCompilation t;
    t.c.calc.float_flag = k.float_flag;
    EXPECT_EQ(k.result, EmitOperation(t.c, k.left, k.right, k.op));
    EXPECT_EQ((Lines{"", "; Optimized calculation: " + std::string(k.left) + " " + Trim(k.op) + " " + k.right}),
              t.Lines());
  }
  TestCompilation t;
  t.c.calc.float_flag = true;
  EXPECT_EQ(50, ErrorNumberOf([&] { EmitOperation(t.c, "1.5", "2", " div "); }));
}

TEST(Arith, IntegerInstructions) {
  const struct {
    const char* op;
    char size;
    Lines lines;
    const char* result;
  } kCases[] = {
      {"+", 'w', {"  add.w d0,d1"}, "d1"},
      {"-", 'w', {"  sub.w d1,d0"}, "d0"},
      {"*", 'w', {"  muls.w d0,d1"}, "d1"},
      {" div ", 'w', {"  ext.l d0", "  divs.w d1,d0"}, "d0"},
      {"/", 'w', {"  ext.l d0", "  divs.w d1,d0"}, "d0"},
      {" shl ", 'w', {"  lsl.w d1,d0"}, "d0"},
      {" shr ", 'l', {"  lsr.l d1,d0"}, "d0"},
      {" rol ", 'w', {"  rol.w d1,d0"}, "d0"},
      {" ror ", 'w', {"  ror.w d1,d0"}, "d0"},
      {" and ", 'w', {"  and.w d0,d1"}, "d1"},
      {" or ", 'l', {"  or.l d0,d1"}, "d1"},
      {" xor ", 'w', {"  eor.w d0,d1"}, "d1"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.op);
    TestCompilation t;
    t.c.calc.calculation_size = k.size;
    EXPECT_EQ(k.result, EmitOperation(t.c, "d0", "d1", k.op));
    Lines expected = {""};
    expected.insert(expected.end(), k.lines.begin(), k.lines.end());
    EXPECT_EQ(expected, t.Lines());
  }
}

TEST(Operand, TypicalOperands) {
  const struct {
    const char* operand;
    Direction direction;
    char size;
    Lines lines;
  } kCases[] = {
      {"i", Direction::kLoad, 'w', {"  move.w i,d0"}},
      {"l", Direction::kLoad, 'l', {"  move.l l,d0"}},
      {"lx", Direction::kStore, 'w', {"  move.w d0,-4(a5)"}},
      {"5", Direction::kLoad, 'w', {" move.w #5,d0"}},
      {"70000", Direction::kLoad, 'w', {" move.l #70000,d0"}},
      {"5", Direction::kLoad, 'l', {" move.w #5,d0", "  ext.l d0"}},
      {"@i", Direction::kLoad, 'w', {"  lea i,a3", "  move.l a3,d0"}},
      {"p^", Direction::kLoad, 'w', {"  move.l p,a2", "  move.w (a2),d0"}},
      {"r.f", Direction::kLoad, 'w', {"  lea r,a1", "  adda.w #4,a1", "  move.w (a1),d0"}},
      {"r.v[3]",
       Direction::kLoad,
       'w',
       {"  lea r,a1", "  adda.w #6,a1", "; Save result", " move.w #3,d7", "", "  adda.w d7,a1", "  move.w (a1),d0"}},
      {"rs[2].f",
       Direction::kLoad,
       'w',
       {"  lea rs,a1", "; Optimized calculation: 14 * 2", "; Save result", " move.w #28,d7", "", "  adda.w d7,a1",
        "  adda.w #4,a1", "  move.w (a1),d0"}},
      {"a[i]",
       Direction::kLoad,
       'w',
       {"; Building arrayindex!", "  lea a,a0", "  movem.l d0/a0,-(a7)", "  move.w i,d0", " move.w #0,d1",
        "  add.w d0,d1", " move.w #1,d0", "  move.w d1,d2", "  muls.w d0,d2", "; Save result", "  move.w d2,d6", "",
        "  movem.l (a7)+,d0/a0", "  lsl.w #1,d6", "  lea 0(a0,d6.w),a0", "  move.w (a0),d0"}},
      {"ca[1]",
       Direction::kLoad,
       'w',
       {"; Building arrayindex!", "  lea ca,a0", "  movem.l d0/a0,-(a7)", "; Optimized calculation: 1 - 1",
        "; Optimized calculation: 1 * 0", "; Save result", " move.w #0,d6", "", "  movem.l (a7)+,d0/a0",
        "  lea 0(a0,d6.w),a0", "  move.b (a0),d0", "  ext.w d0"}},
      {"dx", Direction::kLoad, 'w', {"  move.w dx,d0"}},
      {"d3", Direction::kLoad, 'w', {"  move.w d3,d0"}},
      {"d3", Direction::kLoad, 'l', {"  move.l d3,d0"}},
      {"a1", Direction::kLoad, 'w', {"  move.l a1,d0"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.operand);
    Fixture f;
    f.t.c.calc.calculation_size = k.size;
    MoveOperand(f.t.c, k.operand, k.direction, "d0");
    Lines expected = {""};
    expected.insert(expected.end(), k.lines.begin(), k.lines.end());
    EXPECT_EQ(expected, f.t.Lines());
  }
}

TEST(Operand, StoresAndTheirSizes) {
  const struct {
    const char* statement;
    Lines store;
  } kCases[] = {
      {"l:=5;", {" move.l #5,l"}},
      {"i:=5;", {" move.w #5,i"}},
      {"p^:=5;", {"  move.l p,a2", "  move.w #5,(a2)"}},
      {"p^:=70000;", {"  move.l p,a2", "  move.l #70000,(a2)"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    Fixture f;
    EXPECT_EQ(Calculation({}, k.store), f.Compile(k.statement));
  }
}

TEST(Operand, QueriesAndRefusals) {
  Fixture f;
  Compilation& c = f.t.c;
  EXPECT_EQ(kTypeWord, VariableType(c, "d3"));
  EXPECT_EQ(kTypeLongint, VariableType(c, "a1"));
  EXPECT_EQ(kTypeWord, VariableType(c, "-2(a6)"));
  EXPECT_EQ(kTypeInteger, VariableType(c, "r.f"));
  EXPECT_EQ(kTypeArrayOfReal, VariableType(c, "ra[i]"));
  EXPECT_EQ(kTypePointer, VariableType(c, "p^"));
  EXPECT_EQ('l', SizeLetter(c, "a1"));
  EXPECT_EQ('w', SizeLetter(c, "(a4)"));
  EXPECT_EQ('b', SizeLetter(c, "ca[2]"));
  EXPECT_EQ('l', SizeLetter(c, "r.g"));
  EXPECT_EQ("-4(a5)", OperandAddress(c, "lx"));
  EXPECT_EQ("i", OperandAddress(c, "i"));
  EXPECT_EQ("a[i]", OperandAddress(c, "a[i]"));
  EXPECT_EQ("d3", OperandAddress(c, "d3[x]"));
  EXPECT_EQ("Llib::f", OperandKind("lib::f(1)"));
  EXPECT_EQ("L", OperandKind("lib::v"));
  EXPECT_EQ("Aa", OperandKind("a[i]"));
  EXPECT_EQ(" x", OperandKind("x"));
  EXPECT_EQ("a[i]]", IndexText(c, "a[i]]", '[').substr(0, 5));
  EXPECT_EQ("i]", IndexText(c, "i]+1", '['));
  const struct {
    const char* what;
    std::function<void()> run;
    int error;
  } kRefusals[] = {
      {"r.5 as a type", [&] { VariableType(c, "r.5"); }, 16},
      {"r.5 as a size", [&] { SizeLetter(c, "r.5"); }, 42},
      {"unknown field", [&] { SizeLetter(c, "r.q"); }, 42},
      {"string size", [&] { SizeLetter(c, "s"); }, 17},
      {"@i stored", [&] { MoveOperand(c, "@i", Direction::kStore, "d0"); }, 35},
      {"@a[i] stored", [&] { MoveOperand(c, "@a[i]", Direction::kStore, "d0"); }, 36},
      {"@p^", [&] { MoveOperand(c, "@p^", Direction::kLoad, "d0"); }, 38},
      {"constant stored", [&] { MoveOperand(c, "5", Direction::kStore, "d0"); }, 35},
      {"@lib::v", [&] { MoveOperand(c, "@lib::v", Direction::kLoad, "d0"); }, 33},
      {"not an array", [&] { MoveOperand(c, "i[1]", Direction::kLoad, "d0"); }, 16},
      {"library call stored", [&] { MoveOperand(c, "lib::f(1)", Direction::kStore, "d0"); }, 31},
  };
  for (const auto& k : kRefusals) EXPECT_EQ(k.error, ErrorNumberOf(k.run)) << k.what;
}

TEST(Operand, LibrarySymbolSizes) {
  // A variable keeps its declared type's letter beside its "v"; a constant
  // is a long immediate.
  const struct {
    const char* kept;
    bool constant;
    char letter;
  } kCases[] = {{"w", false, 'w'}, {"b", false, 'w'}, {"l", false, 'l'}, {"p", false, 'l'},
                {"r", false, 'l'}, {"", false, 'w'},  {"", true, 'l'},   {"w", true, 'l'}};
  for (const auto& k : kCases) {
    SymbolDescription description;
    description.types[0] = "v";
    description.result_types[0] = k.kept;
    EXPECT_EQ(k.letter, LibrarySymbolSize(description, k.constant)) << k.kept << k.constant;
  }
}

}  // namespace
}  // namespace vexelpas
