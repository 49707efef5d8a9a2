/*
 * Tests which assembly lines calls and built-in statements compile to, and which error numbers bad
 * ones give. A Call compiles a fixed set of declarations, opens a block and compiles one
 * statement, keeping just the lines that statement added. These are compared whole, or matched
 * with a pattern in which kAny leaves some lines open. Where the code of a calculation is not the
 * point, the expected lines come from compiling an equivalent assignment in a second Call.
 */
#include "compiler/calls.h"

#include <gtest/gtest.h>

#include "compiler/builtins.h"
#include "compiler/statement_test_util.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

using Lines = std::vector<std::string>;

// The procedures cover the parameter types under test; their bodies are empty because only the
// code at the call is looked at. The expected lines name these variables, so changing a
// declaration can change them.
const char kProgram[] =
    "var i: integer; w: word; l: longint; p: pointer; r: real; s: string = 'hey'; "
    "t: array[1..4] of char; a: array[1..2,1..3] of integer; x: integer;\n"
    "procedure none();\nbegin\nend;\n"
    "procedure show(n: integer; text: string);\nbegin\nend;\n"
    "procedure long(v: longint);\nbegin\nend;\n"
    "procedure word1(v: word);\nbegin\nend;\n"
    "procedure real1(v: real);\nbegin\nend;\n"
    "procedure two(u, v: integer);\nbegin\nend;\n";

