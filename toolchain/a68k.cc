// a68k: assembles a program as vexelpas writes it into the object file that
// vlinker links.
//
//   a68k [-o NAME.o] NAME.asm
//
// The dialect goes through the same translation as vexelrun's runs and then
// through the GNU assembler (m68k-linux-gnu-as -m68000 --mri). Messages name
// the program's own files and lines; on any error no object file is left.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/process.h"
#include "toolchain/object_file.h"
#include "toolchain/tool.h"
#include "vexelrun/assembler_messages.h"
#include "vexelrun/translate.h"

namespace {

// The text serves both the help answer in main and the errors about options and a missing source,
// so it has to match the argument loop there.
const char kUsage[] =
    "usage: a68k [-o <file.o>] <name>.asm\n"
    "  Assembles <name>.asm (68000 assembly as vexelpas writes it) into <name>.o\n"
    "  beside it, for vlinker. Include files are looked for beside the source,\n"
    "  in $VEXELPAS/include and in the kit's include folder.\n"
    "  -o <file.o>   write the object file there instead\n"
    "  Ends with 0 when the object file was written, 1 on an error (no object\n"
    "  file is left then).\n";

// The "label(PC)" operands that cannot reach their label. The GNU assembler
// assembles a forward one at 32 to 64 KB without a word.
std::string FarPcReferences(const vexelrun::Translation& t, const toolchain::ObjectFile& object) {
  // Each reference names a marker symbol and a target symbol, and their values in the assembled
  // object give the real distance. Code of fewer than 32768 bytes is too short to hold a distance
  // out of range, so it skips the check. Each reference that fails adds one line in the file:line:
  // form that WithPascalLines reads; an empty result means that none failed.
  std::string messages;
  if (object.code.size() < 32768) return messages;
  for (const vexelrun::PcReference& r : t.pc_references) {
    const toolchain::ObjectSymbol* from = object.Find(r.marker);
    const toolchain::ObjectSymbol* to = object.Find(r.target);
    if (from == nullptr || to == nullptr || to->place != toolchain::Place::kCode) continue;
    // The distance counts from two bytes past the marker. With the marker at 0, a target at 32769
    // is 32767 away and passes, while one at 32770 is 32768 away and is reported.
    const long distance = static_cast<long>(to->value) - static_cast<long>(from->value + 2);
    if (distance >= -32768 && distance <= 32767) continue;
    messages += r.place.file + ":" + std::to_string(r.place.line) + ": " + vexelrun::ProgramName(r.target) +
                "(PC) is " + std::to_string(distance < 0 ? -distance : distance) + " bytes away; (PC) reaches 32767\n";
  }
  return messages;
}

// The Pascal line that each line of the assembly comes from, where the
// compiler marked it ("; Line number    12", vexelpas -lines); 0 before
// the first mark.
std::vector<int> PascalLines(std::string_view text) {
  // Entry i of the result belongs to assembly line i + 1. A marked line already has its own
  // number, so "; Line number    12" followed by one instruction gives 12, 12. A newline at the
  // very end adds no entry.
  static constexpr std::string_view kMark = "; Line number";
  std::vector<int> lines;
  int current = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, kMark.size()) == kMark) {
      const std::string digits(line.substr(kMark.size()));
      const int number = std::atoi(digits.c_str());
      // atoi skips the blanks before the digits and gives 0 for text that is no number; such a
      // mark leaves the last Pascal line in force.
      if (number > 0) current = number;
    }
    lines.push_back(current);
    at = end + 1;
  }
  return lines;
}

