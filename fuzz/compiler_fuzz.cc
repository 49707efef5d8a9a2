// The compiler on a whole source file, as "vexelpas PROG" runs it in the
// kit's WORK folder with VEXELPAS naming a small kit root. The input is cut
// at NUL bytes into:
//   0  PROG.PAS
//   1  include\MYLIB.FPS, a library definition file ("uses mylib")
//   2  MACROS\MACS.FPM, a macro file ("import macs;")
//   3  SPRITES\SPR.LIB, a sprite library ("sprites = 'spr'")
//   4  the options: each 'l', 'f' or 'c' gives -lines, -nfast or -ncomm
// The root also holds fixed definition files of paslib, ffp68343 and
// tios, written once.
//
// Stopping at the first error is checked, not just survived: a run ends
// with 0 and a finished program, or with a known error number (or one of
// the driver's refusals or an input/output error). A finished program must
// also assemble as far as names go: every label it jumps to, procedure it
// calls and hidden constant it uses is defined, and no name is defined twice.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/driver.h"
#include "fuzz/scratch.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

namespace fs = std::filesystem;

const char kPaslib[] =
    "; paslib for the fuzz kit\n"
    "WaitKey\nresult:d0,word\n_END\n"
    "#PAS_VERSION\n_END\n"
    "PrintStr\narg:stack,string\n_END\n"
    "PrintInt\narg:stack,word\narg: d1 , longint\n_END\n"
    "Printf\narg:stack,string\narg:stack,whitespaces\n_END\n"
    "exception_code\nvariable:exception_code,word\n_END\n";
const char kFfp[] =
    "Sqrt\narg:d7,real\nresult:d7,real\n_END\n"
    "Sin\narg:stack,real\nresult:d0,real\n_END\n";
const char kTios[] =
    "ClrScr\n_END\n"
    "DrawStr\narg:stack,word\narg:stack,word\narg:stack,string\narg:stack,word\n_END\n"
    "ScreenPtr\nresult:a0,pointer\n_END\n"
    "#LCD_MEM\n_END\n"
    "Keys\nvariable:a0,byte\n_END\n";

// Where the parts of an input go, relative to the scratch folder.
const char* const kPartFiles[] = {"KIT/include/MYLIB.FPS", "KIT/MACROS/MACS.FPM", "KIT/SPRITES/SPR.LIB"};

void MakeKit(const std::string& root) {
  for (const char* dir : {"/KIT/include", "/KIT/MACROS", "/KIT/SPRITES", "/WORK"}) fs::create_directories(root + dir);
  fuzz::WriteFile(root + "/KIT/include/PASLIB.FPS", kPaslib);
  fuzz::WriteFile(root + "/KIT/include/FFP68343.FPS", kFfp);
  fuzz::WriteFile(root + "/KIT/include/TIOS.FPS", kTios);
  ::setenv("VEXELPAS", (root + "/KIT").c_str(), 1);
  if (::chdir((root + "/WORK").c_str()) != 0) std::abort();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool FinishedProgram(const std::string& text) {
  return text.size() >= 6 && text.compare(text.size() - 6, 6, " END\r\n") == 0;
}

// Names the compiler makes up itself: jump labels and hidden string
// constants.
constexpr std::string_view kMadeNames[] = {"__label_", "_apv_"};

bool IsNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Every made-up name that an instruction uses is defined in column 1 (a
// label with ":", a constant's data line without), and no label is
// defined twice.
bool MadeNamesHold(const std::string& text) {
  std::set<std::string> defined, used;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] != ' ') {
      // Names may hold any character the source gave them but a blank.
      const std::size_t end = line.find_first_of(" \t:");
      if (!defined.insert(line.substr(0, end)).second) return false;
      continue;
    }
    for (std::string_view made : kMadeNames) {
      for (std::size_t at = line.find(made); at != std::string::npos; at = line.find(made, at + 1)) {
        if (at > 0 && IsNameChar(line[at - 1])) continue;  // "__label_" holds "_label_"
        std::size_t end = at;
        while (end < line.size() && IsNameChar(line[end])) ++end;
        used.insert(line.substr(at, end - at));
      }
    }
    // A call of an own procedure: "  bsr _<name>", the name as declared;
    // "__" names are the run-time library's ("__pascal_mod").
    if (line.compare(0, 7, "  bsr _") == 0 && line.compare(6, 2, "__") != 0) used.insert(line.substr(6));
  }
  for (const std::string& name : used) {
    if (!defined.count(name)) return false;
  }
  return true;
}

// Assembly parts are copied as written, their labels and names are the
// author's own; so are such names written anywhere by hand.
bool WritesOwnAssembly(const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
    std::string lower = parts[i];
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.find("asm") != std::string::npos) return true;
    for (std::string_view made : kMadeNames) {
      if (lower.find(made) != std::string::npos) return true;
    }
  }
  return false;
}

bool KnownEnd(int code) {
  if (code >= 1 && code <= vexelpas::kLastError) return vexelpas::ErrorMessage(code)[0] != '\0';
  switch (code) {
    case vexelpas::kExitFileNotFound:
    case vexelpas::kExitExtensionGiven:
    case dos::kDiskReadError:
    case dos::kDiskWriteError:
    case dos::kFileNotOpen:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  crt::Console& console = fuzz::QuietConsole();
  const fuzz::Scratch& scratch = fuzz::Scratch::Get();
  static const bool kit_made = (MakeKit(scratch.path()), true);
  (void)kit_made;

  const std::vector<std::string> parts = fuzz::SplitAtNul(data, size);
  std::error_code ec;
  for (const char* file : kPartFiles) fs::remove(scratch.path() + "/" + file, ec);
  fs::remove("PROG.ASM", ec);
  fs::remove("prog.asm", ec);
  fuzz::WriteFile("PROG.PAS", parts[0]);
  for (std::size_t i = 1; i < parts.size() && i <= std::size(kPartFiles); ++i) {
    fuzz::WriteFile(scratch.path() + "/" + kPartFiles[i - 1], parts[i]);
  }
  std::vector<std::string> args = {"prog"};
  if (parts.size() > 4) {
    if (parts[4].find('l') != std::string::npos) args.push_back("-lines");
    if (parts[4].find('f') != std::string::npos) args.push_back("-nfast");
    if (parts[4].find('c') != std::string::npos) args.push_back("-ncomm");
  }

  const int code = vexelpas::RunVexelpas(args, console);
  if (!KnownEnd(code) && code != 0) std::abort();
  if (code != 0) return 0;
  const std::string output = ReadAll(dos::HostPath("prog.asm"));
  if (!FinishedProgram(output)) std::abort();
  if (!WritesOwnAssembly(parts) && !MadeNamesHold(output)) std::abort();
  return 0;
}
