// vlinker: links an object file of a68k into the program file the
// calculator runs.
//
//   vlinker [-v] [--target 92|92plus|v200] [--library] -o NAME.92p NAME.o
//
// The TI-92 kernel's program file, or a stand-alone program of the TI-92
// Plus or the Voyage 200 with the kit's run time linked in, in the
// single-variable file that goes over the link: its name is the output's
// base name. Every reference the file cannot hold is an error naming its
// symbol; on an error no program file is left.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/process.h"
#include "toolchain/linker.h"
#include "toolchain/object_file.h"
#include "toolchain/tool.h"

namespace {

const char kUsage[] =
    "usage: vlinker [-v] [--target 92|92plus|v200] [--library] -o <name>.92p <name>.o\n"
    "  Links <name>.o (from a68k) into the TI-92 kernel's program file <name>.92p;\n"
    "  the calculator's variable takes the file's base name (at most 8 characters).\n"
    "  -o <file>       the program file to write (-vo <file>: -v and -o at once)\n"
    "  -v              say what went into it\n"
    "  --target 92     the calculator: the TI-92 with the kernel (the default)\n"
    "  --target 92plus a stand-alone program of the TI-92 Plus (<name>.9xz), the\n"
    "                  kit's run time and libraries linked in; run it by its name\n"
    "  --target v200   the same for the Voyage 200 (<name>.v2z)\n"
    "  --library       a kernel library file of the kit (EXE DLL): its numbered\n"
    "                  routines and _library, its name\n"
    "  Ends with 0 when the program file was written, 1 on an error.\n";

struct Arguments {
  std::string object, output;
  bool verbose = false;
  toolchain::LinkOptions link;
};

// False with the reason written when the command line is wrong.
bool ReadArguments(int argc, char** argv, Arguments& a) {
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if ((arg == "-o" || arg == "-vo" || arg == "-ov") && i + 1 < argc) {
      a.verbose = a.verbose || arg != "-o";
      a.output = argv[++i];
    } else if (arg == "-v") {
      a.verbose = true;
    } else if (arg == "--library") {
      a.link.library = true;
    } else if (arg == "--target" && i + 1 < argc) {
      const std::string target = argv[++i];
      if (!toolchain::TargetFromOption(target, a.link.target)) {
        std::fprintf(stderr, "vlinker: unknown target %s (known: 92, 92plus, v200)\n", target.c_str());
        return false;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "vlinker: unknown option %s\n%s", arg.c_str(), kUsage);
      return false;
    } else if (a.object.empty()) {
      a.object = arg;
    } else {
      std::fprintf(stderr, "vlinker: one object file only (%s, then %s)\n", a.object.c_str(), arg.c_str());
      return false;
    }
  }
  if (a.object.empty() || a.output.empty()) {
    std::fprintf(stderr, "vlinker: %s\n%s", a.object.empty() ? "no object file" : "no program file (-o)", kUsage);
    return false;
  }
  return true;
}

// The sections of a stand-alone program, as the kit's libraries gather them.
const char kSections[] =
    "SECTIONS {\n"
    "  .text : { *(.text .text.*) *(.rodata .rodata.*) }\n"
    "  .data : { *(.data .data.*) }\n"
    "  .bss : { *(.bss .bss.*) *(COMMON) }\n"
    "  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame) }\n"
    "}\n";

// The program's object with the run time of stand-alone programs before
// it, as one object; false with the reason written.
bool WithRunTime(const Arguments& a, toolchain::ObjectFile& object) {
  const std::string run_time = toolchain::KitRoot() + "/BIN/standalone.rt";
  if (!std::filesystem::exists(run_time)) {
    std::fprintf(stderr, "vlinker: the run time of stand-alone programs (%s) is missing from the kit\n",
                 run_time.c_str());
    return false;
  }
  toolchain::ScratchFolder work;
  const std::string script = work.File("sections.ld"), output = work.File("program.o");
  toolchain::WriteWholeFile(script, kSections);
  process::RunOutcome ld =
      process::Run("m68k-linux-gnu-ld", {"-r", "-d", "-T", script, run_time, dos::HostPath(a.object), "-o", output});
  if (!ld.started) {
    std::fprintf(stderr, "vlinker: m68k-linux-gnu-ld could not be run: %s\n", ld.error.c_str());
    return false;
  }
  if (ld.code != 0) {
    std::fprintf(stderr, "vlinker: %s does not link with the run time:\n%s", a.object.c_str(), ld.output.c_str());
    return false;
  }
  try {
    object = toolchain::ReadObject(toolchain::ReadWholeFile(output));
  } catch (const toolchain::ObjectError& e) {
    std::fprintf(stderr, "vlinker: the linked object cannot be read: %s\n", e.what());
    return false;
  }
  return true;
}

int LinkFile(Arguments& a) {
  std::string error;
  a.link.name = toolchain::VariableName(a.output, error);
  if (a.link.name.empty()) {
    std::fprintf(stderr, "vlinker: %s: %s\n", a.output.c_str(), error.c_str());
    return 1;
  }
  if (!dos::FileExists(a.object)) {
    std::fprintf(stderr, "vlinker: %s: file not found\n", a.object.c_str());
    return 1;
  }
  toolchain::ObjectFile object;
  try {
    object = toolchain::ReadObject(toolchain::ReadWholeFile(dos::HostPath(a.object)));
  } catch (const toolchain::ObjectError& e) {
    std::fprintf(stderr, "vlinker: %s: %s\n", a.object.c_str(), e.what());
    return 1;
  }
  if (toolchain::IsStandAlone(a.link.target) && !WithRunTime(a, object)) return 1;
  const toolchain::LinkResult result = toolchain::Link(object, a.link);
  for (const std::string& message : result.errors) std::fprintf(stderr, "vlinker: %s\n", message.c_str());
  if (!result.errors.empty()) return 1;
  if (!toolchain::WriteOutput("vlinker", a.output, result.file)) return 1;
  if (a.verbose && toolchain::IsStandAlone(a.link.target)) {
    const toolchain::KernelFile& k = result.kernel;
    std::printf("%s: stand-alone program %s for the %s, %zu bytes: code %zu, BSS %u, %zu relocations\n",
                a.output.c_str(), a.link.name.c_str(), toolchain::CalculatorName(a.link.target), result.file.size(),
                k.code.size(), k.bss_size, k.relocations.size());
  } else if (a.verbose) {
    const toolchain::KernelFile& k = result.kernel;
    size_t imports = 0;
    for (const auto& library : k.libraries) imports += library.imports.size();
    std::printf("%s: %s %s, %zu bytes: code %zu, BSS %u, %zu relocations, %zu imports from %zu libraries\n",
                a.output.c_str(), k.library ? "library" : "program", a.link.name.c_str(), result.file.size(),
                k.code.size(), k.bss_size, k.relocations.size() + k.bss_references.size(), imports, k.libraries.size());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = toolchain::AnswerHelpOrVersion("vlinker", kUsage, argc, argv); code >= 0) return code;
  Arguments a;
  if (!ReadArguments(argc, argv, a)) return 1;
  std::error_code ignored;
  const int code = LinkFile(a);
  // A program file of an earlier link would pass for this one's.
  if (code != 0) std::filesystem::remove(dos::HostPath(a.output), ignored);
  return code;
}
