// Helpers shared by the tests: where the source tree and the assembled kit
// are, a scratch folder of the test's own, and reading and writing a file
// whole.
#ifndef VEXEL_TESTS_TEST_SUPPORT_H
#define VEXEL_TESTS_TEST_SUPPORT_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vexel_test {

// A folder from the environment when it names one, else the folder compiled
// in by the build (every test binary gets both).
inline std::string FolderFrom(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != 0 ? value : built;
}

#ifdef VEXEL_TEST_SOURCE_DIR
inline std::string SourceDir() { return FolderFrom("VEXEL_SOURCE_DIR", VEXEL_TEST_SOURCE_DIR); }
inline std::string KitDir() { return FolderFrom("VEXEL_KIT_DIR", VEXEL_TEST_KIT_DIR); }
#endif

// The file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// vexelrun's report of the variables in its output: the lines after the
// last heading ("--- vexelrun report of p.asm: 2 variables ---"), which
// must be as many as it says; "(no report)" otherwise. What the program
// printed comes before it and is never taken for the report.
// Where that heading starts in `output`, or npos when the report is not
// there whole.
inline size_t VexelrunReportHeading(std::string_view output) {
  const std::string_view start = "--- vexelrun report of ";
  size_t at = output.rfind(start);
  while (at != std::string_view::npos && at != 0 && output[at - 1] != '\n') at = output.rfind(start, at - 1);
  if (at == std::string_view::npos) return at;
  const size_t end = output.find('\n', at);
  if (end == std::string_view::npos) return end;
  const std::string_view heading = output.substr(at, end - at);
  const size_t colon = heading.rfind(": ");
  const long count = colon == std::string_view::npos ? -1 : std::atol(std::string(heading.substr(colon + 2)).c_str());
  const std::string_view rest = output.substr(end + 1);
  long lines = 0;
  for (char c : rest) lines += c == '\n';
  if (count < 0 || lines != count || (!rest.empty() && rest.back() != '\n')) return std::string_view::npos;
  return at;
}

inline std::string VexelrunReport(std::string_view output) {
  const size_t at = VexelrunReportHeading(output);
  return at == std::string_view::npos ? "(no report)" : std::string(output.substr(output.find('\n', at) + 1));
}

// The output with the heading taken out, once the report after it was
// found whole: what the program printed, then its variables.
inline std::string WithoutReportHeading(std::string_view output) {
  const size_t at = VexelrunReportHeading(output);
  if (at == std::string_view::npos) return "(no report)\n" + std::string(output);
  return std::string(output.substr(0, at)) + std::string(output.substr(output.find('\n', at) + 1));
}

// Writes `bytes` as the whole file, creating or truncating it.
inline void WriteText(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the temporary folder, removed with everything in it
// when the object ends. Its name is unique, so tests of several builds
// (or worktrees) running at once never share one.
class ScratchFolder {
 public:
  // Makes the folder with `subfolders` (paths relative to it) inside.
  explicit ScratchFolder(std::initializer_list<const char*> subfolders = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexel_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (const char* sub : subfolders) std::filesystem::create_directories(path_ / sub);
  }
  ~ScratchFolder() {
    // Tests take permissions away to provoke failures; give them back first
    // so that nothing is left behind.
    Unlock(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  static void Unlock(const std::filesystem::path& folder) {
    ::chmod(folder.c_str(), 0755);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) Unlock(it->path());
    }
  }

  std::filesystem::path path_;
};

// `folder` is the current folder while the object lives; the one before
// comes back at its end.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace vexel_test

#endif
