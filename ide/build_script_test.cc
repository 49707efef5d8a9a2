/*
 * Checks the build step of the IDE at three levels: the text of compile.bat with the names it
 * accepts, the console screen that shows output, and RunBuild itself. The BuildTest fixture lays
 * out a scratch kit with small shell scripts in place of the compiler, assembler, linker and
 * calculator. RunBuild starts those scripts as real processes in the scratch work folder, where
 * they append their arguments to a shared log while their output lands on one DosScreen. A test
 * then compares the returned outcome, the log (what ran, in which order) and the screen rows (what
 * the user saw). Scripts must be written before the build starts, and log and screen carry over
 * between builds within one test unless they are cleared.
 */
#include "ide/build_script.h"
#include "tests/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace ide {
namespace {

using vexel_test::ReadText;
using vexel_test::WriteText;

TEST(CompileBat, HelloByteForByte) {
  const vexel_test::ScratchFolder folder({"work"});
  // WriteCompileBat writes to a bare relative name, so the current folder has to be the scratch
  // one before it is called.
  const vexel_test::CurrentFolder here(folder.path() / "work");
  ASSERT_TRUE(WriteCompileBat("HELLO").ok);
  const std::string expected =
      "@echo off\r\n"
      "vexelpas HELLO\r\n"
      "if not errorlevel 1 goto nextcompile\r\n"
      "echo There was an error during Pascalcompiling\r\n"
      "goto end\r\n"
      ":nextcompile\r\n"
      "call %vexel%\\bin\\a68k HELLO.asm\r\n"
      "if not exist HELLO.o goto asmerror\r\n"
      "%vexel%\\bin\\vlinker -vo HELLO.92p HELLO.o\r\n"
      "del HELLO.o<nul\r\n"
      "goto end\r\n"
      ":asmerror\r\n"
      "echo There was an error during assemblercompiling\r\n"
      ":end\r\n"
      "pause\r\n"
      "vexelide HELLO\r\n";
  EXPECT_EQ(ReadText("compile.bat"), expected);
}

// Another calculator changes the vlinker line alone: the target and its
// program file.
TEST(CompileBat, TheTargetNamesItsCalculatorOnTheLinkerLine) {
  // The plain lines are the reference for the other targets: whatever differs from them must be
  // the linker line.
  const std::vector<std::string> plain = CompileBatLines("HELLO");
  EXPECT_EQ(CompileBatLines("HELLO", "92"), plain);
  for (const auto& [target, line] : {std::pair{"92plus", "%vexel%\\bin\\vlinker --target 92plus -vo HELLO.9xz HELLO.o"},
                                     std::pair{"v200", "%vexel%\\bin\\vlinker --target v200 -vo HELLO.v2z HELLO.o"}}) {
    SCOPED_TRACE(target);
    std::vector<std::string> lines = CompileBatLines("HELLO", target);
    ASSERT_EQ(lines.size(), plain.size());
    EXPECT_EQ(lines[8], line);
    // Index 8 is the vlinker line, the ninth of the 16. Once it is put back to the plain text,
    // comparing the whole lists proves that no other line depends on the target.
    lines[8] = plain[8];
    EXPECT_EQ(lines, plain);
  }
  EXPECT_TRUE(KnownTarget("92plus"));
  EXPECT_FALSE(KnownTarget("89"));
}

// The extension runs from the first dot, so HELLO.PAS.BAK yields .PAS.BAK and is refused. Only a
// copy of the extension is put in upper case, so hello.pas passes and keeps its base as hello. A
// folder before the name stays part of the base.
TEST(CompileBat, BuildNames) {
  struct Case {
    const char* name;
    bool ok;
    const char* base;
  };
  const Case kCases[] = {
      {"HELLO.PAS", true, "HELLO"}, {"hello.pas", true, "hello"}, {"WORK/HELLO.PAS", true, "WORK/HELLO"},
      {"HELLO.TXT", false, ""},                                    // would build HELLO.pas, another file
      {"HELLO.PAS.BAK", false, ""},                                // the same
      {"HELLO", false, ""},         {"..\\HELLO.PAS", false, ""},  // the first dot belongs to the folder
      {".PAS", false, ""},          {"MY PROG.PAS", false, ""},    // two arguments in compile.bat
      {"A&B.PAS", false, ""},       {"A|B.PAS", false, ""},       {"A>B.PAS", false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const BuildName b = CheckBuildName(c.name);
    EXPECT_EQ(b.ok, c.ok);
    EXPECT_EQ(b.base, c.base);
    // A refusal text is present exactly when the name is refused, so a caller has something to
    // show in each of these cases.
    EXPECT_EQ(b.refusal.empty(), c.ok);
  }
  // Blanks are tested before the extension. MY PROG.PAS has a valid extension, so the blank is the
  // only reason it can be refused for.
  EXPECT_NE(CheckBuildName("MY PROG.PAS").refusal.find("blanks"), std::string::npos);
  EXPECT_NE(CheckBuildName("HELLO.TXT").refusal.find(".PAS"), std::string::npos);
}

TEST(DosScreen, WritesLikeAConsole) {
  DosScreen s;
  // A carriage return goes back to column 1 without erasing, so X replaces only the d of def. The
  // bare line feed after it also starts the next row at column 1.
  s.Write("abc\r\ndef\rX\n");
  EXPECT_EQ(s.RowText(1), "abc");
  EXPECT_EQ(s.RowText(2), "Xef");
  EXPECT_EQ(s.cursor_row(), 3);
  // The tab moves from column 2 to column 9, where b is written. Two backspaces lead from column
  // 10 to column 8 without erasing, so c lands just before b.
  s.Write("a\tb\b\bc");
  EXPECT_EQ(s.RowText(3), "a      cb");
  // The escape sequences take up no cells: red starts at column 9, where the cursor stood, and
  // overwrites the b.
  s.Write("\x1b[1;31mred\x1b[0m");
  EXPECT_EQ(s.RowText(3), "a      cred");
  EXPECT_EQ(s.Attr(1, 1), 0x07);
}

TEST(DosScreen, ShowsUtf8InCodePage437) {
  DosScreen s;
  // A character may be split between two reads of a program's output, so the screen must keep the
  // unfinished bytes until the next Write completes them.
  s.Write("\xe2\x94\x8c\xe2\x94");  // "┌" and half of "─"
  s.Write(
      "\x80"
      "caf\xc3\xa9 \xe2\x82\xac \xff");
  const std::string row = s.RowText(1);
  // The euro sign has no place in code page 437 and becomes a question mark, while the stray byte
  // FF, which is not valid UTF-8, passes through unchanged. The literals are split because c, a
  // and f are hex digits and would otherwise be read as part of the escape before them.
  EXPECT_EQ(row, std::string("\xDA\xC4"
                             "caf\x82 ? \xFF"));
}

TEST(DosScreen, WrapsAfterColumn80AndScrolls) {
  DosScreen s;
  s.Write(std::string(85, 'w'));
  EXPECT_EQ(s.RowText(1), std::string(80, 'w'));
  EXPECT_EQ(s.RowText(2), "wwwww");
  DosScreen t;
  for (int i = 1; i <= 26; ++i) t.WriteLn("line " + std::to_string(i));
  // 26 lines and the cursor's empty line need 27 rows: two scrolled away.
  EXPECT_EQ(t.RowText(1), "line 3");
  EXPECT_EQ(t.RowText(24), "line 26");
  EXPECT_EQ(t.RowText(25), "");
  EXPECT_EQ(t.cursor_row(), 25);
  // 80 columns by 25 rows at two bytes a position makes 4000.
  EXPECT_EQ(t.cells().size(), 4000u);
}

// The build's steps against stand-in programs that log their arguments.
class BuildTest : public ::testing::Test {
 protected:
  // The execute permission matters: RunBuild looks for a68k and vlinker as executable regular
  // files and treats others as not found. Calling this again for the same path replaces the
  // script.
  void Program(const std::string& path, const std::string& body) {
    WriteText(dir_ + "/" + path, "#!/bin/sh\n" + body);
    ::chmod((dir_ + "/" + path).c_str(), 0755);
  }
  // The chain folder is deliberately not the kit's own, so a linked program is not run on the
  // calculator afterwards. With run_in_terminal unset, output goes to the build screen; with
  // cancelled unset, no program can be stopped early.
  BuildOutcome Build(const std::string& base, bool with_chain = true) {
    BuildSettings settings;
    settings.base = base;
    settings.kit_bin = dir_ + "/bin";
    settings.vexel = with_chain ? dir_ + "/chain" : "";
    BuildHost host;
    host.show = [this](const DosScreen&) { ++shows_; };
    host.wait_key = [this] { ++keys_; };
    return RunBuild(settings, screen_, host);
  }
  std::string Log() { return ReadText(dir_ + "/work/log"); }
  // Leaves out the cursor's own row. RunBuild ends the line after its pause, so the pause prompt
  // is still included, without its trailing blank.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 1; r < screen_.cursor_row(); ++r) rows.push_back(screen_.RowText(r));
    return rows;
  }

  // Declaration order counts: here_ and dir_ are initialised from folder_, and folder_ is
  // destroyed after them.
  const vexel_test::ScratchFolder folder_{{"bin", "chain", "chain/bin", "work"}};
  const vexel_test::CurrentFolder here_{folder_.path() / "work"};
  const std::string dir_ = folder_.path().string();
  DosScreen screen_;
  int shows_ = 0;
  int keys_ = 0;
};

TEST_F(BuildTest, CompilerErrorStopsTheBuild) {
  // Any exit code other than 0 counts as a compile error. The assembler is present here, so its
  // absence from the log shows that the build stopped and did not merely lack a tool.
  Program("bin/vexelpas", "echo \"vexelpas $*\" >> log\necho '12: Error 7'\nexit 7\n");
  Program("chain/bin/a68k", "echo a68k >> log\n");
  EXPECT_EQ(Build("HELLO"), BuildOutcome::kCompileError);
  EXPECT_EQ(Log(), "vexelpas HELLO\n");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "12: Error 7",
                        "There was an error during Pascalcompiling",
                        "Press any key to continue . . .",
                    }));
  EXPECT_EQ(keys_, 1);
}

