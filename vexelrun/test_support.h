// Helpers shared by the tests that run the built programs.
#ifndef VEXEL_VEXELRUN_TEST_SUPPORT_H
#define VEXEL_VEXELRUN_TEST_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vexelrun::testing {

// The kit and source folders: from the environment, else as built.
inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  if (v != nullptr && *v != 0) return v;
  return std::string(name) == "VEXEL_KIT_DIR" ? VEXEL_TEST_KIT_DIR : VEXEL_TEST_SOURCE_DIR;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vexelrun::testing

#endif
