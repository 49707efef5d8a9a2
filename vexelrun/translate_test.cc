/*
 * Small programs go through TranslateProgram, and the tests compare the resulting text line by
 * line with hand-written assembler input. Lines cuts that text into lines, so padding, guards and
 * marker labels have to be at the right place, not just present. Further tests read the rest of
 * the Translation: storage labels, try sections, and the place that an output line came from.
 * FinishTranslation is called after a first look at the text, because it appends to the same
 * Translation. Tests that need include or INCBIN files write them into a scratch folder.
 */
#include "vexelrun/translate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace vexelrun {
namespace {

// The translated lines of a program, without the lines' origins.
std::vector<std::string> Lines(const std::string& text) {
  // The text must end its last line with a line feed, since the loop steps to the next line by
  // going one past the feed it found. A blank line gives an empty string, so "a\n\nb\n" becomes
  // three entries.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(Translate, RewritesSpellingButNoInstruction) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> out;
  };
  // An expected list holds the whole output, so a line too many fails as well as one missing. The
  // page cases turn on whether execution can reach the data. After "rts" or "bra.s" it cannot, so
  // padding goes in; after a plain "nop" it can, and padding bytes would be run as instructions,
  // so none is expected. In the case with odd bytes, the 3 bytes of a leave an odd address and
  // "even" comes before b, but the 4 bytes of b keep the address even and s follows directly.
  const Case kCases[] = {
      {"names get a suffix, registers stay", "  move.w i,d0\r\n", {" move.w i$,d0"}},
      {"names that are registers to GNU as", "  move.w status,mask\r\n", {" move.w status$,mask$"}},
      {"library names", "  jsr paslib::register_pascal_program\r\n", {" jsr paslib$register_pascal_program"}},
      {"label with colon", "__label_cmp_7:\r\n", {"__label_cmp_7$:"}},
      {"label without colon", "i dc.w 0\r\n", {"i$ dc.w 0"}},
      {"numbers stay", " move.l #$c0000041,d0\r\n", {" move.l #$c0000041,d0"}},
      {"negative immediate", "  move.w #-3,x\r\n", {" move.w #-3,x$"}},
      {"address forms", "  lea 0(a0,d6.w),a0\r\n", {" lea 0(a0,d6.w),a0"}},
      {"pc relative",
       "  lea __end_vexel_pascal_program(PC),a5\r\n",
       {"__vexel_pc_1$:", " lea __end_vexel_pascal_program$(PC),a5"}},
      {"pc relative with a number", "  move.w 8(PC),d0\r\n", {" move.w 8(PC),d0"}},
      {"system stack", "  move.l d0,-(sp)\r\n", {" move.l d0,-(sp)"}},
      {"movem lists", "  movem.l d0-d7/a0-a6,-(a7)\r\n", {" movem.l d0-d7/a0-a6,-(a7)"}},
      {"text in double quotes", "s dc.b \"It's\",0\r\n", {"s$ dc.b 'It''s',0"}},
      {"doubled double quote", "s dc.b \"a\"\"b\",0\r\n", {"s$ dc.b 'a\"b',0"}},
      {"empty text", "e dc.b \"\",0\r\n", {"e$ dc.b 0"}},
      {"bytes outside ASCII", "s dc.b \"\xe9t\xe9\",0\r\n", {"s$ dc.b 233,'t',233,0"}},
      {"comments go", "; Beginning of a calculation\r\n  rts ; done\r\n", {"", " rts"}},
      {"blank line", "\r\n", {""}},
      {"conditional assembly",
       "  ifnd __pascal_mod\r\n  nop\r\n  endc\r\n  ifd x\r\n  endc\r\n",
       {" ifndef __pascal_mod$", " nop", " endc", " ifdef x$", " endc"}},
      {"exports", "  xdef _main\r\n", {" xdef _main$"}},
      // The stacks are written all the time; they never share a page with
      // code, and guards on both sides make an overflow a fault.
      {"sections",
       " BSS\r\nstack ds.b 1000\r\ncalc_stack ds.b 20\r\nother ds.b 4\r\n",
       {" BSS", " .mri 0", " .balign 4096", " .mri 1", "__vexel_gap_stack_low$ ds.b 64",
        "__vexel_guard_stack_low$ ds.b 512", "stack$ ds.b 1000", "__vexel_guard_stack_high$ ds.b 512",
        "__vexel_gap_stack_high$ ds.b 64", "__vexel_gap_calc_stack_low$ ds.b 64",
        "__vexel_guard_calc_stack_low$ ds.b 512", "calc_stack$ ds.b 20", "__vexel_guard_calc_stack_high$ ds.b 512",
        "__vexel_gap_calc_stack_high$ ds.b 64", "other$ ds.b 4"}},
      {"end stops the text", "  nop\r\n END\r\n  nop\r\n", {" nop"}},
      {"LF line ends too", "  nop\n  rts\n", {" nop", " rts"}},
      // Words must not sit at odd addresses behind byte data.
      {"even after odd bytes",
       "a ds.b 3\r\nb ds.b 4\r\ns dc.b \"x\"\r\nw dc.w 1\r\n",
       {"a$ ds.b 3", " even", "b$ ds.b 4", "s$ dc.b 'x'", " even", "w$ dc.w 1"}},
      // No store of a program lands on a page that holds code.
      {"code after data starts a page",
       "x dc.w 1\r\n  nop\r\n",
       {"x$ dc.w 1", " .mri 0", " .balign 4096", " .mri 1", " nop"}},
      {"data after code starts a page",
       "  rts\r\nx dc.w 1\r\n",
       {" rts", " .mri 0", " .balign 4096", " .mri 1", "x$ dc.w 1"}},
      // Nothing that runs, and nothing between a label and what it names.
      {"no padding where code runs on", "  nop\r\nx dc.w $4e71\r\n  nop\r\n", {" nop", "x$ dc.w $4e71", " nop"}},
      {"padding before the labels of the line",
       "  bra.s over\r\nx dc.w 1\r\nover:\r\n; go on\r\nagain\r\n  nop\r\n",
       {" bra.s over$", " .mri 0", " .balign 4096", " .mri 1", "x$ dc.w 1", " .mri 0", " .balign 4096", " .mri 1",
        "over$:", "", "again$", " nop"}},
      {"even before the label too",
       "  rts\r\ns dc.b 1\r\nw:\r\n  dc.w 2\r\n",
       {" rts", " .mri 0", " .balign 4096", " .mri 1", "s$ dc.b 1", " even", "w$:", " dc.w 2"}},
      {"no even after even bytes", "a ds.b 4\r\nw dc.w 1\r\n", {"a$ ds.b 4", "w$ dc.w 1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Empty options leave for_calculator false, which is why the expected lists contain the page
    // boundaries and the guards beside the stacks.
    Translation t = TranslateProgram(c.in, "p.asm", {});
    EXPECT_EQ(c.out, Lines(t.text));
    // Lines the translator puts in by itself, such as " even" or " .balign 4096", need an origin
    // too. Otherwise the places of the lines after them would shift.
    EXPECT_EQ(t.origin.size(), Lines(t.text).size());
  }
}

TEST(Translate, CollectsStorageLabels) {
  // Sizes count stored bytes: "Hi",0 is 2 + 1 = 3, and an empty text with its 0 is 1. v gets 2
  // words from its own line and one from each of the two following dc.w lines, 4 * 2 = 8; the
  // comment between them does not end its storage. u stays at 1, because the dc.w after it differs
  // from its dc.b.
  Translation t = TranslateProgram(
      "i dc.w 0\r\nl dc.l 0\r\ns dc.b \"Hi\",0\r\nz dc.b \"\",0\r\n"
      // More lines of a label's directive are its storage; another directive is not.
      "v dc.w 1,2\r\n dc.w 3\r\n; a comment\r\n dc.w 4\r\nu dc.b 1\r\n dc.w 2\r\n"
      " BSS\r\nstack ds.b 1000\r\na ds.b 21\r\n END\r\n",
      "p.asm", {});
  // Eight entries also show that the guards and gaps put around stack are not collected as data.
  // The assertion stops the test here, so the loop below cannot index past the end of t.data.
  ASSERT_EQ(8u, t.data.size());
  const struct {
    const char* name;
    const char* directive;
    uint32_t size;
    bool bss;
  } kWant[] = {{"i", "dc.w", 2, false},       {"l", "dc.l", 4, false}, {"s", "dc.b", 3, false},
               {"z", "dc.b", 1, false},       {"v", "dc.w", 8, false}, {"u", "dc.b", 1, false},
               {"stack", "ds.b", 1000, true}, {"a", "ds.b", 21, true}};
  for (size_t i = 0; i < std::size(kWant); i++) {
    SCOPED_TRACE(kWant[i].name);
    EXPECT_EQ(kWant[i].name, t.data[i].name);
    EXPECT_EQ(kWant[i].directive, t.data[i].directive);
    EXPECT_EQ(kWant[i].size, t.data[i].size);
    EXPECT_EQ(kWant[i].bss, t.data[i].in_bss);
  }
  EXPECT_TRUE(t.ended);
  EXPECT_TRUE(t.in_bss);
}

TEST(Translate, MarksEachTrySectionAndItsTest) {
  // The first marker must come right after the call and the second right before the test of
  // exception_code, so that the pair encloses the guarded code, here a single move.
  Translation t = TranslateProgram(
      "  jsr paslib::EnableTry\r\n  move.w d0,x\r\n  tst.w paslib::exception_code\r\n  beq __label_try_1\r\n", "p.asm",
      {});
  EXPECT_EQ((std::vector<std::string>{" jsr paslib$EnableTry", "__vexel_try_1$:", " move.w d0,x$",
                                      "__vexel_test_1$:", " tst.w paslib$exception_code", " beq __label_try_1$"}),
            Lines(t.text));
  EXPECT_EQ(1, t.try_sections);
  // The table lines appear only now, so the exact comparison above had to come first. The time
  // limit of 2500 is expected unchanged in the __vexel_timeout$ line.
  FinishTranslation(t, {}, 2500);
  std::vector<std::string> lines = Lines(t.text);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), " dc.l __vexel_try_1$,__vexel_test_1$"));
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "__vexel_timeout$ dc.l 2500"));
  EXPECT_EQ(" END", lines.back());
}

