// Constant folding and the instructions of one operation on two registers.
#include "compiler/arith.h"

#include <gtest/gtest.h>

#include "compiler/expression_test_util.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

// With number texts on both sides the operation is folded: the result is again a number text and
// the only line written is a comment. Integers behave as signed 32-bit values: 2147483647 + 1
// wraps to -2147483648, division truncates toward zero (-7 div 2 is -3, remainder -1), and shr
// fills with zeros, so -1 shr 28 leaves the top four bits, 15.
TEST(Arith, FoldsConstants) {
  const struct {
    const char* left;
    const char* op;
    const char* right;
    bool float_flag;
    // A real result keeps a sign column, blank or "-", while a relation gives plain 1 or 0 even
    // between reals.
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
    // The leading "" is the writer's initially empty pending line, pushed out by the comment. The
    // operator's own blanks are trimmed, so " mod " still reads "7 mod 3".
    EXPECT_EQ((Lines{"", "; Optimized calculation: " + std::string(k.left) + " " + Trim(k.op) + " " + k.right}),
              t.Lines());
  }
  TestCompilation t;
  t.c.calc.float_flag = true;
  // A real operand makes div an error instead of being truncated.
  EXPECT_EQ(50, ErrorNumberOf([&] { EmitOperation(t.c, "1.5", "2", " div "); }));
}

// The returned register is the destination of the last instruction. Where order matters (sub,
// divs, shifts) that is d0, the left operand; the commutative operations leave the value in d1.
TEST(Arith, IntegerInstructions) {
  const struct {
    const char* op;
    // Becomes the instruction's size suffix. Word division needs ext.l first, because divs.w takes
    // a 32-bit dividend.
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

}  // namespace
}  // namespace vexelpas
