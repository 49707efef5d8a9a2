/*
 * Gives the command-line tools their shared plumbing: the answer to help and version requests,
 * whole-file reading and writing, and a scratch folder that lives as long as its object.
 */
#include "toolchain/tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/process.h"
#include "platform/version.h"

namespace toolchain {

int AnswerHelpOrVersion(const char* tool, const char* usage, int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
    } else if (arg == "--version") {
      std::fputs(kit::VersionText(tool).c_str(), stdout);
    } else {
      continue;
    }
    // Output is buffered, so a full disk may show only at the flush; that turns the exit code into
    // 1.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  return -1;
}

std::string KitRoot() {
  const std::string bin = process::ProgramFolder();
  const size_t slash = bin.rfind('/');
  // "/kit/BIN" gives "/kit"; "/BIN" needs its own case, since substr would leave an empty path.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : bin.substr(0, slash);
}

std::string ReadWholeFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& host_path, std::string_view bytes) {
  std::FILE* f = dos::OpenFile(host_path, "wb");
  dos::WriteAll(f, bytes.data(), bytes.size(), host_path);
  dos::CloseFile(f, host_path);
}

bool WriteOutput(const char* tool, const std::string& path, std::string_view bytes) {
  try {
    dos::ReplacingFile file(dos::HostPath(path));
    file.Write(bytes.data(), bytes.size());
    file.Commit();
    return true;
  } catch (const dos::IoError& e) {
    std::fprintf(stderr, "%s: %s cannot be written: %s\n", tool, path.c_str(), dos::IoErrorMessage(e.code));
    return false;
  }
}

ScratchFolder::ScratchFolder() {
  std::string root = dos::GetEnv("TMPDIR");
  if (root.empty()) root = "/tmp";
  // mkdtemp overwrites the six X's in this buffer, so pattern holds the real folder name
  // afterwards.
  std::string pattern = root + "/vexel-tool.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw dos::IoError(dos::IoErrorFromErrno(errno, true), root);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code, remove_all reports file system errors without throwing; an exception
  // leaving a destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace toolchain
