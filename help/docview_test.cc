// docview as a program: its command line, exit codes and the kit's help.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "help/help_file.h"
#include "tests/test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using vexel_test::ReadText;

// Each test writes its sources into a scratch folder of its own, runs the real docview program
// there through the shell and judges it by exit code, captured output and the files it leaves. Run
// must come before any look at out_ or err_, which hold the latest run only. Input and both
// outputs are redirected, so docview never has a terminal here.
class DocviewTest : public ::testing::Test {
 protected:
  // Runs docview in the test folder with `args`, input from /dev/null.
  int Run(const std::string& args, const std::string& env = "") {
    // `env` goes in front of the program as shell assignments such as VEXEL_HELP_KEY=9 and holds
    // for that run alone. `args` is pasted unquoted so that the shell splits it; a path with
    // blanks needs its own quotes.
    const std::string cmd =
        "cd '" + dir_.string() + "' && " + env + " '" + docview_ + "' " + args + " </dev/null >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    out_ = ReadText(dir_ / "out.txt");
    err_ = ReadText(dir_ / "err.txt");
    // A run that did not exit by itself, such as one ended by a signal, gives -1, which matches no
    // expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void WriteSource(const char* name, const std::string& text) { vexel_test::WriteText(dir_ / name, text); }

  // Must stay declared before dir_, whose initializer calls folder_.path().
  const vexel_test::ScratchFolder folder_;
  const std::filesystem::path dir_ = folder_.path();
  const std::string docview_ = DOCVIEW_PROGRAM;
  std::string out_, err_;
};

TEST_F(DocviewTest, WithoutArgumentsShowsTheUsageAndFails) {
  EXPECT_EQ(1, Run(""));
  EXPECT_THAT(out_, ::testing::StartsWith("DocView V1.0\n"));
  EXPECT_THAT(out_, ::testing::EndsWith("\n\nError: too few arguments\n"
                                        "Calling: docview {helpfile}.HLP\n"
                                        "Don't call it without the extension\n"
                                        "Example:   \\docview libs.hlp\n"
                                        "\n"));
}

// A source given without -c is told to use -c, whether its first line
// names a help file or its size is no whole number of pages.
TEST_F(DocviewTest, SourceWithoutCompileOptionIsToldToUseIt) {
  WriteSource("src.txt", "SRC.HLP\r\nIndex\r\ntext\r\n_stop\r\nEND_HELPFILE\r\n");
  WriteSource("odd.txt", "Index\ntext\n");
  for (const char* name : {"src.txt", "odd.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(1, Run(name));
    EXPECT_THAT(out_, HasSubstr(std::string("Error: ") + name + " is not a compiled help file."));
    EXPECT_THAT(out_, HasSubstr(std::string("docview ") + name + " -c"));
  }
}

TEST_F(DocviewTest, AddsHlpOnlyToANameWithoutExtension) {
  // Neither file exists, so the name in the error message shows which one docview tried to open.
  EXPECT_EQ(2, Run("libs.hlp"));
  EXPECT_THAT(err_, HasSubstr("libs.hlp"));
  EXPECT_THAT(err_, Not(HasSubstr("libs.hlp.HLP")));
  EXPECT_EQ(2, Run("libs"));
  EXPECT_THAT(err_, HasSubstr("libs.HLP"));
}

TEST_F(DocviewTest, RefusesABrokenSourceAndWritesNothing) {
  WriteSource("bad.txt", "BAD.HLP\nIndex\ntext\n_stop\n");
  EXPECT_EQ(1, Run("bad.txt -c"));
  EXPECT_THAT(out_, HasSubstr("Error in bad.txt"));
  EXPECT_THAT(out_, HasSubstr("without END_HELPFILE"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "BAD.HLP"));
  // A source that cannot be found ends with 2, a faulty one with 1.
  EXPECT_EQ(2, Run("missing.txt -c"));
}

TEST_F(DocviewTest, ShowingNeedsATerminal) {
  WriteSource("s.txt", "S.HLP\nIndex\nx\n_stop\nEND_HELPFILE\n");
  // Compiling first makes sure S.HLP exists, so the failure below comes from the lacking terminal.
  ASSERT_EQ(0, Run("s.txt -c"));
  EXPECT_EQ(1, Run("S.HLP"));
  EXPECT_THAT(out_, HasSubstr("Error: this program needs a terminal"));
}

TEST_F(DocviewTest, AFixedKeyGivesTheSameFileEveryTime) {
  WriteSource("s.txt", "S.HLP\nIndex\nsee ^*Two^~\n_stop\nTwo\nx\n_stop\nEND_HELPFILE\n");
  ASSERT_EQ(0, Run("s.txt -c", "VEXEL_HELP_KEY=9"));
  EXPECT_THAT(out_, HasSubstr("Wrote S.HLP."));
  // Kept in memory because the second run writes S.HLP again.
  const std::string first = ReadText(dir_ / "S.HLP");
  ASSERT_EQ(0, Run("s.txt -c", "VEXEL_HELP_KEY=9"));
  EXPECT_EQ(first, ReadText(dir_ / "S.HLP"));
  // Stops the test on a wrong size before offset 917 is read; that byte must equal the key 9 set
  // for the run.
  ASSERT_EQ(1900u, first.size());
  EXPECT_EQ(9, first[917]);
}

TEST_F(DocviewTest, TheKitHelpIsBuiltAndCompilesCleanly) {
  const std::filesystem::path built = KIT_HELP_FILE;
  ASSERT_TRUE(std::filesystem::exists(built));
  const auto size = std::filesystem::file_size(built);
  EXPECT_EQ(0u, size % help::kRecordSize);

  const std::string source = KIT_HELP_SOURCE;
  ASSERT_EQ(0, Run("'" + source + "' -c"));
  EXPECT_THAT(out_, Not(HasSubstr("Warning")));
  // Only the sizes are compared; this run sets no key.
  EXPECT_EQ(size, std::filesystem::file_size(dir_ / "VEXELIDE.HLP"));

  // Every link of every page leads to a topic of the file.
  help::HelpFile f;
  f.OpenHelp((dir_ / "VEXELIDE.HLP").string(), false);
  EXPECT_EQ("Index", [&] {
    help::HelpPage p;
    std::string why;
    f.ReadPage(1, &p, &why);
    return p.title.substr(0, 5);
  }());
  for (int t = 1; t <= f.topic_count(); ++t) {
    help::HelpPage p;
    std::string why;
    ASSERT_TRUE(f.ReadPage(t, &p, &why)) << why;
    for (int k = 0; k < p.link_count; ++k) {
      // Stricter than the page format, where target 0 is a link that leads nowhere: the kit's own
      // help may have none.
      EXPECT_GE(p.targets[k], 1) << "topic " << t << " link " << k + 1;
      EXPECT_LE(p.targets[k], f.topic_count()) << "topic " << t << " link " << k + 1;
    }
  }
}

}  // namespace
