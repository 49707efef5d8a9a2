// Drawing helpers for the 80x25 colour text screen: framed boxes,
// push-buttons with shadows, hot-key labels, drop shadows, and the video
// services the windows need (cell under the cursor, blink, cursor shape).
//
// Everything is written at the screen's cursor with its current attribute,
// in window-relative 1-based coordinates. Attributes are PC text attribute
// bytes; colour pairs are 16 bits, normal attribute in the low byte and the
// second one (hot or selected) in the high byte. The frame and button
// characters are codes of the program font (textui/font.h).
#ifndef VEXEL_TEXTUI_WINDOW_H
#define VEXEL_TEXTUI_WINDOW_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crt.h"

namespace textui {

// Top-left corner, top edge, top-right corner of frame styles 0 and 1.
extern const std::uint8_t FrameTops[6];

// `count` copies of `ch`; empty for a count of 0 or less.
std::string Replicate(int count, char ch);

// The darkened attribute of a cell (character low byte, attribute high
// byte): each nibble 7 becomes 8, 8 becomes 0, 9..15 their dark colour,
// 0..6 stay.
std::uint8_t ShadowAttr(std::uint16_t cell);

// Character (low byte) and attribute (high byte) under the cursor.
std::uint16_t ReadCell(const crt::TextScreen& s);

// 0: attribute bit 7 selects a bright background; other: it blinks.
void SetBlink(crt::TextScreen& s, std::uint8_t flag);

void CursorOff(crt::TextScreen& s);
void CursorOn(crt::TextScreen& s);

// Writes `text`; a "~" is not shown and writes the character after it in
// the hot attribute (high byte of `colours`), every other character in the
// normal one (low byte). The current attribute is left as last used.
void WriteHot(crt::TextScreen& s, std::string_view text, std::uint16_t colours);

// A label written with WriteHot, then in the shadow attribute (which stays
// current) an upper half block right of it and a row of lower half blocks
// under it, shifted one column right, as long as the label shows.
void DrawButton(crt::TextScreen& s, std::string_view label, std::uint16_t colours, std::uint8_t shadow_attr);

enum class FrameStyle {
  kSolidTop,  // a solid bar along the top
  kThin,      // thin edges all round
};

struct FrameOptions {
  FrameStyle style = FrameStyle::kSolidTop;
  // The cells two columns right and one row below are darkened, their
  // characters kept.
  bool shadow = false;
  // A close box at the top left and two gadgets at the top right.
  bool gadgets = false;
};

// A box of width x height cells with its top-left corner at the cursor,
// interior cleared in the current attribute. The current attribute is
// unchanged.
void DrawFrame(crt::TextScreen& s, int width, int height, FrameOptions options = {});

}  // namespace textui

#endif