// The lines that one call statement writes, after the declarations above.
struct Call {
  explicit Call(const std::string& statement, const std::string& more = "") {
    TestCompilation& t = *compilation;
    t.c.reader.Restart(std::make_unique<StringSource>(kProgram + more));
    error = ErrorNumberOf([&] {
      for (std::string s = t.c.reader.ReadStatement(); s != kEndOfInput; s = t.c.reader.ReadStatement())
        CompileStatement(t.c, s);
      // Opened here and not in the source text, so that the lines of begin fall before `from` and
      // stay out of `lines`.
      CompileStatement(t.c, "begin");
      from = t.Lines().size();
      CompileStatement(t.c, statement);
    });
    const Lines all = t.Lines();
    // An error in the declarations leaves `from` at 0; together with the min this keeps the range
    // valid when the compilation stopped early.
    lines.assign(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }
  std::unique_ptr<TestCompilation> compilation = std::make_unique<TestCompilation>();
  std::size_t from = 0;
  int error = 0;
  Lines lines;
};

const Lines kHead = {"", "; Calling an own procedure", "; Arguments are pushed to the stack"};
// No instruction follows bsr: the caller does not take the arguments off the stack, and an added
// clean-up would fail the whole comparisons.
Lines WithHead(const Lines& pushes, const std::string& name) {
  Lines out = kHead;
  out.insert(out.end(), pushes.begin(), pushes.end());
  for (const std::string& l : {"  bsr _" + name, std::string("; Return of the procedure"), std::string()})
    out.push_back(l);
  return out;
}

struct CallCase {
  const char* statement;
  const char* name;
  Lines pushes;
};

// Variables and literals are pushed without a calculation. For two(l, $ffff) the longint goes
// through d0 so that move.w pushes its low word.
TEST(OwnCall, PushesArgumentsInWrittenOrder) {
  const CallCase kCases[] = {
      {"none();", "none", {}},
      {"show(5,'hi');", "show", {"  move.w #5,-(a6)", "  lea _apv_0(PC),a3", "  move.l a3,-(a6)"}},
      {"show(i, s);", "show", {"  move.w i,-(a6)", "  lea s(PC),a3", "  move.l a3,-(a6)"}},
      // An array of char is a text too.
      {"show(-3, t);", "show", {"  move.w #-3,-(a6)", "  lea t,a3", "  move.l a3,-(a6)"}},
      {"long(70000);", "long", {"  move.l #70000,-(a6)"}},
      {"long($12345);", "long", {"  move.l #$12345,-(a6)"}},
      // A small literal for a longint parameter still takes its 4 bytes.
      {"long(5);", "long", {"  move.l #5,-(a6)"}},
      {"long($ff);", "long", {"  move.l #$ff,-(a6)"}},
      {"long(l);", "long", {"  move.l l,-(a6)"}},
      {"long(p);", "long", {"  move.l p,-(a6)"}},
      {"word1(65535);", "word1", {"  move.w #65535,-(a6)"}},
      {"two(l, $ffff);", "two", {"  move.l l,d0", "  move.w d0,-(a6)", "  move.w #$ffff,-(a6)"}},
      {"real1(r);", "real1", {"  move.l r,-(a6)"}},
      {"real1(1.5);", "real1", {"  move.l #$c0000041,-(a6)"}},
      {"real1(6);", "real1", {"  move.l #$c0000043,-(a6)"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    // A new compilation for each case restarts the hidden constants, so a case's first literal is
    // _apv_0 whatever ran before.
    Call call(k.statement);
    ASSERT_EQ(0, call.error);
    EXPECT_EQ(WithHead(k.pushes, k.name), call.lines);
  }
}

// The calculation itself is left open and the push after it is fixed. Even plain long(i) needs the
// scratch variable: a 2-byte integer must be widened before 4 bytes are pushed.
TEST(OwnCall, ComputesExpressionsInTheParametersType) {
  const CallCase kCases[] = {
      // Words straight onto the procedure stack.
      {"two(i+1, a[1,2]);", "two", {kAny}},
      // Longint and real values through a scratch variable of their type.
      {"long(i*2);", "long", {kAny, "  move.l _apv_long,-(a6)"}},
      {"long(i);", "long", {kAny, "  move.l _apv_long,-(a6)"}},
      {"real1(i);", "real1", {kAny, "  move.l _apv_real,-(a6)"}},
      {"long(@i);", "long", {kAny, "  move.l _apv_long,-(a6)"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    Call call(k.statement);
    ASSERT_EQ(0, call.error);
    Lines pattern = kHead;
    pattern.insert(pattern.end(), k.pushes.begin(), k.pushes.end());
    pattern.push_back("  bsr _" + std::string(k.name));
    EXPECT_TRUE(HasLines(call.lines, pattern));
  }
}

// Assigning to -(a6) pushes the result, so the second Call yields the lines expected for the first
// argument; the literal's push and the branch must follow them.
TEST(OwnCall, AWordExpressionIsComputedOntoTheProcedureStack) {
  Call call("two(i+1, 2);");
  Call calculation("-(a6):=i+1;");
  ASSERT_EQ(0, call.error);
  Lines expected = kHead;
  expected.insert(expected.end(), calculation.lines.begin(), calculation.lines.end());
  for (const std::string& l : {std::string("  move.w #2,-(a6)"), std::string("  bsr _two")}) expected.push_back(l);
  EXPECT_TRUE(HasLines(call.lines, expected));
}

TEST(OwnCall, ArgumentsSplitOnlyAtTopLevelCommas) {
  // Of the three commas only the one after a[1,2] separates arguments; the others lie in brackets
  // and in a string.
  Call call("show(a[1,2], 'x, y');");
  ASSERT_EQ(0, call.error);
  EXPECT_TRUE(HasLines(call.lines, {"", "; Calling an own procedure", "; Arguments are pushed to the stack", kAny,
                                    "  lea _apv_0(PC),a3", "  move.l a3,-(a6)", "  bsr _show"}));
  EXPECT_EQ("S" + std::string("x, y"), call.compilation->c.tables.data[1].text.str());
}

TEST(OwnCall, TheSameLiteralIsStoredOnce) {
  // The show in the source text stores 'hi' first, so the measured one has to name _apv_0 again,
  // not _apv_1.
  Call call("show(1,'hi');", "begin\nshow(2,'hi');\n");
  ASSERT_EQ(0, call.error);
  EXPECT_EQ(WithHead({"  move.w #1,-(a6)", "  lea _apv_0(PC),a3", "  move.l a3,-(a6)"}, "show"), call.lines);
}

TEST(OwnCall, ParametersHideGlobalsOfTheSameName) {
  // Inside q, x is q's parameter, not the global x.
  Call call("show(x, text);", "procedure q(x: integer; text: string);\nbegin\n");
  ASSERT_EQ(0, call.error);
  // Arguments pushed later lie lower: q's x is pushed first and sits above the 4-byte text
  // pointer, hence 4(a5) for x and 0(a5) for text. The pointer is passed on with move.l, without a
  // lea.
  EXPECT_EQ(WithHead({"  move.w 4(a5),-(a6)", "  move.l 0(a5),-(a6)"}, "show"), call.lines);
}

struct ErrorCase {
  const char* statement;
  int error;
};

TEST(OwnCall, Errors) {
  // $12345 is 74565, above the $ffff that the same parameter type accepts. An empty place still
  // counts as an argument: two(1,) fails on the missing value with 26, not on the count with 25.
  const ErrorCase kCases[] = {
      {"nothing(1);", 23},
      {"two(1,2,3);", 24},
      {"two(1);", 25},
      // Nothing pushed would leave the procedure reading and removing bytes
      // that are not there.
      {"two();", 25},
      {"none(1);", 24},
      {"two(70000,1);", 27},
      {"two($12345,1);", 27},
      {"two(y,1);", 26},
      {"show(1,i);", 26},
      {"show(1,5);", 26},
      {"two(s,1);", 26},
      {"two('a',1);", 26},
      {"two((1,2);", 30},
      {"two(1,);", 26},
      {"two(a[1,2)],1);", 30},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    EXPECT_EQ(k.error, Call(k.statement).error);
  }
}

struct BuiltinCase {
  const char* statement;
  Lines pattern;
};

TEST(Builtin, CompilesInLine) {
  const BuiltinCase kCases[] = {
      {"inc(i);", {kAny}},
      {"dec(i,a[1,2]);", {kAny}},
      {"outport($600000,7);", {kAny, "; Writing to a port", "  move.w d0,(a0)"}},
      {"inport($600000,i);", {kAny, "; Reading from a port", "  move.w (a0),i"}},
      {"inport($600000,l);", {kAny, "; Reading from a port", "  move.l (a0),l"}},
      {"deref(i,p);",
       {"; Converting handle to a pointer", "  move.w i,d0", "  lsl.w #1,d0", "  move.l tios::Heap,a0",
        "  lea 0(a0,d0.w),a0", "  move.l a0,p"}},
      {"deref(7,p);",
       {"; Converting handle to a pointer", "  move.w #7,d0", "  lsl.w #1,d0", "  move.l tios::Heap,a0",
        "  lea 0(a0,d0.w),a0", "  move.l a0,p"}},
      // The end code finds the system stack pointer in the procedure stack's
      // first slot, whatever a loop or procedure has pushed since.
      {"halt();", {"  lea stack+996,a6", "  bra __end_vexel_pascal_program"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    Call call(k.statement);
    ASSERT_EQ(0, call.error);
    EXPECT_TRUE(HasLines(call.lines, k.pattern));
    EXPECT_FALSE(HasLines(call.lines, {kAny, "; Calling an own procedure"}));
  }
}

// inc and dec are the assignments they stand for.
TEST(Builtin, StepsAreTheirCalculations) {
  // The brackets take the step off as a whole: a step of a+b must give i-(a+b), not i-a+b.
  const std::pair<const char*, const char*> kCases[] = {
      {"inc(i);", "i:=i+1;"},
      {"inc(i,5);", "i:=i+(5);"},
      {"dec(i,x*2);", "i:=i-(x*2);"},
      {"dec(l);", "l:=l-1;"},
  };
  for (const auto& [builtin, assignment] : kCases) {
    SCOPED_TRACE(builtin);
    Call step(builtin);
    Call calculation(assignment);
    ASSERT_EQ(0, step.error);
    ASSERT_EQ(0, calculation.error);
    // Two empty lists would compare equal, so a step that writes no code has to fail here.
    EXPECT_FALSE(step.lines.empty());
    EXPECT_EQ(calculation.lines, step.lines);
  }
}

TEST(Builtin, WinsOverAProcedureOfTheSameName) {
  Call call("inc(i);", "procedure inc(v: integer);\nbegin\nend;\n");
  ASSERT_EQ(0, call.error);
  EXPECT_FALSE(HasLines(call.lines, {kAny, "  bsr _inc"}));
}

TEST(Builtin, Errors) {
  // Error 9 marks a place that must be stored into but holds no variable, as in inc(3); wrong
  // counts give 24 and 25, as for own procedures.
  const ErrorCase kCases[] = {
      {"inc(3);", 9},        {"dec(5,1);", 9},    {"inport(1,2);", 9}, {"deref(1,2);", 9},
      {"deref(1,p,3);", 24}, {"inc(i,1,2);", 24}, {"halt(1, 2);", 24}, {"inc();", 25},
      {"outport(1);", 25},   {"inport(1);", 25},  {"deref(i);", 25},   {"inc((i);", 30},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    EXPECT_EQ(k.error, Call(k.statement).error);
  }
}

// Both names start with a built-in's name, so matching the prefix alone would wrongly take them.
TEST(Builtin, OtherNamesAreNotBuiltins) {
  TestCompilation t;
  EXPECT_FALSE(CompileBuiltin(t.c, "increment(i);"));
  EXPECT_FALSE(CompileBuiltin(t.c, "halted();"));
  EXPECT_TRUE(t.Lines().size() <= 1);
}

}  // namespace
}  // namespace vexelpas
