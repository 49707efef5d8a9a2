// The editor: the text, the view on it and what every key does to them.
//
// The editor knows the line store, the cursor and the top line of the view;
// it draws nothing. Keys that need more than the text (help, files, menus,
// the build) come back from HandleKey as a command for the main loop.
#ifndef VEXEL_IDE_EDITOR_H
#define VEXEL_IDE_EDITOR_H

#include <cstdint>
#include <string>

#include "platform/keys.h"

#include "ide/line_store.h"

namespace ide {

// Rows of text in the view; the cursor row runs from 0 to kViewRows - 1.
inline constexpr int kViewRows = 21;

using keys::Key;

// Function keys of the main loop: F1 to F10 are scan codes 3Bh to 44h.
inline constexpr std::uint8_t kF2 = keys::kF1 + 1;
inline constexpr std::uint8_t kF3 = keys::kF1 + 2;
inline constexpr std::uint8_t kF4 = keys::kF1 + 3;
inline constexpr std::uint8_t kF7 = keys::kF1 + 6;
inline constexpr std::uint8_t kF8 = keys::kF1 + 7;
inline constexpr std::uint8_t kF9 = keys::kF1 + 8;

enum class Command {
  kNone,
  kHelp,       // F1
  kSave,       // F2
  kLoad,       // F3
  kTemplate,   // F4
  kOldScreen,  // F7
  kTools,      // F8
  kBuild,      // F9
  kQuit,       // F10
};

class Editor {
 public:
  LineStore& store() { return store_; }
  const LineStore& store() const { return store_; }

  int top_line() const { return top_line_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }  // 1-based
  int current_line() const { return top_line_ + cursor_row_; }

  // The text differs from the file it was loaded from or saved to.
  bool modified() const { return modified_; }
  void set_modified(bool modified) { modified_ = modified; }

  // A refusal that the user should see ("The text is full"); taken (and
  // cleared) by the main loop after each key.
  std::string TakeMessage();

  // Acts on one key. Editing keys change the text and the cursor here;
  // the keys of the main loop come back as their command.
  Command HandleKey(Key key);

  // Cursor to the top of the text, as after a load.
  void CursorHome();

  // Places the view and the cursor, held within the text and the view.
  void MoveTo(int top_line, int cursor_row, int cursor_col);

 private:
  void InsertChar(char c);
  void Backspace();
  void Delete();
  void Enter();
  void Down();
  void PageDown();
  // Keeps the current line within the text and the cursor within the view.
  void Clamp();

  LineStore store_;
  int top_line_ = 0;
  int cursor_row_ = 0;
  int cursor_col_ = 1;
  bool modified_ = false;
  std::string message_;
};

}  // namespace ide

#endif
