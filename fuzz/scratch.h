// Helpers for targets whose component works on files: a private scratch
// folder that becomes the current directory, inputs cut into several files
// at NUL bytes, and a console whose messages go nowhere.
#ifndef VEXEL_FUZZ_SCRATCH_H
#define VEXEL_FUZZ_SCRATCH_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace fuzz {

// A console on a pipe to nowhere, as a program's messages are when its
// output is not a terminal.
inline crt::Console& QuietConsole() {
  static crt::Console console(std::fopen("/dev/null", "w"), false);
  return console;
}

// Made once per process under the temporary folder and entered, so that
// relative names the input chooses land in it; Clear empties it between
// inputs. The folder is removed when the process ends normally.
class Scratch {
 public:
  static Scratch& Get() {
    static Scratch scratch;
    return scratch;
  }
  const std::string& path() const { return path_; }

  void Clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }

 private:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path_;
};

// The input's parts between NUL bytes; there is always at least one.
inline std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  return parts;
}

// True when a name the input chose could lead out of the scratch folder.
inline bool LeavesScratch(std::string_view name) {
  return name.find("..") != std::string_view::npos || (!name.empty() && (name.front() == '/' || name.front() == '\\'));
}

// The same for every line of a text that names files one a line; blanks
// before a name do not hide a leading separator.
inline bool AnyLineLeavesScratch(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (LeavesScratch(line)) return true;
    start = end + 1;
  }
  return false;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace fuzz

#endif
