// Helpers shared by the tests that run the built programs: where the source
// tree and the assembled kit are, and reading a file whole.
#ifndef VEXEL_TESTS_TEST_SUPPORT_H
#define VEXEL_TESTS_TEST_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vexel_test {

// A folder from the environment when it names one, else the folder compiled
// in by the build (every test binary gets both).
inline std::string FolderFrom(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != 0 ? value : built;
}

inline std::string SourceDir() { return FolderFrom("VEXEL_SOURCE_DIR", VEXEL_TEST_SOURCE_DIR); }
inline std::string KitDir() { return FolderFrom("VEXEL_KIT_DIR", VEXEL_TEST_KIT_DIR); }

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vexel_test

#endif
