/*
 * Compiles small Pascal programs and checks what becomes of the control statements: the assembly
 * lines of a right program, the error number of a wrong one. A case gives only the statements
 * between begin and end; the shared declarations go before them, and a TestCompilation of its own
 * compiles the whole. ErrorNumberOf turns the outcome into a number, 0 for no error. For right
 * programs Body then cuts out the main program's lines, which HasLines holds against a pattern.
 */
#include "compiler/control.h"

#include <gtest/gtest.h>

#include "compiler/statement_test_util.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

using Lines = std::vector<std::string>;

// The counter's type chooses the code of a for loop: i and j give signed words, w the unsigned
// branches, l long moves, while r and ch are refused. The name zz must stay undeclared, as a case
// expects error 16 for it.
const char kDeclarations[] = "var i, j: integer; w: word; l: longint; r: real; ch: char; my_i: integer;\n";

// The lines of the main program's body: after its prologue, up to its end
// code.
Lines Body(TestCompilation& t) {
  const Lines all = t.Lines();
  Lines body;
  bool inside = false;
  for (const std::string& line : all) {
    // The end label is tested before a line is taken and the start line after it, so neither
    // enters the body. Without the start line the result is empty.
    if (line == "__end_vexel_pascal_program:") break;
    if (inside) body.push_back(line);
    if (line == "; Your program starts here:") inside = true;
  }
  return body;
}

struct ProgramCase {
  const char* name;
  const char* body;  // between the main program's begin and end
  Lines pattern;     // of the lines of the main body
};

