// A backend without a terminal: keys come from a script, and every screen
// shown is kept for the test to read back.
//
// When the script runs dry ReadKey throws crt::NoKeyboard, so a program
// loop that waits for a key it was never given ends instead of hanging.
#ifndef VEXEL_PLATFORM_HEADLESS_H
#define VEXEL_PLATFORM_HEADLESS_H

#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/crt.h"

namespace crt {

class HeadlessBackend : public Backend {
 public:
  // Appends keys to the script.
  void PushKey(keys::Key key) { keys_.push_back(key); }
  void PushKeys(const std::vector<keys::Key>& keys);
  // Appends what a terminal would send, decoded as a terminal's input.
  void PushInput(std::string_view terminal_bytes);

  std::size_t pending_keys() const { return keys_.size(); }

  // The screen as last shown, and how often it was shown.
  const screen::ScreenBuffer& shown() const { return shown_; }
  int shown_cursor_x() const { return shown_x_; }
  int shown_cursor_y() const { return shown_y_; }
  std::size_t presents() const { return presents_; }

  // Called with the screen each time the program asks for a key, before the
  // key is taken from the script; tests look at the screen there.
  std::function<void(const TextScreen&)> on_read_key;

  void Present(const TextScreen& screen) override;
  keys::Key ReadKey() override;
  bool KeyPressed() override { return !keys_.empty(); }
  int Rows() const override { return rows_; }
  // A terminal of 24 rows, or of 25.
  void set_rows(int rows) { rows_ = rows; }
  // A terminal of any size (at least 80 x 24).
  void set_size(int columns, int rows) {
    columns_ = columns;
    terminal_rows_ = rows;
    rows_ = rows >= screen::kRows ? screen::kRows : rows;
  }
  int TerminalColumns() const override { return columns_; }
  int TerminalRows() const override { return terminal_rows_ ? terminal_rows_ : rows_; }

 private:
  std::deque<keys::Key> keys_;
  screen::ScreenBuffer shown_;
  int shown_x_ = 1, shown_y_ = 1;
  std::size_t presents_ = 0;
  int rows_ = screen::kRows;
  int columns_ = screen::kColumns;
  int terminal_rows_ = 0;  // 0: as rows_
  const TextScreen* last_screen_ = nullptr;
};

}  // namespace crt

#endif
