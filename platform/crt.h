// The text console of a DOS program: one 80x25 screen of cells with a
// cursor, an output window, a current attribute, the video services that
// programs call through the BIOS (cursor shape, blink, fonts, reading the
// cell under the cursor) and the keyboard.
//
// Everything draws into the cell buffer; a Backend shows it (a terminal, or
// nothing in tests) and supplies keys. The buffer is shown whenever the
// program waits for a key and on Flush.
//
// Coordinates are 1-based. GotoXY, WhereX and WhereY are relative to the
// current window, as in a DOS program; ReadCell and the buffer itself use
// absolute screen positions.
#ifndef VEXEL_PLATFORM_CRT_H
#define VEXEL_PLATFORM_CRT_H

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/screen.h"

namespace crt {

class TextScreen;

// What shows the screen and reads the keyboard.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen's cells, cursor (position and shape) and font.
  virtual void Present(const TextScreen& screen) = 0;
  // Waits for the next key.
  virtual keys::Key ReadKey() = 0;
  // True when a key is waiting.
  virtual bool KeyPressed() = 0;
  // Rows of the screen that can be seen: 25, or 24 on a terminal of that
  // height (the program then lays out its screen for 24 rows, or says with
  // TextScreen::set_first_shown_row which 24 rows of the 25 matter).
  virtual int Rows() const { return screen::kRows; }
  // The whole size of the terminal, for a program that can use more than
  // 80 x 25 (TextScreen::Resize).
  virtual int TerminalColumns() const { return screen::kColumns; }
  virtual int TerminalRows() const { return Rows(); }
};

// Cursor shapes as start and end scan line (start in the high byte). Bit 5
// of the start line hides the cursor.
constexpr std::uint16_t kCursorUnderline = 0x0607;
constexpr std::uint16_t kCursorHidden = 0x2020;

// A glyph loaded into the character generator: 16 scan lines, bit 7 the
// leftmost pixel, and the Unicode character a terminal shows for it.
struct UserGlyph {
  bool loaded = false;
  char32_t unicode = 0;
  std::array<std::uint8_t, 16> lines{};
};

class TextScreen {
 public:
  explicit TextScreen(Backend* backend = nullptr);

  void set_backend(Backend* backend) { backend_ = backend; }
  Backend* backend() const { return backend_; }

  screen::ScreenBuffer& buffer() { return buffer_; }
  const screen::ScreenBuffer& buffer() const { return buffer_; }

  // Text mode 3: an 80x25 blank screen in attribute 07h, full window,
  // cursor home, underline cursor, blinking on, the ROM font.
  void SetTextMode();

  // A screen of another size (a terminal larger than 80 x 25), blank, with
  // the window the whole of it; the rest of the state stays.
  void Resize(int columns, int rows);
  int Columns() const { return buffer_.columns(); }
  int Rows() const { return buffer_.rows(); }
  // The terminal's whole size (80 x 25 without a backend).
  int TerminalColumns() const { return backend_ ? backend_->TerminalColumns() : screen::kColumns; }
  int TerminalRows() const { return backend_ ? backend_->TerminalRows() : screen::kRows; }

