// The standard calculator files other tools open: a single variable
// (`.92t` a text, `.92p` a program ...) or a group of them (`.92g`).
//
// Numbers little-endian:
//   0   8  "**TI92**"
//   8   2  01h 00h
//  10   8  the default folder, padded with zeros
//  18  40  a comment, padded with zeros
//  58   2  the number of entries
//  60      16 bytes an entry: the offset of its data (4), the name (8),
//          the type (1), attributes (1), and for a folder entry (type
//          1Fh, in a group) the number of variables that follow in it (2)
//          then the file's size (4) and A5h 5Ah
//  then per variable: 4 zero bytes, the variable's bytes, and the low 16
//  bits of the sum of the variable's bytes.
#ifndef VEXEL_LINK_TIFILE_H
#define VEXEL_LINK_TIFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "link/transfer.h"

namespace calclink {

constexpr char kDefaultFolder[] = "main";
constexpr uint8_t kProgramType = 0x12;
constexpr uint8_t kFolderType = 0x1F;

// The extension (".92t") of a single file of a variable of `type`; empty
// for a type that has none (it goes into a group).
std::string TiFileExtension(uint8_t type);

// The folder and the name of a variable named as the calculator sends it
// ("main\hello"); the default folder when it has none.
void SplitName(const std::string& full, std::string* folder, std::string* name);

// The file's bytes for one variable, or a group of several; `error` is set
// when a name does not fit (8 characters a name or folder).
bool TiFileBytes(const std::vector<CalcVariable>& vars, std::vector<uint8_t>* bytes, std::string* error);

struct TiFile {
  bool ok = false;
  std::string error;
  // Named "folder\name".
  std::vector<CalcVariable> vars;
};

// Reads a single or group file; checks its layout and every checksum.
TiFile ReadTiFile(const std::vector<uint8_t>& bytes, const std::string& name);
TiFile ReadTiFile(const std::string& path);

// A text variable's bytes from lines: size word (big-endian), cursor
// word, each line after its line-type byte (a space), lines ended by 13,
// then 0 and the text tag E0h.
std::vector<uint8_t> TextVariableBytes(const std::vector<std::string>& lines);

// The lines of a text variable's bytes, each without its line-type byte;
// false with the reason when they are no text, a line is longer than
// `max_columns` or there are more than `max_lines`.
bool TextVariableLines(const std::vector<uint8_t>& bytes, std::size_t max_lines, std::size_t max_columns,
                       std::vector<std::string>* lines, std::string* error);

}  // namespace calclink

#endif