TEST(Translate, TrySectionWithoutHandlerGetsNoTest) {
  // No test of exception_code follows the call, so there is no pair to put in the table and the
  // count stays 0.
  Translation t = TranslateProgram("  jsr paslib::EnableTry\r\n  move.w d0,x\r\n", "p.asm", {});
  EXPECT_EQ(0, t.try_sections);
}

TEST(Translate, IncludeFilesAreTranslatedInPlace) {
  namespace fs = std::filesystem;
  const vexel_test::ScratchFolder folder({"inc"});
  const fs::path& dir = folder.path();
  // The file is named Lib.H but the program asks for lib.h, so the search has to ignore case even
  // on a host whose file system does not.
  vexel_test::WriteText(dir / "inc" / "Lib.H", "; a library\r\nlib_value dc.w 3\r\n");
  Translation t = TranslateProgram("  include \"lib.h\"\r\n  move.w lib_value,d0\r\n", (dir / "p.asm").string(),
                                   {{(dir / "inc").string()}});
  // The first empty line stands for the include line itself and the second for the comment in the
  // included file. The page boundary follows because lib_value is data and the move after it is
  // code.
  EXPECT_EQ((std::vector<std::string>{"", "", "lib_value$ dc.w 3", " .mri 0", " .balign 4096", " .mri 1",
                                      " move.w lib_value$,d0"}),
            Lines(t.text));
  EXPECT_EQ("p.asm", fs::path(t.origin[3].file).filename());
  EXPECT_EQ(2, t.origin[3].line);
  EXPECT_EQ(2, t.origin[2].line);  // the include file's line
  // Without include_dirs only the program's own folder is searched, and it holds no other.h.
  EXPECT_THROW(TranslateProgram("  include \"other.h\"\r\n", (dir / "p.asm").string(), {}), TranslateError);
}

