/*
 * Runs whole compilations and judges them by what a user sees: the exit code, the console text and
 * the .asm file. A test writes sources into the fixture's scratch folder, calls Run and compares
 * the output with expected lines. Several table-driven tests reuse one source name, so a case
 * finds the files left by the case before it. Run also hands a compiled program to the assembler
 * check, so a test that expects 0 covers the assembly too; RunOnly leaves that out.
 */
#include "compiler/driver.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "compiler/asm_writer.h"
#include "compiler/diagnostics.h"
#include "compiler/driver_test_util.h"
#include "compiler/text.h"
#include "platform/dos.h"
#include "platform/version.h"

namespace vexelpas {
namespace {

const char kHello[] = "program 'hello';\nuses tios;\nbegin\nend.\n";

struct RefusalCase {
  std::vector<std::string> args;
  std::string line;
  int code;
};

// test.pas exists throughout, so test.pas and ./test are refused for the form of the argument, not
// for a missing source; in ./test the dot belongs to the path. The last case has a good name but
// in the wrong place, after an option.
TEST_F(DriverTest, Refusals) {
  Write("test.pas", kHello);
  const RefusalCase kCases[] = {
      {{}, " Calling convention", kExitFileNotFound},
      {{"missing"}, " File not found", kExitFileNotFound},
      {{"test.pas"}, " Calling without any extension", kExitExtensionGiven},
      {{"./test"}, " Calling without any extension", kExitExtensionGiven},
      {{"-?"}, " Calling convention", 0},
      {{"/?", "-nfast"}, "-ncomm   No comments", 0},
      {{"--help"}, " vexelpas --help shows this text, vexelpas --version the kit's version", 0},
      {{"--version"}, "vexelpas (Vexel kit) " + std::string(kit::kVersion), 0},
      {{"-lines", "test"},
       " Unknown option -lines: the source's name comes first (vexelpas --help)",
       kExitFileNotFound},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(k.code, Run(k.args));
    EXPECT_TRUE(ConsoleHas(k.line)) << console_;
    EXPECT_FALSE(std::filesystem::exists("test.asm"));
  }
}

TEST_F(DriverTest, UsageText) {
  EXPECT_EQ(0, Run({"-?"}));
  const std::string usage =
      "\n Calling convention\n VEXELPAS sourcefile[.PAS] [options]\n Don't call with .PAS\n Options\n"
      "-lines   Insert linenumbers into output\n-nfast   No optimizations\n-ncomm   No comments\n\n";
  // Without this the subtraction below would wrap around for a console text shorter than the
  // usage, and substr would throw.
  ASSERT_GE(console_.size(), usage.size());
  EXPECT_EQ(usage, console_.substr(console_.size() - usage.size()));
}

TEST_F(DriverTest, CompilesAndSummarises) {
  Write("Hello.PAS", kHello);  // any case of the name finds the file
  EXPECT_EQ(0, Run({"hello"}));
  const std::string root = UpperCase(dir_ + "/kit") + "\\";
  EXPECT_TRUE(ConsoleHas("Vexelpasroot: " + root)) << console_;
  EXPECT_TRUE(ConsoleHas("Inputfile:    HELLO.PAS"));
  EXPECT_TRUE(ConsoleHas("Outputfile:   HELLO.ASM"));
  EXPECT_TRUE(ConsoleHas("Compiling, Pass 1"));
  EXPECT_TRUE(ConsoleHas("Compiling, Pass 2"));
  EXPECT_TRUE(ConsoleHas("Programm compiled without any errors"));
  const auto lines = ReadLines("hello.asm");
  EXPECT_TRUE(ConsoleHas(" Lines in output: " + RightAligned(static_cast<long>(lines.size()), 6))) << console_;
  EXPECT_EQ("  END", lines.back());
}

// Every program a test compiles is assembled as well (Run does it); one
// whose assembly part does not assemble is named with the assembler's
// message, a register name written as a variable's is not.
TEST_F(DriverTest, CompiledProgramsAreAssembled) {
  // 70000 does not fit the 16 bits of a word operand, yet the compiler passes the assembly part on
  // and ends with 0; the mistake shows in the assembler. RunOnly is needed because Run would count
  // it as a failure of the test.
  Write("bad.pas", "program 'b';\nuses vexcon;\nbegin\n  asm\n  move.w #70000,d0\n  end;\nend.\n");
  EXPECT_EQ(0, RunOnly({"bad"}));
  const std::string problems = vexel_test::AssemblyProblems(dir_, "bad");
  if (std::filesystem::exists(vexel_test::KitDir() + "/BIN/vexelrun")) {
    EXPECT_NE(std::string::npos, problems.find("does not assemble")) << problems;
  }
  // The peephole pass leaves the move to sr an assembler takes (clr.w sr
  // is none).
  Write("good.pas",
        "program 'g';\nuses vexcon;\nvar sr, pc: integer;\nbegin\n  sr := 0;\n  pc := sr;\n  asm\n  move.w #0,sr\n"
        "  end;\nend.\n");
  EXPECT_EQ(0, RunOnly({"good"}));
  EXPECT_EQ("", vexel_test::AssemblyProblems(dir_, "good"));
}

TEST_F(DriverTest, AnUnknownOptionIsNamedAndIgnored) {
  Write("p.pas", kHello);
  // The mistyped option brings a warning and /lines is taken with its slash; neither stops the
  // compilation.
  EXPECT_EQ(0, Run({"p", "-nfats", "/lines"}));
  EXPECT_TRUE(ConsoleHas(" Warning: unknown option -nfats ignored")) << console_;
  EXPECT_FALSE(ConsoleHas("/lines"));
  EXPECT_TRUE(std::filesystem::exists("p.asm"));
}

TEST_F(DriverTest, CountsLinesPast65535) {
  // Three lines before the empty ones and end. after them make 3 + 70000 + 1 = 70004; a 16-bit
  // counter would show 4468.
  Write("p.pas", "program 'p';\nuses x;\nbegin\n" + std::string(70000, '\n') + "end.\n");
  EXPECT_EQ(0, Run({"p"}));
  EXPECT_TRUE(ConsoleHas("Processed lines: 70004")) << console_;
}

// An unknown directive is warned of once, at its line, and the program is
// compiled all the same; braces in literals are their text, and neither
// they nor a quote or brace inside a comment bring a warning or an error.
TEST_F(DriverTest, UnknownDirectiveWarnedOnceAtItsLine) {
  Write("p.pas",
        "program 'p';\nuses x;\n{$R+}\nvar s: string[9];\n  t: string = 'a {b} c';\nbegin\n  { it's } (* { *)\n"
        "  s := '(* // }';\nend.\n");
  EXPECT_EQ(0, Run({"p"})) << console_;
  EXPECT_TRUE(ConsoleHas("\n4: [Line 3 ]: Unknown compiler directive ignored")) << console_;
  const std::size_t first = console_.find(": [Line");
  EXPECT_EQ(std::string::npos, console_.find(": [Line", first + 1)) << console_;
  const std::vector<std::string> lines = ReadLines("p.asm");
  // The braces reach the output as data: a comment scan that looked inside quotes would have
  // shortened the text.
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "t dc.b \"a {b} c\",0"));
}

