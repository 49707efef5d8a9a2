// The text the expression compiler writes, line by line before the line
// optimizer, worked out by hand from the code patterns it promises.
#include "compiler/expression.h"

#include <gtest/gtest.h>

#include "compiler/expression_test_util.h"
#include "compiler/operand.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

// One statement with the complete listing expected for it. The lines are compared as a whole and
// in order, so an extra, missing or moved instruction fails the case, and so does a change in
// leading blanks.
struct CalculationCase {
  const char* statement;
  Lines lines;
};

// Each statement compiled on a fresh fixture gives exactly its lines.
void ExpectCalculations(const std::vector<CalculationCase>& cases) {
  for (const auto& k : cases) {
    SCOPED_TRACE(k.statement);
    // A fixture per case keeps held registers and the label counter from carrying over. The
    // expected texts rely on this: they start at d0 and at label number 1 whatever case ran
    // before.
    CalculationFixture f;
    EXPECT_EQ(k.lines, f.Compile(k.statement));
  }
}

// Each block checks the listing and then the state left in the compilation, which the next
// statement would inherit.
TEST(Expression, WorkedExamples) {
  {
    CalculationFixture f;
    // The product comes first: k and 2 go to d0 and d1, and muls leaves the result in d1, which
    // frees d0 for j. The text is then j+d1. A register named as an operand is copied before use,
    // so d1 goes to d2 and the sum ends there. Changing the order in which registers are freed
    // renumbers nearly all listings below.
    EXPECT_EQ(Calculation({"  move.w k,d0", " move.w #2,d1", "  muls.w d0,d1", "  move.w j,d0", "  move.w d1,d2",
                           "  add.w d0,d2"},
                          {"  move.w d2,i"}),
              f.Compile("i:=j+k*2;"));
    // The calculation size must be back at its idle value once the statement ends, or the next one
    // would seem to run inside a calculation.
    EXPECT_EQ(kNoCalculation, f.t.c.calc.calculation_size);
  }
  {
    CalculationFixture f;
    // cmp.w d1,d0 sets the flags for d0 minus d1, that is i minus j, so blt branches exactly when
    // i<j. The fall-through path writes 0 and has to jump over the path that writes 1. The result
    // reuses d1, the register of the right operand.
    EXPECT_EQ(Calculation({"  move.w i,d0", "  move.w j,d1", "  cmp.w d1,d0", "  blt __label_cmp_1", "  clr.w d1",
                           "  bra __label_cmp_2", "__label_cmp_1:", "  move.w #1,d1", "__label_cmp_2:"},
                          {"  move.w d1,-2(a6)"}),
              f.Compile("-2(a6):=i<j;"));
    // The relation took the label numbers 1 and 2, so 3 is the next one to hand out.
    EXPECT_EQ(3, f.t.c.labels.serial);
    EXPECT_TRUE(f.t.c.labels.open.empty());
  }
}

