// Loading and saving the edited text.
//
// A load reads the whole file before it touches the store, so a file that
// cannot be read leaves the text as it was. A save writes a temporary file
// beside the target and renames it over the target only once every byte is
// on disk, so a failing save leaves the previous file whole.
#ifndef VEXEL_IDE_TEXT_FILE_H
#define VEXEL_IDE_TEXT_FILE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "ide/line_store.h"

namespace ide {

// What a file on disk was when it was last read or written, to see whether
// another program changed it since.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t seconds = 0, nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(std::string_view dos_name);

// How the lines of a file end.
enum class LineEnd { kCrLf, kLf };

struct LoadResult {
  bool ok = false;
  // Numbered input/output error when !ok (2: file not found, ...).
  int error = 0;
  // The first line (1-based) longer than a stored line holds; the file is
  // then not loaded (ok false, error 0), since saving it would cut it.
  int long_line = 0;
  // The file held more lines than the store; the rest was left out.
  bool too_many_lines = false;
  // Lines whose Tabs became blanks up to the next tab stop.
  int tab_lines = 0;
  // Every line break of the file was a lone LF (CR LF, or no break at all,
  // gives kCrLf).
  LineEnd line_end = LineEnd::kCrLf;
  // The file is valid UTF-8 (plain ASCII is): edited a character a
  // column. Otherwise its bytes are code page 437 characters.
  bool utf8 = true;
  // The user may not write the file (or nobody may: no write permission at
  // all, which even the superuser is held to here).
  bool read_only = false;
  FileStamp stamp;
  bool cut() const { return too_many_lines; }
};

// Reads the text file `dos_name` into `store`, replacing its text only when
// the file could be read and every line fits. Lines end with CR LF or LF. Every byte is text:
// a ^Z (the old end-of-file mark) and anything after it are kept, so a save
// gives back all that was loaded.
LoadResult LoadText(std::string_view dos_name, LineStore& store);

struct SaveResult {
  bool ok = false;
  int error = 0;    // numbered input/output error when !ok
  FileStamp stamp;  // of the file written
};

// Writes lines 0 to last_line(), each followed by the line end.
SaveResult SaveText(std::string_view dos_name, const LineStore& store, LineEnd end = LineEnd::kCrLf);

// Writes `size` bytes to `dos_name` the safe way (temporary file, then
// rename). Shared by every file the environment replaces.
SaveResult ReplaceFile(std::string_view dos_name, const void* data, std::size_t size);

// Whether the user may not write `dos_name` (see LoadResult::read_only);
// false for a file that does not exist.
bool ReadOnly(std::string_view dos_name);

// The text of the store as it is saved.
std::string SavedBytes(const LineStore& store, LineEnd end = LineEnd::kCrLf);

// Blanks in place of Tabs, up to the next stop of every `width` columns.
std::string ExpandTabs(std::string_view line, int width);

// "Error 101: disk write error" for a numbered input/output error.
std::string IoErrorText(int error);

}  // namespace ide

#endif