TEST_F(DriverTest, WarnsWithoutRootAndUsesTheCurrentFolder) {
  ::unsetenv("VEXELPAS");
  Write("hello.pas", kHello);
  EXPECT_EQ(0, Run({"hello"}));
  EXPECT_TRUE(ConsoleHas(" Warning: VEXELPAS not found in environment table"));
  EXPECT_TRUE(ConsoleHas("          Using currently directory!"));
  EXPECT_TRUE(ConsoleHas(" Look at the Vexel Pascal documentation"));
  EXPECT_TRUE(ConsoleHas("Vexelpasroot: " + UpperCase(std::filesystem::current_path().string()) + "\\"));
}

// The options follow the source's name on the command line; the three flags say what the output
// must show for them.
struct OptionCase {
  std::vector<std::string> options;
  bool line_numbers;
  bool comments;
  bool optimized;
};

// The first character of an option does not count, so xlines works like -lines. The rest must
// match in full, so -line changes nothing, and the run still ends with 0.
TEST_F(DriverTest, OptionsInAnyCaseWithAnyLeadCharacter) {
  Write("hello.pas", kHello);
  const OptionCase kCases[] = {
      {{}, false, true, true},
      {{"-LINES"}, true, true, true},
      {{"/lines"}, true, true, true},
      {{"xlines"}, true, true, true},
      {{"-line"}, false, true, true},
      {{"-ncomm", "-nfast"}, false, false, false},
      {{"/NFAST", "-Lines"}, true, true, false},
  };
  for (const auto& k : kCases) {
    std::vector<std::string> args = {"hello"};
    args.insert(args.end(), k.options.begin(), k.options.end());
    SCOPED_TRACE(args.size() > 1 ? args[1] : "none");
    ASSERT_EQ(0, Run(args));
    const auto lines = ReadLines("hello.asm");
    auto has = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_EQ(k.line_numbers, has("; Line number    3"));
    EXPECT_EQ(k.comments, has("; Your program starts here:"));
    // Whole lines are compared, which these two checks need: an optimized output has BSS after two
    // blanks, one made with -nfast after one, and a search for part of a line would find the
    // shorter in the longer.
    EXPECT_EQ(k.optimized, has("  BSS"));
    EXPECT_EQ(!k.optimized, has(" BSS"));
  }
}

