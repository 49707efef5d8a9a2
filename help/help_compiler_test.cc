/*
 * Tests the help compiler at two levels. The first tests pass source lines straight to ScanHelp
 * and BuildPages through Compile and look at the pages, warnings and record bytes. The
 * CompileHelpTest cases run CompileHelp on real files in a scratch folder and check the bytes
 * written, the messages and what is left on disk after a failure. Keys are mostly fixed, because
 * the stored characters depend on them.
 */
#include "help/help_compiler.h"

#include "help/help_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/dos.h"
#include "tests/test_support.h"

namespace help {
namespace {

using ::testing::HasSubstr;
using vexel_test::ReadText;
using vexel_test::WriteText;

KeySource FixedKey(std::uint8_t k) {
  return [k] { return k; };
}

// Runs both passes without touching the disk. A caller that does not care about warnings passes
// nothing and gets a throwaway list, since the passes write through the pointer without testing
// it. The null progress console keeps BuildPages silent.
std::vector<HelpPage> Compile(const std::vector<std::string>& lines, std::vector<std::string>* warnings = nullptr) {
  std::vector<std::string> ignored;
  if (!warnings) warnings = &ignored;
  const HelpSource src = ScanHelp(lines, "t.src", warnings);
  return BuildPages(src, FixedKey(0x10), "t.src", warnings, nullptr);
}

// Pins the record layout byte by byte. With key 10h a character is stored as the complement of its
// code plus 10h; lengths, the key and the targets are stored as they are.
TEST(HelpCompiler, IndexPageWithoutLinks) {
  const auto pages = Compile({"OUT.HLP", "Index", "Line one", "Line two", "_stop", "END_HELPFILE"});
  ASSERT_EQ(1u, pages.size());
  const Record r = EncodePage(pages[0]);
  EXPECT_EQ(0, r[0]);
  EXPECT_EQ(8, r[1]);
  EXPECT_EQ(0xA3, r[2]);  // "L" 4Ch + 10h = 5Ch
  // The second line's length byte: 1 + 61 = 62.
  EXPECT_EQ(8, r[62]);
  for (int line = 2; line < 15; ++line) EXPECT_EQ(0, r[1 + line * 61]) << line;
  EXPECT_EQ(0, r[916]);
  EXPECT_EQ(0x10, r[917]);
  EXPECT_EQ(13, r[918]);  // "Index" and 8 spaces
  // "I" is 49h; adding 10h gives 59h, whose complement is A6h.
  EXPECT_EQ(0xA6, r[919]);
  // The title's characters start at 919, so "Index" fills 919 to 923 and its 8 padding spaces 924
  // to 931.
  for (int i = 924; i <= 931; ++i) EXPECT_EQ(0xCF, r[i]) << i;  // " " 20h + 10h = 30h
  EXPECT_EQ(0, r[932]);
  EXPECT_EQ(0, r[933]);
  for (int i = 934; i < 950; ++i) EXPECT_EQ(0, r[i]) << i;
}

// Five topics named A to E after the index; `text` is the index's text.
std::vector<std::string> WithTopics(const std::vector<std::string>& text) {
  std::vector<std::string> lines = {"OUT.HLP", "Index"};
  lines.insert(lines.end(), text.begin(), text.end());
  lines.push_back("_stop");
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    lines.push_back(name);
    lines.push_back(std::string("topic ") + name);
    lines.push_back("_stop");
  }
  lines.push_back("END_HELPFILE");
  return lines;
}

TEST(HelpCompiler, ResolvesLinksInOrder) {
  // In the first cut case the three codes and 54 dots fill all 60 characters, so the link is gone
  // and the count is 0. In the second, 54 dots leave room for "^*Inde": the link still counts, but
  // "Inde" names no topic and its target is 0.
  const struct {
    const char* name;
    std::vector<std::string> text;
    int count;
    std::vector<std::uint8_t> targets;  // the first bytes; the rest are 0
  } kCases[] = {
      {"two links on a line", {"see ^*C^~ and ^*E^~"}, 2, {4, 6}},
      {"links over lines", {"^*A^~", "x", "^*Index^~ ^*B^~"}, 3, {2, 1, 3}},
      // An unknown name takes its own place, so later links keep theirs.
      {"misspelt link before a good one", {"see ^*Bb^~", "then ^*D^~"}, 2, {0, 5}},
      {"empty link text names nothing", {"^*^~ ^*A^~"}, 2, {0, 2}},
      {"a doubled caret is no link", {"^^*A^~ ^*B^~"}, 1, {3}},
      // Codes take room in the 60 characters but none in the window.
      {"a link after the 60th character is cut off", {"^#^#^#" + std::string(54, '.') + "^*A^~"}, 0, {}},
      {"a link text cut at the 60th character names nothing", {std::string(54, '.') + "^*Index^~"}, 1, {0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto pages = Compile(WithTopics(c.text));
    ASSERT_EQ(6u, pages.size());
    EXPECT_EQ(c.count, pages[0].link_count);
    // Comparing all 16 bytes also catches a target written past the last link.
    std::array<std::uint8_t, 16> want{};
    std::copy(c.targets.begin(), c.targets.end(), want.begin());
    EXPECT_EQ(want, pages[0].targets);
  }
}

TEST(HelpCompiler, ReportsEveryUnknownLinkWithTopicAndLine) {
  std::vector<std::string> warnings;
  Compile(WithTopics({"see ^*Bb^~", "and ^*Zz^~ ^*A^~"}), &warnings);
  ASSERT_EQ(2u, warnings.size());
  EXPECT_THAT(warnings[0], HasSubstr("t.src, line 3"));
  EXPECT_THAT(warnings[0], HasSubstr("topic \"Index\""));
  EXPECT_THAT(warnings[0], HasSubstr("unknown link target \"Bb\""));
  EXPECT_THAT(warnings[1], HasSubstr("line 4"));
  EXPECT_THAT(warnings[1], HasSubstr("\"Zz\""));
}

// "^^" writes a caret; any other code that means nothing is dropped from
// the page, and the compiler names it with its line.
TEST(HelpCompiler, CaretsAreWrittenTwiceAndUnknownCodesAreNamed) {
  std::vector<std::string> warnings;
  Compile(WithTopics({"^^Z undo  ^Y redo", "p^ := x; ^>4Ehi^~ ^*A^~", "half ^>4", "end^"}), &warnings);
  ASSERT_EQ(4u, warnings.size());
  EXPECT_THAT(warnings[0], HasSubstr("t.src, line 3: \"^Y\" is no help code and is dropped; a ^ itself is "
                                     "written ^^"));
  EXPECT_THAT(warnings[1], HasSubstr("line 4: \"^ \""));
  EXPECT_THAT(warnings[2], HasSubstr("line 5: \"^>4\""));
  EXPECT_THAT(warnings[3], HasSubstr("line 6: \"^\""));
  std::string shown;
  for (const LineToken& token : WalkLine("^^Z undo  ^Y redo"))
    if (token.kind == LineToken::kChar) shown += static_cast<char>(token.value);
  // Three spaces remain: the two before the dropped "^Y" and the one after it.
  EXPECT_EQ("^Z undo   redo", shown);
}

// The link text with its codes is 31 characters, so it survives the 60-character cut whole. It
// still finds nothing, because the name it is compared with has been shortened to "A very long
// topic na".
TEST(HelpCompiler, CutsNamesAndTitles) {
  const std::string long_name = "A very long topic name here";  // 27 characters
  std::vector<std::string> warnings;
  const auto pages = Compile(
      {"OUT.HLP", "Index", "^*" + long_name + "^~", "_stop", long_name, "x", "_stop", "END_HELPFILE"}, &warnings);
  EXPECT_EQ("A very long top", pages[1].title);
  EXPECT_EQ(0, pages[0].targets[0]);  // longer than 20: no link reaches it
  ASSERT_EQ(1u, warnings.size());
  EXPECT_THAT(warnings[0], HasSubstr("longer than 20"));
}

TEST(HelpCompiler, SkipsEmptyLinesBetweenTopics) {
  const auto pages =
      Compile({"OUT.HLP", "", "Index", "a", "_stop", "", "", "Two", "", "b", "_stop", "", "END_HELPFILE"});
  ASSERT_EQ(2u, pages.size());
  EXPECT_EQ("Two          ", pages[1].title);
  EXPECT_EQ("", pages[1].lines[0]);  // inside a topic an empty line is text
  EXPECT_EQ("b", pages[1].lines[1]);
}

TEST(HelpCompiler, RefusesSourcesThatDoNotFit) {
  std::vector<std::string> many = {"OUT.HLP"};
  for (int i = 1; i <= 202; ++i) {
    many.push_back("T" + std::to_string(i));
    many.push_back("_stop");
  }
  many.push_back("END_HELPFILE");
  std::vector<std::string> sixteen_lines = {"OUT.HLP", "Index"};
  for (int i = 0; i < 16; ++i) sixteen_lines.push_back("x");
  sixteen_lines.push_back("_stop");
  sixteen_lines.push_back("END_HELPFILE");
  std::string seventeen_links;
  // The links are left without "^~" to fit: 17 times 3 is 51 characters, while closed links would
  // take 85 and be cut at 60 before they are counted.
  for (int i = 0; i < 17; ++i) seventeen_links += "^*A";
  const struct {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
  } kCases[] = {
      {"empty source", {}, "empty"},
      {"empty line 1", {"", "Index", "_stop", "END_HELPFILE"}, "line 1"},
      {"no END_HELPFILE", {"OUT.HLP", "Index", "a", "_stop"}, "without END_HELPFILE"},
      {"last topic without _stop", {"OUT.HLP", "Index", "a", "END_HELPFILE"}, "topic \"Index\" (line 2) has no _stop"},
      {"source ends inside a topic", {"OUT.HLP", "Index", "a"}, "no _stop"},
      {"202 topics", many, "line 404: more than 201 topics"},
      {"16 text lines", sixteen_lines, "more than 15 lines"},
      {"17 links", {"OUT.HLP", "Index", seventeen_links, "_stop", "END_HELPFILE"}, "17 links"},
      {"a line of 256 characters",
       {"OUT.HLP", "Index", std::string(256, 'x'), "_stop", "END_HELPFILE"},
       "line 3: the line is longer than 255"},
      {"a topic name of 256 characters",
       {"OUT.HLP", std::string(256, 'T'), "_stop", "END_HELPFILE"},
       "line 2: the line is longer than 255"},
  };
  // ScanHelp alone must refuse these, before a page is built.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    try {
      ScanHelp(c.lines, "t.src", &warnings);
      ADD_FAILURE() << "accepted";
    } catch (const HelpSourceError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

// The largest input that must still pass: 201 topics, 16 links in one topic and a line of 255
// characters.
TEST(HelpCompiler, ToleratesTheLimits) {
  std::vector<std::string> lines = {"OUT.HLP"};
  for (int i = 1; i <= 201; ++i) {
    lines.push_back("T" + std::to_string(i));
    lines.push_back("_stop");
  }
  lines.push_back("END_HELPFILE");
  EXPECT_EQ(201u, Compile(lines).size());
  std::string sixteen;
  // Eight closed links take 40 characters, so two such lines give 16 links with nothing cut off.
  // The topic is itself named A, hence target 1 in the last place.
  for (int i = 0; i < 8; ++i) sixteen += "^*A^~";
  const auto pages = Compile({"OUT.HLP", "A", sixteen, sixteen, std::string(255, 'x'), "_stop", "END_HELPFILE"});
  EXPECT_EQ(16, pages[0].link_count);
  EXPECT_EQ(1, pages[0].targets[15]);
  EXPECT_EQ(60u, pages[0].lines[2].size());
}

TEST(HelpCompiler, IgnoresEverythingAfterEndHelpfile) {
  std::vector<std::string> warnings;
  // The 300-character line and the stray link would be an error and a counted link if they stood
  // before END_HELPFILE.
  const HelpSource src =
      ScanHelp({"OUT.HLP", "Index", "a", "_stop", "END_HELPFILE", std::string(300, 'x'), "_stop", "^*Nowhere"}, "t.src",
               &warnings);
  ASSERT_EQ(1u, src.topics.size());
  EXPECT_EQ(0, src.topics[0].link_count);
  EXPECT_TRUE(warnings.empty());
}

class CompileHelpTest : public ::testing::Test {
 protected:
  // Runs the compiler with its console on a temporary file and keeps the first 4096 bytes of
  // output in messages_. The console must be flushed before the file is rewound and read. When
  // CompileHelp throws, messages_ is not updated.
  std::string Run(const std::string& source, const KeySource& keys) {
    std::FILE* sink = std::tmpfile();
    crt::Console out(sink, false);
    std::string name = CompileHelp(source, keys, out);
    out.Flush();
    std::rewind(sink);
    char buf[4096];
    const std::size_t n = std::fread(buf, 1, sizeof buf, sink);
    messages_.assign(buf, n);
    std::fclose(sink);
    return name;
  }
  vexel_test::ScratchFolder folder_;
  // Built from folder_.path(), so folder_ has to be declared before it.
  vexel_test::CurrentFolder here_{folder_.path()};
  std::string messages_;
};

// The CR LF line ends have to be stripped before ScanHelp compares lines, or "_stop" and
// END_HELPFILE would not be recognised.
const char kSource[] =
    "DEMO.HLP\r\n"
    "Index\r\n"
    "Welcome. See ^*Keys^~.\r\n"
    "_stop\r\n"
    "Keys\r\n"
    "Tab and Enter.\r\n"
    "_stop\r\n"
    "END_HELPFILE\r\n"
    "anything after the end\r\n";

TEST_F(CompileHelpTest, WritesTheFileNamedOnLineOne) {
  WriteText("demo.src", kSource);
  EXPECT_EQ("DEMO.HLP", Run("demo.src", FixedKey(0)));
  // BuildPages reports both topics, yet only the last is left in the output. "Keys" is followed by
  // 9 spaces, filling it to 13 characters.
  EXPECT_EQ("Scanning helpfile...\nCompiling helpfile...\nTopic: Keys         \n", messages_);
  const std::string bytes = ReadText("DEMO.HLP");
  // Two topics of 950 bytes. Byte 0 is the index's link count and byte 950 that of Keys, which has
  // no links.
  ASSERT_EQ(1900u, bytes.size());
  EXPECT_EQ(1, bytes[0]);
  EXPECT_EQ(static_cast<char>(0xA8), bytes[2]);  // "W" 57h with key 0, complemented
  EXPECT_EQ(2, bytes[934]);                      // the link leads to Keys
  EXPECT_EQ(0, bytes[950]);
}

TEST_F(CompileHelpTest, FixedKeysGiveTheSameBytesAndRandomKeysTheSamePages) {
  WriteText("demo.src", kSource);
  Run("demo.src", FixedKey(0x5A));
  const std::string first = ReadText("DEMO.HLP");
  Run("demo.src", FixedKey(0x5A));
  EXPECT_EQ(first, ReadText("DEMO.HLP"));

  std::uint8_t k = 1;
  // Gives topic 1 key 1 and topic 2 key 2, so the bytes differ from the first file while the
  // decoded pages must agree.
  Run("demo.src", [&k] { return k++; });
  const std::string other = ReadText("DEMO.HLP");
  EXPECT_NE(first, other);
  HelpFile a;
  HelpPage pa, pb;
  std::string why;
  a.OpenHelp("DEMO.HLP", false);
  for (int topic = 1; topic <= 2; ++topic) {
    ASSERT_TRUE(a.ReadPage(topic, &pa, &why));
    Record r;
    // Cuts record topic - 1 out of the first file's bytes; the file on disk now holds the second
    // compile.
    std::copy(first.begin() + (topic - 1) * 950, first.begin() + topic * 950, r.begin());
    ASSERT_TRUE(DecodePage(r, &pb, &why));
    // ReadPage pads its lines to the pane's width and DecodePage does not, so the decoded line is
    // padded here before the two are compared.
    pb.lines[0].resize(58, ' ');
    EXPECT_EQ(pb.lines[0], pa.lines[0]);
    EXPECT_EQ(pb.title, pa.title);
    EXPECT_EQ(pb.targets, pa.targets);
  }
}

TEST_F(CompileHelpTest, RefusesASourceThatNamesItself) {
  // The name differs from self.src in case alone, and as a DOS path it must still be recognised as
  // the same file.
  const std::string text = "SELF.SRC\nIndex\na\n_stop\nEND_HELPFILE\n";
  WriteText("self.src", text);
  EXPECT_THROW(Run("self.src", FixedKey(0)), HelpSourceError);
  EXPECT_EQ(text, ReadText("self.src"));
  WriteText("dot.src", "./dot.src\nIndex\na\n_stop\nEND_HELPFILE\n");
  EXPECT_THROW(Run("dot.src", FixedKey(0)), HelpSourceError);
}

TEST_F(CompileHelpTest, MissingSourceIsAnIoError) {
  try {
    Run("nothing.src", FixedKey(0));
    ADD_FAILURE() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(dos::kFileNotFound, e.code);
  }
}

// Every regular file of the test's folder, so a leftover temporary file
// shows.
std::set<std::string> Files() {
  // A set makes the comparison independent of the order in which the folder is listed. Subfolders
  // are not entered.
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file()) files.insert(e.path().filename().string());
  return files;
}

// A source of `topics` topics writing OUT.HLP.
std::string SourceOf(int topics) {
  std::string text = "OUT.HLP\n";
  for (int i = 1; i <= topics; ++i) text += "T" + std::to_string(i) + "\nSome text.\n_stop\n";
  return text + "END_HELPFILE\n";
}

// The disk fills up after 56 of 80 topics, here through a limit on the size
// of the files this process writes: the error is reported and the earlier
// help file stays whole.
TEST_F(CompileHelpTest, AFullDiskKeepsTheEarlierHelpFile) {
  WriteText("old.src", SourceOf(3));
  Run("old.src", FixedKey(1));
  const std::string old = ReadText("OUT.HLP");
  WriteText("new.src", SourceOf(80));
  rlimit limit;
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &limit));
  // The limit and the signal handler belong to the whole process, so both are kept and put back
  // for the tests that follow.
  const rlimit saved = limit;
  // 56 records are 53200 bytes, and 80 topics need 76000, so writing fails partway. Lowering just
  // the soft limit allows it to be raised again afterwards.
  limit.rlim_cur = 56 * kRecordSize;
  // Past the limit a write fails with EFBIG instead of ending the process.
  const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
  // Stays 0 if nothing is thrown, which fails the comparison with kDiskWriteError.
  int code = 0;
  try {
    Run("new.src", FixedKey(2));
  } catch (const dos::IoError& e) {
    code = e.code;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, handler);
  EXPECT_EQ(dos::kDiskWriteError, code);
  EXPECT_EQ(old, ReadText("OUT.HLP"));
  // A temporary file left by the failed run would show up here as a fourth name.
  EXPECT_EQ((std::set<std::string>{"OUT.HLP", "new.src", "old.src"}), Files());
}

// A compiled file named through a link is written where the link leads; a
// FIFO, a folder or a device is no help file and stays what it was.
TEST_F(CompileHelpTest, WritesOnlyRegularFiles) {
  WriteText("help.src", SourceOf(2));
  std::filesystem::create_directory("real");
  WriteText("real/target.hlp", "old");
  std::filesystem::create_symlink("real/target.hlp", "OUT.HLP");
  Run("help.src", FixedKey(0));
  EXPECT_TRUE(std::filesystem::is_symlink("OUT.HLP"));
  // Both records went into the file the link leads to, replacing its old text, and OUT.HLP is
  // still a link.
  EXPECT_EQ(2u * kRecordSize, ReadText("real/target.hlp").size());

  struct Case {
    const char* name;
    std::function<bool()> make;  // false: cannot be made here
  };
  const Case kCases[] = {
      {"a FIFO", [] { return ::mkfifo("OUT.HLP", 0666) == 0; }},
      {"a folder", [] { return std::filesystem::create_directory("OUT.HLP"); }},
      // The numbers of /dev/full; making it needs root.
      {"a device", [] { return ::mknod("OUT.HLP", S_IFCHR | 0666, makedev(1, 7)) == 0; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removes the link itself, not its target, and in later rounds whatever the case before left
    // under this name.
    std::filesystem::remove("OUT.HLP");
    if (!c.make()) {
      std::printf("not run as root: the case of %s is left out\n", c.name);
      continue;
    }
    // symlink_status looks at the entry itself without following a link, so a replaced entry would
    // show a different type.
    const auto type = std::filesystem::symlink_status("OUT.HLP").type();
    int code = 0;
    try {
      Run("help.src", FixedKey(0));
    } catch (const dos::IoError& e) {
      code = e.code;
    }
    EXPECT_EQ(dos::kFileAccessDenied, code);
    EXPECT_EQ(type, std::filesystem::symlink_status("OUT.HLP").type());
    // Files lists regular files at the top level, so neither the FIFO or device nor
    // real/target.hlp appears; a leftover temporary file would.
    EXPECT_EQ((std::set<std::string>{"help.src"}), Files());
  }
}

TEST(KeysFromEnvironment, ReadsAFixedKey) {
  ::setenv("VEXEL_HELP_KEY", "0x2a", 1);
  const KeySource keys = KeysFromEnvironment();
  // Drawn twice to show that a fixed key does not change from topic to topic.
  EXPECT_EQ(0x2A, keys());
  EXPECT_EQ(0x2A, keys());
  ::unsetenv("VEXEL_HELP_KEY");
}

}  // namespace
}  // namespace help
