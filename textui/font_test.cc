#include "textui/font.h"

#include <gtest/gtest.h>

namespace textui {
namespace {

TEST(ProgramFont, ReplacesTheCodesC0ToE4) {
  crt::TextScreen s;
  LoadFont(s);
  LoadFont(s);  // a second load writes the same glyphs
  EXPECT_FALSE(s.Glyph(0xBF).loaded);
  EXPECT_FALSE(s.Glyph(0xE5).loaded);
  for (int ch = 0xC0; ch <= 0xE4; ++ch) EXPECT_TRUE(s.Glyph(static_cast<std::uint8_t>(ch)).loaded) << ch;
  // A few scan lines from the table: the close box's middle bar, the scroll
  // column's lower end, the last glyph's foot.
  EXPECT_EQ(0x9F, s.Glyph(0xC8).lines[7]);
  EXPECT_EQ(0xBF, s.Glyph(0xCD).lines[8]);
  EXPECT_EQ(0x07, s.Glyph(0xE4).lines[14]);
  EXPECT_EQ(0x00, s.Glyph(0xE4).lines[15]);
  EXPECT_EQ(U'▔', s.ShownAs(0xC1));
  EXPECT_EQ(U'█', s.ShownAs(0xDB));
  EXPECT_EQ(U'▀', s.ShownAs(0xDF));
}

TEST(ProgramFont, RestoringShowsTheStandardCharactersAgain) {
  crt::TextScreen s;
  LoadFont(s);
  RestoreFont(s);
  s.SetTextMode();
  EXPECT_FALSE(s.UserFontLoaded());
  EXPECT_EQ(U'└', s.ShownAs(0xC0));
  EXPECT_EQ(U'┴', s.ShownAs(0xC1));
  EXPECT_EQ(U'α', s.ShownAs(0xE0));
}

}  // namespace
}  // namespace textui
