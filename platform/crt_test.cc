/*
 * Checks the cell buffer, the text screen and its keyboard input without a real terminal. Output
 * tests use a screen with no backend and look straight into its buffer. Keyboard tests attach a
 * HeadlessBackend, push raw input bytes before reading, and then compare the returned keys, the
 * echo or the picture that was presented. Text columns are 1-based on the screen but 0-based in
 * the row strings, so column 78 is found at index 77.
 */
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless.h"

namespace crt {
namespace {

using screen::RowAttrs;
using screen::RowText;

TEST(ScreenBuffer, KeepsTheTextBufferLayout) {
  screen::ScreenBuffer b;
  // 80 columns by 25 rows at two bytes a cell, the character first and its attribute second.
  EXPECT_EQ(4000u, b.bytes().size());
  b.Set(1, 1, 'A', 0x1F);
  b.Set(80, 25, 'Z', 0x70);
  b.Set(2, 2, 'B', 0x2F);
  EXPECT_EQ('A', b.bytes()[0]);
  EXPECT_EQ(0x1F, b.bytes()[1]);
  // Row 2, column 2 follows 80 cells of the first row and one of its own, so its byte offset is 81
  // * 2 = 162.
  EXPECT_EQ('B', b.bytes()[(80 + 1) * 2]);
  EXPECT_EQ(0x2F, b.bytes()[(80 + 1) * 2 + 1]);
  EXPECT_EQ('Z', b.bytes()[3998]);
  EXPECT_EQ(0x70, b.bytes()[3999]);
  // Outside the screen nothing is written and a blank is read.
  b.Set(0, 1, 'X', 0x11);
  b.Set(81, 1, 'X', 0x11);
  b.Set(1, 26, 'X', 0x11);
  EXPECT_EQ(' ', b.Char(0, 1));
  EXPECT_EQ(0x07, b.Attr(1, 26));
}

TEST(ScreenBuffer, DumpsTextAsUnicodeAndAttributesAsHex) {
  screen::ScreenBuffer b;
  b.Set(1, 1, 'A', 0x1F);
  b.Set(2, 1, 0xC4, 0x70);
  b.Set(3, 1, 0x00, 0x07);
  b.Set(80, 25, 0xDB, 0xF0);
  const std::string text = screen::DumpText(b);
  // The character code 0 in column 3 is dumped as a space.
  EXPECT_EQ(0u, text.find("A─ "));
  EXPECT_NE(std::string::npos, text.find("█\n"));
  EXPECT_EQ(25, std::count(text.begin(), text.end(), '\n'));
  const std::string attrs = screen::DumpAttributes(b);
  EXPECT_EQ(0u, attrs.find("1F7007"));
  // Each row is 80 attributes of two hex digits plus a line break, 161 characters.
  EXPECT_EQ(25u * 161, attrs.size());
  EXPECT_EQ("F0\n", attrs.substr(attrs.size() - 3));
}

TEST(TextScreen, WritesAtTheCursorAndWraps) {
  TextScreen s;
  s.SetTextAttr(0x1F);
  s.GotoXY(78, 1);
  s.Write("abcd");
  EXPECT_EQ("abc", RowText(s.buffer(), 1).substr(77));
  EXPECT_EQ('d', s.buffer().Char(1, 2));
  EXPECT_EQ(0x1F, s.buffer().Attr(80, 1));
  EXPECT_EQ(2, s.WhereX());
  EXPECT_EQ(2, s.WhereY());
  // The cursor goes from row 2 to the start of row 3, writes x, steps back over it and writes y in
  // the same cell.
  s.Write("\r\nx\by");
  EXPECT_EQ('y', s.buffer().Char(1, 3));
}

TEST(TextScreen, ScrollsTheWindowAtItsBottom) {
  TextScreen s;
  s.Window(10, 5, 19, 6);
  s.SetTextAttr(0x20);
  s.WriteLn("first");
  // "first" stands on row 5 and "second" on row 6 until the closing line feed scrolls the window,
  // which moves "second" up to row 5 and blanks row 6.
  s.WriteLn("second");  // leaves the bottom: "first" scrolls away
  EXPECT_EQ("second    ", RowText(s.buffer(), 5).substr(9, 10));
  EXPECT_EQ(std::string(10, ' '), RowText(s.buffer(), 6).substr(9, 10));
  // Attributes take two digits each, so column 10 starts at (10 - 1) * 2 = 18. The row that
  // scrolled in has the current attribute, not the old one.
  EXPECT_EQ("20", RowAttrs(s.buffer(), 6).substr(18, 2));
  EXPECT_EQ(' ', s.buffer().Char(9, 5));  // outside the window untouched
  EXPECT_EQ(0x07, s.buffer().Attr(20, 6));
  EXPECT_EQ(1, s.WhereX());
  EXPECT_EQ(2, s.WhereY());
}

TEST(TextScreen, PutStopsInTheLastCellInsteadOfScrolling) {
  TextScreen s;
  s.GotoXY(1, 1);
  s.Write("top");
  s.GotoXY(78, 25);
  s.Put("xyz");
  EXPECT_EQ("top", RowText(s.buffer(), 1).substr(0, 3));
  EXPECT_EQ("xyz", RowText(s.buffer(), 25).substr(77));
  EXPECT_EQ(80, s.WhereX());
  EXPECT_EQ(25, s.WhereY());
  // The cursor still stands on the z, so the exclamation mark replaces it before the scroll
  // carries row 25 up to row 24.
  s.Write("!");  // a plain write there scrolls, as on a DOS console
  EXPECT_EQ("   ", RowText(s.buffer(), 1).substr(0, 3));
  EXPECT_EQ("xy!", RowText(s.buffer(), 24).substr(77));
  EXPECT_EQ(std::string(80, ' '), RowText(s.buffer(), 25));
}

TEST(TextScreen, GotoIsRelativeToTheWindowAndIgnoresOutside) {
  TextScreen s;
  s.Window(10, 5, 19, 6);
  s.GotoXY(3, 2);
  EXPECT_EQ(12, s.CursorColumn());
  EXPECT_EQ(6, s.CursorRow());
  s.GotoXY(11, 1);  // beyond the window's width
  EXPECT_EQ(3, s.WhereX());
  EXPECT_EQ(2, s.WhereY());
}

TEST(TextScreen, ClearsToTheEndOfTheLineAndTheWindow) {
  TextScreen s;
  s.Write(std::string(80, 'x'));
  // Writing 80 characters has already wrapped the cursor to row 2, so it must be moved back to row
  // 1.
  s.GotoXY(70, 1);
  s.SetTextAttr(0x9F);
  s.ClrEol();
  // Columns 70 to 80 are cleared, both ends included, which makes 11 blanks after 69 characters.
  EXPECT_EQ(std::string(69, 'x') + std::string(11, ' '), RowText(s.buffer(), 1));
  EXPECT_EQ("9F", RowAttrs(s.buffer(), 1).substr(69 * 2, 2));
  EXPECT_EQ(70, s.WhereX());  // the cursor stays
  s.SetTextAttr(0x8F);
  s.ClrScr();
  EXPECT_EQ(std::string(80, ' '), RowText(s.buffer(), 1));
  EXPECT_EQ(0x8F, s.buffer().Attr(80, 25));
  EXPECT_EQ(1, s.WhereX());
}

TEST(TextScreen, ReadsTheCellUnderTheCursor) {
  TextScreen s;
  s.SetTextAttr(0x4E);
  s.GotoXY(5, 7);
  s.Write("Q");
  s.GotoXY(5, 7);
  EXPECT_EQ(0x4E00 | 'Q', s.ReadCell());
}

TEST(TextScreen, ModeSetRestoresDefaults) {
  TextScreen s;
  const std::uint8_t lines[16] = {0xFF};
  const char32_t shown[1] = {U'▔'};
  s.LoadUserFont(0xC1, 1, lines, shown);
  EXPECT_EQ(U'▔', s.ShownAs(0xC1));
  s.SetCursorShape(kCursorHidden);
  s.SetBlink(false);
  s.SetTextAttr(0x1F);
  s.Write("abc");
  s.SetTextMode();
  EXPECT_EQ(screen::ScreenBuffer(), s.buffer());
  // With the loaded glyph gone, the code falls back to its code page 437 character.
  EXPECT_EQ(U'┴', s.ShownAs(0xC1));
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(s.Blink());
  EXPECT_EQ(0x07, s.TextAttr());
}

TEST(TextScreen, ExtendedKeysArriveAsZeroThenScanCode) {
  HeadlessBackend keyboard;
  TextScreen s(&keyboard);
  // The input is a plain letter, then the terminal sequences for cursor up and F1.
  keyboard.PushInput("a\x1b[A\x1bOP");
  EXPECT_EQ('a', s.ReadKey());
  EXPECT_EQ(0, s.ReadKey());
  EXPECT_TRUE(s.KeyPressed());  // the scan code still waits
  EXPECT_EQ(0x48, s.ReadKey());
  EXPECT_EQ(keys::Extended(keys::kF1), s.ReadWholeKey());
  EXPECT_FALSE(s.KeyPressed());
  // The screen does have a backend here, so the exception comes from the used-up input, not from
  // TextScreen's own check.
  EXPECT_THROW(s.ReadKey(), NoKeyboard);
}

TEST(TextScreen, ShowsTheScreenBeforeWaitingForAKey) {
  HeadlessBackend keyboard;
  TextScreen s(&keyboard);
  keyboard.PushInput("x");
  s.GotoXY(3, 4);
  s.Write("hi");
  s.ReadKey();
  EXPECT_EQ("hi", RowText(keyboard.shown(), 4).substr(2, 2));
  EXPECT_EQ(5, keyboard.shown_cursor_x());
  // Writing alone presents nothing; the single call comes from ReadKey.
  EXPECT_EQ(1u, keyboard.presents());
}

TEST(TextScreen, ReadsALineWithEcho) {
  HeadlessBackend keyboard;
  TextScreen s(&keyboard);
  // The literal is split because a hex escape takes in every hex digit that follows, so the c
  // would become part of it. The keys are a, b, Backspace, c, cursor up, d and Enter, which leaves
  // "acd".
  keyboard.PushInput(
      "ab\x7f"
      "c\x1b[Ad\r");
  s.GotoXY(21, 8);
  EXPECT_EQ("acd", s.ReadLn());
  EXPECT_EQ("acd ", RowText(s.buffer(), 8).substr(20, 4));
  EXPECT_EQ(9, s.WhereY());
}

}  // namespace
}  // namespace crt
