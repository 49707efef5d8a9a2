#include "vexelrun/program_file_run.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "toolchain/kernel_file.h"
#include "toolchain/libraries.h"
#include "toolchain/linker.h"
#include "toolchain/object_file.h"
#include "vexelrun/build_step.h"
#include "vexelrun/contain.h"
#include "vexelrun/kernel_run.h"
#include "vexelrun/pascal_type.h"
#include "vexelrun/run_and_report.h"
#include "vexelrun/run_ending.h"
#include "vexelrun/runtime/services.h"
#include "vexelrun/translate.h"

namespace vexelrun {

namespace {

// Where the simulated system puts a stand-alone program's variable (its
// size word; the program starts after it).
constexpr uint32_t kStandAloneBase = 0x20000;

// The labels of the program file's own assembly, when NAME.asm is beside it
// and links into this very file: for the variables and the try sections.
// False otherwise (with a word on `err` when the assembly is another).
bool ProgramLabels(const RunOptions& options, BuildLimits& limits, const WorkFolder& work, const std::string& base,
                   const toolchain::SingleVariable& program, Translation& t, toolchain::ObjectFile& object,
                   std::FILE* err) {
  const std::string asm_path = base + ".asm";
  if (!dos::FileExists(asm_path)) return false;
  auto differs = [&] {
    std::fprintf(err, "vexelrun: %s.92p was not linked from %s as it stands: its variables are not shown\n",
                 base.c_str(), asm_path.c_str());
    return false;
  };
  TranslateOptions translate_options;
  const std::string root = dos::GetEnv("VEXELPAS");
  if (!root.empty()) translate_options.include_dirs.push_back(dos::HostPath(root) + "/include");
  translate_options.include_dirs.push_back(options.kit_dir + "/include");
  translate_options.deadline = limits.deadline;
  translate_options.for_calculator = true;
  try {
    t = TranslateProgram(ReadFile(dos::HostPath(asm_path)), asm_path, translate_options);
  } catch (const TranslateError&) {
    return differs();
  }
  t.text += t.in_bss ? " TEXT\n END\n" : " END\n";
  limits.readable.insert(limits.readable.end(), t.binary_files.begin(), t.binary_files.end());
  const std::string assembly = work.File("labels.s"), labels = work.File("labels.o");
  WriteFile(assembly, t.text);
  const ToolResult as = RunTool({kAssembler, "-m68000", "--mri", "-o", labels, assembly}, limits, work);
  if (as.status != 0) return differs();
  try {
    object = toolchain::ReadObject(ReadFile(labels));
  } catch (const toolchain::ObjectError&) {
    return differs();
  }
  toolchain::LinkOptions link;
  link.name = program.name;
  const toolchain::LinkResult linked = toolchain::Link(object, link);
  if (!linked.errors.empty() || toolchain::WriteKernelVariable(linked.kernel) != program.variable) return differs();
  return true;
}

// The try sections of the program at `code`: after each EnableTry call, the
// address its fault resumes at.
std::vector<std::pair<uint32_t, uint32_t>> TrySections(const toolchain::ObjectFile& object, uint32_t code) {
  std::vector<std::pair<uint32_t, uint32_t>> tries;
  for (const toolchain::ObjectSymbol& s : object.symbols) {
    if (s.section || s.name.rfind("__vexel_try_", 0) != 0) continue;
    const toolchain::ObjectSymbol* test = object.Find("__vexel_test_" + s.name.substr(12));
    if (test != nullptr) tries.push_back({code + s.value, code + test->value});
  }
  return tries;
}

// Links the start stub with the run time into `executable`.
int LinkStartStub(const RunOptions& options, const BuildLimits& limits, const WorkFolder& work, uint32_t entry,
                  const std::vector<std::pair<uint32_t, uint32_t>>& tries, const std::string& executable,
                  std::FILE* err) {
  const std::string stub = work.File("start.s"), object = work.File("start.o");
  WriteFile(stub, KernelStartStub(entry, tries));
  const ToolResult as = RunTool({kAssembler, "-m68000", "-o", object, stub}, limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(as, "assembling", options, err)) return as.out_of_time ? kExitTimeLimit : kExitBuild;
  const ToolResult ld =
      as.status != 0
          ? as
          : RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments",
                     "--no-warn-execstack", "-e", "_start", "-o", executable, object, options.runtime_object},
                    limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(ld, "linking", options, err)) return ld.out_of_time ? kExitTimeLimit : kExitBuild;
  if (ld.status != 0) {
    std::fprintf(err, "vexelrun: the run time cannot start the program file:\n%s", ld.output.c_str());
    return kExitBuild;
  }
  return 0;
}

