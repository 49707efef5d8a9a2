#include "vexelrun/runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "vexelrun/declarations.h"
#include "vexelrun/report.h"
#include "vexelrun/translate.h"

namespace vexelrun {

namespace {

const char kAssembler[] = "m68k-linux-gnu-as";
const char kLinker[] = "m68k-linux-gnu-ld";
const char kSymbols[] = "m68k-linux-gnu-nm";
const char kEmulator[] = "qemu-m68k";

// A folder of its own for the files of one run, removed afterwards.
class WorkFolder {
 public:
  explicit WorkFolder(bool keep) : keep_(keep) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexelrun.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw dos::IoError(dos::kPathNotFound, pattern);
    path_ = pattern;
  }
  ~WorkFolder() {
    if (keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  bool keep_;
  std::string path_;
};

struct ToolResult {
  int status = -1;  // exit code, or -1 when it could not be run
  std::string output;  // what it wrote (stdout and stderr)
};

// Runs a tool and collects what it writes.
ToolResult RunTool(const std::vector<std::string>& args) {
  ToolResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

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

// A text of the assembler with the program's own spelling of names.
std::string ProgramText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    bool after_name = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    if (c == '$' && after_name) {
      bool library = i + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_');
      if (library) out += "::";
      continue;
    }
    out += c;
  }
  return out;
}

// "prog.s:12: Error: message" lines of the assembler, told in the
// program's own files and lines.
// Line `place.line` of the program's file, CR and blanks at the end cut;
// `files` keeps the files read so far.
std::string SourceLine(const SourcePlace& place, std::map<std::string, std::vector<std::string>>& files) {
  auto found = files.find(place.file);
  if (found == files.end()) {
    std::vector<std::string> lines;
    std::istringstream text(dos::FileExists(place.file) ? ReadFile(dos::HostPath(place.file)) : "");
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    found = files.emplace(place.file, std::move(lines)).first;
  }
  if (place.line < 1 || static_cast<size_t>(place.line) > found->second.size()) return "";
  std::string line = found->second[place.line - 1];
  line.erase(line.find_last_not_of(" \t\r") + 1);
  line.erase(0, line.find_first_not_of(" \t"));
  return line;
}

std::string AssemblerMessages(const std::string& output, const Translation& t) {
  std::map<std::string, std::vector<std::string>> files;
  std::istringstream lines(output);
  std::string line, messages;
  while (std::getline(lines, line)) {
    if (line.find("Assembler messages:") != std::string::npos) continue;
    line = ProgramText(line);
    size_t first = line.find(".s:");
    size_t second = first == std::string::npos ? first : line.find(':', first + 3);
    if (second == std::string::npos) {
      messages += line + "\n";
      continue;
    }
    int number = std::atoi(line.c_str() + first + 3);
    std::string text = line.substr(second + 1);
    // The list of processors that would take an instruction says nothing here.
    size_t list = text.find(" [");
    size_t statement = text.find(" -- statement");
    if (list != std::string::npos && statement != std::string::npos && list < statement) {
      size_t needs = text.rfind(", ", list);
      text = text.substr(0, needs != std::string::npos && needs > text.find("needs") ? needs : list) +
             text.substr(statement);
    }
    if (number >= 1 && static_cast<size_t>(number) <= t.origin.size()) {
      const SourcePlace& p = t.origin[number - 1];
      messages += p.file + ":" + std::to_string(p.line) + ":" + text + "\n";
      // The line itself, unless the message quotes it already.
      std::string source = SourceLine(p, files);
      if (!source.empty() && text.find("statement `") == std::string::npos) messages += "    " + source + "\n";
    } else {
      messages += line + "\n";
    }
  }
  return messages;
}

// "undefined reference to `vexcon$Foo'" told as the program names it.
std::string LinkerMessages(const std::string& output) {
  std::istringstream lines(output);
  std::string line, messages, seen;
  while (std::getline(lines, line)) {
    size_t at = line.find("undefined reference to `");
    if (at == std::string::npos) continue;
    size_t start = at + 24, end = line.find('\'', start);
    std::string name = ProgramName(line.substr(start, end - start));
    if (seen.find("|" + name + "|") != std::string::npos) continue;
    seen += "|" + name + "|";
    if (name.find("::") != std::string::npos) {
      messages += "library symbol " + name + " is not available on the PC\n";
    } else {
      messages += "label " + name + " is used but not defined\n";
    }
  }
  return messages.empty() ? output : messages;
}

struct Symbol {
  uint32_t address;
  std::string name;
  char kind = 0;  // nm's letter: t text, d data, b storage
};

// Size of the ".text" section of a 68000 object file (big-endian ELF32),
// or 0 when the file cannot be read as one.
uint32_t TextSize(const std::string& object) {
  std::string elf = ReadFile(object);
  auto u16 = [&](size_t at) -> uint32_t {
    return at + 2 <= elf.size() ? (static_cast<unsigned char>(elf[at]) << 8 | static_cast<unsigned char>(elf[at + 1])) : 0;
  };
  auto u32 = [&](size_t at) -> uint32_t { return u16(at) << 16 | u16(at + 2); };
  if (elf.size() < 52 || elf.compare(0, 4, "\x7f" "ELF") != 0) return 0;
  uint32_t table = u32(0x20), entry = u16(0x2e), count = u16(0x30), names = u16(0x32);
  uint32_t names_offset = u32(table + names * entry + 16);
  for (uint32_t i = 0; i < count; i++) {
    size_t header = table + static_cast<size_t>(i) * entry;
    size_t name = names_offset + u32(header);
    if (name < elf.size() && elf.compare(name, 5, ".text") == 0 && (name + 5 >= elf.size() || elf[name + 5] == 0)) {
      return u32(header + 20);
    }
  }
  return 0;
}

std::vector<Symbol> ReadSymbols(const std::string& executable) {
  std::vector<Symbol> symbols;
  ToolResult nm = RunTool({kSymbols, "-n", executable});
  std::istringstream lines(nm.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    // Undefined names come without an address.
    if (!(fields >> address >> kind >> name) || address.find_first_not_of("0123456789abcdef") != std::string::npos) {
      continue;
    }
    symbols.push_back({static_cast<uint32_t>(std::stoul(address, nullptr, 16)), name,
                       static_cast<char>(std::tolower(static_cast<unsigned char>(kind[0])))});
  }
  return symbols;
}

std::string Hex8(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "$%08x", value);
  return text;
}

// "$000100a4 (_main+$1a)": the address and the nearest label at or before it.
std::string Place(uint32_t pc, const std::vector<Symbol>& symbols) {
  const Symbol* best = nullptr;
  for (const Symbol& s : symbols) {
    // The markers that the translation adds mean nothing to the program.
    if (s.address <= pc && s.kind == 't' && s.name.rfind("__vexel_", 0) != 0) best = &s;
  }
  std::string text = Hex8(pc);
  if (best == nullptr) return text;
  text += " (" + ProgramName(best->name);
  if (pc != best->address) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "+$%x", pc - best->address);
    text += offset;
  }
  return text + ")";
}

