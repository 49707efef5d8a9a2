/*
 * Pins the texts the compiler puts on the console: messages by number, composed error lines,
 * descriptions of unknown operands, and warnings. The table checks call plain functions and need
 * no compilation. The two tests about source lines build a TestCompilation and read statements
 * first, because the reported line is the one the reader has reached.
 */
#include "compiler/diagnostics.h"

#include <gtest/gtest.h>

#include "compiler/test_util.h"

namespace vexelpas {
namespace {

TEST(Diagnostics, MessagesByNumber) {
  EXPECT_STREQ("); or ; missing", ErrorMessage(1));
  EXPECT_STREQ("Unknown variable", ErrorMessage(4));
  EXPECT_STREQ("Unknown variable", ErrorMessage(8));
  EXPECT_STREQ("Unknown variable", ErrorMessage(16));
  EXPECT_STREQ("'if' compares two numbers", ErrorMessage(19));
  EXPECT_STREQ("No pointers and memoryaccesses at the same time!", ErrorMessage(38));
  EXPECT_STREQ("Indexdefinition not terminated", ErrorMessage(52));
  EXPECT_STREQ("'try' without 'else'", ErrorMessage(kErrTryWithoutElse));
  EXPECT_STREQ("", ErrorMessage(0));
  EXPECT_STREQ("", ErrorMessage(kLastError + 1));
  // Running up to kLastError, the loop takes in a newly added number by itself.
  for (int n = 1; n <= kLastError; ++n) EXPECT_LE(std::string(ErrorMessage(n)).size(), 60u) << n;
  EXPECT_STREQ("Using of a real will be changed into a longint/integer", WarningMessage(1));
  EXPECT_STREQ("Unknown Warning", WarningMessage(2));
  EXPECT_STREQ("Using of a float will be converted to a non-float", WarningMessage(3));
  // The initialiser gives the error's number first and the line second, while the text shows the
  // line first: {4, 12} prints as [12] 4.
  EXPECT_EQ("Error [12] 4: Unknown variable", ErrorText({4, 12}));
  // The detail follows the message; the line and the number stay first.
  EXPECT_EQ("Error [5] 16: Unknown variable: tota", ErrorText({16, 5, "tota"}));
}

TEST(Diagnostics, UnknownOperandsAreDescribed) {
  struct Case {
    const char* calculation;
    const char* name;
    const char* detail;
  };
  // An empty name stands for a missing operand. In "a * -b +" the minus is a sign, so the gap is
  // after the last +; the := inside quotes in the last case is text.
  const Case kCases[] = {
      {"tota + 1", "tota", "tota"},
      {"a[i] + 1", "a[i]", "a"},
      {"", "", "a value is missing after :="},
      {"a +", "", "an operand is missing after +"},
      {"a div", "", "an operand is missing after div"},
      {"1 +* 2", "", "an operand is missing between + and *"},
      {"(a +) * 2", "", "an operand is missing before )"},
      {"f(1, )", "", "an operand is missing before )"},
      {"a * -b +", "", "an operand is missing after +"},
      {"1f := 2", "1f:", "a ';' is missing before the second :="},
      {"exp(1)", "exp(1)", "exp is not supported"},
      {"arctan(x) * 2", "arctan(x)", "arctan is not supported"},
      {"twice(3)", "twice(3)", "no function or array twice"},
      {"'a:=' + b", "b", "b"},
  };
  for (const Case& k : kCases) EXPECT_EQ(k.detail, DescribeUnknownOperand(k.calculation, k.name)) << k.calculation;
}

TEST(Diagnostics, ErrorCarriesTheSourceLine) {
  TestCompilation t("a;\nb;\nc;");
  t.c.reader.ReadStatement();
  t.c.reader.ReadStatement();
  try {
    ReportError(t.c, kErrWrongOperandType);
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(17, error.number);
    EXPECT_EQ(2, error.line);
  }
}

TEST(Diagnostics, WarningIsWrittenAndTheCompilationGoesOn) {
  TestCompilation t("\n\nx;");
  t.c.reader.ReadStatement();
  ReportWarning(t.c, kWarnRealToInteger);
  EXPECT_EQ("\n1: [Line 3 ]: Using of a real will be changed into a longint/integer\n", t.ConsoleText());
}

}  // namespace
}  // namespace vexelpas
