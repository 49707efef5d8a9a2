/*
 * Carries a text between a disk file and the line store, byte for byte except for Tabs and line
 * ends. LoadText gets the whole file in memory, splits it and hands the lines to the store as its
 * last change, along with what a later save needs to know: line end, encoding, stamp and write
 * permission. SaveText joins the lines again and passes them to ReplaceFile, which does the disk
 * work. Names come in as DOS names and are turned into host paths here, and system errors go out
 * as DOS error numbers.
 */
#include "ide/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "ide/editor_text.h"
#include "platform/dos.h"

namespace ide {
namespace {

// The bytes of a regular file, or the numbered error.
int ReadWholeFile(const std::string& host, std::string& bytes) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return dos::IoErrorFromErrno(errno, false);
  struct stat st;
  // open() accepts a folder for reading, so the kind of file is checked afterwards, on the
  // descriptor itself, which stays the same file even if the name is moved meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? dos::kFileAccessDenied : dos::kDiskReadError;
  }
  bytes.clear();
  char buffer[1 << 16];
  for (;;) {
    // A read may give fewer bytes than asked for; only 0 means the end of the file.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The number is taken before close(), which may change errno.
      const int error = dos::IoErrorFromErrno(errno, false);
      ::close(fd);
      return error;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 0;
}

// Where the bytes of `host` really live: a symbolic link is followed, so a
// save replaces the file it points at and keeps the link.
std::string SaveTarget(const std::string& host) {
  struct stat st;
  if (::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(host.c_str(), resolved) != nullptr) return resolved;
  }
  return host;
}

// The numbered error of a failed save; a missing folder is "path not found".
int WriteError(int err) {
  // A save creates its file, so "not found" can only concern the folder on the way to it.
  const int error = dos::IoErrorFromErrno(err, true);
  return error == dos::kFileNotFound ? dos::kPathNotFound : error;
}

// A write may take only part of the data, so it goes on from where the last one stopped. On false,
// errno still belongs to the failed write, and ReplaceFile reads it right away.
bool WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

LoadResult LoadText(std::string_view dos_name, LineStore& store) {
  LoadResult result;
  std::string bytes;
  result.error = ReadWholeFile(dos::HostPath(dos_name), bytes);
  if (result.error != 0) return result;

  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::size_t end = bytes.size();
  bool crlf = false, lf = false;
  // A break at the very end starts no further line: "a\r\nbc\r\n" gives two lines, as does
  // "a\r\nbc". An empty file never enters the loop.
  while (start < end) {
    std::size_t stop = bytes.find('\n', start);
    if (stop == std::string::npos) stop = end;
    std::size_t len = stop - start;
    if (stop < end) {
      if (len > 0 && bytes[start + len - 1] == '\r') {
        --len;
        crlf = true;
      } else {
        lf = true;
      }
    } else if (len > 0 && bytes[start + len - 1] == '\r') {
      --len;  // a last line that ends in a lone CR
    }
    // Tested only when another line is waiting, so a file of exactly kMaxLines lines is not
    // reported as cut.
    if (lines.size() == kMaxLines) {
      result.too_many_lines = true;
      break;
    }
    std::string line(bytes, start, len);
    // Tabs are expanded before the length test, because the expanded line is what the store has to
    // hold.
    if (line.find('\t') != std::string::npos) {
      line = ExpandTabs(line, kTabWidth);
      ++result.tab_lines;
    }
    // The length is in bytes, so a UTF-8 line reaches the limit with fewer characters. Returning
    // here leaves the store as it was.
    if (line.size() > kLineLength) {
      result.long_line = static_cast<int>(lines.size()) + 1;
      return result;
    }
    lines.push_back(std::move(line));
    start = stop + 1;
  }
  // A single CR LF is enough to choose kCrLf for a mixed file.
  result.line_end = lf && !crlf ? LineEnd::kLf : LineEnd::kCrLf;
  result.utf8 = IsUtf8(bytes);
  store.Assign(lines);
  result.stamp = StampOf(dos_name);
  result.read_only = ReadOnly(dos_name);
  result.ok = true;
  return result;
}