TEST_F(BuildTest, CorrectProgramIsAssembledAndLinked) {
  Program("bin/vexelpas", "echo \"vexelpas $* $VEXELPAS\" >> log\necho compiled\n");
  Program("chain/bin/a68k", "echo \"a68k $*\" >> log\ntouch HELLO.o\n");
  Program("chain/bin/vlinker", "echo \"vlinker $*\" >> log\n");
  EXPECT_EQ(Build("HELLO"), BuildOutcome::kBuilt);
  const std::string kit = dir_;
  // RunBuild sets VEXELPAS to the parent of kit_bin only when the variable is empty; a value
  // already in the environment reaches the compiler as it is.
  EXPECT_EQ(Log(), "vexelpas HELLO " + (std::getenv("VEXELPAS") ? std::string(std::getenv("VEXELPAS")) : kit) +
                       "\na68k HELLO.asm\nvlinker -vo HELLO.92p HELLO.o\n");
  EXPECT_EQ(::access("HELLO.o", F_OK), -1);  // the object file is deleted
  EXPECT_EQ(Rows(), (std::vector<std::string>{"compiled", "Press any key to continue . . ."}));
}

// The kit's own tool chain (vexel names the kit root) links the program
// and then runs it on the simulated calculator beside it.
TEST_F(BuildTest, TheKitsOwnToolChainRunsTheLinkedProgram) {
  Program("bin/vexelpas", "exit 0\n");
  Program("bin/a68k", "echo \"a68k $*\" >> log\ntouch HELLO.o\n");
  Program("bin/vlinker", "echo \"vlinker $*\" >> log\necho linked\n");
  Program("bin/vexelrun", "echo \"vexelrun $*\" >> log\n");
  BuildSettings settings;
  settings.base = "HELLO";
  settings.kit_bin = dir_ + "/bin";
  // With vexel at the kit root, vexel/bin and kit_bin are the same folder, which is how RunBuild
  // recognises the kit's own tool chain. Build() cannot set this up, as it uses the separate chain
  // folder.
  settings.vexel = dir_;
  BuildHost host;
  host.show = [](const DosScreen&) {};
  host.wait_key = [] {};
  EXPECT_EQ(RunBuild(settings, screen_, host), BuildOutcome::kBuilt);
  EXPECT_EQ(Log(), "a68k HELLO.asm\nvlinker -vo HELLO.92p HELLO.o\nvexelrun HELLO --no-picture\n");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"linked", kRunAfterLink, "Press any key to continue . . ."}));
  // A link that fails runs nothing.
  Program("bin/vlinker", "echo \"vlinker $*\" >> log\nexit 1\n");
  // The scripts append, so the old log must go before the next build. The screen is not cleared,
  // which is why only the log is compared from here on.
  std::remove((dir_ + "/work/log").c_str());
  RunBuild(settings, screen_, host);
  EXPECT_EQ(Log(), "a68k HELLO.asm\nvlinker -vo HELLO.92p HELLO.o\n");
  // For the TI-92 Plus: its target, its file, and that file runs.
  Program("bin/vlinker", "echo \"vlinker $*\" >> log\necho linked\n");
  std::remove((dir_ + "/work/log").c_str());
  settings.target = "92plus";
  EXPECT_EQ(RunBuild(settings, screen_, host), BuildOutcome::kBuilt);
  EXPECT_EQ(Log(), "a68k HELLO.asm\nvlinker --target 92plus -vo HELLO.9xz HELLO.o\nvexelrun HELLO.9xz --no-picture\n");
}

