/*
 * Checks the 950-byte page record in both directions, first in memory and then on disk. The
 * Scramble test fixes the byte arithmetic from which the EncodePage test works out its expected
 * values. DecodePage is tried on a good record and on copies with one byte spoiled. The
 * HelpFileTest cases go through HelpFile in a scratch folder, with whole files, a cut-off record
 * and a folder in place of a file.
 */
#include "help/help_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos.h"
#include "tests/test_support.h"

namespace help {
namespace {

TEST(Scramble, StoresTheComplementOfCharacterPlusKey) {
  EXPECT_EQ(0xAF, Scramble('I', 7));  // 49h + 7 = 50h, complement AFh
  EXPECT_EQ(0xFF, Scramble(0x00, 0));
  EXPECT_EQ(0xFF, Scramble(0x01, 0xFF));  // the sum wraps to 0
  // Unscramble has to undo Scramble for every byte value, also where character plus key overflows
  // a byte.
  for (int key : {0, 1, 0x80, 0xFF})
    for (int c = 0; c < 256; ++c)
      EXPECT_EQ(c, Unscramble(Scramble(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(key)),
                              static_cast<std::uint8_t>(key)));
}

TEST(EncodePage, LaysOutTheRecordAndZeroesUnsetBytes) {
  HelpPage page;
  page.link_count = 2;
  page.key = 0x10;
  page.lines[0] = "ab";
  page.lines[14] = std::string(60, 'z');
  page.title = "Index";
  page.targets[0] = 3;
  page.targets[1] = 5;
  const Record r = EncodePage(page);
  EXPECT_EQ(2, r[0]);
  EXPECT_EQ(2, r[1]);
  EXPECT_EQ(0x8E, r[2]);  // "a" 61h + 10h = 71h
  EXPECT_EQ(0x8D, r[3]);
  for (int i = 4; i <= 61; ++i) EXPECT_EQ(0, r[i]) << i;  // after line 0's characters
  EXPECT_EQ(0, r[62]);                                    // line 1 is empty
  EXPECT_EQ(60, r[1 + 14 * 61]);
  EXPECT_EQ(0x75, r[2 + 14 * 61]);  // "z" 7Ah + 10h = 8Ah
  EXPECT_EQ(0x75, r[915]);
  EXPECT_EQ(0, r[916]);
  EXPECT_EQ(0x10, r[917]);
  EXPECT_EQ(5, r[918]);
  EXPECT_EQ(0xA6, r[919]);  // "I" 49h + 10h = 59h
  // "Index" fills bytes 919 to 923 of the 15-character title field.
  for (int i = 924; i <= 933; ++i) EXPECT_EQ(0, r[i]) << i;
  EXPECT_EQ(3, r[934]);
  EXPECT_EQ(5, r[935]);
  for (int i = 936; i < 950; ++i) EXPECT_EQ(0, r[i]) << i;
}

TEST(DecodePage, RefusesFieldsBeyondThePage) {
  HelpPage page;
  page.lines[0] = "hello";
  page.title = "T";
  page.link_count = 1;
  const Record good = EncodePage(page);
  HelpPage back;
  std::string why;
  ASSERT_TRUE(DecodePage(good, &back, &why));
  EXPECT_EQ("hello", back.lines[0]);
  EXPECT_EQ("T", back.title);

  const struct {
    const char* name;
    int offset;
    std::uint8_t value;
  } kBad[] = {
      {"17 links", 0, 17},
      {"line 1 of 61 characters", 1, 61},
      {"line 15 of 255 characters", 1 + 14 * 61, 255},
      {"title of 16 characters", 918, 16},
  };
  for (const auto& c : kBad) {
    SCOPED_TRACE(c.name);
    // Each case starts from the intact record, so only the one changed byte can cause the refusal.
    Record r = good;
    r[c.offset] = c.value;
    EXPECT_FALSE(DecodePage(r, &back, &why));
    EXPECT_FALSE(why.empty());
  }
}

class HelpFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  vexel_test::ScratchFolder folder_;
  // Members are initialized in the order of their declaration, so folder_ has to stay above dir_,
  // which takes its path.
  const std::filesystem::path dir_ = folder_.path();
};

TEST_F(HelpFileTest, WritesPagesAndReadsThemBackPadded) {
  HelpFile f;
  f.OpenHelp(Path("T.HLP"), true);
  for (const char* text : {"first", "second"}) {
    HelpPage p;
    p.key = 0x33;
    p.lines[0] = text;
    p.title = text;
    f.WritePage(p);
  }
  f.CloseHelp();
  EXPECT_EQ(2u * 950, std::filesystem::file_size(Path("T.HLP")));

  f.OpenHelp(Path("t.hlp"), false);  // DOS names ignore case
  EXPECT_EQ(2, f.topic_count());
  HelpPage p;
  std::string why;
  ASSERT_TRUE(f.ReadPage(2, &p, &why));
  // Text lines come back filled to 58 characters, here 6 + 52, while the title comes back as it
  // was given.
  EXPECT_EQ("second" + std::string(52, ' '), p.lines[0]);
  EXPECT_EQ(std::string(58, ' '), p.lines[14]);
  EXPECT_EQ("second", p.title);
  ASSERT_TRUE(f.ReadPage(1, &p, &why));
  EXPECT_EQ("first", p.title);
  EXPECT_FALSE(f.ReadPage(3, &p, &why));
  EXPECT_FALSE(f.ReadPage(0, &p, &why));
}

TEST_F(HelpFileTest, ATruncatedRecordIsNoTopic) {
  vexel_test::WriteText(Path("CUT.HLP"), std::string(950 + 400, '\0'));
  HelpFile f;
  f.OpenHelp(Path("CUT.HLP"), false);
  EXPECT_EQ(1, f.topic_count());
  HelpPage p;
  std::string why;
  EXPECT_FALSE(f.ReadPage(2, &p, &why));
  EXPECT_NE(std::string::npos, why.find("no topic 2"));
}

TEST_F(HelpFileTest, AFolderIsNoHelpFile) {
  std::filesystem::create_directories(dir_ / "DIR.HLP");
  HelpFile f;
  try {
    f.OpenHelp(Path("DIR.HLP"), false);
    ADD_FAILURE() << "opened";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(dos::kFileAccessDenied, e.code);
  }
  EXPECT_FALSE(f.is_open());
}

}  // namespace
}  // namespace help