// Covers what needs no code and what is folded. A lone literal is stored directly without a
// register, and an operation on two literals leaves only a comment line and its result, which
// later operators use as a literal.
TEST(Expression, NumbersAndGroups) {
  // Folded values can be checked by hand: $10 is 16, and shifted left by 2 it gives 64; 100 div 7
  // is 14, and 14 mod 4 is 2. The literal's sign matters too: -5 stays one literal and is stored
  // at once, while -j has no literal to fold and becomes 0 minus j.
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

// Besides the order, these cases fix which register holds a result. Addition, multiplication, or,
// mod and relations leave it in the right operand's register; subtraction, div and shifts leave it
// in the left one, because the instruction changes its destination operand and these cannot swap
// sides.
TEST(Expression, OperatorsOfOnePriorityLeftToRight) {
  // In i*j div k the product is in d1 and is copied to d0, the lowest free register. d1 is still
  // held at that moment, so k goes to d2. For mod both words are widened and pushed as longwords;
  // the result is a longword at (a4), and a word calculation reads its low half at 2(a4).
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

// The longint product is built from 16-bit multiplications. After the two pushes, the right
// operand is at (sp) and the left at 4(sp), high word first. The low words are multiplied, then
// each cross product of a high and a low word is shifted up 16 bits and added; the product of the
// high words lies beyond 32 bits and is left out. For 65537*3 this gives 3 plus 3*65536, which is
// 196611.
TEST(Expression, LongintSizes) {
  // Longint division shifts and subtracts on magnitudes: d2 collects the remainder, and d3 counts
  // from 31 down through 0, giving 32 rounds, one per bit. The exclusive or in d4 keeps the sign
  // of the quotient, so -7 div 2 divides 7 by 2 and negates 3 to -3. The divu.w is reached only
  // when the divisor is 0 and is there to raise the processor's divide trap. d0 is absent from the
  // saved registers because it carries the result out.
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

// Library calls take the left operand in d6 and the right one in d7 and return the result in d7. A
// real constant is a longword with the mantissa in the upper 24 bits and sign and exponent, offset
// by 64, in the last byte: 1.5 is 0.75 times 2 to the power 1, hence $c0000041.
TEST(Expression, Reals) {
  // In the array store the converted value waits in d7 while the index is worked out in d6. Index
  // 2 becomes (2-1)*1, which is 1, and the shift by 2 turns it into byte offset 4, as a real takes
  // four bytes.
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
  CalculationFixture f;
  // The element is a byte, but its index must not be computed in that size: a product such as
  // 20*20, 400, would not fit. Hence the search for a word multiplication.
  Lines lines = f.Compile("ca[i*2]:=66;");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  muls.w d0,d1"), lines.end());
  // The store is the last line but one, since the listing has one closing line after it.
  EXPECT_EQ("  move.b #66,(a0)", lines[lines.size() - 2]);
}

// A char variable is loaded zero-extended, into a longword in a longint
// calculation; a char element alone keeps the sign extension it was always
// compiled with, and is zero-extended where a char variable or literal takes
// part.
TEST(Expression, CharLoads) {
  // body is the code that computes the value and store the code that writes it. A char literal
  // needs no body: 'b' is stored as its code 98, and the doubled quote stands for one apostrophe,
  // code 39.
  const struct {
    const char* statement;
    Lines body;
    Lines store;
  } kCases[] = {
      {"ch:='b';", {}, {" move.b #98,ch"}},
      {"ch:='''';", {}, {" move.b #39,ch"}},
      {"i:=ch;", {"  move.b ch,d0", "  and.w #$ff,d0"}, {"  move.w d0,i"}},
      {"l:=ch;", {"  move.b ch,d0", "  and.l #$ff,d0"}, {"  move.l d0,l"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    CalculationFixture f;
    f.Declare("ch", kTypeChar);
    EXPECT_EQ(Calculation(k.body, k.store), f.Compile(k.statement));
  }
  // The element's load and what follows it, before the store.
  const struct {
    const char* statement;
    const char* extension;
  } kElements[] = {
      {"i:=ca[1];", "  ext.w d0"},
      {"ch:=ca[1];", "  and.w #$ff,d0"},
      {"-2(a6):=ca[1]=39;", "  ext.w d0"},
      {"-2(a6):=ca[1]='''';", "  and.w #$ff,d0"},
  };
  // The number 39 and the literal '''' have the same value, so only the way the statement is
  // written selects the extension. It matters from code 128 on: a byte of 200 becomes -56 with
  // ext.w but stays 200 with the mask.
  for (const auto& k : kElements) {
    SCOPED_TRACE(k.statement);
    CalculationFixture f;
    f.Declare("ch", kTypeChar);
    const Lines lines = f.Compile(k.statement);
    const auto load = std::find(lines.begin(), lines.end(), "  move.b (a0),d0");
    // Both checks must stop the test, because the comparison below dereferences the position after
    // the load.
    ASSERT_NE(load, lines.end());
    ASSERT_NE(load + 1, lines.end());
    EXPECT_EQ(k.extension, *(load + 1));
  }
}

// Gives the error number for each kind of bad statement: length, brackets, unknown names and
// missing operands, zero divisors, literals out of range, type mismatches, wrong index counts and
// running out of registers.
TEST(Expression, Errors) {
  // The zero divisor is found after folding, so 5 mod (3-3) is rejected just as 5 div 0 is. In the
  // last case each group leaves its sum in a register that stays held until the outer additions,
  // and there are only eight, d0 to d7.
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
    // A new fixture for each case, so that nothing left by a statement that was cut short can
    // reach the next one.
    CalculationFixture f;
    EXPECT_EQ(k.error, f.Error(k.statement));
  }
  // Folded texts may not grow past 255 characters either.
  CalculationFixture f;
  std::string growing = "x:=";
  // Each group adds ten characters, so with "x:=" and "x;" the statement is 3+250+2, exactly 255
  // long. As written it is still within the limit, and the error has to come from the text during
  // folding.
  for (int i = 0; i < 25; ++i) growing += "(1.0*1.0)+";
  EXPECT_EQ(kErrExpressionTooLong, f.Error(growing + "x;"));
}

TEST(Expression, TextOperations) {
  // The blanks around div must survive, one on each side, or the operator would merge with its
  // neighbours into a single name.
  EXPECT_EQ("a div b+c", SqueezeBlanks("a  div  b + c"));
  EXPECT_EQ("x or y", SqueezeBlanks("x  or y"));
  // Blanks inside a two-character relation go as well, so that "< =" is read as one operator.
  EXPECT_EQ("a<=b", SqueezeBlanks(" a < = b "));
  TestCompilation t;
  // The inner pair is skipped: the group ends at the closer that matches its first bracket, not at
  // the first closer found.
  EXPECT_EQ("a+(b)", BracketContent(t.c, "(a+(b))+c"));
  EXPECT_EQ("i,j", BracketContent(t.c, "[i,j]"));
  EXPECT_EQ(41, ErrorNumberOf([&] { BracketContent(t.c, "a(b)"); }));
  EXPECT_EQ(30, ErrorNumberOf([&] { BracketContent(t.c, "(a"); }));
  // Position 3 is the "*", so the left operand ends at 2 and the scan stops at the "+" before it.
  // For the right side the position is that of the operand's first character, here 4.
  EXPECT_EQ("b", OperandBeside(t.c, "a+b*c", 3, true));
  EXPECT_EQ("c", OperandBeside(t.c, "a+b*c", 4, false));
  // A minus at the start of the text, or right after another operator as in the next check,
  // belongs to the number.
  EXPECT_EQ("-5", OperandBeside(t.c, "-5*a", 2, true));
  EXPECT_EQ("-3", OperandBeside(t.c, "a*-3", 2, false));
  // The "+" after the E is part of the exponent. Folded reals return to the text in this form, so
  // a scan that stopped there would take 0000 as the operand.
  EXPECT_EQ("6.0E+0000", OperandBeside(t.c, "6.0E+0000+x", 9, true));
  EXPECT_EQ("f(a+1)", OperandBeside(t.c, "f(a+1)+2", 6, true));
  EXPECT_EQ("b", OperandBeside(t.c, "a+1>b", 4, false));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "a[i+1]", true));
  EXPECT_TRUE(HasTopLevelOperator(t.c, "a[i]+1", true));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "r.f", true));
  // The same text gives the opposite answer with index_set false, because the point of a record
  // field then counts.
  EXPECT_TRUE(HasTopLevelOperator(t.c, "r.f", false));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "-5", true));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "1.5e-3", true));
  // A sign before a name counts as an operator here, in keeping with -j being compiled as a
  // subtraction from 0.
  EXPECT_TRUE(HasTopLevelOperator(t.c, "-x", false));
  EXPECT_FALSE(HasTopLevelOperator(t.c, "", true));
  EXPECT_EQ(30, ErrorNumberOf([&] { HasTopLevelOperator(t.c, "a)", true); }));
}