// The patterns hold exact label numbers, and all kinds of label share one series. In "while i do
// if j then" the loop's head is 1, its exit 2 and the if's false label 3, so code that takes one
// label more also shifts the numbers of the statements after it.
TEST(Control, WritesItsCodePatterns) {
  // In the for patterns cmp subtracts the counter from the limit in d5, so bge loops until the
  // limit is passed: after 1 to 10 the counter is 11, 10 - 11 is negative and the loop ends. A
  // limit of 32767 needs the branch after the add: 32767 + 1 wraps to -32768, which is below the
  // limit again, and only bvs leaves the loop. A word wraps from 65535 to 0, which shows in the
  // carry, hence bcs there.
  const ProgramCase kCases[] = {
      {"if with a single statement, its false label before the next",
       "if i then\nj:=2;\nj:=3;",
       {"; if part", kAny, "; Test if this 'if' part is true", "  tst.w -2(a6)", "  beq __label__1", kAny,
        "__label__1:", kAny}},
      {"else takes the false label; no label between then and else",
       "if i then begin j:=2; end\nelse begin j:=3; end;",
       {"; if part", kAny, "  beq __label__1", kAny, "  bra __label_else_part_2", "__label__1:", "; \"else\" part",
        kAny, "__label_else_part_2:", ""}},
      {"while: head, exit label, loop back",
       "while i do begin inc(i); end;",
       {"; while part", "__label_begin_while_1:", kAny, "; Test if this 'while' part is true", "  tst.w -2(a6)",
        "  beq __label_while_2", kAny, "  bra __label_begin_while_1", "; End of while instruction",
        "__label_while_2:"}},
      {"repeat loops back to its own label while the condition is false",
       "repeat\ninc(i);\nuntil i;",
       {"__label_repeat_1:", kAny, "; until part", kAny, "; Test if this 'until' part is true", "  tst.w -2(a6)",
        "  beq __label_repeat_1", ""}},
      {"for up: the limit itself pushed in the counter's size, signed close",
       "for i:=1 to 10 do j:=i;",
       {"", "; For instruction ", "  move.w #1,i", "  move.w #10,-(a6)", "  move.w (a6),d5", "  cmp.w i,d5",
        "  blt __label_for_end_1", "__label_for_1:", kAny, "  add.w #1,i", "  bvs __label_for_end_1",
        "  move.w (a6),d5", "  cmp.w i,d5", "  bge __label_for_1", "__label_for_end_1:", "  addq #2,a6",
        "; For instruction ends here", ""}},
      {"for down runs down to the limit and no further",
       "for i := 10 downto 1 do j:=i;",
       {"", "; For instruction ", "  move.w #10,i", "  move.w #1,-(a6)", "  move.w (a6),d5", "  cmp.w i,d5",
        "  bgt __label_for_end_1", "__label_for_1:", kAny, "  add.w #-1,i", "  bvs __label_for_end_1",
        "  move.w (a6),d5", "  cmp.w i,d5", "  ble __label_for_1", "__label_for_end_1:", "  addq #2,a6"}},
      {"a limit of 32767 keeps the counter's word size",
       "for i:=32760 to 32767 do j:=i;",
       {"", "; For instruction ", "  move.w #32760,i", "  move.w #32767,-(a6)", kAny, kAny, kAny, "__label_for_1:",
        kAny, "  add.w #1,i", "  bvs __label_for_end_1", "  move.w (a6),d5", "  cmp.w i,d5", "  bge __label_for_1"}},
      {"a longint counter: every move long, a small start included",
       "for l:=1 to 100000 do j:=1;",
       {"", "; For instruction ", "  move.l #1,l", "  move.l #100000,-(a6)", "  move.l (a6),d5", "  cmp.l l,d5",
        "  blt __label_for_end_1", "__label_for_1:", kAny, "  add.l #1,l", "  bvs __label_for_end_1",
        "  move.l (a6),d5", "  cmp.l l,d5", "  bge __label_for_1", "__label_for_end_1:", "  addq #4,a6"}},
      {"a word counter counts without sign",
       "for w:=65530 to 65535 do j:=1;",
       {"", "; For instruction ", "  move.w #65530,w", "  move.w #65535,-(a6)", "  move.w (a6),d5", "  cmp.w w,d5",
        "  bcs __label_for_end_1", "__label_for_1:", kAny, "  add.w #1,w", "  bcs __label_for_end_1",
        "  move.w (a6),d5", "  cmp.w w,d5", "  bcc __label_for_1"}},
      {"a counter named with _",
       "for my_i:=1 to 2 do j:=1;",
       {"", "; For instruction ", "  move.w #1,my_i", "  move.w #2,-(a6)", "  move.w (a6),d5", "  cmp.w my_i,d5",
        "  blt __label_for_end_1", "__label_for_1:", kAny, "  add.w #1,my_i", "  bvs __label_for_end_1",
        "  move.w (a6),d5", "  cmp.w my_i,d5", "  bge __label_for_1"}},
      {"an if in a single-statement loop body places its label inside the loop",
       "while i do\nif j then\ninc(i);\nj:=0;",
       {"; while part", "__label_begin_while_1:", kAny, "  beq __label_while_2", "; if part", kAny, "  beq __label__3",
        kAny, "__label__3:", "  bra __label_begin_while_1", "; End of while instruction", "__label_while_2:", kAny}},
      {"an else nested in a repeat closes its own part only",
       "repeat\nif i then begin j:=1; end\nelse begin j:=2; end;\nuntil j;",
       {"__label_repeat_1:", "; if part", kAny, "  beq __label__2", kAny, "  bra __label_else_part_3",
        "__label__2:", kAny, "__label_else_part_3:", "", "; until part", kAny, "  beq __label_repeat_1", ""}},
      {"an else nested in the then-part of an outer if",
       "if i then begin\nif j then begin j:=2; end\nelse begin j:=3; end;\nend;\nj:=4;",
       {"; if part", kAny, "  beq __label__1", "; if part", kAny, "  beq __label__2", kAny, "  bra __label_else_part_3",
        "__label__2:", kAny, "__label_else_part_3:", "", "__label__1:", kAny}},
      {"a repeat whose body is a block",
       "while i do\nrepeat begin\ninc(i);\nend;\nuntil i;",
       {"; while part", "__label_begin_while_1:", kAny, "  beq __label_while_2", "__label_repeat_3:", kAny,
        "__label_repeat_block_4:", "", "; until part", kAny, "  beq __label_repeat_3", "",
        "  bra __label_begin_while_1", "; End of while instruction", "__label_while_2:"}},
      {"a repeat as the single statement of a while closes it at its until",
       "while i do\nrepeat\ninc(i);\nuntil i;\nj:=1;",
       {"; while part", "__label_begin_while_1:", kAny, "  beq __label_while_2", "__label_repeat_3:", kAny,
        "  beq __label_repeat_3", "", "  bra __label_begin_while_1", "; End of while instruction",
        "__label_while_2:", kAny}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    // A new compilation for each case starts the label numbers at 1 again, as the patterns expect.
    TestCompilation t(std::string(kDeclarations) + "begin\n" + k.body + "\nend.");
    // ASSERT leaves the whole test at the first program that does not compile: the checks below
    // need its finished output.
    ASSERT_EQ(0, ErrorNumberOf([&] { t.CompileAll(); }));
    EXPECT_TRUE(t.c.block.end_of_program);
    EXPECT_TRUE(HasLines(Body(t), k.pattern));
    // Each construct must take back what it put on the stacks. An entry left behind need not show
    // in the lines, so the depths are checked too.
    EXPECT_EQ(0, t.c.action_stack.Depth());
    EXPECT_EQ(0, t.c.if_stack.Depth());
    EXPECT_EQ("", TopLabel(t.c));
  }
}

TEST(Control, ProgramsOfAnyLengthCompile) {
  // Far more block-bodied constructs than the action stack holds at once.
  std::string body;
  // Each round adds four begin-end bodies (while, then, else and for) and a repeat, so 40 rounds
  // make 160 blocks one after another. Entries that closed constructs left behind would pile up
  // here until the compilation stops with an error.
  for (int n = 0; n < 40; ++n) {
    body += "while i<1 do begin j:=1; end;\nif i=1 then begin j:=2; end else begin j:=3; end;\n";
    body += "for i:=1 to 2 do begin j:=4; end;\nrepeat j:=5; until i=1;\n";
  }
  TestCompilation t(std::string(kDeclarations) + "begin\n" + body + "end.");
  ASSERT_EQ(0, ErrorNumberOf([&] { t.CompileAll(); }));
  EXPECT_TRUE(t.c.block.end_of_program);
}

struct ErrorCase {
  const char* body;
  int error;
};

TEST(Control, Errors) {
  // Whether a limit fits depends on the counter: 70000 and -40000 lie outside the range of the
  // integer i, while the longint l runs to 100000 in the pattern test. The nested repeats have no
  // until, so their error must come from opening one too many.
  const ErrorCase kCases[] = {
      {"if i=1\nj:=1;", 18},              // no then
      {"else j:=1;", 47},                 // else without if
      {"until i=1;", 48},                 // until without repeat
      {"for r:=1 to 2 do j:=1;", 49},     // real counter
      {"for 5:=1 to 2 do j:=1;", 21},     // number as counter
      {"for ch:=1 to 2 do j:=1;", 17},    // char counter
      {"for i:=1 do j:=1;", 5},           // neither to nor downto
      {"for zz:=1 to 2 do j:=1;", 16},    // unknown counter
      {"for i:=1 to 70000 do j:=1;", 9},  // a limit no integer holds
      {"for i:=-40000 to 1 do j:=1;", 9},
      // Repeat loops open no label while their bodies run, so only the if
      // stack's 25 entries limit their nesting.
      {"repeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\n"
       "repeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nrepeat\nj:=1;",
       kErrTooDeeplyNested},
      // Twenty-six nested while loops are more than the action stack holds
      // (six stopped with error 19 when ten open labels were all).
      {"while i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\n"
       "while i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\n"
       "while i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\n"
       "while i do\nwhile i do\nj:=1;",
       kErrTooDeeplyNested},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.body);
    TestCompilation t(std::string(kDeclarations) + "begin\n" + k.body + "\nend.");
    // EXPECT lets the other cases run after a failure. A program that compiles against expectation
    // shows as 0.
    EXPECT_EQ(k.error, ErrorNumberOf([&] { t.CompileAll(); }));
  }
}