// Messages that name a line of `source` get the Pascal line it came from.
std::string WithPascalLines(const std::string& messages, const std::string& source, const std::vector<int>& pascal) {
  std::string out;
  size_t at = 0;
  while (at < messages.size()) {
    size_t end = messages.find('\n', at);
    if (end == std::string::npos) end = messages.size();
    std::string line = messages.substr(at, end - at);
    if (line.compare(0, source.size() + 1, source + ":") == 0) {
      const int number = std::atoi(line.c_str() + source.size() + 1);
      if (number >= 1 && static_cast<size_t>(number) <= pascal.size() && pascal[number - 1] > 0) {
        line += " (Pascal line " + std::to_string(pascal[number - 1]) + ")";
      }
    }
    out += line;
    // The newline goes back only where there was one, because the caller with a single message
    // adds its own.
    if (end < messages.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

// Returns the exit code for main. The work is done in a scratch folder, and object_path is written
// only after the translation, the assembler and the (PC) check have passed.
int Assemble(const std::string& source, const std::string& object_path) {
  if (!dos::FileExists(source)) {
    std::fprintf(stderr, "a68k: %s: file not found\n", source.c_str());
    return 1;
  }
  vexelrun::TranslateOptions options;
  options.for_calculator = true;
  const std::string root = dos::GetEnv("VEXELPAS");
  if (!root.empty()) options.include_dirs.push_back(dos::HostPath(root) + "/include");
  options.include_dirs.push_back(toolchain::KitRoot() + "/include");
  vexelrun::Translation t;
  const std::string text = toolchain::ReadWholeFile(dos::HostPath(source));
  // The marks are read from the text before translation, because the messages count the lines of
  // the source file.
  const std::vector<int> pascal = PascalLines(text);
  try {
    t = vexelrun::TranslateProgram(text, source, options);
  } catch (const vexelrun::TranslateError& e) {
    const std::string message = e.place.file + ":" + std::to_string(e.place.line) + ": " + e.what();
    std::fprintf(stderr, "a68k: %s\n", WithPascalLines(message, source, pascal).c_str());
    return 1;
  }
  // These lines go after the translated text, so no earlier line changes its number. They start
  // with a blank because MRI syntax reads a name in the first column as a label.
  if (t.in_bss) t.text += " TEXT\n";
  t.text += " END\n";
  toolchain::ScratchFolder work;
  const std::string input = work.File("program.s"), output = work.File("program.o");
  toolchain::WriteWholeFile(input, t.text);
  // A bare file name has an empty parent path; "." then stands in for it, so that -I still has a
  // folder.
  std::string folder = std::filesystem::path(dos::HostPath(source)).parent_path().string();
  process::RunOutcome as =
      process::Run("m68k-linux-gnu-as", {"-m68000", "--mri", "-I", folder.empty() ? "." : folder, "-o", output, input});
  if (!as.started) {
    std::fprintf(stderr, "a68k: m68k-linux-gnu-as could not be run: %s\n", as.error.c_str());
    return 1;
  }
  if (as.code != 0) {
    std::fprintf(stderr, "a68k: %s does not assemble:\n%s", source.c_str(),
                 WithPascalLines(vexelrun::AssemblerMessages(as.output, t), source, pascal).c_str());
    return 1;
  }
  const std::string bytes = toolchain::ReadWholeFile(output);
  try {
    const std::string far = FarPcReferences(t, toolchain::ReadObject(bytes));
    if (!far.empty()) {
      std::fprintf(stderr, "a68k: %s does not assemble:\n%s", source.c_str(),
                   WithPascalLines(far, source, pascal).c_str());
      return 1;
    }
  } catch (const toolchain::ObjectError& e) {
    std::fprintf(stderr, "a68k: the assembler's object file cannot be read: %s\n", e.what());
    return 1;
  }
  return toolchain::WriteOutput("a68k", object_path, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = toolchain::AnswerHelpOrVersion("a68k", kUsage, argc, argv); code >= 0) return code;
  std::string source, object;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    // A "-o" at the very end has no value to take and falls through to the unknown option error.
    // Of several -o options the last one wins.
    if (arg == "-o" && i + 1 < argc) {
      object = argv[++i];
    } else if (arg.size() > 2 && arg.compare(0, 2, "-o") == 0) {
      object = arg.substr(2);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "a68k: unknown option %s\n%s", arg.c_str(), kUsage);
      return 1;
    } else if (source.empty()) {
      source = arg;
    } else {
      std::fprintf(stderr, "a68k: one source file only (%s, then %s)\n", source.c_str(), arg.c_str());
      return 1;
    }
  }
  if (source.empty()) {
    std::fprintf(stderr, "a68k: no source file\n%s", kUsage);
    return 1;
  }
  if (object.empty()) {
    // A dot starts an extension only after the last slash or backslash: "a/prog.asm" gives
    // "a/prog.o", but "kit.v2/prog" keeps its dot and gives "kit.v2/prog.o".
    const size_t dot = source.find_last_of('.');
    const size_t slash = source.find_last_of("/\\");
    object =
        (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? source : source.substr(0, dot)) +
        ".o";
  }
  // An old object file would pass for this source's: it goes first.
  std::error_code ignored;
  std::filesystem::remove(dos::HostPath(object), ignored);
  try {
    return Assemble(source, object);
  } catch (const dos::IoError& e) {
    dos::ReportIoError(e);
    return 1;
  }
}
