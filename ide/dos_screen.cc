#include "ide/dos_screen.h"

#include <algorithm>
#include <string>

namespace ide {

DosScreen::DosScreen() { Clear(); }

void DosScreen::Clear() {
  for (int i = 0; i < kScreenBytes; i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 0x07;
  }
  column_ = 0;
  row_ = 0;
  attribute_ = 0x07;
}

std::uint8_t DosScreen::Char(int column, int row) const {
  return cells_[((row - 1) * kScreenColumns + (column - 1)) * 2];
}

std::uint8_t DosScreen::Attr(int column, int row) const {
  return cells_[((row - 1) * kScreenColumns + (column - 1)) * 2 + 1];
}

std::string DosScreen::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) text += static_cast<char>(Char(c, row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void DosScreen::NewLine() {
  column_ = 0;
  if (row_ < kScreenRows - 1) {
    ++row_;
    return;
  }
  // Scrolling fills the new bottom row with blanks in the current colour,
  // as the video BIOS does.
  std::copy(cells_.begin() + kScreenColumns * 2, cells_.end(), cells_.begin());
  for (int i = (kScreenRows - 1) * kScreenColumns * 2; i < kScreenBytes; i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = attribute_;
  }
}

void DosScreen::Put(std::uint8_t c) {
  const int at = (row_ * kScreenColumns + column_) * 2;
  cells_[at] = c;
  cells_[at + 1] = attribute_;
  if (++column_ == kScreenColumns) NewLine();
}

void DosScreen::Write(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (escape_ == 1) {
      escape_ = c == '[' ? 2 : 0;
      continue;
    }
    if (escape_ == 2) {
      if (c >= 0x40 && c <= 0x7E) escape_ = 0;
      continue;
    }
    switch (c) {
      case 0x1B: escape_ = 1; break;
      case '\r': column_ = 0; break;
      case '\n':
        // Host programs end lines with a bare line feed; a DOS console
        // would need CR LF for the same look, so both start a new line.
        NewLine();
        break;
      case '\b':
        if (column_ > 0) --column_;
        break;
      case '\t':
        do Put(' '); while (column_ % 8 != 0);
        break;
      case '\a': break;
      default: Put(c);
    }
  }
}

void DosScreen::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

}  // namespace ide