bool InsideProgram(uint32_t pc, const std::vector<Symbol>& symbols) {
  uint32_t low = UINT32_MAX, high = 0;
  for (const Symbol& s : symbols) {
    if (s.name == "_edata") high = s.address;
    low = std::min(low, s.address);
  }
  return pc >= low && pc < high;
}

struct Fault {
  uint32_t signal = 0, code = 0, pc = 0, address = 0, a7 = 0;
};

std::string DescribeFault(const Fault& f, const std::vector<Symbol>& symbols, double timeout) {
  std::string last = "; last program counter " + Place(f.pc, symbols);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", timeout);
  switch (f.signal) {
    case 14: return std::string("time limit of ") + seconds + " s exceeded" + last;
    case 4: return "illegal instruction" + last;
    case 8: return (f.code == 1 ? "division by zero" : "chk or trapv exception") + last;
    case 5: return "trace or trap exception" + last;
    default:
      if (f.pc == f.address || !InsideProgram(f.pc, symbols)) {
        return "jump to nowhere: the program counter reached " + Hex8(f.pc);
      }
      if (f.address - f.a7 + 16 <= 32) {  // within 16 bytes of a7, either side
        return "the system stack ran out (a7 = " + Hex8(f.a7) + ")" + last;
      }
      return "memory access at " + Hex8(f.address) + " outside the program's memory" + last;
  }
}

