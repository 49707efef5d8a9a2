// The 80x25 colour text screen as a block of cells.
//
// Byte layout is that of the PC colour text buffer: 4000 bytes, row after
// row from the top, each cell a character code followed by its attribute
// (low nibble foreground, high nibble background). Saving the screen to a
// file and loading it back is therefore a copy of `bytes()`.
// Coordinates here are absolute and 1-based: columns 1..80, rows 1..25.
#ifndef VEXEL_PLATFORM_SCREEN_H
#define VEXEL_PLATFORM_SCREEN_H

#include <array>
#include <cstdint>
#include <string>

namespace screen {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kBytes = kColumns * kRows * 2;  // 4000

class ScreenBuffer {
 public:
  ScreenBuffer();  // blanks in attribute 07h, as after a mode set

  // Cells outside the screen read as a blank in attribute 07h and ignore
  // writes, so no caller can reach past the buffer.
  std::uint8_t Char(int x, int y) const;
  std::uint8_t Attr(int x, int y) const;
  void Set(int x, int y, std::uint8_t ch, std::uint8_t attr);
  void SetAttr(int x, int y, std::uint8_t attr);

  // Fills a rectangle (inclusive corners) with one character and attribute.
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr);

  // The raw 4000 bytes.
  std::array<std::uint8_t, kBytes>& bytes() { return bytes_; }
  const std::array<std::uint8_t, kBytes>& bytes() const { return bytes_; }

  bool operator==(const ScreenBuffer& other) const = default;

 private:
  static bool Inside(int x, int y) { return x >= 1 && x <= kColumns && y >= 1 && y <= kRows; }
  static int Offset(int x, int y) { return ((y - 1) * kColumns + (x - 1)) * 2; }
  std::array<std::uint8_t, kBytes> bytes_;
};

// Unicode character that shows code page 437 code `ch` (NUL as a blank).
char32_t Cp437ToUnicode(std::uint8_t ch);

// UTF-8 encoding of one code point.
std::string Utf8(char32_t c);

// Row `y` as raw character codes (80 bytes), for tests that look for text.
std::string RowText(const ScreenBuffer& buffer, int y);

// Row `y` as 80 two-digit upper-case hexadecimal attributes, no separators.
std::string RowAttrs(const ScreenBuffer& buffer, int y);

// The whole screen for a reader: 25 lines of text in UTF-8 (code page 437
// shown as Unicode), then 25 lines of attributes in hexadecimal. Each line
// ends with "\n".
std::string DumpText(const ScreenBuffer& buffer);
std::string DumpAttributes(const ScreenBuffer& buffer);

}  // namespace screen

#endif
