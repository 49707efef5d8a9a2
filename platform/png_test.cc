/*
 * Checks the pictures of the text screen at three depths: palette entries and glyph bytes on their
 * own, whole cells of the rendered RGB buffer, and a PNG file read back through libpng. The cell
 * checks go through RowsIn, which condenses one cell into a 16-bit mask with bit 0 for its top
 * row, so 0xFFFF is a cell filled with one colour.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "tests/test_support.h"

namespace screen {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// px and py count from 0 and are not checked against the image. Pixel (8, 0), the first of the
// second cell, begins at byte 24.
Rgb Pixel(const std::vector<std::uint8_t>& image, int px, int py) {
  const std::size_t i = (static_cast<std::size_t>(py) * kImageWidth + px) * 3;
  return {image[i], image[i + 1], image[i + 2]};
}

// The rows of cell (x, y) whose pixels all have `colour`, as a bit mask.
unsigned RowsIn(const std::vector<std::uint8_t>& image, int x, int y, Rgb colour) {
  // Cells count from 1, hence the - 1 below: cell (2, 1) begins at pixel column 8. A row of mixed
  // colours sets no bit.
  unsigned rows = 0;
  for (int r = 0; r < kCellHeight; ++r) {
    bool all = true;
    for (int c = 0; c < kCellWidth; ++c)
      all = all && Pixel(image, (x - 1) * kCellWidth + c, (y - 1) * kCellHeight + r) == colour;
    if (all) rows |= 1u << r;
  }
  return rows;
}

TEST(TextColour, IsTheTextModePalette) {
  EXPECT_EQ((Rgb{0, 0, 0}), TextColour(0));
  EXPECT_EQ((Rgb{0, 0, 170}), TextColour(1));
  EXPECT_EQ((Rgb{170, 85, 0}), TextColour(6));
  EXPECT_EQ((Rgb{85, 85, 85}), TextColour(8));
  EXPECT_EQ((Rgb{255, 255, 85}), TextColour(14));
  EXPECT_EQ((Rgb{255, 255, 255}), TextColour(15));
}

TEST(StandardGlyph, DrawsLettersBoxesAndBlocks) {
  const auto a = StandardGlyph('A');
  EXPECT_EQ(0x3C, a[0]);  // ".###." in columns 1 to 5, one pixel wider
  EXPECT_EQ(0x3C, a[1]);
  EXPECT_EQ(0x7E, a[6]);  // "#####" on row 3
  EXPECT_EQ(0x00, a[14]);
  const auto g = StandardGlyph('g');
  EXPECT_NE(0x00, g[15]);  // a descender
  const auto dash = StandardGlyph(0xC4);
  // Line characters must reach the cell's edges, or frames would show gaps between cells.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(r == 7 ? 0xFF : 0x00, dash[r]) << r;
  const auto bar = StandardGlyph(0xB3);
  for (int r = 0; r < 16; ++r) EXPECT_EQ(0x10, bar[r]) << r;
  const auto cross = StandardGlyph(0xC5);
  EXPECT_EQ(0xFF, cross[7]);
  EXPECT_EQ(0x10, cross[0]);
  EXPECT_EQ(0x10, cross[15]);
  EXPECT_EQ(0xFF, StandardGlyph(0xDC)[15]);
  EXPECT_EQ(0x00, StandardGlyph(0xDC)[7]);
  EXPECT_EQ(0xFF, StandardGlyph(0xDF)[0]);
  EXPECT_EQ((std::array<std::uint8_t, 16>{}), StandardGlyph(' '));
}

TEST(RenderScreen, DrawsCellsInTheirColours) {
  crt::TextScreen s;
  // The full block shows only the foreground, the low half of the attribute (0x1F: 15); a space
  // shows only the background (0x4E: 4).
  s.buffer().Set(1, 1, 0xDB, 0x1F);
  s.buffer().Set(2, 1, ' ', 0x4E);
  s.buffer().Set(3, 1, ' ', 0xC0);
  s.SetCursorShape(crt::kCursorHidden);
  auto image = RenderScreen(s);
  ASSERT_EQ(static_cast<std::size_t>(640 * 400 * 3), image.size());
  EXPECT_EQ(0xFFFFu, RowsIn(image, 1, 1, TextColour(15)));
  EXPECT_EQ(0xFFFFu, RowsIn(image, 2, 1, TextColour(4)));
  EXPECT_EQ(0xFFFFu, RowsIn(image, 3, 1, TextColour(4)));  // blinking: bit 7 is no colour
  s.SetBlink(false);
  image = RenderScreen(s);
  EXPECT_EQ(0xFFFFu, RowsIn(image, 3, 1, TextColour(12)));  // bright background
}

TEST(RenderScreen, DrawsLoadedGlyphsAndTheCursor) {
  crt::TextScreen s;
  // The other 14 bytes are zero, so rows 0 and 1 show the foreground (mask 0x0003) and rows 2 to
  // 15 the background (0xFFFC).
  const std::uint8_t top_edge[16] = {0xFF, 0xFF};
  const char32_t shown[1] = {U'▔'};
  s.LoadUserFont(0xC1, 1, top_edge, shown);
  s.buffer().Set(1, 1, 0xC1, 0x2F);
  s.GotoXY(5, 5);
  auto image = RenderScreen(s);
  EXPECT_EQ(0x0003u, RowsIn(image, 1, 1, TextColour(15)));
  EXPECT_EQ(0xFFFCu, RowsIn(image, 1, 1, TextColour(2)));
  // The underline cursor: scan lines 6 and 7 of 8, rows 12 to 15 of 16.
  EXPECT_EQ(0xF000u, RowsIn(image, 5, 5, TextColour(7)));
  s.SetCursorShape(crt::kCursorHidden);
  image = RenderScreen(s);
  EXPECT_EQ(0x0000u, RowsIn(image, 5, 5, TextColour(7)));
}

TEST(WritePng, WritesAPictureThatReadsBack) {
  crt::TextScreen s;
  s.SetCursorShape(crt::kCursorHidden);
  s.buffer().Set(1, 1, ' ', 0x10);
  const vexel_test::ScratchFolder folder;
  const std::string path = folder / "screen.png";
  std::string error;
  ASSERT_TRUE(WritePng(s, path, &error)) << error;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(640u, image.width);
  EXPECT_EQ(400u, image.height);
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format, so the format has to be set first.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(0, pixels[0]);
  EXPECT_EQ(170, pixels[2]);        // blue background of cell 1
  // Three bytes a pixel: cell 2 begins at pixel 8, byte 24, and its blue is byte 26.
  EXPECT_EQ(0, pixels[8 * 3 + 2]);  // black of cell 2
  EXPECT_FALSE(WritePng(s, "/nonexistent/dir/x.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace screen