// The "label(PC)" operands that cannot reach their label: a displacement
// is 16 bits, counted from the word after the instruction's first.
std::string FarPcReferences(const Translation& t, const std::string& object) {
  if (t.pc_references.empty() || TextSize(object) < 32768) return "";
  std::map<std::string, Symbol> by_name;
  for (const Symbol& s : ReadSymbols(object)) by_name[s.name] = s;
  std::string messages;
  for (const PcReference& r : t.pc_references) {
    auto from = by_name.find(r.marker), to = by_name.find(r.target);
    if (from == by_name.end() || to == by_name.end() || to->second.kind != 't') continue;
    long distance = static_cast<long>(to->second.address) - static_cast<long>(from->second.address + 2);
    if (distance >= -32768 && distance <= 32767) continue;
    messages += r.place.file + ":" + std::to_string(r.place.line) + ": " + ProgramName(r.target) +
                "(PC) is " + std::to_string(distance < 0 ? -distance : distance) +
                " bytes away; (PC) reaches 32767\n";
  }
  return messages;
}

enum class Ending { kNormal, kFault, kTimeLimit, kEmulator };

struct RunResult {
  Ending ending = Ending::kEmulator;
  int emulator_status = 0;
  Fault fault;
  std::string variables;  // the dumped bytes
  bool has_variables = false;
};

// Runs the linked program under the emulator with the report file on
// descriptor 3; kills it when it outlives its own time limit by far.
RunResult Emulate(const std::string& executable, const std::string& report_path, double timeout) {
  RunResult result;
  int report = open(report_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (report < 0) throw dos::IoError(dos::IoErrorFromErrno(errno, true), report_path);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(report, 3);
    if (report != 3) close(report);
    execlp(kEmulator, kEmulator, "-cpu", "m68000", executable.c_str(), static_cast<char*>(nullptr));
    _exit(126);  // the emulator itself ends with 127 on what it cannot emulate
  }
  close(report);
  if (pid < 0) return result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeout * 1000) + 2000);
  int status = 0;
  bool killed = false;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.emulator_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::string bytes = ReadFile(report_path);
  size_t at = 0;
  if (at < bytes.size() && bytes[at] == 'F' && bytes.size() >= 21) {
    uint32_t v[5];
    for (int i = 0; i < 5; i++) {
      v[i] = 0;
      for (int k = 0; k < 4; k++) v[i] = v[i] << 8 | static_cast<unsigned char>(bytes[1 + 4 * i + k]);
    }
    result.fault = {v[0], v[1], v[2], v[3], v[4]};
    result.ending = v[0] == 14 ? Ending::kTimeLimit : Ending::kFault;
    at = 21;
  }
  if (at < bytes.size() && bytes[at] == 'V') {
    result.variables = bytes.substr(at + 1);
    result.has_variables = true;
    // The variables come first only when the program reached its end; its
    // exit code is then the one halt(n) gave, 0 without one.
    if (at == 0) result.ending = Ending::kNormal;
  }
  if (killed) result.ending = Ending::kTimeLimit;
  return result;
}

std::string BaseName(const std::string& program) {
  std::string base = program;
  std::string lower = base;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".asm") == 0) base.resize(base.size() - 4);
  return base;
}

bool Hidden(const std::string& name) {
  return name == "_comment" || name == "stack" || name == "calc_stack" || name.rfind("_apv_", 0) == 0;
}

// The storage lines to report and their types. With the source at hand,
// its declarations say which storage lines are variables; labels of
// assembly parts and string constants are not.
void ChooseVariables(const Translation& t, const std::string& base, std::vector<size_t>& report,
                     std::vector<PascalType>& types) {
  std::map<std::string, PascalType> declared;
  bool have_declarations = dos::FileExists(base + ".pas");
  if (have_declarations) declared = ReadDeclarations(ReadFile(dos::HostPath(base + ".pas")));
  for (size_t i = 0; i < t.data.size(); i++) {
    const DataLabel& d = t.data[i];
    if (Hidden(d.name)) continue;
    auto found = declared.find(d.name);
    if (have_declarations && found == declared.end()) continue;
    report.push_back(i);
    types.push_back(have_declarations ? found->second : TypeOfStorage(d));
  }
}