// Conditions without relations, which would borrow labels of their own.
TEST(Control, TwelveNestedWhileLoopsFit) {
  // The single j:=1 ends all twelve bodies at once, so this also tries the closing of a long chain
  // of single-statement loops.
  TestCompilation t(std::string(kDeclarations) +
                    "begin\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\n"
                    "while i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nwhile i do\nj:=1;\nend.");
  EXPECT_EQ(0, ErrorNumberOf([&] { t.CompileAll(); }));
}

TEST(Control, ARealLimitIsCutWithAWarning) {
  // 3.7 tells cutting from rounding: the limit pushed must be 3, where rounding would give 4.
  TestCompilation t(std::string(kDeclarations) + "begin\nfor i:=1 to 3.7 do j:=1;\nend.");
  ASSERT_EQ(0, ErrorNumberOf([&] { t.CompileAll(); }));
  EXPECT_TRUE(HasLines(Body(t), {"", "; For instruction ", "  move.w #1,i", "  move.w #3,-(a6)", kAny}));
  // A warning leaves the error number at 0, so it is looked for in the console text. A change of
  // its wording must be made here too.
  EXPECT_NE(std::string::npos, t.ConsoleText().find("Using of a real will be changed into a longint/integer"));
}

}  // namespace
}  // namespace vexelpas