// An expected stop: the error's number, the source line it must name (0 for an empty source or a
// failed import) and its detail, empty where the message stands alone.
struct ErrorCase {
  const char* name;
  std::string source;
  int error;
  int line;
  const char* detail = "";
};

// What a program without its uses clause is told.
constexpr char kUsesHint[] =
    "after the program heading comes the uses clause: uses vexcon; writes to the PC's console under vexelrun, "
    "uses tios; to the calculator's screen";

TEST_F(DriverTest, ErrorsStopWithTheirNumber) {
  const ErrorCase kCases[] = {
      {"empty source", "", 13, 0},
      {"statement before the heading", ";\nprogram 'p';\nuses x;", 13, 1},
      {"name that is no name", "program 1test;\nuses x;", 39, 1},
      {"no uses", "program 'p';\nvar i: integer;", kErrUsesNotFound, 2, kUsesHint},
      {"uses at a line end", "program 'p';\nuses\nx;\nbegin\nend.", kErrUsesNotFound, 3, kUsesHint},
      {"no final end", "program 'p';\nuses x;\nbegin\n", kErrEndNotFound, 3},
      {"unknown statement", "program 'p';\nuses x;\nbegin\nstop;\nend.", kErrUnknownInstruction, 4,
       "no procedure stop"},
      {"identifier holding a keyword", "program 'p';\nuses x;\nbegin\nentry;\nend.", kErrUnknownInstruction, 4,
       "no procedure entry"},
      {"bracket never closed", "program 'p';\nuses x;\nbegin\nstop(1;\nend.", kErrEndNotFound, 4,
       "a '(' is not closed"},
      {"if without then", "program 'p';\nuses x;\nvar i: integer;\nbegin\nif i > 0\ni := 1;\nend.", kErrIfWithoutThen,
       5, "then expected after the condition"},
      {"wrong end", "program 'p';\nuses x;\nend;", kErrWrongEnd, 3},
      {"no macro file", "program 'p';\nuses x;\nimport tools;\nbegin\nend.", 34, 0},
      {"import without ;", "program 'p';\nuses x;\nimport tools begin\nend.", 33, 0},
      {"too many libraries", "program 'p';\nuses a, b, c, d, e, f, g, h, i, j;\nbegin\nend.", kErrTooManyLibraries, 2},
      {"assembly part without end", "program 'p';\nuses x;\nbegin\nasm\nnop\n", kErrEndNotFound, 5},
      {"try without else", "program 'p';\nuses x;\nbegin\ntry\nasm\nnop\nend;\nend.", kErrTryWithoutElse, 8},
      {"bad declaration", "program 'p';\nuses x;\nvar 1x: integer;\nbegin\nend.", 22, 3},
      // Lines are counted past 65535.
      {"error on line 70004", "program 'p';\nuses x;\nbegin\n" + std::string(70000, '\n') + "stop;\nend.",
       kErrUnknownInstruction, 70004, "no procedure stop"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    Write("p.pas", k.source);
    EXPECT_EQ(k.error, Run({"p"}));
    EXPECT_TRUE(ConsoleHas(ErrorText({k.error, static_cast<uint32_t>(k.line), k.detail}))) << console_.substr(0, 2000);
  }
}

// Statements whose code comes from other stages, and sources that end or
// nest oddly, always end the compilation with a result.
TEST_F(DriverTest, NeverLoopsOrCrashes) {
  // Sources that break off inside a comment, brackets, a record or a routine check that the
  // compiler stops at the end of the text.
  const char* kSources[] = {
      "program 'p';\nuses x;\nvar a, i: integer;\nbegin\nif a = 1 then a := 2;\nelse a := 3;\n"
      "while a < 3 do begin a := a + 1; end;\nrepeat a := 1; until a = 1;\nfor i := 1 to 3 do a := i;\n"
      "lib::f(1);\nown(1);\nend.",
      "program 'p';\nuses x;\nbegin\n{ unclosed",
      "program 'p';\nuses x;\nbegin\n((((",
      "program 'p';\nuses x;\nbegin\n}}}} end.",
      ("program 'p';\nuses x;\nbegin try try try try try try try try try try try try try try try try try try try "
       "try try try try try try try try try try try"),
      "program 'p';\nuses x;\nvar r: record\nx: integer;",
      "program 'p';\nuses x;\nprocedure p(a: integer);\nbegin\n",
  };
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    Write("p.pas", source);
    const int code = Run({"p"});
    // Success or a compiler error, 1 to 89, will do; the driver's refusals 98 and 99 lie above and
    // would fail. A source accepted with 0 has gone through the assembler check in Run as well.
    EXPECT_TRUE(code == 0 || (code >= 1 && code <= kLastError)) << code;
  }
}

