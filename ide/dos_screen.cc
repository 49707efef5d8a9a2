#include "ide/dos_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/screen.h"

namespace ide {

DosScreen::DosScreen() { Clear(); }

void DosScreen::Clear() {
  for (int i = 0; i < screen::kBytes; i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 0x07;
  }
  column_ = 0;
  row_ = 0;
  attribute_ = 0x07;
}

std::uint8_t DosScreen::Char(int column, int row) const {
  return cells_[((row - 1) * screen::kColumns + (column - 1)) * 2];
}

std::uint8_t DosScreen::Attr(int column, int row) const {
  return cells_[((row - 1) * screen::kColumns + (column - 1)) * 2 + 1];
}

std::string DosScreen::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= screen::kColumns; ++c) text += static_cast<char>(Char(c, row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void DosScreen::NewLine() {
  column_ = 0;
  if (row_ < screen::kRows - 1) {
    ++row_;
    return;
  }
  // Scrolling fills the new bottom row with blanks in the current colour,
  // as the video BIOS does.
  std::copy(cells_.begin() + screen::kColumns * 2, cells_.end(), cells_.begin());
  for (int i = (screen::kRows - 1) * screen::kColumns * 2; i < screen::kBytes; i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = attribute_;
  }
}

void DosScreen::Put(std::uint8_t c) {
  const int at = (row_ * screen::kColumns + column_) * 2;
  cells_[at] = c;
  cells_[at + 1] = attribute_;
  if (++column_ == screen::kColumns) NewLine();
}

namespace {

// The code page 437 code of a Unicode character, or 0 when it has none.
std::uint8_t Cp437Code(char32_t c) {
  static const auto kTable = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> table{};
    for (int i = 0; i < 256; ++i) {
      table[i] = {screen::Cp437ToUnicode(static_cast<std::uint8_t>(i)), static_cast<std::uint8_t>(i)};
    }
    std::sort(table.begin(), table.end());
    return table;
  }();
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), std::make_pair(c, std::uint8_t{0}));
  return it != kTable.end() && it->first == c ? it->second : 0;
}

// Length of the UTF-8 sequence that `lead` starts; 0 for no lead byte.
int SequenceLength(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void DosScreen::Control(std::uint8_t c) {
  switch (c) {
    case 0x1B:
      escape_ = 1;
      break;
    case '\r':
      column_ = 0;
      break;
    case '\n':
      // Host programs end lines with a bare line feed; a DOS console
      // would need CR LF for the same look, so both start a new line.
      NewLine();
      break;
    case '\b':
      if (column_ > 0) --column_;
      break;
    case '\t':
      do Put(' ');
      while (column_ % 8 != 0);
      break;
    case '\a':
      break;
    default:
      Put(c);
  }
}

void DosScreen::Write(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (!utf8_.empty()) {
      if ((c & 0xC0) == 0x80) {
        utf8_ += ch;
        const auto lead = static_cast<std::uint8_t>(utf8_[0]);
        const int length = SequenceLength(lead);
        if (static_cast<int>(utf8_.size()) < length) continue;
        char32_t code = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) code = (code << 6) | (static_cast<std::uint8_t>(utf8_[i]) & 0x3F);
        utf8_.clear();
        const std::uint8_t shown = Cp437Code(code);
        Put(shown != 0 ? shown : '?');
        continue;
      }
      // A broken sequence: its bytes show as they are.
      for (char b : utf8_) Put(static_cast<std::uint8_t>(b));
      utf8_.clear();
    }
    if (escape_ == 1) {
      escape_ = c == '[' ? 2 : 0;
      continue;
    }
    if (escape_ == 2) {
      if (c >= 0x40 && c <= 0x7E) escape_ = 0;
      continue;
    }
    if (SequenceLength(c) > 0) {
      utf8_ = ch;
      continue;
    }
    if (c < 0x20) {
      Control(c);
    } else {
      Put(c);
    }
  }
}

void DosScreen::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

}  // namespace ide