// Assembles and links the translation into `executable`; false, with the
// messages written, when that fails.
bool BuildExecutable(const Translation& t, const std::string& asm_path, const RunOptions& options,
                     const WorkFolder& work, const std::string& executable, std::FILE* err) {
  std::string assembly = work.File("program.s"), object = work.File("program.o");
  WriteFile(assembly, t.text);
  std::string folder = std::filesystem::path(dos::HostPath(asm_path)).parent_path().string();
  ToolResult as = RunTool({kAssembler, "-m68000", "--mri", "-I", folder.empty() ? "." : folder, "-o", object, assembly});
  if (as.status != 0) {
    std::fprintf(err, "vexelrun: %s does not assemble:\n%s", asm_path.c_str(),
                 as.status < 0 || as.status == 127 ? "m68k-linux-gnu-as could not be run\n"
                                                   : AssemblerMessages(as.output, t).c_str());
    return false;
  }
  std::string far = FarPcReferences(t, object);
  if (!far.empty()) {
    std::fprintf(err, "vexelrun: %s does not assemble:\n%s", asm_path.c_str(), far.c_str());
    return false;
  }
  ToolResult ld = RunTool({kLinker, "-static", "-N", "-Ttext-segment=0x10000", "--no-warn-rwx-segments",
                           "--no-warn-execstack", "-e", "_start", "-o", executable, object,
                           options.runtime_object});
  if (ld.status != 0) {
    std::fprintf(err, "vexelrun: %s does not link:\n%s", asm_path.c_str(), LinkerMessages(ld.output).c_str());
    return false;
  }
  return true;
}

// Says how the run ended, when not normally, and returns the exit code.
int ReportEnding(const RunResult& run, const std::string& executable, double timeout, std::FILE* err) {
  switch (run.ending) {
    case Ending::kNormal:
      if (run.emulator_status == 0) return 0;
      std::fprintf(err, "vexelrun: the program ended itself with exit code %d\n", run.emulator_status);
      return kExitSelf;
    case Ending::kFault:
    case Ending::kTimeLimit:
      if (run.fault.signal == 0) {
        std::fprintf(err, "vexelrun: time limit of %g s exceeded; the program was stopped\n", timeout);
      } else {
        std::fprintf(err, "vexelrun: %s\n", DescribeFault(run.fault, ReadSymbols(executable), timeout).c_str());
      }
      return run.ending == Ending::kFault ? kExitFault : kExitTimeLimit;
    case Ending::kEmulator:
      break;
  }
  if (run.emulator_status == 126 && !run.has_variables) {
    std::fprintf(err, "vexelrun: %s could not be run (tools/deps.sh installs it)\n", kEmulator);
  } else {
    std::fprintf(err,
                 "vexelrun: the emulator stopped the program (status %d): a privileged "
                 "instruction or an addressing mode that the 68000 lacks stops it so\n",
                 run.emulator_status);
  }
  return kExitEmulator;
}

}  // namespace

int RunProgram(const RunOptions& options, std::FILE* out, std::FILE* err) {
  std::string base = BaseName(options.program);
  std::string asm_path = base + ".asm";
  if (!dos::FileExists(asm_path)) throw dos::IoError(dos::kFileNotFound, asm_path);

  TranslateOptions translate_options;
  std::string root = dos::GetEnv("VEXELPAS");
  if (!root.empty()) translate_options.include_dirs.push_back(dos::HostPath(root) + "/include");
  translate_options.include_dirs.push_back(options.kit_dir + "/include");
  Translation t;
  try {
    t = TranslateProgram(ReadFile(dos::HostPath(asm_path)), asm_path, translate_options);
  } catch (const TranslateError& e) {
    std::fprintf(err, "vexelrun: %s:%d: %s\n", e.place.file.c_str(), e.place.line, e.what());
    return kExitBuild;
  }
  std::vector<size_t> report;
  std::vector<PascalType> types;
  ChooseVariables(t, base, report, types);
  double timeout = options.timeout_seconds;
  // The emulated program's timer counts whole milliseconds, and 0 would
  // switch it off.
  FinishTranslation(t, report, std::max<uint32_t>(1, static_cast<uint32_t>(timeout * 1000 + 0.5)));
  if (options.translate_only) {
    std::fwrite(t.text.data(), 1, t.text.size(), out);
    return 0;
  }

  WorkFolder work(options.keep);
  if (options.keep) std::fprintf(err, "vexelrun: files kept in %s\n", work.path().c_str());
  std::string executable = work.File("program");
  if (!BuildExecutable(t, asm_path, options, work, executable, err)) return kExitBuild;

  RunResult run = Emulate(executable, work.File("report"), timeout);
  std::fflush(stdout);
  int code = ReportEnding(run, executable, timeout, err);
  if (!options.quiet && run.has_variables) {
    size_t at = 0;
    for (size_t i = 0; i < report.size(); i++) {
      const DataLabel& d = t.data[report[i]];
      std::string bytes = run.variables.substr(std::min(at, run.variables.size()), d.size);
      at += d.size;
      std::fprintf(out, "%s\n", FormatVariable(types[i], d, bytes).c_str());
    }
  }
  return code;
}

}  // namespace vexelrun