// Ten libraries are refused in the error table above, so nine are the limit. The line indexes are
// fixed: the nine includes fill 15 to 23 and the two support libraries follow at 24 and 25, so a
// header line added before them shifts them all.
TEST_F(DriverTest, NineLibrariesFit) {
  Write("p.pas", "program 'p';\nuses a, b, c, d, e, f, g, h, i;\nbegin\nend.");
  EXPECT_EQ(0, Run({"p"}));
  const auto lines = ReadLines("p.asm");
  EXPECT_EQ("  include \"a.h\"", lines[15]);
  EXPECT_EQ("  include \"i.h\"", lines[23]);
  EXPECT_EQ("  include \"paslib.h\"", lines[24]);
  EXPECT_EQ("  include \"ffp68343.h\"", lines[25]);
}

struct IncludeCase {
  const char* uses;
  std::vector<std::string> includes;
};

// Every include line once, in the order of the uses clause: the kit's
// include files define labels, which must not come twice.
TEST_F(DriverTest, IncludesEachFileOnce) {
  // paslib and ffp68343 are included in all four programs: where uses names one, its place there
  // counts, and one not named is added at the end. A repeated vexcon keeps its first place.
  const IncludeCase kCases[] = {
      {"uses paslib;", {"paslib", "ffp68343"}},
      {"uses ffp68343;", {"ffp68343", "paslib"}},
      {"uses vexcon, paslib, vexcon, tios;", {"vexcon", "paslib", "tios", "ffp68343"}},
      {"uses tios, ffp68343, paslib;", {"tios", "ffp68343", "paslib"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.uses);
    Write("p.pas", std::string("program 'p';\n") + k.uses + "\nbegin\nend.");
    ASSERT_EQ(0, Run({"p"})) << console_;
    std::vector<std::string> includes;
    for (const std::string& line : ReadLines("p.asm"))
      if (line.rfind("  include \"", 0) == 0) includes.push_back(Between(line, "\"", ".h\""));
    EXPECT_EQ(k.includes, includes);
  }
}

// A source that is there but cannot be read is reported as the input/output
// error it is, not as a missing file.
TEST_F(DriverTest, ASourceThatCannotBeReadIsAnInputOutputError) {
  // A directory of that name is found like a source but cannot be read as one, and setting it up
  // needs no change of permissions.
  std::filesystem::create_directory("folder.pas");
  EXPECT_EQ(dos::kFileAccessDenied, Run({"folder"}));
  EXPECT_FALSE(ConsoleHas(" File not found")) << console_;
  EXPECT_FALSE(std::filesystem::exists("folder.asm"));
  // Root reads any file, whatever its permissions.
  if (::geteuid() != 0) {
    Write("locked.pas", kHello);
    std::filesystem::permissions("locked.pas", std::filesystem::perms::none);
    EXPECT_EQ(dos::kFileAccessDenied, Run({"locked"}));
    EXPECT_FALSE(std::filesystem::exists("locked.asm"));
  }
}

const char kMacros[] =
    "{ tools }\n"
    "procedure beep();\nbegin\nasm\nmove.w #1,d0\nend;\nend;\n"
    "procedure unused();\nbegin\nend;\n"
    "procedure twice();\nbegin\nend;\n"
    "end_macro_file;\n"
    "procedure after();\nbegin\nend;\n";

// The lines from the first imported-procedures banner to its end.
std::vector<std::string> Pass1Lines(const std::vector<std::string>& lines) {
  auto begin = std::find(lines.begin(), lines.end(), ";* Imported Pascal procedures");
  auto end = std::find(lines.begin(), lines.end(), "; End of imported procedures");
  if (begin == lines.end() || end == lines.end()) return {};
  // The star line above the first banner and the one below the closing line are taken along. The
  // end of a range is exclusive, hence + 2.
  return std::vector<std::string>(begin - 1, end + 2);
}

TEST_F(DriverTest, ImportsOnlyCalledProcedures) {
  Write("kit/MACROS/TOOLS.FPM", kMacros);
  // twice is named only in an assignment, after is past end_macro_file,
  // and the import stands on the last line.
  Write("p.pas",
        "program 'p';\nuses x;\nvar twice: integer;\nprocedure after();\nbegin\nend;\nbegin\nbeep();\ntwice := 2;\n"
        "after();\nend.\n{ the end }\nimport tools;");
  ASSERT_EQ(0, Run({"p"})) << console_;
  const std::string star = StarLine();
  // The root is shown in upper case, while tools keeps the spelling of the import clause, though
  // the file on disk is TOOLS.FPM.
  const std::string path = UpperCase(dir_ + "/kit") + "\\MACROS\\tools.FPM";
  EXPECT_EQ((std::vector<std::string>{star,
                                      ";* Imported Pascal procedures",
                                      ";* Used file: " + path,
                                      star,
                                      "",
                                      star,
                                      ";* Procedure beep",
                                      ";* Pascalsource line number 2",
                                      star,
                                      "_beep:",
                                      "  movem.l d0-d7/a0-a6,-(a7)",
                                      "  move.l a6,a5",
                                      "",
                                      "; Assemblypart",
                                      "  move.w #1,d0",
                                      "; Assemblypart ends",
                                      "",
                                      "  movem.l (a7)+,d0-d7/a0-a6",
                                      "  rts",
                                      "",
                                      "",
                                      star,
                                      "; End of imported procedures",
                                      star}),
            Pass1Lines(ReadLines("p.asm")));
}

TEST_F(DriverTest, ErrorInTheMacroFileShowsItsLine) {
  Write("kit/MACROS/TOOLS.FPM", "procedure beep();\nbegin\n\nstop;\nend;\n");
  Write("p.pas", "program 'p';\nuses x;\nimport tools;\nbegin\nbeep();\nend.");
  EXPECT_EQ(kErrUnknownInstruction, Run({"p"}));
  EXPECT_TRUE(ConsoleHas("Error [4] 10: Unknown instruction: no procedure stop")) << console_;
}

TEST_F(DriverTest, MacroTableCapacity) {
  std::string macros;
  // The program calls none of these 51 procedures, so the error comes from entering them in the
  // table, not from compiling them.
  for (int i = 0; i < 51; ++i) macros += "procedure m" + std::to_string(i) + "();\nbegin\nend;\n";
  Write("kit/MACROS/MANY.FPM", macros);
  Write("p.pas", "program 'p';\nuses x;\nimport many;\nbegin\nend.");
  EXPECT_EQ(kErrTooManyMacros, Run({"p"}));
}

// The output is written beside its place and renamed into it only once
// the compilation succeeded: a full disk, an error in the source or a
// device in the output's place leave an earlier output whole and no
// temporary file behind.
TEST_F(DriverTest, AFailedCompilationKeepsTheEarlierOutput) {
  Write("p.pas", kHello);
  Write("p.asm", "earlier output");
  rlimit old;
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
  rlimit small = old;
  // Just the soft limit is lowered, which a process may raise again without privileges. It holds
  // for any regular file the process writes, the console's temporary file too, so the exit code
  // and p.asm are checked after this run and not the console text.
  small.rlim_cur = 100;
  // Past the limit a write fails with EFBIG instead of ending the process.
  const sighandler_t old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
  const int full = Run({"p"});
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(dos::kDiskWriteError, full);
  EXPECT_EQ("earlier output", Read("p.asm"));

  Write("p.pas", "program 'p';\nuses tios;\nbegin\n  x := ;\nend.\n");
  EXPECT_NE(0, Run({"p"}));
  EXPECT_EQ("earlier output", Read("p.asm"));
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

  std::filesystem::remove("p.asm");
  std::filesystem::create_symlink("/dev/full", "p.asm");
  EXPECT_EQ(dos::kFileAccessDenied, Run({"p"}));
  // Renaming over p.asm would put a plain file in the link's place; the driver has to refuse the
  // target instead.
  EXPECT_TRUE(std::filesystem::is_symlink("p.asm"));
}

}  // namespace
}  // namespace vexelpas
