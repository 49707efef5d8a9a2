// The editor's text: a fixed store of lines.
//
// The store has room for kMaxLines lines of at most kLineLength bytes;
// the text is lines 0 to last_line(). Every line past the text is empty, so
// a line that leaves the text never shows up again. Every index is checked:
// a line outside the store reads as empty and cannot be written.
#ifndef VEXEL_IDE_LINE_STORE_H
#define VEXEL_IDE_LINE_STORE_H

#include <string>
#include <string_view>
#include <vector>

namespace ide {

inline constexpr int kMaxLines = 4001;
// Bytes a stored line holds. Far more than a screen shows: a line is never
// cut to the view, and a file with longer lines is not opened.
inline constexpr int kLineLength = 4096;
// Tab stops are every this many columns (1, 9, 17, ...), for Tab and for
// the Tabs of a loaded file.
inline constexpr int kTabWidth = 8;

class LineStore {
 public:
  // AllocLines: every line empty, the text one empty line.
  LineStore();

  int last_line() const { return last_line_; }
  bool full() const { return last_line_ == kMaxLines - 1; }

  // Line `index`; empty outside the store.
  const std::string& Line(int index) const;

  // Replaces line `index` of the text (0 to last_line()), cut to
  // kLineLength. Returns false, changing nothing, outside the text.
  bool SetLine(int index, std::string_view text);

  // Inserts a line before `index` (last_line() + 1 appends): later lines move
  // down by one. Returns false, changing nothing, when the store is full or
  // the index lies outside 0 to last_line() + 1.
  bool InsertLine(int index, std::string_view text);

  // Removes line `index` of the text: later lines move up and the freed last
  // slot is emptied. The text keeps at least one line: removing the only
  // line empties it. Returns false outside the text.
  bool DeleteLine(int index);

  // Empties every line; the text becomes one empty line.
  void Clear();

  // Replaces the text by `lines` (at most kMaxLines are taken, each cut to
  // kLineLength); no lines at all give one empty line.
  void Assign(const std::vector<std::string>& lines);

 private:
  std::vector<std::string> lines_;
  int last_line_ = 0;
};

}  // namespace ide

#endif
