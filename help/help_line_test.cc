#include "help/help_line.h"

#include <gtest/gtest.h>

namespace help {
namespace {

// A line's tokens written out: characters as themselves, a link as "{L}",
// an attribute as "{xx}".
std::string Show(std::string_view line) {
  std::string out;
  char buf[8];
  for (const auto& t : WalkLine(line)) {
    if (t.kind == LineToken::kChar) {
      out += static_cast<char>(t.value);
    } else if (t.kind == LineToken::kLink) {
      out += "{L}";
    } else {
      std::snprintf(buf, sizeof buf, "{%02X}", t.value);
      out += buf;
    }
  }
  return out;
}

TEST(WalkLine, ReadsTheCodes) {
  const struct {
    const char* name;
    std::string line;
    std::string tokens;
  } kCases[] = {
      {"plain", "abc", "abc"},
      {"link", "see ^*Keys^~ now", "see {L}Keys{2F} now"},
      {"highlight", "^#hot", "{21}hot"},
      {"fourth colour", "^\xEFred", "{24}red"},
      {"any attribute", "^>4Exy", "{4E}xy"},
      {"lower-case digits", "^>1fz", "{1F}z"},
      {"caret", "a^^b", "a^b"},
      {"caret before a star is no link", "^^*x", "^*x"},
      {"unknown code", "a^xb", "ab"},
      {"caret at the end", "ab^", "ab"},
      {"attribute digits cut off", "ab^>4", "ab"},
      {"attribute digits missing", "ab^>", "ab"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.tokens, Show(c.line));
  }
}

TEST(WalkLine, ClipsAtThePane) {
  const std::string sixty(60, 'x');
  int shown = 0;
  const auto tokens = WalkLine(sixty, &shown);
  EXPECT_EQ(60, shown);
  EXPECT_EQ(58u, tokens.size());
  // A link that starts after the 58th character is not shown and not counted.
  const std::string late = std::string(58, 'x') + "^*A^~";
  EXPECT_EQ(0, CountLinks(late));
  const std::string in_time = std::string(57, 'x') + "^*AB^~";
  EXPECT_EQ(1, CountLinks(in_time));
  EXPECT_EQ(std::vector<std::string>{"A"}, LinkTexts(in_time));  // "B" falls outside
}

TEST(HexValue, TakesTwoDigits) {
  EXPECT_EQ(0x4E, HexValue("4E"));
  EXPECT_EQ(0x4E, HexValue("4e"));
  EXPECT_EQ(0xF0, HexValue("F0"));
  EXPECT_EQ(0x00, HexValue("00"));
  // Other characters count from "A" on: "G" is 16, so "1G" is 1 * 16 + 16.
  EXPECT_EQ(0x20, HexValue("1G"));
}

TEST(LinkTexts, TakesTheTextUpToTheNextCode) {
  EXPECT_EQ((std::vector<std::string>{"Topic A", "B"}), LinkTexts("see ^*Topic A^~ and ^*B^~."));
  EXPECT_EQ((std::vector<std::string>{""}), LinkTexts("empty ^*^~ link"));
  EXPECT_EQ((std::vector<std::string>{"Open end"}), LinkTexts("^*Open end"));
  EXPECT_EQ((std::vector<std::string>{"A^B"}), LinkTexts("^*A^^B^~"));
}

}  // namespace
}  // namespace help
