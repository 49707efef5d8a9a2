/*
 * Finds host files for DOS-style paths and does checked file output, with errno values turned into
 * the program's I/O error codes. Functions that take a dos_path pass it through HostPath first,
 * while those that take a host_path use it as given. OpenFile, WriteAll, CloseFile and
 * ReplacingFile throw IoError, which ReportIoError prints and turns back into a number. A
 * ReplacingFile is written with any number of Write calls and then one Commit; without the Commit
 * its destructor deletes the temporary file and the target stays as it was.
 */
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace dos {
namespace {

// lstat does not follow links, so a link that points nowhere still counts as an existing name.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring case, or empty.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  // An empty `dir` means the first part of a relative path, which is looked up in the current
  // directory. A folder that cannot be opened counts as having no match.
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

// Corrects the path one part at a time, so each folder is searched under its real name. If the
// disk holds data/file.txt, "DATA\FILE.TXT" becomes "data" and then "data/file.txt". A part
// without a match keeps the caller's spelling, so a new file can be created under the name asked
// for.
std::string HostPath(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // An exact match wins over names that differ only in case.
  if (path.empty() || Exists(path)) return path;

  std::vector<std::string> parts;
  std::string result;
  std::size_t start = 0;
  if (path[0] == '/') {
    result = "/";
    start = 1;
  }
  bool missing = false;
  // The last part sets start to size + 1, which ends the loop; a trailing slash gives one more,
  // empty part first.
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
        // Nothing below a missing folder can be found, so the remaining parts are added without
        // searching.
        missing = true;
      }
    }
    result = candidate;
  }
  // The loop drops empty parts, and with them a trailing slash, which is put back here.
  if (!path.empty() && path.back() == '/' && result.back() != '/') result += '/';
  return result;
}

// Only the ASCII letters change, whatever the locale; bytes above 127 pass through.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Accepts both LF and CR LF endings. "a\r\n\r\nb\n" gives "a", "" and "b": empty lines inside the
// text are kept, but the final line break adds none.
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

// Links are followed, so a link to a readable regular file counts, while a folder does not.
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

// Compares whole seconds, and strictly: with a margin of 2 and an older time of 100, the newer one
// must be at least 103. If either file cannot be examined the answer is false.
bool ChangedAfter(std::string_view newer, std::string_view older, int margin_seconds) {
  struct stat a, b;
  if (::stat(HostPath(newer).c_str(), &a) != 0 || ::stat(HostPath(older).c_str(), &b) != 0) return false;
  return a.st_mtim.tv_sec > b.st_mtim.tv_sec + margin_seconds;
}

std::string ResolvedPath(const std::string& host_path) {
  // Given a null buffer, realpath allocates the result, which has to be freed here.
  char* resolved = ::realpath(host_path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string path(resolved);
  std::free(resolved);
  return path;
}

// Links are followed, so a link that points nowhere is kNone.
FileKind KindOf(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) != 0) return FileKind::kNone;
  if (S_ISREG(st.st_mode)) return FileKind::kRegular;
  return S_ISDIR(st.st_mode) ? FileKind::kFolder : FileKind::kOther;
}

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  // A path too long for the buffer also ends up as ".".
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

const char* IoErrorMessage(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kFileAccessDenied:
      return "file access denied";
    case kDiskReadError:
      return "disk read error";
    case kDiskWriteError:
      return "disk write error";
    case kFileNotOpen:
      return "file not open";
  }
  return "input/output error";
}

// `writing` only picks the fallback for errors not listed. ENOENT is reported as a missing file
// even when a folder is missing, so ReplacingFile makes that distinction itself.
int IoErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kFileAccessDenied;
  }
  return writing ? kDiskWriteError : kDiskReadError;
}

IoError::IoError(int c, const std::string& p) : std::runtime_error(IoErrorMessage(c)), code(c), path(p) {}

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