  // --- Console output ---
  // Moves the cursor inside the window; a position outside it is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursor_x_ - win_x1_ + 1; }
  int WhereY() const { return cursor_y_ - win_y1_ + 1; }
  // Absolute cursor position.
  int CursorColumn() const { return cursor_x_; }
  int CursorRow() const { return cursor_y_; }

  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t attr) { attr_ = attr; }
  void TextColor(int colour) { attr_ = static_cast<std::uint8_t>((attr_ & 0xF0) | (colour & 0x0F)); }
  void TextBackground(int colour) { attr_ = static_cast<std::uint8_t>((attr_ & 0x0F) | ((colour & 0x0F) << 4)); }

  // Sets the output window (absolute corners, inclusive) and homes the
  // cursor in it; invalid corners are ignored.
  void Window(int x1, int y1, int x2, int y2);
  int WindowLeft() const { return win_x1_; }
  int WindowTop() const { return win_y1_; }
  int WindowRight() const { return win_x2_; }
  int WindowBottom() const { return win_y2_; }

  // Clears the window in the current attribute; cursor to its top left.
  void ClrScr();
  // Clears from the cursor to the window's right edge; the cursor stays.
  void ClrEol();

  // Writes at the cursor in the current attribute and advances it. CR, LF,
  // BS and BEL act as on a DOS console; the cursor wraps at the window's
  // right edge and the window scrolls up when the cursor leaves its bottom.
  void Write(std::string_view text);
  void WriteChar(std::uint8_t ch);
  void WriteLn(std::string_view text = {});
  // Writes like Write, but at the window's last cell the cursor stays
  // instead of scrolling the window, so drawing a box or a status line that
  // ends in the bottom-right corner leaves the screen in place.
  void Put(std::string_view text);

  // --- Keyboard ---
  // Next key byte: a character, or 0 and then the scan code of an extended
  // key on the following call. Shows the screen first. Throws NoKeyboard
  // without a backend.
  std::uint8_t ReadKey();
  bool KeyPressed();
  // Reads a whole key (both bytes of an extended one).
  keys::Key ReadWholeKey();
  // Line input with echo at the cursor: characters are written as typed,
  // Backspace takes the last one back, Enter ends the line (the cursor goes
  // to the next line). At most `max_length` characters.
  std::string ReadLn(std::size_t max_length = 255);

  // Shows the buffer now.
  void Flush();

  // Rows the backend shows (24 or 25), and on a 24-row one the buffer row
  // shown on its top row: 1 normally, 2 for a screen whose output runs to
  // row 25 (a DOS console's).
  int ShownRows() const { return backend_ ? backend_->Rows() : screen::kRows; }
  int first_shown_row() const { return first_shown_row_; }
  void set_first_shown_row(int row) { first_shown_row_ = row == 2 ? 2 : 1; }

  // --- Video services ---
  void SetCursorShape(std::uint16_t shape) { cursor_shape_ = shape; }
  std::uint16_t CursorShape() const { return cursor_shape_; }
  bool CursorVisible() const { return (cursor_shape_ & 0x2000) == 0; }

  // Character (low byte) and attribute (high byte) under the cursor.
  std::uint16_t ReadCell() const;

  // true: attribute bit 7 blinks; false: it selects a bright background.
  void SetBlink(bool blink) { blink_ = blink; }
  bool Blink() const { return blink_; }

  // Replaces `count` glyphs from code `first` on: 16 bytes per glyph in
  // `lines`, and for each the Unicode character a terminal shows instead.
  void LoadUserFont(std::uint8_t first, int count, const std::uint8_t* lines, const char32_t* unicode);
  // Back to the standard 8x16 font.
  void LoadRomFont();
  const UserGlyph& Glyph(std::uint8_t ch) const { return font_[ch]; }
  bool UserFontLoaded() const;
  // The Unicode character that shows `ch` with the current font.
  char32_t ShownAs(std::uint8_t ch) const;

 private:
  void NewLine();
  void PutChar(std::uint8_t ch, bool scroll);
  void ScrollUp();

  Backend* backend_;
  screen::ScreenBuffer buffer_;
  int cursor_x_ = 1, cursor_y_ = 1;
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = screen::kColumns, win_y2_ = screen::kRows;
  std::uint8_t attr_ = 0x07;
  std::uint16_t cursor_shape_ = kCursorUnderline;
  bool blink_ = true;
  int pending_scan_ = -1;
  int first_shown_row_ = 1;
  std::array<UserGlyph, 256> font_{};
};

// ReadKey without a keyboard, or a scripted keyboard that has run dry.
struct NoKeyboard : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace crt

#endif