TEST_F(BuildTest, NoObjectFileIsAnAssemblerError) {
  Program("bin/vexelpas", "exit 0\n");
  // The assembler reports success but leaves no HELLO.o. The missing file decides the outcome, not
  // the exit code, and the linker is never started.
  Program("chain/bin/a68k", "echo 'line 3: bad'\nexit 0\n");
  Program("chain/bin/vlinker", "echo vlinker >> log\n");
  EXPECT_EQ(Build("HELLO"), BuildOutcome::kAssemblerError);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"line 3: bad", "There was an error during assemblercompiling",
                                              "Press any key to continue . . ."}));
}

TEST_F(BuildTest, MissingLinkerIsAnAssemblerError) {
  Program("bin/vexelpas", "exit 0\n");
  Program("chain/bin/a68k", "touch HELLO.o\n");
  EXPECT_EQ(Build("HELLO"), BuildOutcome::kAssemblerError);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Program not found: " + dir_ + "/chain/bin/vlinker",
                                              "There was an error during assemblercompiling",
                                              "Press any key to continue . . ."}));
  // The object file is removed even when no linker was found to use it.
  EXPECT_EQ(::access("HELLO.o", F_OK), -1);
}

// Without the tool chain's assembler the compiled program runs on the
// simulated calculator; its output lands on the build screen where there
// is no terminal to lend it.
TEST_F(BuildTest, WithoutAToolChainTheProgramRunsOnTheCalculator) {
  Program("bin/vexelpas", "echo \"vexelpas $*\" >> log\n");
  Program("bin/vexelrun", "echo \"vexelrun $* $VEXELPAS\" >> log\necho 'k: integer = 13'\n");
  const std::string kit = std::getenv("VEXELPAS") ? std::string(std::getenv("VEXELPAS")) : dir_;
  // With true, the chain folder exists but holds no a68k, which must lead to the same path as no
  // tool chain at all.
  for (bool vexel_set : {false, true}) {
    screen_.Clear();
    std::remove((dir_ + "/work/log").c_str());
    EXPECT_EQ(Build("HELLO", vexel_set), BuildOutcome::kRanOnCalculator);
    EXPECT_EQ(Log(), "vexelpas HELLO\nvexelrun HELLO --no-picture " + kit + "\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{kNoToolChain, "k: integer = 13", "Press any key to continue . . ."}));
  }

  // With a terminal, the run gets it.
  screen_.Clear();
  std::vector<std::string> lent;
  BuildSettings settings;
  settings.base = "HELLO";
  settings.kit_bin = dir_ + "/bin";
  BuildHost host;
  host.show = [](const DosScreen&) {};
  int pauses = 0;
  host.wait_key = [&] { pauses++; };
  host.run_in_terminal = [&](const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>&) {
    lent.push_back(program);
    // Gathers program and arguments in one list: vexelrun, the base name, --copy-output and the
    // path of the copy, which makes four entries.
    lent.insert(lent.end(), args.begin(), args.end());
    // vexelrun's copy of what it printed on the terminal.
    if (args.size() == 3) std::ofstream(args[2]) << "Hello\nk: integer = 13\n";
    return 0;
  };
  EXPECT_EQ(RunBuild(settings, screen_, host), BuildOutcome::kRanOnCalculator);
  ASSERT_EQ(lent.size(), 4u);
  // The fourth entry is left out because the copy's name is made unique for each run.
  EXPECT_EQ(std::vector<std::string>(lent.begin(), lent.begin() + 3),
            (std::vector<std::string>{dir_ + "/bin/vexelrun", "HELLO", "--copy-output"}));
  // The lent terminal's own pause is the one key press back to the editor.
  EXPECT_EQ(pauses, 0);
  // What the run printed is on the build screen too, for F7, and its copy
  // is gone.
  EXPECT_EQ(Rows(), (std::vector<std::string>{kNoToolChain, "Hello", "k: integer = 13"}));
  EXPECT_EQ(::access(lent[3].c_str(), F_OK), -1);

  // A failed compilation runs nothing.
  screen_.Clear();
  Program("bin/vexelpas", "exit 3\n");
  std::remove((dir_ + "/work/log").c_str());
  EXPECT_EQ(Build("HELLO", false), BuildOutcome::kCompileError);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"There was an error during Pascalcompiling", "Press any key to continue . . ."}));
}

