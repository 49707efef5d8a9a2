/*
 * Draws frames, buttons and hot-key labels by moving the cursor of the caller's screen, setting
 * its attribute and putting characters. No state is kept here between calls, so the caller places
 * the cursor first, and DrawFrame and DrawButton note that position before writing moves it.
 * DrawFrame's shadow recolours cells read back from the screen, so whatever lies beneath must be
 * drawn before the box.
 */
#include "textui/window.h"

namespace textui {

const std::uint8_t FrameTops[6] = {0xDB, 0xDB, 0xDB, 0xC3, 0xC1, 0xC6};

namespace {

void PutChar(crt::TextScreen& s, std::uint8_t ch) { s.Put(std::string_view(reinterpret_cast<const char*>(&ch), 1)); }

// Darkens the cell at window position (x, y) in place. Cells off the window
// are left alone: moving there would fail and darken the wrong cell.
void DarkenCell(crt::TextScreen& s, int x, int y) {
  if (x < 1 || y < 1 || s.WindowLeft() + x - 1 > s.WindowRight() || s.WindowTop() + y - 1 > s.WindowBottom()) return;
  s.GotoXY(x, y);
  const std::uint16_t cell = ReadCell(s);
  s.SetTextAttr(ShadowAttr(cell));
  PutChar(s, static_cast<std::uint8_t>(cell & 0xFF));
}

}  // namespace

// Without the test a negative count would become a huge size_t; DrawFrame passes width - 2, which
// is negative for a width below 2.
std::string Replicate(int count, char ch) { return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : ""; }

std::uint8_t ShadowAttr(std::uint16_t cell) {
  auto dark = [](int n) {
    if (n <= 6) return n;
    if (n == 7) return 8;
    if (n == 8) return 0;
    return n - 8;
  };
  const int attr = cell >> 8;
  // 1Fh becomes 17h and 70h becomes 80h. Darkening twice gives another result, as 7 goes to 8 and
  // then to 0.
  return static_cast<std::uint8_t>(dark(attr & 0x0F) | (dark(attr >> 4) << 4));
}

std::uint16_t ReadCell(const crt::TextScreen& s) { return s.ReadCell(); }

void SetBlink(crt::TextScreen& s, std::uint8_t flag) { s.SetBlink(flag != 0); }

void CursorOff(crt::TextScreen& s) { s.SetCursorShape(crt::kCursorHidden); }

void CursorOn(crt::TextScreen& s) { s.SetCursorShape(crt::kCursorUnderline); }

namespace {

// Writes like WriteHot and returns how many characters were shown.
int WriteHotCounted(crt::TextScreen& s, std::string_view text, std::uint16_t colours) {
  const auto normal = static_cast<std::uint8_t>(colours & 0xFF);
  const auto hot = static_cast<std::uint8_t>(colours >> 8);
  int shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "~Save" with colours 1E70h shows S in 1Eh and "ave" in 70h, and counts 4; "~~" shows one hot
    // "~".
    if (text[i] == '~') {
      s.SetTextAttr(hot);
      if (++i == text.size()) break;  // a final "~" marks nothing
    } else {
      s.SetTextAttr(normal);
    }
    PutChar(s, static_cast<std::uint8_t>(text[i]));
    ++shown;
  }
  return shown;
}

}  // namespace

void WriteHot(crt::TextScreen& s, std::string_view text, std::uint16_t colours) { WriteHotCounted(s, text, colours); }

void DrawButton(crt::TextScreen& s, std::string_view label, std::uint16_t colours, std::uint8_t shadow_attr) {
  const int x = s.WhereX();
  const int y = s.WhereY();
  // The shadow row is as long as the label shows; for a label with one "~"
  // that is its length less one.
  const int shown = WriteHotCounted(s, label, colours);
  s.SetTextAttr(shadow_attr);
  // For a two-character label at column 10 this is column 12, and the row below covers columns 11
  // and 12.
  s.GotoXY(x + shown, y);
  PutChar(s, 0xDF);
  s.GotoXY(x + 1, y + 1);
  s.Put(Replicate(shown, static_cast<char>(0xDC)));
}

void DrawFrame(crt::TextScreen& s, int width, int height, FrameOptions options) {
  const std::uint8_t saved = s.TextAttr();
  const int x0 = s.WhereX();
  const int y0 = s.WhereY();
  const std::uint8_t* tops = &FrameTops[(options.style == FrameStyle::kThin ? 1 : 0) * 3];

  s.Put(std::string(1, static_cast<char>(tops[0])) + Replicate(width - 2, static_cast<char>(tops[1])) +
        static_cast<char>(tops[2]));
  for (int i = 1; i <= height - 2; ++i) {
    s.GotoXY(x0, y0 + i);
    s.Put("\xC4" + Replicate(width - 2, ' ') + "\xC2");
  }
  s.GotoXY(x0, y0 + height - 1);
  s.Put("\xC5" + Replicate(width - 2, static_cast<char>(0xC0)) + "\xC7");

  if (options.gadgets) {
    s.GotoXY(x0, y0);
    s.SetTextAttr(0x0F);
    s.Put("\xC8\xC9");
    s.GotoXY(x0 + width - 2, y0);
    s.Put("\xCE");
    s.SetTextAttr(0xF0);
    s.Put("\xCA");
  }
  if (options.shadow) {
    // This strip stops at the box's last row and the loop below takes the corner, so no cell is
    // darkened twice. A 10x5 box at (1, 1) darkens columns 11 and 12 on rows 2 to 5, then columns
    // 3 to 12 on row 6.
    for (int y = y0 + 1; y <= y0 + height - 1; ++y) {
      DarkenCell(s, x0 + width, y);
      DarkenCell(s, x0 + width + 1, y);
    }
    for (int x = x0 + 2; x <= x0 + width + 1; ++x) DarkenCell(s, x, y0 + height);
  }
  // Both the gadgets and DarkenCell change the current attribute.
  s.SetTextAttr(saved);
}

}  // namespace textui