TEST(Translate, IncbinTakesTheFileBesideTheProgram) {
  namespace fs = std::filesystem;
  const vexel_test::ScratchFolder folder({"pics"});
  const fs::path& dir = folder.path();
  vexel_test::WriteText(dir / "pics" / "a.bin", "abc");
  // The backslash is a separator in the program's path and must become the host's own. The name
  // keeps its double quotes here, unlike the texts of dc.b.
  Translation t = TranslateProgram("f INCBIN \"pics\\a.bin\"\r\nw dc.w 1\r\n", (dir / "p.asm").string(), {});
  std::vector<std::string> lines = Lines(t.text);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("f$ INCBIN \"" + (dir / "pics" / "a.bin").string() + "\"", lines[0]);
  EXPECT_EQ(" even", lines[1]);  // three bytes came before the word
  ASSERT_EQ(2u, t.data.size());
  // The directive names no size, so the 3 comes from the length of the file "abc". The " even"
  // before w depends on that same number.
  EXPECT_EQ(3u, t.data[0].size);
  try {
    TranslateProgram("\r\nf INCBIN \"nothing.bin\"\r\n", (dir / "p.asm").string(), {});
    FAIL();
  } catch (const TranslateError& e) {
    EXPECT_EQ(2, e.place.line);
  }
}

TEST(Translate, NamesBackAndForth) {
  EXPECT_EQ("x$", AssemblerName("x"));
  EXPECT_EQ("lib$sym", AssemblerName("lib::sym"));
  EXPECT_EQ("x", ProgramName("x$"));
  EXPECT_EQ("lib::sym", ProgramName("lib$sym"));
  // A name without the "$" mark did not come from AssemblerName and is returned as it is.
  EXPECT_EQ("_start", ProgramName("_start"));
}

TEST(Translate, OpenQuoteIsAnError) {
  // The quote opened before "open" has no partner by the end of the line, so the translation must
  // throw instead of taking ",0" as part of the text.
  EXPECT_THROW(TranslateProgram("s dc.b \"open,0\r\n", "p.asm", {}), TranslateError);
}

}  // namespace
}  // namespace vexelrun
