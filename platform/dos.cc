#include "platform/dos.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace dos {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring case, or empty.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      // Several spellings can exist on a case-sensitive disk; the smallest
      // name is taken so that the choice does not depend on directory order.
      if (found.empty() || found > e->d_name) found = e->d_name;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string HostPath(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || Exists(path)) return path;

  std::vector<std::string> parts;
  std::string result;
  std::size_t start = 0;
  if (path[0] == '/') {
    result = "/";
    start = 1;
  }
  bool missing = false;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    std::string candidate = result.empty() ? part : (result.back() == '/' ? result + part : result + "/" + part);
    if (!missing && part != "." && part != ".." && !Exists(candidate)) {
      std::string other = FindIgnoringCase(result, part);
      if (!other.empty()) {
        candidate = result.empty() ? other : (result.back() == '/' ? result + other : result + "/" + other);
      } else {
        missing = true;
      }
    }
    result = candidate;
  }
  if (!path.empty() && path.back() == '/' && result.back() != '/') result += '/';
  return result;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool FileExists(std::string_view dos_path) {
  const std::string host = HostPath(dos_path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(host.c_str(), R_OK) == 0;
}

bool PathExists(std::string_view dos_path) {
  struct stat st;
  return ::stat(HostPath(dos_path).c_str(), &st) == 0;
}

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

const char* IoErrorMessage(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kFileAccessDenied: return "file access denied";
    case kDiskReadError: return "disk read error";
    case kDiskWriteError: return "disk write error";
    case kFileNotOpen: return "file not open";
  }
  return "input/output error";
}

int IoErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kFileAccessDenied;
  }
  return writing ? kDiskWriteError : kDiskReadError;
}

IoError::IoError(int c, const std::string& p)
    : std::runtime_error(IoErrorMessage(c)), code(c), path(p) {}

int ReportIoError(const IoError& error) {
  std::fprintf(stderr, "I/O error %d: %s", error.code, IoErrorMessage(error.code));
  if (!error.path.empty()) std::fprintf(stderr, " (%s)", error.path.c_str());
  std::fprintf(stderr, "\n");
  return error.code;
}

std::FILE* OpenFile(std::string_view dos_path, const char* mode) {
  const std::string host = HostPath(dos_path);
  std::FILE* file = std::fopen(host.c_str(), mode);
  if (file == nullptr) {
    const bool writing = mode[0] == 'w' || mode[0] == 'a';
    throw IoError(IoErrorFromErrno(errno, writing), host);
  }
  return file;
}

void WriteAll(std::FILE* file, const void* data, std::size_t size, const std::string& path) {
  if (size != 0 && std::fwrite(data, 1, size, file) != size) {
    throw IoError(IoErrorFromErrno(errno, true), path);
  }
}

void CloseFile(std::FILE* file, const std::string& path) {
  const bool flushed = std::fflush(file) == 0;
  const int err = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) throw IoError(IoErrorFromErrno(flushed ? errno : err, true), path);
}

}  // namespace dos
