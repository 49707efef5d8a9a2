// The 80x25 text screen of a DOS console, as the build's programs write it.
//
// The build runs its programs with their output going here, so the screen
// after a build holds what a user at a DOS prompt would have seen: lines
// wrap after column 80, the screen scrolls up at the bottom, carriage
// return, line feed, backspace and tab act as on a console. The cells are
// the 4000 bytes of the colour text buffer (character, attribute, row by
// row), the layout of "oldscr.idf".
#ifndef VEXEL_IDE_DOS_SCREEN_H
#define VEXEL_IDE_DOS_SCREEN_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace ide {

class DosScreen {
 public:
  // A cleared screen (text mode 3): blanks in light grey on black, the
  // cursor at the top left.
  DosScreen();

  void Clear();
  void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }

  // Writes bytes as console output. Host programs write UTF-8: a character
  // that code page 437 holds is shown as its code (a box line of the
  // compiler becomes the box character of the DOS screen), any other as
  // "?". Escape sequences that a program may send for colours are dropped.
  void Write(std::string_view bytes);
  void WriteLn(std::string_view text = {});

  const std::array<std::uint8_t, screen::kBytes>& cells() const { return cells_; }
  std::uint8_t Char(int column, int row) const;  // 1-based
  std::uint8_t Attr(int column, int row) const;
  // Row `row` (1-based) as text, trailing blanks removed.
  std::string RowText(int row) const;
  int cursor_column() const { return column_ + 1; }
  int cursor_row() const { return row_ + 1; }

 private:
  void Put(std::uint8_t c);
  void Control(std::uint8_t c);
  void NewLine();

  std::array<std::uint8_t, screen::kBytes> cells_{};
  int column_ = 0;  // 0-based
  int row_ = 0;
  std::uint8_t attribute_ = 0x07;
  int escape_ = 0;  // 0: none, 1: after ESC, 2: inside ESC [
  // A UTF-8 sequence cut by the end of a write waits here for its rest.
  std::string utf8_;
};

}  // namespace ide

#endif
