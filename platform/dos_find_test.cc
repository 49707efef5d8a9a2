#include "platform/dos_find.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(DosWildcard, MatchesWithDosMeaning) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } kCases[] = {
      {"*.*", "PIC1.SX", true},
      {"*.*", "README", true},  // no extension still matches "*.*"
      {"*.*", ".", true},
      {"*", "README", true},
      {"*", "pic1.sx", false},  // no dot in the pattern: no extension allowed
      {"*.sx", "PIC1.SX", true},
      {"*.SX", "pic1.sx", true},
      {"*.sx", "pic1.sxx", false},
      {"*.sx", "sx", false},
      {"*.sx", "a.b.sx", true},  // the last dot splits
      {"pic?.sx", "pic1.sx", true},
      {"pic?.sx", "pic.sx", true},  // "?" stands for nothing at the end
      {"pic?.sx", "pic12.sx", false},
      {"p?c.sx", "pc.sx", false},  // ...but only at the end
      {"pic??.sx", "pic1.sx", true},
      {"pic.s?", "pic.s", true},
      {"pic.", "pic", true},
      {"pic.", "pic.sx", false},
      {"*1.sx", "pic1.sx", true},
      {"*1.sx", "pic2.sx", false},
      {"p*c*.sx", "pcc.sx", true},
      {"PIC1.SX", "pic1.sx", true},
      {"pic1.sx", "pic2.sx", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(c.matches, dos::MatchesWildcard(c.pattern, c.name));
  }
}

TEST(DosWildcard, SeesWildcardsOnlyInTheLastPart) {
  EXPECT_TRUE(dos::HasWildcards("pics\\*.sx"));
  EXPECT_TRUE(dos::HasWildcards("pic?.sx"));
  EXPECT_FALSE(dos::HasWildcards("pic1.sx"));
  EXPECT_FALSE(dos::HasWildcards("odd*dir\\pic1.sx"));
}

class DosFind : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.sx", "A.SX", "c.sx", "notes.txt", "LOGO"}) {
      vexel_test::WriteText(root_ + "/Pics/" + name, "12345");
    }
  }
  static std::vector<std::string> Names(const std::vector<dos::SearchRec>& found) {
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.name);
    return names;
  }
  vexel_test::ScratchFolder folder_{"Pics/sub.sx"};
  const std::string root_ = folder_.path().string();
  vexel_test::CurrentFolder here_{root_};
};

TEST_F(DosFind, ReturnsMatchesSortedByNameIgnoringCase) {
  // The directory part is a DOS path in any case.
  const auto found = dos::FindFiles("PICS\\*.SX");
  EXPECT_EQ((std::vector<std::string>{"A.SX", "b.sx", "c.sx", "sub.sx"}), Names(found));
  ASSERT_EQ(4u, found.size());
  EXPECT_EQ("Pics/A.SX", found[0].host_path);
  EXPECT_TRUE(found[0].regular);
  EXPECT_EQ(5u, found[0].size);
  EXPECT_FALSE(found[3].regular);
  EXPECT_TRUE(found[3].directory);
}

TEST_F(DosFind, TellsOneFileUnderTwoNames) {
  fs::create_hard_link("Pics/A.SX", "same.sx");
  const auto found = dos::FindFiles("*.sx");
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(dos::IdentifyFile("Pics/A.SX"), found[0].id);
  EXPECT_NE(dos::IdentifyFile("Pics/b.sx"), found[0].id);
  EXPECT_FALSE(dos::IdentifyFile("Pics/none.sx").has_value());
}

TEST_F(DosFind, StarDotStarFindsEverythingWithTheDotEntries) {
  EXPECT_EQ((std::vector<std::string>{".", "..", "A.SX", "b.sx", "c.sx", "LOGO", "notes.txt", "sub.sx"}),
            Names(dos::FindFiles(root_ + "/pics/*.*")));
  // The dot entries have no extension either.
  EXPECT_EQ((std::vector<std::string>{".", "..", "LOGO"}), Names(dos::FindFiles("pics/*")));
}

TEST_F(DosFind, FindsNothingInAMissingDirectory) {
  EXPECT_TRUE(dos::FindFiles("nowhere\\*.*").empty());
  EXPECT_TRUE(dos::FindFiles("pics\\none?.sx").empty());
}

TEST_F(DosFind, SearchesTheCurrentDirectoryWithoutAPath) {
  fs::current_path(root_ + "/Pics");
  EXPECT_EQ((std::vector<std::string>{"b.sx"}), Names(dos::FindFiles("B.SX")));
  EXPECT_EQ("b.sx", dos::FindFiles("B.SX")[0].host_path);
}

}  // namespace