// Success may only mean that the data reached the stream's buffer; a later disk error shows up in
// CloseFile.
void WriteAll(std::FILE* file, const void* data, std::size_t size, const std::string& path) {
  if (size != 0 && std::fwrite(data, 1, size, file) != size) {
    throw IoError(IoErrorFromErrno(errno, true), path);
  }
}

void CloseFile(std::FILE* file, const std::string& path) {
  const bool flushed = std::fflush(file) == 0;
  // Saved because fclose may change errno. The stream is closed even after a failed flush, so the
  // caller must not use or close it again, even when this throws.
  const int err = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) throw IoError(IoErrorFromErrno(flushed ? errno : err, true), path);
}

// Follows links by hand so that a later rename replaces the file at the end of the chain and not
// the link itself.
std::string WriteTarget(const std::string& host_path) {
  std::string path = host_path;
  // A loop of links ends here and fails at the open, as the system's own
  // lookup would.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), link.data(), PATH_MAX);
    if (n <= 0) return path;
    const std::string to(link.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c.
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return path;
}

ReplacingFile::ReplacingFile(const std::string& host_path, std::size_t buffer_size)
    : shown_(host_path), target_(WriteTarget(host_path)), buffer_(buffer_size) {
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw IoError(kFileAccessDenied, shown_);
    exists_ = true;
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
  } else {
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  std::random_device random;
  int fd = -1;
  int err = EEXIST;
  // Only a name already taken is worth another try. O_EXCL makes open fail rather than reuse an
  // existing file. The name stays in the target's folder because rename cannot cross file systems.
  for (int attempt = 0; attempt < 100 && fd < 0 && err == EEXIST; ++attempt) {
    temporary_ = target_ + "." + std::to_string(random() % 1000000) + ".tmp";
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    err = errno;
  }
  if (fd < 0) {
    // Creating fails with "no such entry" only when the folder is missing.
    throw IoError(err == ENOENT ? kPathNotFound : IoErrorFromErrno(err, true), shown_);
  }
  file_ = ::fdopen(fd, "wb");
  // The destructor does not run when a constructor throws, so the descriptor and the temporary
  // file are cleaned up here.
  if (file_ == nullptr) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw IoError(kTooManyOpenFiles, shown_);
  }
  // The stream uses buffer_ until it is closed, so buffer_ must outlive it.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

ReplacingFile::~ReplacingFile() {
  if (committed_) return;
  if (file_ != nullptr) std::fclose(file_);
  ::unlink(temporary_.c_str());
}

void ReplacingFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr) throw IoError(kFileNotOpen, shown_);
  WriteAll(file_, data, size, shown_);
}

// Owner and mode are set while the descriptor is open, the owner first because changing it can
// clear set-user-ID bits. Closing comes before the rename, so a late write error leaves the old
// target in place.
void ReplacingFile::Commit() {
  if (file_ == nullptr) throw IoError(kFileNotOpen, shown_);
  // Keeping the old owner is a courtesy that only some users may do.
  if (exists_ && ::fchown(::fileno(file_), owner_, group_) != 0) errno = 0;
  if (::fchmod(::fileno(file_), mode_) != 0) errno = 0;
  std::FILE* f = file_;
  // CloseFile closes the stream even when it throws, so the destructor must no longer see it.
  file_ = nullptr;
  CloseFile(f, shown_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw IoError(IoErrorFromErrno(errno, true), shown_);
  committed_ = true;
}

// Keeps the first error found. A nonzero `code` is still returned after an output failure; only a
// zero is replaced by the I/O error code.
int CloseStandardOutput(int code) {
  int err = 0;
  if (std::fflush(stdout) != 0) {
    err = errno;
  } else if (std::ferror(stdout)) {
    // An earlier write failed and emptied the buffer; its errno is gone.
    err = EIO;
  }
  if (std::fclose(stdout) != 0 && err == 0) err = errno;
  if (err == 0) return code;
  const int failure = ReportIoError(IoError(IoErrorFromErrno(err, true), "standard output"));
  return code != 0 ? code : failure;
}

}  // namespace dos
