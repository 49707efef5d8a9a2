/*
 * Checks that variables survive the trip into calculator file bytes and back, and that bad names,
 * damaged files and malformed texts are refused with exact messages. Everything happens in memory:
 * TiFileBytes builds the bytes, ReadTiFile parses them, and the "f" passed to it is just the
 * prefix of its errors. The text helpers are also tested alone.
 */
#include "link/tifile.h"

#include <gtest/gtest.h>

namespace calclink {
namespace {

// The last text holds one empty line, the smallest list of lines tried here.
const std::vector<CalcVariable> kGroup = {{"main\\hello", kTextType, TextVariableBytes({"program 'hello';", "end."})},
                                          {"main\\prog", kProgramType, {0x00, 0x02, 0x4E, 0x75}},
                                          {"games\\notes", kTextType, TextVariableBytes({""})}};

TEST(TiFile, WritesAndReadsBackSingleAndGroupFiles) {
  for (std::size_t n : {1u, 3u}) {
    SCOPED_TRACE(n);
    const std::vector<CalcVariable> vars(kGroup.begin(), kGroup.begin() + static_cast<long>(n));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(TiFileBytes(vars, &bytes, &error)) << error;
    TiFile file = ReadTiFile(bytes, "f");
    ASSERT_TRUE(file.ok) << file.error;
    // Must stop the test on a mismatch, because the loop indexes file.vars up to n.
    ASSERT_EQ(n, file.vars.size());
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(vars[i].name, file.vars[i].name);
      EXPECT_EQ(vars[i].type, file.vars[i].type);
      EXPECT_EQ(vars[i].bytes, file.vars[i].bytes);
    }
  }
}

TEST(TiFile, RefusesWhatItCannotHoldOrRead) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(TiFileBytes({{"main\\toolongname", kTextType, {0, 0}}}, &bytes, &error));
  EXPECT_EQ("\"main\\toolongname\" does not fit a calculator file (at most 8 characters a name and a folder)", error);
  ASSERT_TRUE(TiFileBytes({kGroup[1]}, &bytes, &error));
  struct Case {
    const char* name;
    std::size_t at;  // byte changed; past the end: the file is cut there
    std::string error;
  };
  // Offsets at the end count from bytes.size(), so the file must be built first.
  const Case kCases[] = {
      {"signature", 2, "f: not a TI-92 calculator file"},
      {"data byte", bytes.size() - 3, "f: checksum error in \"main\\prog\""},
      {"cut short", bytes.size() + 3, "f: damaged (a variable reaches beyond the end)"},
      {"table mark", 60 + 16 + 4, "f: damaged (its table of entries)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged = bytes;
    // Flipping one bit guarantees a changed byte. An offset of size + 3 instead drops the last 3
    // bytes.
    if (c.at < damaged.size())
      damaged[c.at] ^= 0x40;
    else
      damaged.resize(damaged.size() - (c.at - damaged.size()));
    TiFile file = ReadTiFile(damaged, "f");
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(c.error, file.error);
  }
}

TEST(TiFile, TextLinesTravelWithoutTheirLineTypeBytes) {
  const std::vector<std::string> kLines = {"program 'p';", "", "  begin", "end."};
  const std::vector<uint8_t> bytes = TextVariableBytes(kLines);
  EXPECT_EQ(0, bytes[0]);
  // The size word is high byte first and leaves out its own two bytes.
  EXPECT_EQ(bytes.size() - 2, bytes[1]);
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(TextVariableLines(bytes, 100, 80, &lines, &error)) << error;
  EXPECT_EQ(kLines, lines);
  EXPECT_FALSE(TextVariableLines(bytes, 3, 80, &lines, &error));
  EXPECT_EQ("The text has more than 3 lines", error);
  EXPECT_FALSE(TextVariableLines(bytes, 100, 7, &lines, &error));
  EXPECT_EQ("Line 1 is longer than 7 characters", error);
  // The size word 4 matches the four bytes after it, so only the missing 0 byte is at fault.
  EXPECT_FALSE(TextVariableLines({0, 4, 0, 1, ' ', 'a'}, 100, 80, &lines, &error));
  EXPECT_EQ("The text has no end", error);
}

}  // namespace
}  // namespace calclink
