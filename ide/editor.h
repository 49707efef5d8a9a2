// The editor: the text, the view on it and what every key does to them.
//
// The editor knows the line store, the cursor and the top line of the view;
// it draws nothing. Keys that need more than the text (help, files, menus,
// the build) come back from HandleKey as a command for the main loop.
#ifndef VEXEL_IDE_EDITOR_H
#define VEXEL_IDE_EDITOR_H

#include <string>

#include "ide/line_store.h"

namespace ide {

// Rows of text in the view; the cursor row runs from 0 to kViewRows - 1.
inline constexpr int kViewRows = 21;

// A key as the keyboard BIOS delivers it: an ordinary character, or an
// extended key (0 followed by its scan code).
struct Key {
  bool extended = false;
  int code = 0;  // the character, or the scan code of an extended key
  static Key Char(int c) { return {false, c & 0xFF}; }
  static Key Scan(int s) { return {true, s & 0xFF}; }
  bool operator==(const Key&) const = default;
};

// Scan codes of the extended keys the environment uses.
namespace scan {
inline constexpr int kF1 = 0x3B;
inline constexpr int kF2 = 0x3C;
inline constexpr int kF3 = 0x3D;
inline constexpr int kF4 = 0x3E;
inline constexpr int kF7 = 0x41;
inline constexpr int kF8 = 0x42;
inline constexpr int kF9 = 0x43;
inline constexpr int kF10 = 0x44;
inline constexpr int kHome = 0x47;
inline constexpr int kUp = 0x48;
inline constexpr int kPgUp = 0x49;
inline constexpr int kLeft = 0x4B;
inline constexpr int kRight = 0x4D;
inline constexpr int kEnd = 0x4F;
inline constexpr int kDown = 0x50;
inline constexpr int kPgDn = 0x51;
inline constexpr int kDel = 0x53;
}  // namespace scan

inline constexpr int kEnter = 13;
inline constexpr int kBackspace = 8;
inline constexpr int kEsc = 27;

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
  void TypeChar(char c);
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