TEST_F(BuildTest, MissingCompilerIsACompileError) {
  EXPECT_EQ(Build("HELLO"), BuildOutcome::kCompileError);
  // Only the start of the row is compared, since the reason after the colon comes from the system.
  EXPECT_EQ(Rows()[0].rfind("Cannot run " + dir_ + "/bin/vexelpas", 0), 0u);
  EXPECT_EQ(Rows()[1], "There was an error during Pascalcompiling");
}

TEST_F(BuildTest, EscStopsAProgramThatHangs) {
  // The shell waits for its own child, which keeps the output open too.
  Program("bin/vexelpas", "echo started\nsleep 60\n");
  BuildSettings settings;
  settings.base = "HELLO";
  settings.kit_bin = dir_ + "/bin";
  BuildHost host;
  host.show = [](const DosScreen&) {};
  host.wait_key = [] {};
  int asked = 0;
  // RunProgram does not ask during the first two seconds, so the count starts after that and the
  // third question ends the program, long before its 60 seconds are over.
  host.cancelled = [&] { return ++asked == 3; };
  EXPECT_EQ(RunBuild(settings, screen_, host), BuildOutcome::kCompileError);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"started", "Stopped: " + dir_ + "/bin/vexelpas",
                                      "There was an error during Pascalcompiling", "Press any key to continue . . ."}));
}

TEST_F(BuildTest, NamesReachTheProgramsAsOneArgumentEach) {
  // No shell sees the name, so nothing in it runs.
  Program("bin/vexelpas", "printf '%s|' \"$@\" >> log\nexit 1\n");
  // The script prints a bar after each argument, so a single bar at the end proves that the name,
  // blank and semicolon included, arrived as one. Its exit code 1 ends the build there.
  Build("X;touch pwned");
  EXPECT_EQ(Log(), "X;touch pwned|");
  EXPECT_EQ(::access("pwned", F_OK), -1);
}

}  // namespace
}  // namespace ide