// The imports of a program file resolved to the run time's own routines.
ImportResolver RunTimeResolver(const std::vector<Symbol>& symbols) {
  return [&symbols](const std::string& library, uint32_t number, uint32_t& address, std::string& error) {
    char routine[64];
    std::snprintf(routine, sizeof routine, "%s@%04X", library.c_str(), number);
    const std::string name = RunTimeName(library, number);
    const Symbol* s = name.empty() ? nullptr : FindSymbol(symbols, name);
    if (s == nullptr) {
      const auto& kernel = toolchain::KernelTiosEntries();
      error = library == "tios" ? std::string("it calls the kernel's ") + routine +
                                      (number < kernel.size() ? " (" + kernel[number] + ")" : std::string()) +
                                      ", which the simulated calculator does not offer"
                                : std::string("it calls ") + routine + ", which no library of the kit offers";
      return false;
    }
    address = s->address;
    return true;
  };
}

// The kit's library files (LIBS/NAME.92p) that a program file imports
// from, loaded as the kernel loads them, one after another from `start`;
// the run time's own routines stand in for a library without a file.
class LibraryFiles {
 public:
  LibraryFiles(std::string folder, uint32_t start, const std::vector<Symbol>& run_time)
      : folder_(std::move(folder)), start_(start), next_(start), run_time_(RunTimeResolver(run_time)) {}

  bool Resolve(const std::string& library, uint32_t number, uint32_t& address, std::string& error) {
    auto found = loaded_.find(library);
    if (found == loaded_.end()) {
      const std::string path = folder_ + "/" + library + ".92p";
      // The files of the libraries that drive the calculator's hardware
      // (the screen console, keys, grey-scale by interrupt) do not run here
      // yet: the run time's own routines stand in for them.
      if (library != "ffp68343" || !dos::FileExists(path)) return run_time_(library, number, address, error);
      std::vector<uint32_t> exports;
      if (!Load(library, path, exports, error)) return false;
      found = loaded_.emplace(library, exports).first;
    }
    if (number >= found->second.size()) {
      char routine[64];
      std::snprintf(routine, sizeof routine, "%s@%04X", library.c_str(), number);
      error = std::string("it calls ") + routine + ", past the last routine of the library file " + library +
              ".92p (an older one than the program's)";
      return false;
    }
    address = found->second[number];
    return true;
  }

  uint32_t start() const { return start_; }
  const std::string& bytes() const { return bytes_; }
  // The libraries' routines by the run time's names, for the places of faults.
  const std::vector<Symbol>& symbols() const { return symbols_; }

 private:
  bool Load(const std::string& library, const std::string& path, std::vector<uint32_t>& exports, std::string& error) {
    toolchain::SingleVariable file;
    toolchain::KernelFile k;
    std::string why;
    if (!toolchain::ReadSingleVariableFile(ReadFile(dos::HostPath(path)), file, why) ||
        !toolchain::ReadKernelVariable(file.variable, k, why) || !k.library) {
      error = "its library " + path + " is no library file of the kernel" + (why.empty() ? "" : ": " + why);
      return false;
    }
    KernelImage image;
    if (!PlaceKernelFile(file.variable, k, next_, run_time_, image, why)) {
      error = "its library " + path + " cannot be loaded: " + why;
      return false;
    }
    for (size_t i = 0; i < k.exports.size(); i++) {
      exports.push_back(next_ + k.exports[i]);
      const std::string name = RunTimeName(library, static_cast<uint32_t>(i));
      if (!name.empty()) symbols_.push_back({exports.back(), name, 't'});
    }
    bytes_.append(next_ - start_ - bytes_.size(), '\0');
    bytes_ += image.bytes;
    next_ = (next_ + static_cast<uint32_t>(image.bytes.size()) + 15) & ~15u;
    return true;
  }

  std::string folder_;
  uint32_t start_, next_;
  ImportResolver run_time_;
  std::map<std::string, std::vector<uint32_t>> loaded_;
  std::string bytes_;
  std::vector<Symbol> symbols_;
};

