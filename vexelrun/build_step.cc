/*
 * Turns a translated program into a 68000 executable by running the GNU assembler and then the
 * linker as limited child processes inside a scratch folder. BuildExecutable drives the path: it
 * writes the assembly text, assembles it, checks the reach of PC-relative operands in the object,
 * and links that with the run-time object. Both tools go through RunTool under one BuildLimits,
 * whose deadline is fixed when LimitsOf is called, so the time the assembler uses is lost to the
 * linker. Tool output is reworded in the program's own names before it is printed. The WorkFolder
 * must outlive the build, since the assembly and the object lie in it.
 */
#include "vexelrun/build_step.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/dos.h"
#include "platform/process.h"
#include "vexelrun/assembler_messages.h"
#include "vexelrun/contain.h"
#include "vexelrun/elf.h"
#include "vexelrun/run_ending.h"

namespace vexelrun {

namespace {

// Folders "vexelrun.<n>.XXXXXX" of runs whose vexelrun no longer runs.
void RemoveLeftovers(const std::string& root) {
  std::error_code error;
  // With an error code given, a root that cannot be opened yields an empty walk instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("vexelrun.", 0) != 0) continue;
    const size_t dot = name.find('.', 9);
    // Exactly six characters must follow the second dot: "vexelrun.123.AbCdEf" has its dot at 12
    // and a length of 19, which is 12 + 7. Other names are left alone, as what follows deletes
    // whole trees.
    if (dot == std::string::npos || dot == 9 || name.size() != dot + 7) continue;
    const std::string number = name.substr(9, dot - 9);
    // At most nine digits keep the value below 2^31, so neither stol nor the cast to pid_t can
    // overflow.
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
    // A process of that number may be another program now: its folder
    // then waits for a later run.
    if (process::ProcessExists(static_cast<pid_t>(std::stol(number)))) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// Size of the ".text" section of a 68000 object file (big-endian ELF32),
// or 0 when the file cannot be read as one.
uint32_t TextSize(const std::string& object) {
  std::string elf = ReadFile(object);
  // Reads past the end give 0, so a cut-off file leads to a size of 0 or a failed name match, not
  // to a stray access.
  auto u16 = [&](size_t at) -> uint32_t {
    return at + 2 <= elf.size() ? (static_cast<unsigned char>(elf[at]) << 8 | static_cast<unsigned char>(elf[at + 1]))
                                : 0;
  };
  auto u32 = [&](size_t at) -> uint32_t { return u16(at) << 16 | u16(at + 2); };
  if (elf.size() < 52 || elf.compare(0, 4,
                                     "\x7f"
                                     "ELF") != 0)
    return 0;
  // ELF32 header fields: offset of the section table, size of an entry, number of entries, and the
  // index of the section that holds the names.
  uint32_t table = u32(0x20), entry = u16(0x2e), count = u16(0x30), names = u16(0x32);
  uint32_t names_offset = u32(table + names * entry + 16);
  for (uint32_t i = 0; i < count; i++) {
    size_t header = table + static_cast<size_t>(i) * entry;
    size_t name = names_offset + u32(header);
    // The bound comes first because compare throws on a position past the end. The zero byte after
    // the name keeps ".text.x" from passing as ".text".
    if (name < elf.size() && elf.compare(name, 5, ".text") == 0 && (name + 5 >= elf.size() || elf[name + 5] == 0)) {
      return u32(header + 20);
    }
  }
  return 0;
}

// The "label(PC)" operands that cannot reach their label: a displacement
// is 16 bits, counted from the word after the instruction's first.
std::string FarPcReferences(const Translation& t, const std::string& object) {
  // Within a section under 32768 bytes no distance can leave the range, so the symbols need not be
  // read. An unreadable object has size 0 and ends here too.
  if (t.pc_references.empty() || TextSize(object) < 32768) return "";
  std::map<std::string, Symbol> by_name;
  for (const Symbol& s : ReadSymbols(object)) by_name[s.name] = s;
  std::string messages;
  for (const PcReference& r : t.pc_references) {
    auto from = by_name.find(r.marker), to = by_name.find(r.target);
    if (from == by_name.end() || to == by_name.end() || to->second.kind != 't') continue;
    // With the marker at 0x1000 and the label at 0x9002, the distance is 0x9002 - 0x1002 = 32768,
    // one too far; a label at 0x9001 would still pass.
    long distance = static_cast<long>(to->second.address) - static_cast<long>(from->second.address + 2);
    if (distance >= -32768 && distance <= 32767) continue;
    messages += r.place.file + ":" + std::to_string(r.place.line) + ": " + ProgramName(r.target) + "(PC) is " +
                std::to_string(distance < 0 ? -distance : distance) + " bytes away; (PC) reaches 32767\n";
  }
  return messages;
}

}  // namespace

WorkFolder::WorkFolder(bool keep) : keep_(keep) {
  std::string root = dos::GetEnv("TMPDIR");
  if (root.empty()) root = "/tmp";
  RemoveLeftovers(root);
  // The name holds vexelrun's process number, so that a later run can tell
  // a folder whose run was killed (SIGKILL leaves no time to clean).
  std::string pattern = root + "/vexelrun." + std::to_string(getpid()) + ".XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so path_ must be taken from it after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw dos::IoError(dos::IoErrorFromErrno(errno, true), root);
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  if (keep_) return;
  // The error code form is used so that a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<Symbol> ReadSymbols(const std::string& executable) {
  std::vector<Symbol> symbols;
  for (const ElfSymbol& s : ReadElfSymbols(ReadFile(executable))) symbols.push_back({s.address, s.name, s.kind});
  return symbols;
}

// A file that cannot be opened reads as an empty string, with no error raised; TextSize relies on
// this to answer 0.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = dos::OpenFile(path, "wb");
  dos::WriteAll(f, text.data(), text.size(), path);
  dos::CloseFile(f, path);
}

std::string LinkerMessages(const std::string& output) {
  std::istringstream lines(output);
  std::string line, messages, seen;
  while (std::getline(lines, line)) {
    size_t at = line.find("undefined reference to `");
    if (at == std::string::npos) continue;
    // The searched text is 24 characters long, so the name starts right after the backquote and
    // runs to the closing quote.
    size_t start = at + 24, end = line.find('\'', start);
    std::string name = ProgramName(line.substr(start, end - start));
    // The bars around each name make the search match whole names: "|ab|" is not found in "|cab|".
    // A label used many times is thus told once.
    if (seen.find("|" + name + "|") != std::string::npos) continue;
    seen += "|" + name + "|";
    if (name.find("::") != std::string::npos) {
      messages += "library symbol " + name + " is not available on the PC\n";
    } else {
      messages += "label " + name + " is used but not defined\n";
    }
  }
  // When no undefined reference was found, the linker's own output is passed on whole, so that
  // other errors are not lost.
  return messages.empty() ? output : messages;
}

// Runs args[0] with the remaining arguments and gathers its output until it ends or the deadline
// passes. When the tool cannot be started, the result comes back with its initial values.
ToolResult RunTool(const std::vector<std::string>& args, const BuildLimits& limits, const WorkFolder& work) {
  ToolResult result;
  process::Child child;
  process::StartOptions start;
  start.die_with_parent = true;
  // Rounded up with a second to spare: 2.5 s gives 4. For a tool that keeps one processor busy,
  // the deadline in the loop below comes first.
  start.cpu_seconds = static_cast<unsigned>(std::ceil(limits.seconds)) + 1;
  // Widened before the shift, as 4096 MB is already 2^32 bytes.
  start.memory_bytes = static_cast<uint64_t>(limits.memory_megabytes) << 20;
  start.file_bytes = kToolFileBytes;
  start.confine_files = true;
  start.readable = limits.readable;
  start.writable = {work.path()};
  process::StartFailure failure;
  if (!child.Start(args[0], {args.begin() + 1, args.end()}, start, &failure)) return result;
  WatchChild(child.pid());
  std::string piece;
  for (;;) {
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(limits.deadline - Clock::now()).count();
    if (left <= 0) {
      child.KillGroup(SIGKILL);
      result.out_of_time = true;
      break;
    }
    piece.clear();
    // Waits 100 ms at most, so that the deadline is checked again even while the tool prints
    // nothing.
    if (child.ReadOutput(static_cast<int>(std::min(left, 100L)), &piece) == process::Child::Output::kEnd) break;
    // Output beyond the cap is dropped but still read, since the loop must go on until the output
    // ends.
    if (result.output.size() < kToolMessageBytes) result.output += piece;
  }
  result.status = child.Wait();
  // Cleared once the child has been waited for, because its process number may then be given to
  // another process.
  WatchChild(0);
  if (child.end_signal() == SIGXCPU) result.out_of_time = true;
  result.too_big = child.end_signal() == SIGXFSZ;
  return result;
}

// The folder named by VEXELPAS goes before the kit's own; the first one with an executable
// vexelpas wins, and an empty string means neither has it.
std::string KitCompiler(const RunOptions& options) {
  const std::string root = dos::GetEnv("VEXELPAS");
  const std::string own = std::filesystem::path(options.kit_dir + "/BIN").lexically_normal().string();
  for (const std::string& bin : {root.empty() ? std::string() : dos::HostPath(root) + "/BIN", own}) {
    if (!bin.empty() && ::access((bin + "/vexelpas").c_str(), X_OK) == 0) return bin + "/vexelpas";
  }
  return {};
}

BuildLimits LimitsOf(const RunOptions& options) {
  BuildLimits limits;
  limits.seconds = options.timeout_seconds;
  // The clock starts here, not at the first tool; 2.5 s becomes 2500 ms.
  limits.deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(options.timeout_seconds * 1000));
  limits.memory_megabytes = options.memory_megabytes;
  limits.readable = {options.runtime_object};
  return limits;
}