std::string ExpandTabs(std::string_view line, int width) {
  // Stops are counted in characters: in UTF-8 the bytes that go on a
  // character take no column.
  const bool utf8 = IsUtf8(line);
  std::string out;
  std::size_t column = 0;
  for (char c : line) {
    if (c == '\t') {
      // With stops every 8 columns, a Tab at column 2 gives 6 blanks and one at column 8 gives a
      // full 8. `width` must be above 0, as it divides.
      const std::size_t blanks = width - column % width;
      out.append(blanks, ' ');
      column += blanks;
    } else {
      out += c;
      if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
  }
  return out;
}

bool ReadOnly(std::string_view dos_name) {
  const std::string host = dos::HostPath(dos_name);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return false;
  // access() alone would let the superuser write a file of mode 0444, so the permission bits are
  // tested too.
  return (st.st_mode & 0222) == 0 || ::access(host.c_str(), W_OK) != 0;
}

FileStamp StampOf(std::string_view dos_name) {
  FileStamp stamp;
  struct stat st;
  // stat follows a link, so the stamp is that of the file holding the bytes, which is also the one
  // a save replaces.
  if (::stat(dos::HostPath(dos_name).c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

// The last line gets a break too, so a store of one empty line is saved as a lone line end and not
// as an empty file.
std::string SavedBytes(const LineStore& store, LineEnd end) {
  const char* const brk = end == LineEnd::kLf ? "\n" : "\r\n";
  std::string bytes;
  for (int i = 0; i <= store.last_line(); ++i) {
    bytes += store.Line(i);
    bytes += brk;
  }
  return bytes;
}

SaveResult ReplaceFile(std::string_view dos_name, const void* data, std::size_t size) {
  SaveResult result;
  const std::string target = SaveTarget(dos::HostPath(dos_name));
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a folder cannot be replaced by renaming; it is no text file.
    result.error = dos::kFileAccessDenied;
    return result;
  }

  const std::size_t slash = target.rfind('/');
  // The temporary file lies in the target's own folder, because a rename cannot cross file
  // systems.
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "." + base + ".XXXXXX";
  // mkstemp writes the chosen letters over the X's, so it needs a buffer of its own that may be
  // changed: "/x/p.pas" starts from "/x/.p.pas.XXXXXX".
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    result.error = WriteError(errno);
    return result;
  }
  temp = name.data();

  // mkstemp creates the file for its owner alone, so the mode must be set: the old file's, or for
  // a new one what the umask leaves, 0666 with 022 giving 0644.
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool written = WriteFully(fd, static_cast<const char*>(data), size);
  // Kept now, since the calls below overwrite errno.
  int err = errno;
  // Keeping the old owner and permissions is a courtesy: a file system
  // without them still gets the text.
  if (written && exists && ::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
  // The mode comes after the owner, because a change of owner may clear the set-user-ID and
  // set-group-ID bits.
  if (written && ::fchmod(fd, mode) != 0) errno = 0;
  // EINVAL and EROFS mean that this kind of file cannot be synchronized, not that data was lost.
  if (written && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    written = false;
    err = errno;
  }
  // Some file systems report a failed write only at close. An earlier error is kept, as it is the
  // cause.
  if (::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written && ::rename(temp.c_str(), target.c_str()) != 0) {
    written = false;
    err = errno;
  }
  if (written) {
    // The rename itself is on disk only once the folder is.
    const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
      ::fsync(dir_fd);
      ::close(dir_fd);
    }
  }
  if (!written) {
    ::unlink(temp.c_str());
    result.error = WriteError(err);
    return result;
  }
  result.ok = true;
  return result;
}

SaveResult SaveText(std::string_view dos_name, const LineStore& store, LineEnd end) {
  const std::string bytes = SavedBytes(store, end);
  SaveResult result = ReplaceFile(dos_name, bytes.data(), bytes.size());
  // Taken after the rename, which gave the name another inode; a stamp from before would look like
  // another program's change.
  if (result.ok) result.stamp = StampOf(dos_name);
  return result;
}

std::string IoErrorText(int error) { return "Error " + std::to_string(error) + ": " + dos::IoErrorMessage(error); }

}  // namespace ide
