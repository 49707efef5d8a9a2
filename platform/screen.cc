/*
 * Stores a text screen as pairs of character and attribute bytes, with a second layer of Unicode
 * characters that is allocated only once a cell needs one. Writes go through the bounds check and
 * keep the two layers in step, so a plain write takes away the Unicode character a cell showed
 * before. The dump functions read cells back through the same checked accessors. The text dump
 * prefers the Unicode layer and otherwise translates the byte through the code page table.
 */
#include "platform/screen.h"

#include <cstdio>

namespace screen {

namespace {

// Code page 437, the PC's character set, as Unicode. Control codes are the
// pictographs the text screen shows for them.
constexpr char32_t kCp437[256] = {
    U' ', U'☺', U'☻',  U'♥',      U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄',
    U'↕', U'‼', U'¶',  U'§',      U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼', U' ', U'!', U'"', U'#',
    U'$', U'%', U'&',  U'\'',     U'(', U')', U'*', U'+', U',', U'-', U'.', U'/', U'0', U'1', U'2', U'3', U'4', U'5',
    U'6', U'7', U'8',  U'9',      U':', U';', U'<', U'=', U'>', U'?', U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H', U'I', U'J',  U'K',      U'L', U'M', U'N', U'O', U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y',
    U'Z', U'[', U'\\', U']',      U'^', U'_', U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k',
    U'l', U'm', U'n',  U'o',      U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}',
    U'~', U'⌂', U'Ç',  U'ü',      U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ',  U'ô',      U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ', U'á', U'í',
    U'ó', U'ú', U'ñ',  U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│',
    U'┤', U'╡', U'╢',  U'╖',      U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├', U'─', U'┼',
    U'╞', U'╟', U'╚',  U'╔',      U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
    U'╪', U'┘', U'┌',  U'█',      U'▄', U'▌', U'▐', U'▀', U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ',
    U'Ω', U'δ', U'∞',  U'φ',      U'ε', U'∩', U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√',
    U'ⁿ', U'²', U'■',  U'\u00a0',
};

constexpr std::uint8_t kBlankAttr = 0x07;

}  // namespace

// A size below 1 becomes 1, so there is at least one cell. The byte count uses the clamped
// members, which are declared before `bytes_` and so are initialised first.
ScreenBuffer::ScreenBuffer(int columns, int rows)
    : columns_(columns < 1 ? 1 : columns),
      rows_(rows < 1 ? 1 : rows),
      bytes_(static_cast<std::size_t>(columns_) * rows_ * 2) {
  for (std::size_t i = 0; i < bytes_.size(); i += 2) {
    bytes_[i] = ' ';
    bytes_[i + 1] = kBlankAttr;
  }
}

std::uint8_t ScreenBuffer::Char(int x, int y) const { return Inside(x, y) ? bytes_[Offset(x, y)] : ' '; }

std::uint8_t ScreenBuffer::Attr(int x, int y) const { return Inside(x, y) ? bytes_[Offset(x, y) + 1] : kBlankAttr; }

void ScreenBuffer::Set(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  if (!Inside(x, y)) return;
  bytes_[Offset(x, y)] = ch;
  bytes_[Offset(x, y) + 1] = attr;
  // Without this the cell would go on showing its earlier Unicode character in place of the new
  // byte.
  if (!unicode_.empty()) unicode_[Cell(x, y)] = 0;
}

void ScreenBuffer::SetUnicode(int x, int y, char32_t unicode, std::uint8_t ch, std::uint8_t attr) {
  if (!Inside(x, y)) return;
  // Must come before the character is stored, since Set zeroes the cell's entry in `unicode_`.
  Set(x, y, ch, attr);
  if (unicode_.empty()) unicode_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
  unicode_[Cell(x, y)] = unicode;
}

bool ScreenBuffer::operator==(const ScreenBuffer& other) const {
  // Equal byte counts do not mean equal shapes: 80x25 and 40x50 both hold 4000 bytes.
  if (columns_ != other.columns_ || rows_ != other.rows_ || bytes_ != other.bytes_) return false;
  for (int y = 1; y <= rows_; ++y) {
    for (int x = 1; x <= columns_; ++x) {
      // Compared through the accessor, as an empty `unicode_` and one filled with zeros mean the
      // same screen but differ as vectors.
      if (Unicode(x, y) != other.Unicode(x, y)) return false;
    }
  }
  return true;
}

char32_t ScreenBuffer::Unicode(int x, int y) const {
  return Inside(x, y) && !unicode_.empty() ? unicode_[Cell(x, y)] : 0;
}

// Unlike Set, this recolours a cell and leaves its Unicode character in place.
void ScreenBuffer::SetAttr(int x, int y, std::uint8_t attr) {
  if (Inside(x, y)) bytes_[Offset(x, y) + 1] = attr;
}

// Parts outside the screen are dropped by Set, and reversed corners fill nothing. Unicode
// characters within the rectangle are cleared.
void ScreenBuffer::Fill(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Set(x, y, ch, attr);
}

char32_t Cp437ToUnicode(std::uint8_t ch) { return kCp437[ch]; }

// The lead byte tells the length and each later byte carries six bits: U+2500 takes the three-byte
// branch and gives E2 94 80.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Codes are copied untranslated, so the string may contain NUL bytes; its length is the column
// count, trailing blanks included.
std::string RowText(const ScreenBuffer& buffer, int y) {
  std::string row;
  for (int x = 1; x <= buffer.columns(); ++x) row += static_cast<char>(buffer.Char(x, y));
  return row;
}

std::string RowAttrs(const ScreenBuffer& buffer, int y) {
  std::string row;
  // Two digits and the terminating NUL; an attribute is one byte, so FF is the widest value.
  char hex[3];
  for (int x = 1; x <= buffer.columns(); ++x) {
    std::snprintf(hex, sizeof hex, "%02X", buffer.Attr(x, y));
    row += hex;
  }
  return row;
}

std::string DumpText(const ScreenBuffer& buffer) {
  std::string out;
  for (int y = 1; y <= buffer.rows(); ++y) {
    for (int x = 1; x <= buffer.columns(); ++x) {
      const char32_t shown = buffer.Unicode(x, y);
      // Zero means the cell has no Unicode character of its own, so its byte is looked up in the
      // code page.
      out += Utf8(shown != 0 ? shown : Cp437ToUnicode(buffer.Char(x, y)));
    }
    out += '\n';
  }
  return out;
}

std::string DumpAttributes(const ScreenBuffer& buffer) {
  std::string out;
  for (int y = 1; y <= buffer.rows(); ++y) out += RowAttrs(buffer, y) + '\n';
  return out;
}

}  // namespace screen
