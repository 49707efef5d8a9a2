/*
 * Changes only in-memory state, namely cells, cursor, window, attribute and font, until Flush
 * hands the whole object to the backend. Write, WriteLn and Put all end in PutChar, which handles
 * control codes and wrapping and leaves row changes to NewLine. Cursor and window corners are
 * stored as absolute positions, so GotoXY must add the window's origin. Key input runs from ReadLn
 * through ReadWholeKey to ReadKey, which shares pending_scan_ with KeyPressed.
 */
#include "platform/crt.h"

namespace crt {

TextScreen::TextScreen(Backend* backend) : backend_(backend) {}

// A scan code still waiting in pending_scan_ survives the reset, so a half-read extended key can
// still be finished.
void TextScreen::SetTextMode() {
  buffer_ = screen::ScreenBuffer();
  win_x1_ = 1;
  win_y1_ = 1;
  win_x2_ = screen::kColumns;
  win_y2_ = screen::kRows;
  cursor_x_ = 1;
  cursor_y_ = 1;
  attr_ = 0x07;
  cursor_shape_ = kCursorUnderline;
  blink_ = true;
  LoadRomFont();
}

void TextScreen::Resize(int columns, int rows) {
  // An unchanged size keeps the cells, window and cursor; any other size discards them.
  if (columns == buffer_.columns() && rows == buffer_.rows()) return;
  buffer_ = screen::ScreenBuffer(columns, rows);
  win_x1_ = 1;
  win_y1_ = 1;
  win_x2_ = buffer_.columns();
  win_y2_ = buffer_.rows();
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void TextScreen::GotoXY(int x, int y) {
  const int ax = win_x1_ + x - 1;
  const int ay = win_y1_ + y - 1;
  // With a window from column 10 to 19, x = 11 gives ax = 20 and the call is ignored.
  if (x < 1 || y < 1 || ax > win_x2_ || ay > win_y2_) return;
  cursor_x_ = ax;
  cursor_y_ = ay;
}

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > buffer_.columns() || y2 > buffer_.rows() || x1 > x2 || y1 > y2) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cursor_x_ = x1;
  cursor_y_ = y1;
}

void TextScreen::ClrScr() {
  buffer_.Fill(win_x1_, win_y1_, win_x2_, win_y2_, ' ', attr_);
  cursor_x_ = win_x1_;
  cursor_y_ = win_y1_;
}

void TextScreen::ClrEol() { buffer_.Fill(cursor_x_, cursor_y_, win_x2_, cursor_y_, ' ', attr_); }

void TextScreen::ScrollUp() {
  // Rows are copied from the top down, so each row is read before it is overwritten. A window of
  // one row skips the loop and is only blanked.
  for (int y = win_y1_; y < win_y2_; ++y)
    for (int x = win_x1_; x <= win_x2_; ++x) buffer_.Set(x, y, buffer_.Char(x, y + 1), buffer_.Attr(x, y + 1));
  buffer_.Fill(win_x1_, win_y2_, win_x2_, win_y2_, ' ', attr_);
}

void TextScreen::NewLine() {
  if (cursor_y_ < win_y2_) {
    ++cursor_y_;
  } else {
    ScrollUp();
  }
}

void TextScreen::WriteChar(std::uint8_t ch) { PutChar(ch, /*scroll=*/true); }

void TextScreen::Put(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c), /*scroll=*/false);
}

// Wrapping happens as soon as the last column is written, not at the next character. `scroll`
// matters only for a printable character in the window's last cell; a line feed on the bottom row
// scrolls either way.
void TextScreen::PutChar(std::uint8_t ch, bool scroll) {
  switch (ch) {
    case 7:
      return;
    case 8:
      if (cursor_x_ > win_x1_) --cursor_x_;
      return;
    case 10:
      NewLine();
      return;
    case 13:
      cursor_x_ = win_x1_;
      return;
    default:
      break;
  }
  buffer_.Set(cursor_x_, cursor_y_, ch, attr_);
  if (cursor_x_ < win_x2_) {
    ++cursor_x_;
  } else if (cursor_y_ < win_y2_ || scroll) {
    cursor_x_ = win_x1_;
    NewLine();
  }
}

void TextScreen::Write(std::string_view text) {
  for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void TextScreen::WriteLn(std::string_view text) {
  Write(text);
  WriteChar(13);
  WriteChar(10);
}

void TextScreen::Flush() {
  if (backend_) backend_->Present(*this);
}

std::uint8_t TextScreen::ReadKey() {
  // The second half of an extended key is returned without a redraw and without asking the
  // backend.
  if (pending_scan_ >= 0) {
    const auto scan = static_cast<std::uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  if (!backend_) throw NoKeyboard("no keyboard");
  Flush();
  const keys::Key key = backend_->ReadKey();
  if (key.extended()) pending_scan_ = key.scan;
  return key.ch;
}

keys::Key TextScreen::ReadWholeKey() {
  const std::uint8_t ch = ReadKey();
  if (ch != 0) return keys::Char(ch);
  return keys::Extended(ReadKey());
}

bool TextScreen::KeyPressed() {
  if (pending_scan_ >= 0) return true;
  if (!backend_) return false;
  Flush();
  return backend_->KeyPressed();
}

std::string TextScreen::ReadLn(std::size_t max_length) {
  std::string line;
  for (;;) {
    const keys::Key key = ReadWholeKey();
    // ReadWholeKey has already taken the scan code too, so it cannot turn up as a typed character.
    if (key.extended()) continue;
    if (key.ch == keys::kEnter) break;
    if (key.ch == keys::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // Steps back, blanks the character, then steps back again.
        Write("\b \b");
      }
      continue;
    }
    // A full line drops further characters without echo, while Backspace and Enter still work.
    if (key.ch < 32 || line.size() >= max_length) continue;
    line += static_cast<char>(key.ch);
    WriteChar(key.ch);
  }
  WriteLn();
  return line;
}

std::uint16_t TextScreen::ReadCell() const {
  return static_cast<std::uint16_t>(buffer_.Char(cursor_x_, cursor_y_) | (buffer_.Attr(cursor_x_, cursor_y_) << 8));
}

void TextScreen::LoadUserFont(std::uint8_t first, int count, const std::uint8_t* lines, const char32_t* unicode) {
  // Codes past 255 are dropped rather than wrapped round to 0. Glyph i starts at lines[i * 16].
  for (int i = 0; i < count && first + i < 256; ++i) {
    UserGlyph& g = font_[first + i];
    g.loaded = true;
    g.unicode = unicode[i];
    for (int k = 0; k < 16; ++k) g.lines[k] = lines[i * 16 + k];
  }
}

void TextScreen::LoadRomFont() { font_.fill(UserGlyph{}); }

bool TextScreen::UserFontLoaded() const {
  for (const auto& g : font_)
    if (g.loaded) return true;
  return false;
}

char32_t TextScreen::ShownAs(std::uint8_t ch) const {
  return font_[ch].loaded ? font_[ch].unicode : screen::Cp437ToUnicode(ch);
}

}  // namespace crt
