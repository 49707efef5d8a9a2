#include "sxcut/sxcut.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/dos.h"
#include "platform/dos_find.h"
#include "platform/version.h"

namespace sxcut {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlockSize = 64 * 1024;
// Bodies are often small; a larger output buffer saves a write per picture.
constexpr std::size_t kOutputBufferSize = 256 * 1024;

// What a non-regular output is, for the refusal.
const char* KindOf(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::character:
    case fs::file_type::block:
      return "a device";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// For a file that does not exist yet: do the two names lead to one place?
// DOS names ignore case.
bool SamePlace(const std::string& a, const std::string& b) {
  std::error_code ec;
  const std::string na = fs::absolute(a, ec).lexically_normal().string();
  const std::string nb = fs::absolute(b, ec).lexically_normal().string();
  if (na.size() != nb.size()) return false;
  for (std::size_t i = 0; i < na.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(na[i])) != std::tolower(static_cast<unsigned char>(nb[i]))) {
      return false;
    }
  }
  return true;
}

std::string BaseName(const std::string& host_path) {
  const std::size_t slash = host_path.find_last_of('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// Reads one line without its line end (LF or CR LF) and without trailing
// blanks, which DOS names cannot end in but edited lists often do. False at
// the end.
bool ReadLine(std::FILE* file, const std::string& path, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
  if (std::ferror(file)) throw dos::IoError(dos::kDiskReadError, path);
  if (c == EOF && line.empty()) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return true;
}

bool BeginsWithHeader(const std::string& host_path) {
  File file(std::fopen(host_path.c_str(), "rb"));
  char magic[2];
  return file && std::fread(magic, 1, 2, file.get()) == 2 && magic[0] == 'S' && magic[1] == 'X';
}

// One run: the files it must never read as pictures, the output and the
// state of the console line.
class Cutter {
 public:
  explicit Cutter(crt::Console& console) : console_(console) {}

  int Run(const std::string& list_name);
  // Ends an open "Processing" line.
  void EndLine();

 private:
  int CheckOutputName(const std::string& name);
  int ProcessLine(const std::string& line);
  int ProcessPicture(const std::string& name, const std::string& host_path);
  // A message on a line of its own, ending an open "Processing" line first.
  void Report(const std::string& text);
  bool IsOutput(const dos::FileId& id) const;
  bool IsOutputOrList(const dos::FileId& id) const;

  crt::Console& console_;
  std::unique_ptr<dos::ReplacingFile> output_;
  dos::FileId temporary_id_;
  std::string output_host_;
  std::string list_host_;
  std::optional<dos::FileId> list_id_;
  std::optional<dos::FileId> output_id_;  // none while no such file existed
  bool progress_open_ = false;
  std::vector<char> block_ = std::vector<char>(kBlockSize);
};

void Cutter::EndLine() {
  if (progress_open_) console_.Write("\n");
  progress_open_ = false;
}

void Cutter::Report(const std::string& text) {
  EndLine();
  console_.WriteLn(text);
}

bool Cutter::IsOutput(const dos::FileId& id) const { return id == temporary_id_ || id == output_id_; }

bool Cutter::IsOutputOrList(const dos::FileId& id) const { return IsOutput(id) || id == list_id_; }

int Cutter::CheckOutputName(const std::string& name) {
  if (name.empty()) {
    Report("Line 1 of the list must name the output file");
    return kOutputRefused;
  }
  output_host_ = dos::HostPath(name);
  output_id_ = dos::IdentifyFile(output_host_);
  // Replacing a device by a file, or waiting on a FIFO for ever, is no way
  // to write the bodies; only regular files are written (through a link).
  std::error_code ec;
  const fs::file_status status = fs::status(output_host_, ec);
  if (output_id_ && !fs::is_regular_file(status) && !fs::is_directory(status)) {
    Report("Output file " + name + " is " + KindOf(status) + ": sxcut writes only to regular files");
    return kOutputRefused;
  }
  if (output_id_ && output_id_ == list_id_) {
    Report("Output file " + name + " is the list file");
    return kOutputRefused;
  }
  // A list without its output line would otherwise empty its first picture.
  if (output_id_ && BeginsWithHeader(output_host_)) {
    Report("Output file " + name + " is a Shadix file: line 1 of the list must name the output");
    return kOutputRefused;
  }
  return kFinished;
}

int Cutter::Run(const std::string& list_name) {
  list_host_ = dos::HostPath(list_name);
  File list(dos::FileExists(list_name) ? std::fopen(list_host_.c_str(), "rb") : nullptr);
  if (!list) {
    console_.WriteLn("File not found");
    return kListNotFound;
  }
  list_id_ = dos::IdentifyFile(list_host_);

  std::string line;
  ReadLine(list.get(), list_host_, line);
  if (const int code = CheckOutputName(line); code != kFinished) return code;
  output_ = std::make_unique<dos::ReplacingFile>(output_host_, kOutputBufferSize);
  temporary_id_ = dos::IdentifyFile(output_->temporary()).value_or(dos::FileId{});

  while (ReadLine(list.get(), list_host_, line)) {
    if (line == "END") break;
    if (const int code = ProcessLine(line); code != kFinished) return code;
  }
  output_->Commit();
  console_.Write("\n");
  console_.WriteLn("Program finished");
  return kFinished;
}

int Cutter::ProcessLine(const std::string& line) {
  // A blank line names nothing; reporting it as missing would only confuse.
  if (line.empty()) return kFinished;

  if (dos::HasWildcards(line)) {
    bool any = false;
    for (const dos::SearchRec& found : dos::FindFiles(line)) {
      if (!found.regular) continue;  // ".", "..", folders, devices
      // "*.*" beside the output would otherwise read it, or the list, as a
      // picture; an output that begins with "SX" would grow until the disk
      // is full.
      if (IsOutputOrList(found.id)) continue;
      any = true;
      if (const int code = ProcessPicture(found.name, found.host_path); code != kFinished) return code;
    }
    if (!any) Report("Skipped, not found: " + line);
    return kFinished;
  }

  const std::string host = dos::HostPath(line);
  const std::optional<dos::FileId> id = dos::IdentifyFile(host);
  if (id ? IsOutput(*id) : !output_id_ && SamePlace(host, output_host_)) {
    Report("The list names the output file " + line + " as a picture");
    return kOutputListed;
  }
  if (!id) {
    Report("Skipped, not found: " + line);
    return kFinished;
  }
  std::error_code ec;
  if (!fs::is_regular_file(host, ec)) {
    Report("Skipped, not a file: " + line);
    return kFinished;
  }
  return ProcessPicture(BaseName(host), host);
}

int Cutter::ProcessPicture(const std::string& name, const std::string& host_path) {
  console_.Write("\rProcessing " + name + "       ");
  progress_open_ = true;
  if (console_.terminal()) console_.Flush();

  File picture(std::fopen(host_path.c_str(), "rb"));
  if (!picture) {
    Report("Skipped, cannot be opened: " + name);
    return kFinished;
  }
  // The header comes in with the first block, so a small picture takes one
  // read; the FILE's own buffer would only add a copy.
  std::setvbuf(picture.get(), nullptr, _IONBF, 0);
  std::size_t got = std::fread(block_.data(), 1, block_.size(), picture.get());
  if (got < kHeaderSize) throw dos::IoError(dos::kDiskReadError, host_path);
  if (block_[0] != 'S' || block_[1] != 'X') {
    // Right behind the "Processing" text, as the message always stood.
    console_.WriteLn("No Shadix file");
    progress_open_ = false;
    return kNoShadixFile;
  }
  output_->Write(block_.data() + kHeaderSize, got - kHeaderSize);
  // A short read has met the end already; asking again costs a call.
  while (!std::feof(picture.get()) && !std::ferror(picture.get())) {
    got = std::fread(block_.data(), 1, block_.size(), picture.get());
    output_->Write(block_.data(), got);
  }
  if (std::ferror(picture.get())) throw dos::IoError(dos::kDiskReadError, host_path);
  return kFinished;
}

}  // namespace

int CutHeaders(const std::vector<std::string>& args, crt::Console& console) {
  if (args.size() == 1 && args[0] == "--version") {
    console.Write(kit::VersionText("sxcut"));
    return kFinished;
  }
  console.WriteLn("Shadixheadercutter");
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    console.WriteLn("Calling: SXCUT Listfile");
    console.WriteLn("  Line 1 of the list file names the output file; every further line a");
    console.WriteLn("  picture (or a DOS wildcard pattern); a line END ends the list. The");
    console.WriteLn("  pictures' bodies, without their 9-byte headers, go into the output.");
    console.WriteLn("  sxcut --help shows this text, sxcut --version the kit's version.");
    console.WriteLn();
    return kFinished;
  }
  if (args.size() == 1 && args[0].size() > 1 && args[0][0] == '-') {
    console.WriteLn("Unknown option " + args[0] + " (sxcut --help shows how to call it)");
    return kUsage;
  }
  if (args.size() != 1) {
    console.WriteLn("Calling: SXCUT Listfile");
    console.WriteLn();
    return kUsage;
  }
  Cutter cutter(console);
  try {
    return cutter.Run(args[0]);
  } catch (const dos::IoError&) {
    // The report goes to the error stream and should not trail a
    // "Processing" text.
    cutter.EndLine();
    throw;
  }
}

}  // namespace sxcut
