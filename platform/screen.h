// The colour text screen as a block of cells: 80x25 as on the PC, or
// larger where a terminal is.
//
// Byte layout is that of the PC colour text buffer: 4000 bytes for 80x25,
// row after row from the top, each cell a character code followed by its
// attribute (low nibble foreground, high nibble background). Saving the
// screen to a file and loading it back is therefore a copy of `bytes()`.
// A cell may also show a character that code page 437 lacks (text in
// UTF-8); its byte then holds a stand-in.
// Coordinates here are absolute and 1-based: columns 1..80, rows 1..25.
#ifndef VEXEL_PLATFORM_SCREEN_H
#define VEXEL_PLATFORM_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

namespace screen {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kBytes = kColumns * kRows * 2;  // 4000

class ScreenBuffer {
 public:
  // Blanks in attribute 07h, as after a mode set.
  explicit ScreenBuffer(int columns = kColumns, int rows = kRows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Cells outside the screen read as a blank in attribute 07h and ignore
  // writes, so no caller can reach past the buffer.
  std::uint8_t Char(int x, int y) const;
  std::uint8_t Attr(int x, int y) const;
  void Set(int x, int y, std::uint8_t ch, std::uint8_t attr);
  void SetAttr(int x, int y, std::uint8_t attr);
  // A cell that shows `unicode`; its byte is `ch`, a code page 437 stand-in.
  void SetUnicode(int x, int y, char32_t unicode, std::uint8_t ch, std::uint8_t attr);
  // The character a cell set with SetUnicode shows; 0 for the others.
  char32_t Unicode(int x, int y) const;

  // Fills a rectangle (inclusive corners) with one character and attribute.
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr);

  // The raw bytes: 4000 for 80x25.
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  bool operator==(const ScreenBuffer& other) const;

 private:
  bool Inside(int x, int y) const { return x >= 1 && x <= columns_ && y >= 1 && y <= rows_; }
  int Cell(int x, int y) const { return (y - 1) * columns_ + (x - 1); }
  int Offset(int x, int y) const { return Cell(x, y) * 2; }
  int columns_, rows_;
  std::vector<std::uint8_t> bytes_;
  // Per cell the character shown in place of its byte; empty while no
  // cell has one.
  std::vector<char32_t> unicode_;
};

// Unicode character that shows code page 437 code `ch` (NUL as a blank).
char32_t Cp437ToUnicode(std::uint8_t ch);

// UTF-8 encoding of one code point.
std::string Utf8(char32_t c);

// Row `y` as raw character codes (a byte a column), for tests that look for
// text.
std::string RowText(const ScreenBuffer& buffer, int y);

// Row `y` as two-digit upper-case hexadecimal attributes, no separators.
std::string RowAttrs(const ScreenBuffer& buffer, int y);

// The whole screen for a reader: its lines of text in UTF-8 (code page 437
// shown as Unicode), and its lines of attributes in hexadecimal. Each line
// ends with "\n".
std::string DumpText(const ScreenBuffer& buffer);
std::string DumpAttributes(const ScreenBuffer& buffer);

}  // namespace screen

#endif