// The start of vexelrun's for a stand-alone program at `entry`: the
// system's trap #1 (d0 the new interrupt mask as bits 8 to 10 of the
// status register, the old one back in d0), every other exception the
// end of the run as a fault (as the kit's run time ends it), then the
// program in user mode, and the end of the run when it returns.
std::string StandAloneStart(uint32_t entry) {
  std::string s = "\t.text\n\t.globl _start\n_start:\n";
  std::string faults;
  for (int vector = 25; vector <= 30; vector++) s += "\tmove.l #vx_interrupt," + std::to_string(vector * 4) + "\n";
  for (int vector = 2; vector < 48; vector++) {
    if (vector == 33 || (vector >= 25 && vector <= 30)) continue;
    const std::string n = std::to_string(vector);
    s += "\tmove.l #vx_fault" + n + "," + std::to_string(vector * 4) + "\n";
    faults +=
        "vx_fault" + n + ":\n\tmove.l #" + std::to_string(VX_EXIT_FAULT + vector) + ",%d1\n\tmoveq #1,%d0\n\ttrap #0\n";
  }
  char text[64];
  std::snprintf(text, sizeof text, "\tjsr 0x%x\n", entry);
  return s +
         "\tmove.l #vx_trap1,0x84\n"
         "\tmove.w #" +
         std::to_string(VX_PLUS_SCREEN / 8) +
         ",0x600010\n"  // the LCD where these calculators have it
         "\tmove.w #0,%sr\n" +
         text + "\tmoveq #0,%d1\n\tmoveq #1,%d0\n\ttrap #0\n" + faults +
         "vx_interrupt:\n\trte\n"  // the system's work on the timers' interrupts, which has no part here
         "vx_trap1:\n"
         "\tmove.l %d1,-(%sp)\n"
         "\tmove.w 4(%sp),%d1\n"
         "\tandi.w #0x0700,%d0\n"
         "\tandi.w #0xf8ff,4(%sp)\n"
         "\tor.w %d0,4(%sp)\n"
         "\tmove.w %d1,%d0\n"
         "\tandi.l #0x0700,%d0\n"
         "\tmove.l (%sp)+,%d1\n"
         "\trte\n";
}

// Runs a stand-alone program of the TI-92 Plus or the Voyage 200 as their
// system does: its variable placed in memory, its first byte run in user
// mode, the program relocating itself; a small start of vexelrun's calls
// it and ends the run when it returns.
int RunStandAloneFile(const RunOptions& options, const std::string& path, const toolchain::SingleVariable& program,
                      std::FILE* out, std::FILE* err) {
  const std::string& v = program.variable;
  if (program.type != toolchain::kStandAloneType || v.size() < 6 ||
      static_cast<uint8_t>(v.back()) != toolchain::kStandAloneTag) {
    std::fprintf(err, "vexelrun: %s: it holds no assembly program (a variable of type 21h, its tag F3h)\n",
                 path.c_str());
    return kExitBuild;
  }
  BuildLimits limits = LimitsOf(options);
  WorkFolder work(options.keep);
  if (options.keep) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  const std::string stub = work.File("start.s"), object = work.File("start.o"), executable = work.File("program");
  WriteFile(stub, StandAloneStart(kStandAloneBase + 2));
  ToolResult tool = RunTool({kAssembler, "-m68000", "-o", object, stub}, limits, work);
  if (tool.status == 0) {
    tool = RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments", "--no-warn-execstack",
                    "-e", "_start", "-o", executable, object},
                   limits, work);
  }
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(tool, "linking", options, err)) return tool.out_of_time ? kExitTimeLimit : kExitBuild;
  if (tool.status != 0) {
    std::fprintf(err, "vexelrun: the start of the program file cannot be built:\n%s", tool.output.c_str());
    return kExitBuild;
  }
  std::vector<Symbol> symbols = ReadSymbols(executable);
  symbols.push_back({kStandAloneBase + 2, program.name, 't'});
  symbols.push_back({kStandAloneBase + static_cast<uint32_t>(v.size()), "_edata", 'd'});
  ProgramBlock block{kStandAloneBase, v};
  return RunAndReport(options, path, executable, block, symbols, Translation{}, {}, {}, work, out, err);
}

// The program placed at kKernelProgramBase as the kernel places it, the
// kit's library files it imports from after it; the libraries' routines
// join `symbols`. False, with the reason in `error`, when it cannot be.
bool PlaceWithLibraries(const RunOptions& options, const std::string& variable, const toolchain::KernelFile& k,
                        std::vector<Symbol>& symbols, KernelImage& image, std::string& error) {
  const uint32_t program_end = kKernelProgramBase + ((static_cast<uint32_t>(variable.size()) + 3) & ~3u) + k.bss_size;
  LibraryFiles libraries(options.kit_dir + "/LIBS", (program_end + 15) & ~15u, symbols);
  const ImportResolver resolve = [&libraries](const std::string& library, uint32_t number, uint32_t& address,
                                              std::string& why) {
    return libraries.Resolve(library, number, address, why);
  };
  if (!PlaceKernelProgram(variable, k, kKernelProgramBase, resolve, image, error)) return false;
  if (!libraries.bytes().empty()) {
    image.bytes.append(libraries.start() - image.base - image.bytes.size(), '\0');
    image.bytes += libraries.bytes();
    symbols.insert(symbols.end(), libraries.symbols().begin(), libraries.symbols().end());
  }
  return true;
}