// Prints why a tool was cut short and returns true; on false the caller must still look at the
// status. Time is tested first because RunTool ends a late tool with SIGKILL, which would
// otherwise be told as the memory limit.
bool ToolStopped(const ToolResult& tool, const char* what, const RunOptions& options, std::FILE* err) {
  if (tool.out_of_time) {
    std::fprintf(err, "vexelrun: %s the program took longer than the time limit of %s s; it was stopped\n", what,
                 Seconds(options.timeout_seconds).c_str());
  } else if (tool.too_big) {
    std::fprintf(err, "vexelrun: %s the program made a file larger than %u MB; it was stopped\n", what,
                 static_cast<unsigned>(kToolFileBytes >> 20));
  } else if (tool.status == 128 + SIGKILL || tool.status == 128 + SIGSEGV || tool.status == 128 + SIGABRT) {
    std::fprintf(err, "vexelrun: %s the program passed the memory limit of %u MB; it was stopped\n", what,
                 options.memory_megabytes);
  } else {
    return false;
  }
  return true;
}

int BuildExecutable(const Translation& t, const std::string& asm_path, const RunOptions& options,
                    const BuildLimits& limits, const WorkFolder& work, const std::string& executable, std::FILE* err) {
  std::string assembly = work.File("program.s"), object = work.File("program.o");
  WriteFile(assembly, t.text);
  ToolResult as = RunTool({kAssembler, "-m68000", "--mri", "-o", object, assembly}, limits, work);
  // Asked before the result is judged, so that a requested stop is not reported as a failure of
  // the tool.
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(as, "assembling", options, err)) return as.out_of_time ? kExitTimeLimit : kExitBuild;
  if (as.status != 0) {
    std::fprintf(err, "vexelrun: %s does not assemble:\n%s", asm_path.c_str(),
                 as.status < 0 || as.status == 127 ? "m68k-linux-gnu-as could not be run\n"
                                                   : AssemblerMessages(as.output, t).c_str());
    return kExitBuild;
  }
  // Done on the object, where the markers and labels have their addresses, and before linking, so
  // that the message can name the program's own line.
  std::string far = FarPcReferences(t, object);
  if (!far.empty()) {
    std::fprintf(err, "vexelrun: %s does not assemble:\n%s", asm_path.c_str(), far.c_str());
    return kExitBuild;
  }
  // -N puts code and data together in writable memory, starting at 0x10000 by the text-segment
  // option; the two --no-warn options keep the linker's remarks on such a layout out of its
  // output.
  ToolResult ld = RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments",
                           "--no-warn-execstack", "-e", "_start", "-o", executable, object, options.runtime_object},
                          limits, work);
  if (StopRequested()) return kExitEmulator;
  if (ToolStopped(ld, "linking", options, err)) return ld.out_of_time ? kExitTimeLimit : kExitBuild;
  if (ld.status != 0) {
    std::fprintf(err, "vexelrun: %s does not link:\n%s", asm_path.c_str(), LinkerMessages(ld.output).c_str());
    return kExitBuild;
  }
  return 0;
}

}  // namespace vexelrun
