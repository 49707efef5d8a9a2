// Directory search with DOS wildcards, as FindFirst/FindNext offer it.
//
// A pattern is a DOS path whose last part may hold wildcards; the part before
// it names the directory to search ("pics\*.sx", "..\art\logo?.sx"). Names
// and patterns are both split at their last "." into a base and an extension,
// and each half is matched on its own:
//   - `*` stands for any run of characters, the empty run included, and
//     never reaches across the dot. Characters after it must match the end of
//     that half ("*1.sx" finds "pic1.sx"; DOS itself ignored them).
//   - `?` stands for one character, or for none at the end of a half, so
//     "pic?.sx" finds both "pic.sx" and "pic1.sx".
//   - Letters match ignoring ASCII case.
// A pattern without a dot therefore finds only names without an extension,
// and "*.*" finds every name, those without an extension included.
//
// The host returns entries in no useful order, so the result is sorted by
// name: byte order of the upper-cased names, the exact spelling breaking ties.
#ifndef VEXEL_PLATFORM_DOS_FIND_H
#define VEXEL_PLATFORM_DOS_FIND_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What a file is on disk, whatever name reached it: two names with equal
// ids lead to one file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The id of the file a host path leads to (through links), if it exists.
std::optional<FileId> IdentifyFile(const std::string& host_path);

// One entry that a search found.
struct SearchRec {
  std::string name;       // as spelled on disk, without the directory
  std::string host_path;  // to open it with
  bool regular = false;   // a plain file (a link to one counts), not a
                          // directory, device or dangling link
  bool directory = false;
  std::uint64_t size = 0;  // in bytes; 0 for anything but a regular file
  FileId id;               // zero when the entry could not be examined
};

// True when `name` (one path component) matches the wildcard `pattern`.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// True when the last part of a DOS path holds "*" or "?".
bool HasWildcards(std::string_view dos_path);

// Every entry of the pattern's directory whose name matches its last part,
// "." and ".." included, sorted as described above. Empty when the directory
// cannot be read.
std::vector<SearchRec> FindFiles(std::string_view dos_pattern);

}  // namespace dos

#endif
