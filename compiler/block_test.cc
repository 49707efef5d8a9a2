/*
 * Checks the assembly text and error numbers that the block compiler produces for small Pascal
 * sources. Some tests pass a whole source to CompileAll, while others feed single statements to
 * CompileStatement so that tables, stacks and block depth can be inspected between them. The later
 * tests skip the heads of control statements: OpenIf and OpenWhile put the labels and stack
 * entries in place by hand, and the statement that follows must then close them. Expected output
 * is assembled from shared line lists, and often just its beginning is compared, so that the data
 * section need not be repeated.
 */
#include "compiler/block.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/test_util.h"

namespace vexelpas {
namespace {

using Lines = std::vector<std::string>;

const std::string kStar = ";" + std::string(75, '*');
// Built from kSaveAll and kRestoreAll instead of being spelled out, so the procedure tests follow
// a change in those texts and check just where they appear.
const std::string kSave(kSaveAll);
const std::string kRestore(kRestoreAll);

// Pushes on a6 move downward, so a6 is first advanced by 1000, the size of the stack area in the
// BSS section, to start at its upper end. The old a7 is the first value pushed there, and kEndCode
// pops it again. The empty line at the front belongs to this list and is separate from the
// writer's own first empty line.
const Lines kMainPrologue = {"",
                             kStar,
                             ";* MAIN -> here starts every program",
                             ";* Here the program generates a stack",
                             ";* which is used for calling the own procedures!",
                             ";* Then it calls the REGISTER_PASCAL_PROGRAM procedure to initialize",
                             ";* all handlers",
                             kStar,
                             "_main:",
                             "  lea stack,a6",
                             "  lea __end_vexel_pascal_program(PC),a5",
                             "  jsr paslib::register_pascal_program",
                             "  lea 1000(a6),a6",
                             "  lea calc_stack,a4",
                             "  move.l a7,-(a6)",
                             "",
                             "; Your program starts here:"};

// The move from (a6)+ gets back the a7 that the prologue pushed, which works only if a6 has
// returned to where the prologue left it. The label is the one whose address the prologue loads
// into a5.
const Lines kEndCode = {"__end_vexel_pascal_program:",
                        "; Unregister the pascalprogram from the library and",
                        "; deinstall all handlers and memory",
                        "  jsr paslib::handle_exceptions",
                        "  move.l (a6)+,a7",
                        "  rts",
                        ""};

// Concatenates the parts in the order given. An empty part adds nothing, whereas {""} adds one
// empty line, a difference that matters in the comparisons.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The first `n` lines of `lines` (all of them when there are fewer).
Lines Prefix(const Lines& lines, std::size_t n) {
  // The clamp keeps the end iterator inside the vector: with 5 lines and n = 20 it returns 5, so
  // output that is too short shows up as a mismatch and not as a read past the end.
  return Lines(lines.begin(), lines.begin() + static_cast<long>(std::min(n, lines.size())));
}

// The lines of "<name> := <value>;" for an integer <name> and a word
// constant: the simple statement these tests close bodies with.
Lines Assignment(const std::string& name, const std::string& value) {
  // Both the leading and the trailing empty line are part of the result, so joining two
  // assignments gives two empty lines between them.
  return {"", "; Beginning of a calculation", "; Save result", " move.w #" + value + "," + name, ""};
}

// Declares the integers that the tests assign to.
void DeclareIntegers(Compilation& c, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // Each name takes the slot at next_global, which must advance before the next one or the names
    // would overwrite each other. Nothing is checked here, so callers pass distinct names.
    c.tables.variables[c.tables.next_global].name = name;
    c.tables.variables[c.tables.next_global].type = kTypeInteger;
    ++c.tables.next_global;
  }
}

// Lines written for `source`, the writer's first (empty) line included.
Lines Compiled(std::string_view source) {
  TestCompilation t(source);
  t.CompileAll();
  return t.sink.lines;
}

// With no parameters there is nothing to drop, so rts follows the register restore directly,
// without a lea on a6.
TEST(Block, ProcedureWithoutParameters) {
  EXPECT_EQ((Lines{"", kStar, ";* Procedure p", ";* Pascalsource line number 1", kStar, "_p:", kSave, "  move.l a6,a5",
                   "", "", kRestore, "  rts"}),
            Compiled("procedure p();\nbegin\nend;"));
}

TEST(Block, ProcedureWithParametersDropsThemAtItsEnd) {
  TestCompilation t("\n\nprocedure q(a, b: integer);\nbegin\n");
  CompileStatement(t.c, t.c.reader.ReadStatement());
  CompileStatement(t.c, t.c.reader.ReadStatement());
  EXPECT_EQ("a", t.c.tables.variables[kParameterBase].name.str());
  EXPECT_EQ(2, t.c.tables.variables[kParameterBase].offset);
  EXPECT_EQ("b", t.c.tables.variables[kParameterBase + 1].name.str());
  EXPECT_TRUE(t.c.tables.variables[kParameterBase + 2].name.empty());
  CompileStatement(t.c, "end;");
  // The end clears the parameter's name, so its slot no longer holds a, while the procedure itself
  // stays in the table and can still be called.
  EXPECT_TRUE(t.c.tables.variables[kParameterBase].name.empty());
  EXPECT_FALSE(t.c.block.inside_procedure);
  EXPECT_EQ(1, t.c.tables.procedure_count);
  EXPECT_EQ("q", t.c.tables.procedures[0].name.str());
  EXPECT_EQ((Lines{"", kStar, ";* Procedure q", ";* Pascalsource line number 3", kStar, "_q:", kSave, "  move.l a6,a5",
                   "", "", kRestore, "  lea 4(a6),a6", "  rts", ""}),
            t.Lines());
}

// Output order differs from declaration order: a is declared before t, yet everything with dc or
// INCBIN comes first and the arrays and the record follow under BSS. Their sizes are computed from
// the types: a is 3 * 2 = 6 bytes, m is 2 * 3 * 4 = 24 and rec is 2 + 4 = 6. A string[3] without a
// value becomes three blanks and a terminating 0, and a byte variable occupies a whole word.
TEST(Block, WholeProgramWithDataAndStorage) {
  const Lines expected =
      Join({{""},
            kMainPrologue,
            {""},
            kEndCode,
            {"i dc.w 0", "w dc.w 0", "b dc.w 0", "l dc.l 0", "p dc.l 0", "r dc.l 0", "c dc.b 0", "s dc.b \"   \",0",
             "t dc.b \"Hi\",0", "f INCBIN \"pic.bin\"", "_comment dc.b \"\",0", "", " BSS", "stack ds.b 1000",
             "calc_stack ds.b 20", "a ds.b 6", "m ds.b 24", "rec ds.b 6", " END"}});
  EXPECT_EQ(expected, Compiled("var i: integer; w: word; b: byte; l: longint; p: pointer; r: real;\n"
                               "c: char; s: string[3]; a: array[1..3] of integer; t: string = 'Hi';\n"
                               "m: array[0..1,1..3] of longint; f: external = 'pic.bin';\n"
                               "rec: record x: integer; y: longint; end;\n"
                               "begin\nend."));
}

// The inner pair adds no more than an empty line, and the end code appears once, at the outermost
// end. An end with nothing open is an error.
TEST(Block, NestedBeginEndAndWrongEnd) {
  const Lines expected = Join({{""}, kMainPrologue, {"", ""}, kEndCode});
  EXPECT_EQ(expected, Prefix(Compiled("begin begin end; end."), expected.size()));
  TestCompilation t("end;");
  EXPECT_EQ(kErrWrongEnd, ErrorNumberOf([&] { t.CompileAll(); }));
}

// A label loses its indentation, an instruction gets two blanks in front, and an empty source line
// becomes a line of two blanks. Trailing blanks are dropped, and upper and lower case stay as
// written. Source that runs out before the end line gives kErrEndNotFound.
TEST(Block, AssemblyPart) {
  const Lines expected = Join({{""},
                               kMainPrologue,
                               {"; Assemblypart", "loop:", "  move.l d0,d1", "  ", "  MOVE.W D1,(A0)",
                                "; Assemblypart ends", "", "__end_vexel_pascal_program:"}});
  EXPECT_EQ(expected,
            Prefix(Compiled("begin asm\n  loop:\n move.l d0,d1\n\n  MOVE.W D1,(A0)  \n end;\nend."), expected.size()));
  TestCompilation t("begin asm\n move.l d0,d1\n");
  EXPECT_EQ(kErrEndNotFound, ErrorNumberOf([&] { t.CompileAll(); }));
  // The end line as the rest of a program may be written: tabs, any case,
  // a blank before its ";". Tab-indented instructions are written as read.
  for (const char* end : {"\tend;", "End;", "  END ;\t"}) {
    SCOPED_TRACE(end);
    // The tab is not treated as indentation to be replaced: the two blanks are put ahead of it,
    // giving "  \tnop".
    const Lines tabbed = Join(
        {{""}, kMainPrologue, {"; Assemblypart", "  \tnop", "; Assemblypart ends", "", "__end_vexel_pascal_program:"}});
    EXPECT_EQ(tabbed, Prefix(Compiled(std::string("begin\n\tasm\n\tnop\n") + end + "\nend."), tabbed.size()));
  }
}

// A zero exception_code makes beq jump over the handler. The label stands before DisableTry, so
// both paths, with and without an exception, run it.
TEST(Block, TrySection) {
  const Lines expected = Join({{""},
                               kMainPrologue,
                               {"; *** Try section starts here", "  jsr paslib::EnableTry", ""},
                               Assignment("x", "1"),
                               {"  tst.w paslib::exception_code", "  beq __label_try_1"},
                               Assignment("y", "2"),
                               {";*** End of the try section", "__label_try_1:", "  jsr paslib::DisableTry", "", "",
                                "__end_vexel_pascal_program:"}});
  EXPECT_EQ(expected, Prefix(Compiled("var x, y: integer; begin try x := 1; else y := 2; end; end."), expected.size()));
  // Without else the handler could never be closed.
  TestCompilation t("var x, y: integer; begin try x := 1; y := 2; end.");
  EXPECT_EQ(kErrTryWithoutElse, ErrorNumberOf([&] { t.CompileAll(); }));
}

// An error of 0 means the statement compiles. The lines are compared as a prefix, but an empty
// list is stricter and demands that nothing at all was written.
struct DispatchCase {
  const char* statement;
  int error;
  Lines lines;  // after the main prologue
};

TEST(Block, KeywordSearch) {
  // In the failing cases the lines show which branch took the statement: retry(); got as far as
  // the procedure call and x := f(1); as far as the calculation before the error arose.
  const DispatchCase kCases[] = {
      // An identifier holding a keyword is no keyword.
      {"entry := 1;", 0, Assignment("entry", "1")},
      {"country := 0;", 0, Assignment("country", "0")},
      {"retry();", 23, {"", "; Calling an own procedure", "; Arguments are pushed to the stack"}},
      // An assignment, not a call; f is no variable.
      {"x := f(1);", 16, {"", "; Beginning of a calculation"}},
      {"lib::f(1);", 45, {}},
      {"import x;", 0, {}},
      {"stop;", kErrUnknownInstruction, {}},
      {"entry;", kErrUnknownInstruction, {}},
      {"try", 0,
       Join({{"; *** Try section starts here", "  jsr paslib::EnableTry", ""},
             Assignment("x", "1"),
             {"  tst.w paslib::exception_code", "  beq __label_try_1"}})},
      {"procedure p();", 0, {kStar, ";* Procedure p"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    // This source matters to the try case, which reads on by itself: it compiles x := 1; as the
    // guarded part and then meets the else that starts the handler.
    TestCompilation t(" x := 1; else");
    DeclareIntegers(t.c, {"x", "entry", "country"});
    // The main program must be open first. This writes the prologue, which is cut off again below.
    CompileStatement(t.c, "begin");
    EXPECT_EQ(k.error, ErrorNumberOf([&] { CompileStatement(t.c, k.statement); }));
    const Lines got = t.Lines();
    // The + 1 accounts for the writer's first empty line in front of the prologue.
    const Lines tail(got.begin() + static_cast<long>(kMainPrologue.size()) + 1, got.end());
    EXPECT_EQ(k.lines, Prefix(tail, k.lines.size()));
    // A prefix of length 0 equals an empty list whatever was written, so the comparison above
    // proves nothing for these cases.
    if (k.lines.empty()) {
      EXPECT_TRUE(tail.empty());
    }
  }
}

// Inside the main program the heading of p is accepted, as KeywordSearch shows. It is the second
// heading, met while p is still open, that fails.
TEST(Block, ProcedureHeadingInsideAnOpenProcedureOfTheMainProgram) {
  TestCompilation t("begin procedure p(); procedure q();");
  EXPECT_EQ(kErrUnknownInstruction, ErrorNumberOf([&] { t.CompileAll(); }));
  TestCompilation u, v;
  // A heading without a parameter list declares a procedure without
  // parameters.
  EXPECT_EQ(0, ErrorNumberOf([&] { CompileStatement(u.c, "procedure p;"); }));
  // The semicolon between the heading and begin is missing, so the statement does not end where a
  // heading must.
  EXPECT_EQ(1, ErrorNumberOf([&] { CompileStatement(v.c, "procedure p(a: integer) begin"); }));
}

TEST(Block, ProcedureTableCapacity) {
  std::string source;
  // The names have to differ, because a repeated one would stop with kErrWrongProcedureEntry
  // before the table is full. Exactly kMaxProcedures entries fit, and the next heading fails.
  for (int i = 0; i < kMaxProcedures; ++i) source += "procedure p" + std::to_string(i) + "(); begin end;\n";
  TestCompilation t(source + "begin end.");
  EXPECT_EQ(0, ErrorNumberOf([&] { t.CompileAll(); }));
  TestCompilation u(source + "procedure last(); begin end;");
  EXPECT_EQ(kErrTooManyProcedures, ErrorNumberOf([&] { u.CompileAll(); }));
}

TEST(Block, ProcedureNamesMustMakeLabelsOfTheirOwn) {
  // "_" + name is the procedure's label: twice the output would not
  // assemble. main and comment, whose labels the program has already, are
  // written main_ and comment_.
  TestCompilation twice("procedure p(); begin end; procedure p(); begin end;");
  EXPECT_EQ(kErrWrongProcedureEntry, ErrorNumberOf([&] { twice.CompileAll(); }));
  // Nor as one of the kit's own labels: texts, locals, types and jumps.
  for (const char* taken : {"apv_0", "apv_word", "lv1_x", "anon0", "_label_if_3", "_end_vexel_pascal_program"}) {
    // The label is compared after the underscore is added: _label_if_3 becomes __label_if_3, the
    // form of a jump label, and _end_vexel_pascal_program becomes the label of the end code.
    TestCompilation t("procedure " + std::string(taken) + "(); begin end;");
    EXPECT_EQ(kErrWrongProcedureEntry, ErrorNumberOf([&] { t.CompileAll(); })) << taken;
  }
  // Near misses that must stay legal: mainly merely begins with main, and _p and lvx resemble the
  // reserved forms without matching them. The body also calls four of them, so the renamed
  // procedures must be found under their source names.
  TestCompilation t(
      "procedure mainly(); begin end; procedure main(); begin end; procedure comment(); begin end;\n"
      "procedure _p(); begin end; procedure lvx(); begin end;\nbegin main(); comment(); _p(); lvx(); end.");
  EXPECT_EQ(0, ErrorNumberOf([&] { t.CompileAll(); }));
  const std::vector<std::string> lines = t.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "_main_:"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "_comment_:"), lines.end());
}

// The heads of control statements leave these on the stacks; written out
// here so the closing half can be checked on its own.
void OpenIf(Compilation& c, bool block) {
  // The empty label name yields labels such as __label__1. For a block body the depth must grow
  // along with the action, or the later "end;" would not find the block it closes.
  PushStackItem(c, IfEntry{IfWait::kThenPart, {}});
  NewLabel(c, "", Construct::kIf);
  PushStackItem(c, Action{Construct::kIf, !block});
  if (block) ++c.block.block_depth;
}

void OpenWhile(Compilation& c, bool block) {
  // The order counts: the loop start is created first and gets the lower number, and the exit
  // label ends up on top. Closing branches back to the former and then writes the latter. No label
  // is written to the output here.
  NewLabel(c, "begin_while", Construct::kWhile);
  NewLabel(c, "while", Construct::kWhile);
  PushStackItem(c, Action{Construct::kWhile, !block});
  if (block) ++c.block.block_depth;
}

// `from` must not exceed the number of lines in t.Lines(). Callers take it as the sink's line
// count plus one, before compiling the statement under test.
Lines After(TestCompilation& t, std::size_t from) {
  const Lines all = t.Lines();
  return Lines(all.begin() + static_cast<long>(from), all.end());
}

// Closing runs from the inside out. The while takes labels 1 and 2 and the if takes 3, so
// __label__3 is written before the branch to 1 and the exit label 2. Afterwards all three stacks
// must be empty.
TEST(Block, SimpleStatementClosesNestedSingleBodies) {
  TestCompilation t;
  DeclareIntegers(t.c, {"x", "y"});
  CompileStatement(t.c, "begin");
  OpenWhile(t.c, false);
  OpenIf(t.c, false);
  const std::size_t from = t.sink.lines.size() + 1;
  CompileStatement(t.c, "x := 1;");
  // The if's false label lies inside the loop, before its branch back.
  EXPECT_EQ(Join({Assignment("x", "1"),
                  {"__label__3:", "  bra __label_begin_while_1", "; End of while instruction", "__label_while_2:"}}),
            After(t, from));
  EXPECT_EQ("", TopLabel(t.c));
  EXPECT_EQ(0, t.c.action_stack.Depth());
  EXPECT_EQ(0, t.c.if_stack.Depth());
}

// The cases with error 0 are the legal counterparts: a begin gives the end a block to close, until
// closes a repeat, and a try with its else part takes an end of its own.
TEST(Block, EndInPlaceOfASingleBodyIsAWrongEnd) {
  // Such an end closed the if or the loop instead of the block: the if's
  // label was never written, or the program ended there, while the
  // compilation looked successful.
  const struct {
    const char* text;
    int error;
  } kCases[] = {
      {"var i: integer; begin if i = 1 then end.", kErrWrongEnd},
      {"var i: integer; begin if i = 1 then i := 2; else end.", kErrWrongEnd},
      {"var i: integer; begin while i = 1 do end; i := 2; end.", kErrWrongEnd},
      {"var i: integer; begin for i := 1 to 2 do end; end.", kErrWrongEnd},
      {"var i: integer; begin repeat end; until i = 1; i := 2; end.", kErrWrongEnd},
      {"var i: integer; begin repeat i := 1; end; until i = 1; end.", kErrWrongEnd},
      {"var i: integer; begin try end; else i := 1; end; i := 3; end.", kErrWrongEnd},
      {"var i: integer; begin if i = 1 then try end; else i := 1; end; end.", kErrWrongEnd},
      {"var i: integer; begin if i = 1 then begin end; end.", 0},
      {"var i: integer; begin repeat begin i := 1; end; until i = 1; end.", 0},
      {"var i: integer; begin repeat i := 1; until i = 1; end.", 0},
      {"var i: integer; begin if i = 1 then try i := 1; else i := 2; end; end.", 0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.text);
    TestCompilation t(k.text);
    EXPECT_EQ(k.error, ErrorNumberOf([&] { t.CompileAll(); }));
  }
}

TEST(Block, IfLabelWaitsForElse) {
  TestCompilation t;
  DeclareIntegers(t.c, {"x", "y"});
  CompileStatement(t.c, "begin");
  OpenIf(t.c, false);
  CompileStatement(t.c, "x := 1;");
  const std::size_t from = t.sink.lines.size() + 1;
  // An else could still follow the then part, so the label is held back. The next statement is no
  // else, and the label therefore has to come out ahead of its code.
  EXPECT_TRUE(t.c.block.if_label_pending);
  CompileStatement(t.c, "y := 2;");
  EXPECT_EQ(Join({{"__label__1:"}, Assignment("y", "2")}), After(t, from));
  EXPECT_FALSE(t.c.block.if_label_pending);
}

// The if gets label 1 and the loop gets 2 and 3. The end lowers the depth from 2 to 1 and closes
// the loop, which in turn completes the single-statement body of the if, so label 1 must follow
// the loop's exit label.
TEST(Block, EndOfABlockBodyClosesTheSingleBodyAroundIt) {
  // if a then while b do begin x := 1; end; y := 2;
  TestCompilation t;
  DeclareIntegers(t.c, {"x", "y"});
  CompileStatement(t.c, "begin");
  OpenIf(t.c, false);
  OpenWhile(t.c, true);
  CompileStatement(t.c, "x := 1;");
  const std::size_t from = t.sink.lines.size() + 1;
  CompileStatement(t.c, "end;");
  CompileStatement(t.c, "y := 2;");
  EXPECT_EQ(Join({{"  bra __label_begin_while_2", "; End of while instruction", "__label_while_3:", "__label__1:"},
                  Assignment("y", "2")}),
            After(t, from));
  EXPECT_EQ(1, t.c.block.block_depth);
  EXPECT_EQ(0, t.c.action_stack.Depth());
}

TEST(Block, ClosingAnElsePartLeavesTheEnclosingEntry) {
  // repeat if a then x := 1; else y := 2; ... the else has taken the if's
  // entry; the repeat's entry must still be there for its until.
  TestCompilation t;
  DeclareIntegers(t.c, {"x", "y"});
  CompileStatement(t.c, "begin");
  // This label is plain text in the entry and was not made by NewLabel, so numbering still starts
  // at 1 for else_part.
  PushStackItem(t.c, IfEntry{IfWait::kUntil, "__label_repeat_9"});
  NewLabel(t.c, "else_part", Construct::kElse);
  PushStackItem(t.c, Action{Construct::kElse, /*single=*/true});
  const std::size_t from = t.sink.lines.size() + 1;
  CompileStatement(t.c, "y := 2;");
  EXPECT_EQ(Join({Assignment("y", "2"), {"__label_else_part_1:", ""}}), After(t, from));
  const IfEntry left = t.c.if_stack.PopItem();
  EXPECT_EQ(IfWait::kUntil, left.wait);
  EXPECT_EQ("__label_repeat_9", left.label);
}

// Each round opens a block body, ends it and then compiles a statement that is no else, which
// settles the waiting if label. One action left behind per round would add up to 40.
TEST(Block, FinishedBlockBodiesDoNotFillTheActionStack) {
  TestCompilation t;
  DeclareIntegers(t.c, {"x", "y"});
  CompileStatement(t.c, "begin");
  for (int i = 0; i < 40; ++i) {
    OpenIf(t.c, true);
    CompileStatement(t.c, "end;");
    CompileStatement(t.c, "x := 1;");
  }
  EXPECT_EQ(0, t.c.action_stack.Depth());
  EXPECT_EQ(1, t.c.block.block_depth);
}

// The limit lies on the a6 stack, and cmp subtracts the counter from it, so bge repeats while
// limit >= counter and ble does so when counting down. The overflow branch comes before the
// comparison: a word counter at 32767 would otherwise wrap to -32768 and never pass its limit.
// Without sign, 0 - 1 must be caught as a borrow, hence sub with bcs instead of adding -1. Both
// exits reach the addq that drops the limit, 2 bytes for a word and 4 for a long.
TEST(Block, ClosesForLoops) {
  struct ForCase {
    ForLoop loop;
    Lines lines;
  };
  const ForCase kCases[] = {
      {{"i", 1, 1, false, 'w'},
       {"  add.w #1,i", "  bvs __label_for_end_1", "  move.w (a6),d5", "  cmp.w i,d5", "  bge __label_for_1",
        "__label_for_end_1:", "  addq #2,a6", "; For instruction ends here", ""}},
      {{"4(a5)", -1, 1, false, 'l'},
       {"  add.l #-1,4(a5)", "  bvs __label_for_end_1", "  move.l (a6),d5", "  cmp.l 4(a5),d5", "  ble __label_for_1",
        "__label_for_end_1:", "  addq #4,a6", "; For instruction ends here", ""}},
      // A word counter counts without sign.
      {{"w", -1, 1, true, 'w'},
       {"  sub.w #1,w", "  bcs __label_for_end_1", "  move.w (a6),d5", "  cmp.w w,d5", "  bls __label_for_1",
        "__label_for_end_1:", "  addq #2,a6", "; For instruction ends here", ""}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.loop.counter);
    TestCompilation t;
    DeclareIntegers(t.c, {"x"});
    CompileStatement(t.c, "begin");
    // The plain "for" label comes first so that it gets number 1, the number in the expected
    // branches. The for_loop label carries the loop's data, and its name does not appear in the
    // output.
    NewLabel(t.c, "for");
    PlaceLabel(t.c);
    NewLabel(t.c, "for_loop", Construct::kFor).for_loop = k.loop;
    PushStackItem(t.c, Action{Construct::kFor, /*single=*/true});
    const std::size_t from = t.sink.lines.size() + 1;
    CompileStatement(t.c, "x := 1;");
    EXPECT_EQ(Join({Assignment("x", "1"), k.lines}), After(t, from));
    EXPECT_EQ("", TopLabel(t.c));
  }
}

}  // namespace
}  // namespace vexelpas
