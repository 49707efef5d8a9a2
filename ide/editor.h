// The editor: the text, the view on it and what every key does to them.
//
// The editor knows the line store, the cursor and the top line of the view;
// it draws nothing. Keys that need more than the text (help, files, menus,
// the build, questions) come back from HandleKey as a command for the main
// loop.
//
// Every change of the text goes through one operation that replaces a run
// of lines and records what it replaced, so each edit can be undone and
// redone, and "modified" is simply "not at the state last saved". Typing,
// pasting, blocks and joins reach it through ReplaceRange, which works in
// columns (characters, in UTF-8 several bytes each) and refuses a line that
// would grow past what the store holds instead of cutting it.
#ifndef VEXEL_IDE_EDITOR_H
#define VEXEL_IDE_EDITOR_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"

#include "ide/line_store.h"

namespace ide {

// Rows and columns of text in the view of an 80 x 25 screen; a 24-row
// terminal shows one row fewer, a larger one more of both.
inline constexpr int kViewRows = 21;
inline constexpr int kViewColumns = 78;
// Undo steps kept; the oldest go first.
inline constexpr std::size_t kUndoSteps = 20000;

using keys::Key;

// Function keys of the main loop: F1 to F10 are scan codes 3Bh to 44h.
inline constexpr std::uint8_t kF2 = keys::kF1 + 1;
inline constexpr std::uint8_t kF3 = keys::kF1 + 2;
inline constexpr std::uint8_t kF4 = keys::kF1 + 3;
inline constexpr std::uint8_t kF5 = keys::kF1 + 4;
inline constexpr std::uint8_t kF6 = keys::kF1 + 5;
inline constexpr std::uint8_t kF7 = keys::kF1 + 6;
inline constexpr std::uint8_t kF8 = keys::kF1 + 7;
inline constexpr std::uint8_t kF9 = keys::kF1 + 8;

// Control characters of the editor's own keys.
inline constexpr std::uint8_t kCtrlA = 1;  // mark the whole text
inline constexpr std::uint8_t kCtrlC = 3;  // copy the block
inline constexpr std::uint8_t kCtrlD = 4;  // delete the line
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kCtrlG = 7;
inline constexpr std::uint8_t kCtrlR = 18;  // find and replace
inline constexpr std::uint8_t kCtrlS = 19;  // save, as F2
inline constexpr std::uint8_t kCtrlV = 22;  // paste the block
inline constexpr std::uint8_t kCtrlX = 24;  // cut the block
inline constexpr std::uint8_t kCtrlY = 25;
inline constexpr std::uint8_t kCtrlZ = 26;

enum class Command {
  kNone,
  kHelp,       // F1
  kSave,       // F2
  kLoad,       // F3
  kTemplate,   // F4
  kSaveAs,     // F5
  kFindNext,   // F6
  kOldScreen,  // F7
  kTools,      // F8
  kBuild,      // F9
  kQuit,       // F10
  kFind,       // Ctrl+F
  kGoToLine,   // Ctrl+G
  kReplace,    // Ctrl+R
};

// A place in the text: line (0-based) and column (1-based, in characters).
struct TextPlace {
  int line = 0, col = 1;
  auto operator<=>(const TextPlace&) const = default;
};

class Editor {
 public:
  LineStore& store() { return store_; }
  const LineStore& store() const { return store_; }

  int top_line() const { return top_line_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }  // 1-based
  int current_line() const { return top_line_ + cursor_row_; }

  int view_rows() const { return view_rows_; }
  // The view's height; the cursor stays inside it.
  void set_view_rows(int rows);
  // The view's width, and the columns scrolled off to its left: a line
  // longer than the view is shown from column left_column() + 1 on.
  int view_columns() const { return view_columns_; }
  void set_view_columns(int columns);
  int left_column() const { return left_column_; }

  // The text is edited as UTF-8 (true) or byte by byte as code page 437.
  bool utf8() const { return utf8_; }
  void set_utf8(bool utf8) { utf8_ = utf8; }

  // The marked block, from its first character to the one after its last;
  // false when nothing is marked.
  bool Selection(TextPlace* from, TextPlace* to) const;
  // Inside a bracketed paste: the text comes in at its end, so the view
  // need not be drawn for every byte of it.
  bool pasting() const { return pasting_; }
  // The lines Ctrl+C or Ctrl+X took, for Ctrl+V.
  const std::vector<std::string>& clipboard() const { return clipboard_; }

  // The text differs from the file it was loaded from or saved to.
  bool modified() const { return !saved_ || *saved_ != position_; }
  // false: the text now is what the file holds; true: the file does not
  // hold this text (received, recovered or new), whatever undo does.
  void set_modified(bool modified);

