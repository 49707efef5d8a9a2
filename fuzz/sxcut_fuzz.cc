// sxcut on a list file and the pictures it names. The input is the list
// file, then up to eight pictures, separated by NUL bytes; the pictures are
// named so that plain names and patterns in the list can reach them. The
// run is the program's own: one argument, messages to a console on a pipe.
// Whatever the list, no temporary output may be left behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "sxcut/sxcut.h"

namespace {

const char* const kPictureNames[] = {"A.SX", "b.sx", "LOGO1.SX", "logo2.sx", "PIC", "DATA.BIN", "OUT.DAT", "NOTES.TXT"};

// A name as TempOutput makes it: "<output>.<digits>.tmp".
bool IsTemporaryOutput(const std::string& name) {
  if (name.size() < 6 || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  std::size_t at = name.size() - 4;
  const std::size_t digits_end = at;
  while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
  return at < digits_end && at > 1 && name[at - 1] == '.';
}

// Any temporary output left in the scratch folder or below it.
bool LeftoverTemporary(const std::string& root) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (IsTemporaryOutput(it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  crt::Console& console = fuzz::QuietConsole();
  const fuzz::Scratch& scratch = fuzz::Scratch::Get();

  const std::vector<std::string> parts = fuzz::SplitAtNul(data, size);
  // Names in the list are the program's to open and write; none may lead
  // out of the scratch folder.
  if (fuzz::AnyLineLeavesScratch(parts[0])) return 0;
  scratch.Clear();
  fuzz::WriteFile("LIST.TXT", parts[0]);
  for (std::size_t i = 1; i < parts.size() && i <= std::size(kPictureNames); ++i) {
    fuzz::WriteFile(kPictureNames[i - 1], parts[i]);
  }
  try {
    (void)sxcut::CutHeaders({"list.txt"}, console);
  } catch (const dos::IoError&) {
    // The program reports these and ends with their number.
  }
  // A list that names such a file itself would be a false alarm.
  if (parts[0].find(".tmp") == std::string::npos && parts[0].find(".TMP") == std::string::npos &&
      LeftoverTemporary(scratch.path())) {
    std::abort();
  }
  return 0;
}
