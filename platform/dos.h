// DOS-style file services on the host.
//
// The kit's own code speaks DOS paths: backslash or slash as separator and
// names in any case. This unit is the one place that turns such a path into a
// host path. A component that is absent under its exact spelling is matched
// case-insensitively against the directory's entries, so "hello.pas" and
// "HELLO.PAS" name one file. A root taken from the environment may be a plain
// host path; it passes through unchanged.
#ifndef VEXEL_PLATFORM_DOS_H
#define VEXEL_PLATFORM_DOS_H

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Host path for a DOS path. Components that exist under another case are
// replaced by their on-disk spelling; components that do not exist at all
// (a file about to be created) keep the spelling given.
std::string HostPath(std::string_view dos_path);

// UpperCase: the text with every letter a to z in upper case, as DOS
// spells file names; other bytes (code page 437 letters among them) stay.
std::string UpperCase(std::string_view text);

// The lines of a text, each without its line end (LF or CR LF). A text that
// ends with a line end has no empty line after it.
std::vector<std::string> SplitLines(std::string_view text);

// True when the path names a regular file that can be opened for reading.
bool FileExists(std::string_view dos_path);
// True when anything (a file of any kind, readable or not, or a folder) is
// at the path.
bool PathExists(std::string_view dos_path);
// True when both files exist and `newer` was last changed more than
// `margin_seconds` after `older` (files written in one go, a checkout,
// differ by less).
bool ChangedAfter(std::string_view newer, std::string_view older, int margin_seconds);

// The host path with every symbolic link followed and "." and ".." taken
// out; empty when nothing is there.
std::string ResolvedPath(const std::string& host_path);

// What a host path names, symbolic links followed: anything but a regular
// file or a folder (a device, a FIFO, a socket) is kOther.
enum class FileKind { kNone, kRegular, kFolder, kOther };
FileKind KindOf(const std::string& host_path);

// The value of an environment variable, or empty when it is unset.
std::string GetEnv(const char* name);

// The current directory as a host path, without a trailing separator.
std::string CurrentDirectory();

// Numbered input/output errors, as a DOS program's run time reports them.
// The number is also the exit code of a program that stops on it.
enum IoErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kFileAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

// Message of a numbered input/output error ("disk write error").
const char* IoErrorMessage(int code);

// The numbered error that fits a host errno value, for an operation that
// read (`writing` false) or wrote.
int IoErrorFromErrno(int err, bool writing);

// An input/output failure that the program does not handle itself. Only a
// program's main catches it, reports it with ReportIoError and ends with
// its number.
struct IoError : std::runtime_error {
  IoError(int code, const std::string& path);
  int code;
  std::string path;
};

// Writes "I/O error <n>: <message>" (and the file, when known) to stderr and
// returns the number, for use as the exit code.
int ReportIoError(const IoError& error);

// Opens a DOS path with fopen modes; throws IoError on failure.
std::FILE* OpenFile(std::string_view dos_path, const char* mode);

// Writes the whole buffer or throws IoError(kDiskWriteError).
void WriteAll(std::FILE* file, const void* data, std::size_t size, const std::string& path);

// Flushes and closes, throwing IoError when buffered data could not be
// written (a full disk shows here).
void CloseFile(std::FILE* file, const std::string& path);

// A file written in place of another, or created anew. The bytes go to a
// temporary file beside the target ("<target>.<digits>.tmp"), and Commit
// renames it over the target only once every byte is written, so a failed
// run (a full disk, an error in the input) leaves an earlier file whole.
// A target that is a symbolic link is written through it: the file it leads
// to is replaced and the link stays. Only regular files are replaced: a
// target that is a folder, device, FIFO or socket is refused before
// anything is written, since renaming over it would put a plain file in
// its place (or, for a FIFO opened to look at it, wait for ever).
class ReplacingFile {
 public:
  // `host_path` is a host path. Throws IoError: kFileAccessDenied for a
  // target that is not a regular file, kPathNotFound for a missing folder.
  explicit ReplacingFile(const std::string& host_path, std::size_t buffer_size = BUFSIZ);
  // Removes the temporary file unless committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The path that Commit replaces: the link's target for a link.
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }

  // Throws IoError(kDiskWriteError, ...) when the bytes cannot be written.
  void Write(const void* data, std::size_t size);
  // Closes the temporary file and renames it over the target; a replaced
  // file's permissions (and owner, where allowed) carry over.
  void Commit();

 private:
  std::string shown_;  // the path as the caller named it, for messages
  std::string target_;
  std::string temporary_;
  std::vector<char> buffer_;  // outlives file_
  std::FILE* file_ = nullptr;
  bool exists_ = false;
  unsigned mode_ = 0;
  unsigned owner_ = 0;
  unsigned group_ = 0;
  bool committed_ = false;
};

// The file a host path names for writing: a symbolic link (or a chain of
// them) is followed to where its bytes live, also when that file does not
// exist yet.
std::string WriteTarget(const std::string& host_path);

// The last step of every program: flushes and closes standard output. Text
// that never reached its file (a full disk, /dev/full) must not end in exit
// code 0, so a failure is reported as "I/O error 101: disk write error
// (standard output)" and its number returned. An earlier failure's `code`
// stands, since it names the first thing that went wrong; the report is
// written all the same.
int CloseStandardOutput(int code);

}  // namespace dos

#endif
