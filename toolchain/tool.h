// What a68k and vlinker share as programs: the kit's folders, files read
// and written whole, a scratch folder.
#ifndef VEXEL_TOOLCHAIN_TOOL_H
#define VEXEL_TOOLCHAIN_TOOL_H

#include <string>
#include <string_view>

namespace toolchain {

// --help or --version among the arguments: the usage or the kit's version
// on standard output, and the exit code to end with; -1 when neither is
// asked for.
int AnswerHelpOrVersion(const char* tool, const char* usage, int argc, char** argv);

// The kit root: the folder above the one that holds the running program.
std::string KitRoot();

// The bytes of a host file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& host_path);
// Throws dos::IoError when the file cannot be written whole.
void WriteWholeFile(const std::string& host_path, std::string_view bytes);

// Writes `bytes` to the DOS path `path` in place of what was there, all or
// nothing; on failure says why, as `tool`, and returns false.
bool WriteOutput(const char* tool, const std::string& path, std::string_view bytes);

// A folder of its own under TMPDIR (or /tmp), removed with what it holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace toolchain

#endif
