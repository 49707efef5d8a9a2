#include "textui/window.h"

#include <gtest/gtest.h>

namespace textui {
namespace {

using screen::RowAttrs;
using screen::RowText;

TEST(Replicate, GivesCopiesOrNothing) {
  EXPECT_EQ("", Replicate(0, 'x'));
  EXPECT_EQ("", Replicate(-3, 'x'));
  EXPECT_EQ("xxx", Replicate(3, 'x'));
}

TEST(ShadowAttr, DarkensEachNibble) {
  const struct {
    std::uint16_t cell;
    std::uint8_t shadow;
  } kCases[] = {
      {0x1F41, 0x17},  // white on blue: blue stays, white becomes light grey
      {0x7F00, 0x87},  // grey background to dark grey, white to light grey
      {0x0800, 0x00},  // dark grey to black
      {0xF0FF, 0x70},  // the character byte plays no part
      {0x6600, 0x66}, {0x9A00, 0x12},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(c.shadow, ShadowAttr(c.cell));
  }
}

TEST(WriteHot, MarksTheCharacterAfterATilde) {
  crt::TextScreen s;
  s.GotoXY(1, 1);
  WriteHot(s, "~Index", 0x4E70);
  EXPECT_EQ("Index ", RowText(s.buffer(), 1).substr(0, 6));
  EXPECT_EQ("4E70707070", RowAttrs(s.buffer(), 1).substr(0, 10));
  EXPECT_EQ(0x70, s.TextAttr());
  // A final "~" shows nothing and leaves the hot attribute current.
  s.GotoXY(1, 2);
  WriteHot(s, "ab~", 0x4E70);
  EXPECT_EQ("ab ", RowText(s.buffer(), 2).substr(0, 3));
  EXPECT_EQ(0x4E, s.TextAttr());
  EXPECT_EQ(3, s.WhereX());
}

TEST(DrawButton, DrawsTheLabelWithAShadowAsLongAsItShows) {
  crt::TextScreen s;
  s.SetTextAttr(0x2F);
  s.ClrScr();
  s.GotoXY(3, 2);
  DrawButton(s, "~Help!", 0xF4F0, 0x02);
  // Row 2: the five letters, then the upper half block in the shadow colour.
  EXPECT_EQ("Help!\xDF ", RowText(s.buffer(), 2).substr(2, 7));
  EXPECT_EQ("F4F0F0F0F0022F", RowAttrs(s.buffer(), 2).substr(4, 14));
  // Row 3: five lower half blocks from column 4 on.
  EXPECT_EQ(" \xDC\xDC\xDC\xDC\xDC ", RowText(s.buffer(), 3).substr(2, 7));
  EXPECT_EQ("2F02020202022F", RowAttrs(s.buffer(), 3).substr(4, 14));
  EXPECT_EQ(0x02, s.TextAttr());
  // Without a "~" the shadow is as long as the label.
  s.GotoXY(1, 10);
  DrawButton(s, "Ok", 0x7470, 0x02);
  EXPECT_EQ(" \xDC\xDC ", RowText(s.buffer(), 11).substr(0, 4));
}

TEST(DrawFrame, DrawsEdgesGadgetsAndShadow) {
  crt::TextScreen s;
  s.SetTextAttr(0x7F);
  s.ClrScr();
  s.SetTextAttr(0x2F);
  s.GotoXY(2, 2);
  DrawFrame(s, 5, 4, {.style = FrameStyle::kThin, .shadow = true, .gadgets = true});
  EXPECT_EQ(0x2F, s.TextAttr());
  // Columns 1 to 9 of rows 1 to 6.
  auto text = [&](int y) { return RowText(s.buffer(), y).substr(0, 9); };
  auto attrs = [&](int y) { return RowAttrs(s.buffer(), y).substr(0, 18); };
  EXPECT_EQ("         ", text(1));
  EXPECT_EQ(" \xC8\xC9\xC1\xCE\xCA   ", text(2));
  EXPECT_EQ(" \xC4   \xC2   ", text(3));
  EXPECT_EQ(" \xC4   \xC2   ", text(4));
  EXPECT_EQ(" \xC5\xC0\xC0\xC0\xC7   ", text(5));
  EXPECT_EQ("         ", text(6));
  EXPECT_EQ("7F7F7F7F7F7F7F7F7F", attrs(1));
  EXPECT_EQ("7F0F0F2F0FF07F7F7F", attrs(2));
  // Shadow: columns 7 and 8 of rows 3 to 5, then columns 4 to 8 of row 6.
  EXPECT_EQ("7F2F2F2F2F2F87877F", attrs(3));
  EXPECT_EQ("7F2F2F2F2F2F87877F", attrs(4));
  EXPECT_EQ("7F2F2F2F2F2F87877F", attrs(5));
  EXPECT_EQ("7F7F7F87878787877F", attrs(6));
}

TEST(DrawFrame, StyleZeroHasASolidTopAndNarrowFramesHaveCornersOnly) {
  crt::TextScreen s;
  s.GotoXY(1, 1);
  DrawFrame(s, 4, 3);
  EXPECT_EQ("\xDB\xDB\xDB\xDB ", RowText(s.buffer(), 1).substr(0, 5));
  EXPECT_EQ("\xC4  \xC2 ", RowText(s.buffer(), 2).substr(0, 5));
  s.GotoXY(10, 1);
  DrawFrame(s, 2, 2, {.style = FrameStyle::kThin});
  EXPECT_EQ("\xC3\xC6 ", RowText(s.buffer(), 1).substr(9, 3));
  EXPECT_EQ("\xC5\xC7 ", RowText(s.buffer(), 2).substr(9, 3));
}

TEST(DrawFrame, ShadowOverAnEarlierShadowDarkensAgain) {
  crt::TextScreen s;
  s.SetTextAttr(0x7F);
  s.ClrScr();
  s.GotoXY(1, 1);
  DrawFrame(
      s, 3, 3,
      {.style = FrameStyle::kThin, .shadow = true});  // shadow: columns 4, 5 of rows 2, 3; columns 3 to 5 of row 4
  s.GotoXY(2, 2);
  DrawFrame(s, 2, 2,
            {.style = FrameStyle::kThin, .shadow = true});  // shadow: columns 4, 5 of row 3; columns 4, 5 of row 4
  auto attr = [&](int x, int y) { return s.buffer().Attr(x, y); };
  EXPECT_EQ(0x87, attr(4, 2));  // once
  EXPECT_EQ(0x87, attr(3, 4));
  EXPECT_EQ(0x08, attr(4, 3));  // twice: 8 becomes 0, 7 becomes 8
  EXPECT_EQ(0x08, attr(5, 4));
  EXPECT_EQ(0x7F, attr(6, 4));
}

TEST(DrawFrame, LeavesTheScreenInPlaceAtTheBottomRightCorner) {
  crt::TextScreen s;
  s.GotoXY(1, 1);
  DrawFrame(s, 80, 25, {.style = FrameStyle::kThin, .shadow = true});
  EXPECT_EQ('\xC3', static_cast<char>(s.buffer().Char(1, 1)));
  EXPECT_EQ('\xC7', static_cast<char>(s.buffer().Char(80, 25)));
}

}  // namespace
}  // namespace textui
