// Loading and saving the edited text.
//
// A load reads the whole file before it touches the store, so a file that
// cannot be read leaves the text as it was. A save writes a temporary file
// beside the target and renames it over the target only once every byte is
// on disk, so a failing save leaves the previous file whole.
#ifndef VEXEL_IDE_TEXT_FILE_H
#define VEXEL_IDE_TEXT_FILE_H

#include <string>
#include <string_view>

#include "ide/line_store.h"

namespace ide {

struct LoadResult {
  bool ok = false;
  // Numbered input/output error when !ok (2: file not found, ...).
  int error = 0;
  // Lines that were longer than a stored line holds, and so were cut.
  int long_lines = 0;
  // The file held more lines than the store; the rest was left out.
  bool too_many_lines = false;
  bool cut() const { return long_lines > 0 || too_many_lines; }
};

// Reads the text file `dos_name` into `store`, replacing its text only when
// the file could be read. Lines end with CR LF or LF; a ^Z ends the text.
LoadResult LoadText(std::string_view dos_name, LineStore& store);

struct SaveResult {
  bool ok = false;
  int error = 0;  // numbered input/output error when !ok
};

// Writes lines 0 to last_line(), each followed by CR LF.
SaveResult SaveText(std::string_view dos_name, const LineStore& store);

// Writes `size` bytes to `dos_name` the safe way (temporary file, then
// rename). Shared by every file the environment replaces.
SaveResult ReplaceFile(std::string_view dos_name, const void* data, std::size_t size);

// The text of the store as it is saved.
std::string SavedBytes(const LineStore& store);

// "Error 101: disk write error" for a numbered input/output error.
std::string IoErrorText(int error);

}  // namespace ide

#endif