// The program's labels (`labels`, its code at `code`) at their places in
// `symbols`, and the end of `image` as the end of what runs; in address
// order.
void SymbolsOfTheProgram(const std::vector<toolchain::ObjectSymbol>& labels, uint32_t code, const KernelImage& image,
                         std::vector<Symbol>& symbols) {
  symbols.erase(std::remove_if(symbols.begin(), symbols.end(), [](const Symbol& s) { return s.name == "_edata"; }),
                symbols.end());
  for (const toolchain::ObjectSymbol& s : labels) {
    if (s.section || (s.place != toolchain::Place::kCode && s.place != toolchain::Place::kBss)) continue;
    const bool in_code = s.place == toolchain::Place::kCode;
    symbols.push_back({(in_code ? code : image.bss) + s.value, s.name, in_code ? 't' : 'b'});
  }
  symbols.push_back({image.base + static_cast<uint32_t>(image.bytes.size()), "_edata", 'd'});
  std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
}

}  // namespace

// The program file to run in place of the assembly: NAME.92p when it is
// named, or when it is newer than NAME.asm (or the assembly is gone);
// empty otherwise. `base` becomes the name without the extension.
std::string KernelFileFor(const std::string& program, std::string& base) {
  std::string lower = program;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.size() > 4 &&
      (lower.compare(lower.size() - 4, 4, ".92p") == 0 || lower.compare(lower.size() - 4, 4, ".9xz") == 0 ||
       lower.compare(lower.size() - 4, 4, ".v2z") == 0)) {
    base = program.substr(0, program.size() - 4);
    return program;
  }
  // A named assembly is what runs.
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".asm") == 0) return "";
  const std::string file = base + ".92p";
  if (!dos::FileExists(file)) return "";
  if (!dos::FileExists(base + ".asm")) return file;
  std::error_code e1, e2;
  const auto linked = std::filesystem::last_write_time(dos::HostPath(file), e1);
  const auto assembled = std::filesystem::last_write_time(dos::HostPath(base + ".asm"), e2);
  return !e1 && !e2 && linked > assembled ? file : "";
}

// Runs a program file as the kernel would: read, relocated at
// kKernelProgramBase, its imports bound to the run time's routines.
int RunKernelFile(const RunOptions& options, const std::string& path, const std::string& base, std::FILE* out,
                  std::FILE* err) {
  if (!dos::FileExists(path)) throw dos::IoError(dos::kFileNotFound, path);
  toolchain::SingleVariable program;
  toolchain::KernelFile k;
  std::string error;
  bool read = toolchain::ReadSingleVariableFile(ReadFile(dos::HostPath(path)), program, error);
  if (read && program.for_plus) return RunStandAloneFile(options, path, program, out, err);
  if (read && program.type != toolchain::kProgramType) {
    error = "it holds no program (its variable's type is not 12h)";
    read = false;
  }
  if (!read || !toolchain::ReadKernelVariable(program.variable, k, error)) {
    std::fprintf(err, "vexelrun: %s: %s\n", path.c_str(), error.c_str());
    return kExitBuild;
  }
  BuildLimits limits = LimitsOf(options);
  WorkFolder work(options.keep);
  if (options.keep) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  Translation t;
  toolchain::ObjectFile object;
  std::vector<size_t> report;
  std::vector<PascalType> types;
  const bool labelled = ProgramLabels(options, limits, work, base, program, t, object, err);
  if (StopRequested()) return kExitEmulator;
  const uint32_t code = kKernelProgramBase + toolchain::kCodeOffset;
  if (labelled) ChooseVariables(options, limits, work, t, base, report, types);
  const std::string executable = work.File("program");
  const uint32_t entry = k.exports.empty() ? 0 : kKernelProgramBase + k.exports[0];
  const int linked =
      LinkStartStub(options, limits, work, entry,
                    labelled ? TrySections(object, code) : decltype(TrySections(object, code)){}, executable, err);
  if (linked != 0) return linked;
  std::vector<Symbol> symbols = ReadSymbols(executable);
  KernelImage image;
  if (!PlaceWithLibraries(options, program.variable, k, symbols, image, error)) {
    std::fprintf(err, "vexelrun: %s cannot be loaded: %s\n", path.c_str(), error.c_str());
    return kExitBuild;
  }
  SymbolsOfTheProgram(labelled ? object.symbols : std::vector<toolchain::ObjectSymbol>{}, code, image, symbols);
  return RunAndReport(options, path, executable, {image.base, image.bytes}, symbols, t, report, types, work, out, err);
}

}  // namespace vexelrun
