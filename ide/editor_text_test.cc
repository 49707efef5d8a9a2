/*
 * Checks the text functions with tables of cases, each run under SCOPED_TRACE so that a failure
 * names its row. The cases cover columns and offsets, telling UTF-8 from code page 437, and syntax
 * marks with the comment state carried between lines.
 */
#include "ide/editor_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ide {
namespace {

TEST(EditorText, ColumnsOfUtf8AndOfCodePage437) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
    int columns;
    int column;  // 0-based, and its byte offset
    std::size_t offset;
  };
  // In the second row the accented letter takes bytes 3 and 4, so column 4 starts at byte 5. The
  // last literal is split because a hex escape would otherwise take the "b" as another digit.
  const Case kCases[] = {
      {"ASCII", "begin", true, 5, 2, 2},
      {"two-byte characters", "caf\xc3\xa9!", true, 5, 4, 5},
      {"three and four bytes", "\xe2\x82\xac\xf0\x9f\x98\x80x", true, 3, 2, 7},
      {"past the end", "ab", true, 2, 9, 2},
      {"code page 437: a byte a column", "caf\xc3\xa9", false, 5, 4, 4},
      {"a byte that starts no character is one",
       "a\xc3"
       "b",
       true, 3, 2, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Columns(c.text, c.utf8), c.columns);
    EXPECT_EQ(ByteOffset(c.text, c.column, c.utf8), c.offset);
  }
  // Columns 3 to 5 are bytes 3 to 6, since the first of them is two bytes long.
  EXPECT_EQ(ColumnRange("caf\xc3\xa9 au lait", 3, 3, true), "\xc3\xa9 a");
}

TEST(EditorText, TellsUtf8FromCodePage437) {
  // The last two cases sit right at the decoder's limits: after ED the second byte may reach 9F,
  // after F4 only 8F.
  const std::pair<std::string, bool> kCases[] = {
      {"", true},
      {"plain", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x94\x80", true},
      {"caf\x82", false},           // code page 437's e acute
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // an overlong slash
      {"\xed\xa0\x80", false},      // half of a UTF-16 pair
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
  };
  for (const auto& [text, utf8] : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IsUtf8(text), utf8);
  }
  EXPECT_EQ(CodePoint("\xe2\x82\xac", 0), U'\u20ac');
  EXPECT_EQ(Cp437Code(U'\u00e9'), 0x82);
  EXPECT_EQ(Cp437Code(U'\u20ac'), -1);
  // The lone 82 is converted while the valid pair C3 A9 is kept, so both ways of writing the
  // letter end up the same.
  EXPECT_EQ(AsUtf8("a\x82"
                   "b\xc3\xa9"),
            "a\xc3\xa9"
            "b\xc3\xa9");
}

std::string Marks(const std::vector<Syntax>& syntax) {
  std::string out;
  // The enum value picks the letter, so "tkcs" must keep the order of Syntax.
  for (Syntax s : syntax) out += "tkcs"[static_cast<int>(s)];
  return out;
}

TEST(EditorText, HighlightsKeywordsCommentsAndStrings) {
  struct Case {
    const char* line;
    OpenComment before;
    const char* marks;
    OpenComment after;
  };
  const Case kCases[] = {
      {"if x then", OpenComment::kNone, "kktttkkkk", OpenComment::kNone},
      {"BEGIN End", OpenComment::kNone, "kkkkktkkk", OpenComment::kNone},
      {"begins", OpenComment::kNone, "tttttt", OpenComment::kNone},
      {"s := 'end';", OpenComment::kNone, "tttttssssst", OpenComment::kNone},
      {"x {do} y", OpenComment::kNone, "ttcccctt", OpenComment::kNone},
      {"a (* b", OpenComment::kNone, "ttcccc", OpenComment::kParen},
      {"b *) do", OpenComment::kParen, "cccctkk", OpenComment::kNone},
      {"still {", OpenComment::kBrace, "ccccccc", OpenComment::kBrace},
      {"x // do", OpenComment::kNone, "ttccccc", OpenComment::kNone},
      {"'{' + x", OpenComment::kNone, "ssstttt", OpenComment::kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // Highlight overwrites the state it is given, so it gets a copy and `before` stays intact for
    // CommentAfter.
    OpenComment open = c.before;
    std::string marks = Marks(Highlight(c.line, true, open));
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(open, c.after);
    // The same expected state is asked of both functions, which keeps their separate scanners in
    // step.
    EXPECT_EQ(CommentAfter(c.line, c.before), c.after);
  }
  OpenComment open = OpenComment::kNone;
  // The line has seven bytes but six columns, quotes included, so a mark per byte would fail here.
  EXPECT_EQ(Marks(Highlight("'caf\xc3\xa9'", true, open)), "ssssss");  // a column each
}

}  // namespace
}  // namespace ide
