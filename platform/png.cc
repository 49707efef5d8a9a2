/*
 * Draws a text screen as an RGB picture and writes it as a PNG file, and encodes grey pixels as a
 * PNG in memory. StandardGlyph supplies an 8 x 16 bitmap for each character code, from the drawn
 * art, from the arms of a box character or from a computed block pattern. RenderScreen combines
 * those bitmaps, or the ones loaded into the screen, with each cell's attribute and the cursor,
 * and WritePng passes the finished rows to libpng. In a bitmap each byte is one scan line, with
 * its top bit as the leftmost pixel.
 */
#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace screen {

namespace {

// The rows are parted by single spaces, so pixel c of row r is at rows[r * 6 + c]. FromArt counts
// on that spacing and does not check the length.
struct ArtGlyph {
  char ch;
  const char* rows;  // 9 rows of 5 pixels, "#" set; rows 0..6 above the baseline, 7..8 below
};

// Our own letters, digits and signs, drawn on a 5 x 9 grid.
constexpr ArtGlyph kArt[] = {
    {' ', "..... ..... ..... ..... ..... ..... ..... ..... ....."},
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. ..... ....."},
    {'"', ".#.#. .#.#. .#.#. ..... ..... ..... ..... ..... ....."},
    {'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. ..... ....."},
    {'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.. ..... ....."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...## ..... ....."},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# ..... ....."},
    {'\'', "..#.. ..#.. .#... ..... ..... ..... ..... ..... ....."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#. ..... ....."},
    {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#... ..... ....."},
    {'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ..... ..... ....."},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ..... ..... ....."},
    {',', "..... ..... ..... ..... ..... .##.. .##.. ..#.. .#..."},
    {'-', "..... ..... ..... ##### ..... ..... ..... ..... ....."},
    {'.', "..... ..... ..... ..... ..... .##.. .##.. ..... ....."},
    {'/', "....# ...#. ...#. ..#.. .#... .#... #.... ..... ....."},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###. ..... ....."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. ..... ....."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... ##### ..... ....."},
    {'3', "##### ...#. ..#.. ...#. ....# #...# .###. ..... ....."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#. ..... ....."},
    {'5', "##### #.... ####. ....# ....# #...# .###. ..... ....."},
    {'6', "..##. .#... #.... ####. #...# #...# .###. ..... ....."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#... ..... ....."},
    {'8', ".###. #...# #...# .###. #...# #...# .###. ..... ....."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.. ..... ....."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ..... ..... ....."},
    {';', "..... .##.. .##.. ..... .##.. .##.. ..#.. .#... ....."},
    {'<', "...#. ..#.. .#... #.... .#... ..#.. ...#. ..... ....."},
    {'=', "..... ..... ##### ..... ##### ..... ..... ..... ....."},
    {'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#... ..... ....."},
    {'?', ".###. #...# ....# ...#. ..#.. ..... ..#.. ..... ....."},
    {'@', ".###. #...# ....# .##.# #.#.# #.#.# .###. ..... ....."},
    {'A', ".###. #...# #...# ##### #...# #...# #...# ..... ....."},
    {'B', "####. #...# #...# ####. #...# #...# ####. ..... ....."},
    {'C', ".###. #...# #.... #.... #.... #...# .###. ..... ....."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.. ..... ....."},
    {'E', "##### #.... #.... ####. #.... #.... ##### ..... ....."},
    {'F', "##### #.... #.... ####. #.... #.... #.... ..... ....."},
    {'G', ".###. #...# #.... #.### #...# #...# .#### ..... ....."},
    {'H', "#...# #...# #...# ##### #...# #...# #...# ..... ....."},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... ....."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.. ..... ....."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...# ..... ....."},
    {'L', "#.... #.... #.... #.... #.... #.... ##### ..... ....."},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...# ..... ....."},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...# ..... ....."},
    {'O', ".###. #...# #...# #...# #...# #...# .###. ..... ....."},
    {'P', "####. #...# #...# ####. #.... #.... #.... ..... ....."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.# ..... ....."},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...# ..... ....."},
    {'S', ".#### #.... #.... .###. ....# ....# ####. ..... ....."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ....."},
    {'U', "#...# #...# #...# #...# #...# #...# .###. ..... ....."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.. ..... ....."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. ..... ....."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...# ..... ....."},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. ..... ....."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... ##### ..... ....."},
    {'[', ".###. .#... .#... .#... .#... .#... .###. ..... ....."},
    {'\\', "#.... .#... .#... ..#.. ...#. ...#. ....# ..... ....."},
    {']', ".###. ...#. ...#. ...#. ...#. ...#. .###. ..... ....."},
    {'^', "..#.. .#.#. #...# ..... ..... ..... ..... ..... ....."},
    {'_', "..... ..... ..... ..... ..... ..... ..... ##### ....."},
    {'`', ".#... ..#.. ...#. ..... ..... ..... ..... ..... ....."},
    {'a', "..... ..... .###. ....# .#### #...# .#### ..... ....."},
    {'b', "#.... #.... #.##. ##..# #...# #...# ####. ..... ....."},
    {'c', "..... ..... .###. #.... #.... #...# .###. ..... ....."},
    {'d', "....# ....# .##.# #..## #...# #...# .#### ..... ....."},
    {'e', "..... ..... .###. #...# ##### #.... .###. ..... ....."},
    {'f', "..##. .#..# .#... ###.. .#... .#... .#... ..... ....."},
    {'g', "..... ..... .#### #...# #...# .#### ....# ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...# ..... ....."},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. ..... ....."},
    {'j', "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#. ..... ....."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... ....."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# ..... ....."},
    {'n', "..... ..... #.##. ##..# #...# #...# #...# ..... ....."},
    {'o', "..... ..... .###. #...# #...# #...# .###. ..... ....."},
    {'p', "..... ..... ####. #...# #...# ####. #.... #.... #...."},
    {'q', "..... ..... .#### #...# #...# .#### ....# ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #.... ..... ....."},
    {'s', "..... ..... .###. #.... .###. ....# ####. ..... ....."},
    {'t', ".#... .#... ###.. .#... .#... .#..# ..##. ..... ....."},
    {'u', "..... ..... #...# #...# #...# #..## .##.# ..... ....."},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.. ..... ....."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#. ..... ....."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...# ..... ....."},
    {'y', "..... ..... #...# #...# #...# .#### ....# ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... ##### ..... ....."},
    {'{', "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#. ..... ....."},
    {'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ....."},
    {'}', ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#... ..... ....."},
    {'~', "..... ..... .#... #.#.# ...#. ..... ..... ..... ....."},
};

// The arms of a box-drawing character: 0 none, 1 single, 2 double line.
struct Arms {
  // The order matters to the table below: {1, 1, 1, 0} at B4h is a single vertical line with a
  // single arm to the left. The table is indexed by code minus B3h, so DAh is entry 39, the last.
  std::uint8_t up, down, left, right;
};

// Code page 437 B3h to DAh.
constexpr Arms kBoxArms[] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},  // B3..B9
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0},                // BA..BF
    {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C0..C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2},  // C7..CD
    {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2},  // CE..D4
    {0, 1, 0, 2}, {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},                // D5..DA
};

using Glyph = std::array<std::uint8_t, 16>;

// Scales 5 x 9 art to 8 x 16: seven rows drawn twice and two drawn once make 16 lines. The row
// "#...#" becomes 0x44, and widening by one pixel to the right makes it 0x66. Columns 0 and 7 stay
// clear, which keeps neighbouring letters apart.
Glyph FromArt(const char* rows) {
  Glyph g{};
  std::uint8_t art[9] = {};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 5; ++c)
      if (rows[r * 6 + c] == '#') art[r] |= static_cast<std::uint8_t>(0x40 >> c);  // columns 1..5
  }
  // Above the baseline each row is drawn twice, the two rows below once.
  for (int r = 0; r < 7; ++r) g[2 * r] = g[2 * r + 1] = art[r];
  // The two rows for descenders, as in g or y, have only these two lines left, so they are not
  // doubled.
  g[14] = art[7];
  g[15] = art[8];
  // One pixel wider, so strokes read at this height.
  for (auto& line : g) line = static_cast<std::uint8_t>(line | (line >> 1));
  return g;
}

Glyph BoxGlyph(const Arms& a) {
  Glyph g{};
  constexpr int kMidY = 7;  // single horizontal line; double at 6 and 9
  // Both ends are included, and a range whose end lies before its start draws nothing; the calls
  // below use that for a missing arm.
  auto vertical = [&](int from, int to, int kind) {
    for (int y = from; y <= to; ++y) {
      if (kind == 1) g[y] |= 0x10;         // column 3
      if (kind == 2) g[y] |= 0x20 | 0x04;  // columns 2 and 5
    }
  };
  auto horizontal = [&](std::uint8_t mask, int kind) {
    if (kind == 1) g[kMidY] |= mask;
    if (kind == 2) {
      g[kMidY - 1] |= mask;
      g[kMidY + 2] |= mask;
    }
  };
  // The lowest and highest lines taken by the horizontal stroke: 9 and 6 when either side is
  // double, otherwise both 7. An up arm must reach the lowest and a down arm the highest, or a
  // double line would be left unjoined.
  const int hy_low = a.left == 2 || a.right == 2 ? kMidY + 2 : kMidY;
  const int hy_high = a.left == 2 || a.right == 2 ? kMidY - 1 : kMidY;
  vertical(0, a.up ? hy_low : -1, a.up);
  vertical(a.down ? hy_high : 16, 15, a.down);
  // The same idea sideways: a left arm runs on to the rightmost vertical stroke and a right arm
  // starts at the leftmost. With no vertical arms both are column 3, so the two halves of a plain
  // horizontal line meet there.
  const int vx_right = a.up == 2 || a.down == 2 ? 5 : 3;  // where the vertical line stands
  const int vx_left = a.up == 2 || a.down == 2 ? 2 : 3;
  // Builds a mask of columns from through to, counting column 0 as bit 0x80: span(0, 3) is 0xF0
  // and span(3, 7) is 0x1F.
  auto span = [](int from, int to) {
    std::uint8_t m = 0;
    for (int x = from; x <= to; ++x) m |= static_cast<std::uint8_t>(0x80 >> x);
    return m;
  };
  horizontal(a.left ? span(0, vx_right) : 0, a.left);
  horizontal(a.right ? span(vx_left, 7) : 0, a.right);
  return g;
}

// The patterns repeat every four lines at most, and 16 is a multiple of four, so shaded cells join
// without a seam when stacked.
Glyph Shade(int level) {  // 1 light, 2 medium, 3 dark
  Glyph g{};
  for (int y = 0; y < 16; ++y) {
    // Light sets two pixels of eight on every other line, an eighth of the cell, and medium sets
    // half in a checkerboard. Dark is light inverted, lines of 0x77, 0xFF, 0xDD, 0xFF; the cast is
    // needed because ~ works on an int.
    const std::uint8_t light = (y % 4 == 0) ? 0x88 : (y % 4 == 2) ? 0x22 : 0x00;
    const std::uint8_t medium = (y % 2 == 0) ? 0xAA : 0x55;
    g[y] = level == 1 ? light : level == 2 ? medium : static_cast<std::uint8_t>(~light);
  }
  return g;
}

Glyph EmptyBox() {
  Glyph g{};
  g[3] = g[12] = 0x7E;
  for (int y = 4; y < 12; ++y) g[y] = 0x42;
  return g;
}

}  // namespace

// Finds the bitmap for one code page 437 code. The blanks are settled first, then the drawn ASCII
// signs, the box characters, and last the blocks and dots; a code found nowhere gets the empty
// box.
std::array<std::uint8_t, 16> StandardGlyph(std::uint8_t ch) {
  if (ch == 0 || ch == 0x20 || ch == 0xFF) return {};
  // A linear search, which is cheap enough because RenderScreen builds its table of 256 glyphs
  // once per picture. The cast compares the codes as unsigned, since plain char may be signed.
  for (const auto& a : kArt)
    if (static_cast<std::uint8_t>(a.ch) == ch) return FromArt(a.rows);
  // The bounds match the ends of kBoxArms, so the index stays within 0 to 39. The shades B0h to
  // B2h and the blocks from DBh on fall outside and go to the switch.
  if (ch >= 0xB3 && ch <= 0xDA) return BoxGlyph(kBoxArms[ch - 0xB3]);
  Glyph g{};
  // The half blocks split the cell evenly, so that DCh below and DFh above, or DDh left and DEh
  // right, fill it together without overlap.
  switch (ch) {
    case 0xB0:
      return Shade(1);
    case 0xB1:
      return Shade(2);
    case 0xB2:
      return Shade(3);
    case 0xDB:
      g.fill(0xFF);
      return g;
    case 0xDC:
      for (int y = 8; y < 16; ++y) g[y] = 0xFF;
      return g;
    case 0xDD:
      g.fill(0xF0);
      return g;
    case 0xDE:
      g.fill(0x0F);
      return g;
    case 0xDF:
      for (int y = 0; y < 8; ++y) g[y] = 0xFF;
      return g;
    case 0xFE:
      for (int y = 5; y < 11; ++y) g[y] = 0x3C;
      return g;
    // Both dot codes share one 2 x 2 dot in the middle of the cell.
    case 0xF9:
    case 0xFA:
      g[7] = g[8] = 0x18;
      return g;
    default:
      return EmptyBox();
  }
}

std::array<std::uint8_t, 3> TextColour(int colour) {
  // The text mode's palette: the dark colours at two thirds, brown with its
  // green halved, the bright ones with a third added.
  static constexpr std::uint8_t kPalette[16][3] = {
      {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
      {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
      {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
  };
  // Only the low four bits count, so any int gives a valid index: 17 picks the same blue as 1.
  const auto& p = kPalette[colour & 15];
  return {p[0], p[1], p[2]};
}

// Returns the picture as three bytes per pixel, row after row from the top with no padding, which
// is the layout WritePng hands on.
std::vector<std::uint8_t> RenderScreen(const crt::TextScreen& s) {
  std::vector<std::uint8_t> image(static_cast<std::size_t>(kImageWidth) * kImageHeight * 3);
  std::array<Glyph, 256> standard;
  // Built before the cell loop so that a character used many times is drawn from its parts only
  // once.
  for (int c = 0; c < 256; ++c) standard[c] = StandardGlyph(static_cast<std::uint8_t>(c));

  // Screen rows and columns count from 1; the offset into the image below takes the one off again.
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const std::uint8_t ch = s.buffer().Char(x, y);
      const std::uint8_t attr = s.buffer().Attr(x, y);
      // A glyph loaded into the screen takes the place of the standard one, for that code only.
      const Glyph& g = s.Glyph(ch).loaded ? s.Glyph(ch).lines : standard[ch];
      const auto fg = TextColour(attr & 0x0F);
      // With blinking on, the attribute's top bit means blink and leaves three bits for the
      // background; otherwise it selects a bright background. Attribute 0x9F gives background 1 in
      // the first case and 9 in the second. A still picture shows blinking text as lit.
      const auto bg = TextColour(s.Blink() ? (attr >> 4) & 7 : attr >> 4);
      // A copy, because the cursor is drawn into it and the table entry has to stay unchanged for
      // other cells with the same character.
      Glyph lines = g;
      if (s.CursorVisible() && x == s.CursorColumn() && y == s.CursorRow()) {
        // Shapes count scan lines of an 8-line cell; this cell has 16.
        const int start = ((s.CursorShape() >> 8) & 0x1F) * 2;
        const int end = (s.CursorShape() & 0x1F) * 2 + 1;
        for (int r = start; r <= end && r < 16; ++r) lines[r] = 0xFF;
      }
      for (int r = 0; r < kCellHeight; ++r) {
        // The start of scan line r of this cell: full image rows above it, then the cells to its
        // left, times three bytes per pixel.
        std::uint8_t* row = &image[((static_cast<std::size_t>(y - 1) * kCellHeight + r) * kImageWidth +
                                    static_cast<std::size_t>(x - 1) * kCellWidth) *
                                   3];
        for (int c = 0; c < kCellWidth; ++c) {
          const auto& colour = (lines[r] & (0x80 >> c)) ? fg : bg;
          std::memcpy(row + c * 3, colour.data(), 3);
        }
      }
    }
  }
  return image;
}

// On failure the result is false and error holds a message; on success error is left as it was.
bool WritePng(const crt::TextScreen& s, const std::string& path, std::string* error) {
  // Rendered before setjmp, so a jump back from libpng does not pass over the construction of the
  // vector.
  const std::vector<std::uint8_t> image = RenderScreen(s);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // With no error handlers given, libpng reports an error by jumping back to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Reached a second time, with a nonzero result, when any libpng call further down fails. The
  // order of the tests matters, as png_jmpbuf needs a png that is not null. The destroy call copes
  // with either pointer being null, so one exit serves all three cases.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  // Eight bits per channel in RGB matches the three bytes per pixel that RenderScreen produces.
  png_set_IHDR(png, info, kImageWidth, kImageHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kImageHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(&image[static_cast<std::size_t>(y) * kImageWidth * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only here, so a full disk can first show up as a failed
  // close.
  if (std::fclose(f) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

namespace {

// Called by libpng for each piece of output; the io pointer is the string given to
// png_set_write_fn.
void AppendToText(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to its
// stdio one, which would treat the string as a FILE.
void NoFlush(png_structp) {}

}  // namespace

// Expects width * height bytes, one grey value per pixel, row after row without padding: in a
// picture 4 wide, row 1 starts at byte 4. The size of the vector is not checked here. An error
// from libpng, which a zero width or height also raises, gives an empty string.
std::string EncodeGreyPng(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Only running out of memory fails in memory; the caller gets no picture.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // Takes the place of png_init_io in WritePng: output goes through AppendToText into bytes, so no
  // file is involved.
  png_set_write_fn(png, &bytes, AppendToText, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)]));
  // Writes out what the compressor still holds and the closing chunk; only after this is the
  // string a complete PNG.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace screen
