// The program font: 37 glyphs of our own for the codes C0h to E4h (thin
// frame edges and corners, a close box, gadgets, scroll arrows and small
// symbols) that the windows of the environment and the help tool are
// drawn with.
//
// Each glyph is 16 scan lines, top first, bit 7 the leftmost pixel. A
// terminal cannot load glyphs, so each also names the Unicode character
// that comes closest; the terminal shows that one.
#ifndef VEXEL_TEXTUI_FONT_H
#define VEXEL_TEXTUI_FONT_H

#include <cstdint>

#include "platform/crt.h"

namespace textui {

constexpr std::uint8_t kFontFirst = 0xC0;
constexpr int kFontCount = 37;

extern const std::uint8_t FontGlyphs[kFontCount][16];
extern const char32_t FontUnicode[kFontCount];

// Loads the glyphs into the character generator (codes C0h..E4h).
void LoadFont(crt::TextScreen& s);
// Back to the standard 8x16 font.
void RestoreFont(crt::TextScreen& s);

}  // namespace textui

#endif