TEST(Expression, Registers) {
  TestCompilation t;
  // Starting with a gap at d1 shows that the lowest free register is taken, not the one after the
  // highest in use: d1 comes first, then d3.
  t.c.calc.data_registers = {0, 2};
  EXPECT_EQ("d1", AllocDataRegister(t.c));
  EXPECT_EQ("d3", AllocDataRegister(t.c));
  FreeDataRegister(t.c, "d0");
  // Neither a name that only begins like a register nor a number past d7 may change the set; only
  // d0 has left it in the check below.
  FreeDataRegister(t.c, "dx");
  FreeDataRegister(t.c, "d8");
  EXPECT_EQ((RegisterSet{1, 2, 3}), t.c.calc.data_registers);
  t.c.calc.data_registers = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(40, ErrorNumberOf([&] { AllocDataRegister(t.c); }));
  // An index's own registers are free again once it is stored; its
  // reservation of d6 stays.
  CalculationFixture f;
  // The size and the held d0 are set by hand because MoveOperand is called here directly, outside
  // a statement. d0 is the load's target and must count as in use, or the index calculation could
  // take it.
  f.t.c.calc.calculation_size = 'w';
  f.t.c.calc.data_registers = {0};
  MoveOperand(f.t.c, "a[i]", Direction::kLoad, "d0");
  EXPECT_EQ((RegisterSet{0, 6}), f.t.c.calc.data_registers);
}

}  // namespace
}  // namespace vexelpas
