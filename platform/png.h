// Pictures of the text screen: every cell drawn 8 x 16 pixels in the
// text mode's 16 colours, so the screen becomes a 640 x 400 image.
//
// Glyphs loaded with LoadUserFont are drawn from their scan lines. Other
// characters come from a font of our own: letters, digits and signs, the
// box-drawing characters, blocks and shades of code page 437; the rest
// show as a small empty box.
#ifndef VEXEL_PLATFORM_PNG_H
#define VEXEL_PLATFORM_PNG_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt.h"

namespace screen {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kImageWidth = kColumns * kCellWidth;  // 640
constexpr int kImageHeight = kRows * kCellHeight;   // 400

// The 16 scan lines of character `ch` in the standard font.
std::array<std::uint8_t, 16> StandardGlyph(std::uint8_t ch);

// Red, green and blue of text colour 0..15.
std::array<std::uint8_t, 3> TextColour(int colour);

// The screen as rows of RGB pixels, top first (kImageWidth x kImageHeight
// x 3 bytes). The cursor is drawn when it is visible.
std::vector<std::uint8_t> RenderScreen(const crt::TextScreen& s);

// Writes the picture as a PNG file. False, with a reason, when that fails.
bool WritePng(const crt::TextScreen& s, const std::string& path, std::string* error);

// A grey picture (one byte a pixel, 0 black to 255 white, row after row,
// top first) as the bytes of a PNG file.
std::string EncodeGreyPng(const std::vector<std::uint8_t>& pixels, int width, int height);

}  // namespace screen

#endif
