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
  for (int n = 1; n <= kLastError; ++n) EXPECT_LE(std::string(ErrorMessage(n)).size(), 60u) << n;
  EXPECT_STREQ("Using of a real will be changed into a longint/integer", WarningMessage(1));
  EXPECT_STREQ("Unknown Warning", WarningMessage(2));
  EXPECT_STREQ("Using of a float will be converted to a non-float", WarningMessage(3));
  EXPECT_EQ("Error [12] 4: Unknown variable", ErrorText({4, 12}));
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
