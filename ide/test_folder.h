// Files for the environment's tests: a folder of their own under /tmp,
// removed with everything in it at the end, and the current folder for the
// test's duration when asked.
#ifndef VEXEL_IDE_TEST_FOLDER_H
#define VEXEL_IDE_TEST_FOLDER_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace ide {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class TestFolder {
 public:
  // Makes the folder with `subfolders` in it; a non-empty `enter` (one of
  // them) becomes the current folder until the end.
  explicit TestFolder(std::initializer_list<const char*> subfolders = {}, const std::string& enter = {}) {
    char tmpl[] = "/tmp/vexel_ide_XXXXXX";
    if (::mkdtemp(tmpl) == nullptr || ::getcwd(old_, sizeof old_) == nullptr) std::abort();
    path_ = tmpl;
    for (const char* sub : subfolders) ::mkdir((path_ + "/" + sub).c_str(), 0755);
    entered_ = !enter.empty();
    if (entered_ && ::chdir((path_ + "/" + enter).c_str()) != 0) std::abort();
  }
  ~TestFolder() {
    if (entered_ && ::chdir(old_) != 0) std::abort();
    ::chmod(path_.c_str(), 0755);
    std::system(("rm -rf '" + path_ + "'").c_str());
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  char old_[4096];
  bool entered_ = false;
};

}  // namespace ide

#endif
