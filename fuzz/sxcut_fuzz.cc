// sxcut on a list file and the pictures it names. The input is the list
// file, then up to eight pictures, separated by NUL bytes; the pictures are
// named so that plain names and patterns in the list can reach them. The
// run is the program's own: one argument, messages to a console on a pipe.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "sxcut/sxcut.h"

namespace {

const char* const kPictureNames[] = {"A.SX", "b.sx", "LOGO1.SX", "logo2.sx", "PIC", "DATA.BIN", "OUT.DAT", "NOTES.TXT"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static crt::Console console(sink, false);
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
  return 0;
}