  // A new text: the store was filled from outside; no undo before it.
  void NewText();

  // A refusal or a notice that the user should see ("The text is full");
  // taken (and cleared) by the main loop after each key.
  std::string TakeMessage();

  // Acts on one key. Editing keys change the text and the cursor here;
  // the keys of the main loop come back as their command.
  Command HandleKey(Key key);

  // Cursor to the top of the text, as after a load.
  void CursorHome();

  // Places the view and the cursor, held within the text and the view.
  void MoveTo(int top_line, int cursor_row, int cursor_col);

  // Cursor to line `line` (0-based, held within the text) and column
  // `col`, scrolling only when the line is out of view.
  void GoTo(int line, int col);

  // Searches for `what` (letters in either case) after the cursor, then
  // from the top; on a hit the cursor goes to it. `wrapped` tells whether
  // the hit lies before the cursor.
  bool Find(const std::string& what, bool* wrapped);
  // The same, with a hit right at the cursor taken first.
  bool FindHere(const std::string& what, bool* wrapped);
  // Places where `what` stands in the text.
  int CountHits(const std::string& what) const;
  // Replaces the `what` that stands at the cursor (as Find left it) by
  // `with`; the cursor goes after it. False when it does not stand there or
  // the line would grow too long (the message says so).
  bool ReplaceHere(const std::string& what, const std::string& with);

  // Inserts `text` (lines broken by LF, CR LF or CR) at the cursor in place
  // of the block, as one step: a paste. False, changing nothing, when it
  // does not fit; the message says why.
  bool InsertText(const std::string& text);

  bool Undo();
  bool Redo();
  std::size_t undo_steps() const { return position_; }

 private:
  using Place = TextPlace;
  struct Edit {
    int first;
    std::vector<std::string> before, after;
    Place cursor_before, cursor_after;
    bool typing;  // a run of typed characters, grown by the next one
  };

  // The keys of HandleKey: cursor keys and Del; typed characters and the
  // control keys that edit or ask (a command for the environment).
  void MoveOrDelete(std::uint8_t scan);
  void Move(std::uint8_t scan);
  Command TypeKey(std::uint8_t ch);
  Command ControlKey(std::uint8_t ch);
  // A byte of a typed character: a character of several UTF-8 bytes is
  // inserted once it is whole.
  void TypeByte(std::uint8_t byte);
  void InsertChar(const std::string& c);
  // The typed or pasted character `c` (UTF-8) as the text holds it; false
  // when a code page 437 text cannot hold it.
  bool Encode(const std::string& c, std::string& out);
  void PasteKey(Key key);
  // Replaces the text from `from` to `to` by `lines` (at least one), the
  // cursor then at its end. False, with a message, when it does not fit.
  bool ReplaceRange(Place from, Place to, const std::vector<std::string>& lines, bool typing = false);
  std::vector<std::string> Extract(Place from, Place to) const;
  bool DeleteSelection();
  void CopySelection();
  void DeleteLine();
  int Width(int line) const;
  // Byte offset of column `col` (1-based) in line `line`.
  std::size_t Offset(int line, int col) const;
  bool FindFrom(const std::string& what, bool at_cursor, bool* wrapped);
  void Tab();
  void Backspace();
  void Delete();
  void Enter();
  void Down();
  void PageDown();
  // Ctrl+Left and Ctrl+Right: to the start of the word before or after,
  // across line ends.
  void WordLeft();
  void WordRight();
  std::vector<bool> Blanks(int line) const;
  // Replaces lines first .. first + count - 1 by `lines`, the cursor then at
  // `after`, and records the change.
  void Change(int first, int count, std::vector<std::string> lines, Place after, bool typing = false);
  void Apply(int first, std::size_t count, const std::vector<std::string>& lines);
  // Keeps the current line within the text and the cursor within the view.
  void Clamp();

  LineStore store_;
  int top_line_ = 0;
  int cursor_row_ = 0;
  int cursor_col_ = 1;
  int view_rows_ = kViewRows;
  int view_columns_ = kViewColumns;
  int left_column_ = 0;
  bool utf8_ = true;
  // The bytes of a character typed so far, while it is not whole.
  std::string typed_;
  // The other end of the block; none while nothing is marked.
  std::optional<Place> anchor_;
  std::vector<std::string> clipboard_;
  // Inside a bracketed paste: the text pasted so far.
  bool pasting_ = false;
  std::string pasted_;
  std::deque<Edit> history_;
  // Edits 0 .. position_ - 1 of the history are in the text.
  std::size_t position_ = 0;
  // The position whose text the file holds; none when no state does.
  std::optional<std::size_t> saved_ = 0;
  std::string message_;
};

}  // namespace ide

#endif
