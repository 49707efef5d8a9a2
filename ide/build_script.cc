#include "ide/build_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"

namespace ide {
namespace {

bool IsExecutable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Runs `program` with `args`, its output (standard output and error) going
// to the screen as it comes. Returns the exit code; -1 when it could not be
// started, 128 + n after signal n.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env, DosScreen& screen, const BuildHost& host) {
  process::StartOptions options;
  options.extra_env = extra_env;
  process::RunLimits limits;
  limits.on_output = [&](std::string_view bytes) {
    screen.Write(bytes);
    host.show(screen);
  };
  // Keys are looked at only once a program has run for a while: a key typed
  // meanwhile stays in the terminal's queue, and a quick program never
  // takes the pause's key from under it. A program that hangs must not hold
  // the environment: Esc ends it, with whatever it started.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  if (host.cancelled) {
    limits.cancelled = [&] { return std::chrono::steady_clock::now() >= patience && host.cancelled(); };
  }
  const process::RunOutcome run = process::Run(program, args, limits, options);
  if (!run.started) {
    screen.WriteLn("Cannot run " + program + ": " + run.error);
    host.show(screen);
    return -1;
  }
  if (run.cancelled) {
    screen.WriteLn("Stopped: " + program);
    host.show(screen);
  }
  return run.code;
}

// A tool of the tool chain: "%vexel%\bin\<name>", or empty when it is not
// there (a line naming it is then written).
std::string ToolChainProgram(const BuildSettings& settings, const char* name, DosScreen& screen) {
  if (settings.vexel.empty()) {
    screen.WriteLn(std::string("Program not found: %vexel%\\bin\\") + name + " (the variable vexel is not set)");
    return {};
  }
  std::string path = dos::HostPath(settings.vexel + "/bin/" + name);
  if (!IsExecutable(path)) {
    screen.WriteLn("Program not found: " + path);
    return {};
  }
  return path;
}

// The tool chain that compile.bat names is the kit's own, beside vexelrun.
bool KitToolChain(const BuildSettings& settings) {
  std::error_code ignored;
  return std::filesystem::equivalent(dos::HostPath(settings.vexel + "/bin"), settings.kit_bin, ignored);
}

// A file of its own for vexelrun's copy of what a run on the lent
// terminal printed; empty when none can be made.
std::string CopyFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vexelide-run-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

// What the run printed, as vexelrun copied it, goes on the build screen,
// so that F7 shows it with the build; the copy is then removed.
void TakeCopy(const std::string& path, DosScreen& screen) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in != nullptr) {
    char bytes[4096];
    for (std::size_t n; (n = std::fread(bytes, 1, sizeof bytes, in)) > 0;) screen.Write(std::string_view(bytes, n));
    std::fclose(in);
  }
  std::remove(path.c_str());
}

// Runs the program with vexelrun: on the lent terminal, whose own pause
// then ends the build (true), or on the build screen.
bool RunOnCalculator(const BuildSettings& settings, const std::string& base, const std::vector<std::string>& env,
                     DosScreen& screen, const BuildHost& host) {
  const std::string vexelrun = settings.kit_bin + "/vexelrun";
  if (host.run_in_terminal) {
    const std::string copy = CopyFile();
    if (copy.empty()) {
      host.run_in_terminal(vexelrun, {base}, env);
    } else {
      try {
        host.run_in_terminal(vexelrun, {base, "--copy-output", copy}, env);
      } catch (...) {
        std::remove(copy.c_str());
        throw;
      }
      TakeCopy(copy, screen);
    }
    return true;
  }
  // The build screen's code page has no braille for the calculator's screen.
  RunProgram(vexelrun, {base, "--no-picture"}, env, screen, host);
  return false;
}

}  // namespace

BuildName CheckBuildName(std::string_view file_name) {
  BuildName result;
  const std::string name(file_name);
  if (name.find_first_of(" \t") != std::string::npos) {
    result.refusal = " A name with blanks cannot be built: \"" + name + "\"";
    return result;
  }
  if (name.find_first_of("&|<>^%\"") != std::string::npos) {
    result.refusal = " compile.bat cannot pass on the name \"" + name + "\"";
    return result;
  }
  const std::size_t dot = name.find('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (dot == 0 || ext != ".PAS") {
    result.refusal = " Only a Pascal source (NAME.PAS) can be built: \"" + name + "\"";
    return result;
  }
  result.ok = true;
  result.base = name.substr(0, dot);
  return result;
}

bool KnownTarget(std::string_view target) { return target == "92" || target == "92plus" || target == "v200"; }

std::string ProgramExtension(std::string_view target) {
  return target == "92plus" ? ".9xz" : target == "v200" ? ".v2z" : ".92p";
}

std::vector<std::string> CompileBatLines(std::string_view base_view, std::string_view target) {
  const std::string b(base_view);
  const std::string link = target == "92"
                               ? "-vo " + b + ".92p "
                               : "--target " + std::string(target) + " -vo " + b + ProgramExtension(target) + " ";
  return {
      "@echo off",
      "vexelpas " + b,
      "if not errorlevel 1 goto nextcompile",
      "echo There was an error during Pascalcompiling",
      "goto end",
      ":nextcompile",
      "call %vexel%\\bin\\a68k " + b + ".asm",
      "if not exist " + b + ".o goto asmerror",
      "%vexel%\\bin\\vlinker " + link + b + ".o",
      "del " + b + ".o<nul",
      "goto end",
      ":asmerror",
      "echo There was an error during assemblercompiling",
      ":end",
      "pause",
      "vexelide " + b,
  };
}

SaveResult WriteCompileBat(std::string_view base, std::string_view target) {
  std::string bytes;
  for (const auto& line : CompileBatLines(base, target)) bytes += line + "\r\n";
  return ReplaceFile("compile.bat", bytes.data(), bytes.size());
}

BuildOutcome RunBuild(const BuildSettings& settings, DosScreen& screen, const BuildHost& host) {
  const std::string& b = settings.base;
  BuildOutcome outcome = BuildOutcome::kBuilt;
  host.show(screen);

  std::vector<std::string> env;
  if (dos::GetEnv("VEXELPAS").empty()) {
    // The compiler finds its library definitions in the kit that holds it.
    const std::size_t slash = settings.kit_bin.rfind('/');
    env.push_back("VEXELPAS=" +
                  (slash == std::string::npos || slash == 0 ? std::string(".") : settings.kit_bin.substr(0, slash)));
  }
  const bool tool_chain = !settings.vexel.empty() && IsExecutable(dos::HostPath(settings.vexel + "/bin/a68k"));
  const int compiled = RunProgram(settings.kit_bin + "/vexelpas", {b}, env, screen, host);
  if (compiled != 0) {
    screen.WriteLn("There was an error during Pascalcompiling");
    outcome = BuildOutcome::kCompileError;
  } else if (!tool_chain) {
    screen.WriteLn(kNoToolChain);
    host.show(screen);
    outcome = BuildOutcome::kRanOnCalculator;
    // The run's own pause keeps its output and report in view; the key
    // that ends it goes back to the editor.
    if (RunOnCalculator(settings, b, env, screen, host)) return outcome;
  } else {
    if (settings.run) RunProgram(settings.kit_bin + "/vexelrun", {b, "--no-picture"}, env, screen, host);
    const std::string object = b + ".o";
    std::string a68k = ToolChainProgram(settings, "a68k", screen);
    if (!a68k.empty()) RunProgram(a68k, {dos::HostPath(b + ".asm")}, {}, screen, host);
    if (a68k.empty() || !dos::FileExists(object)) {
      outcome = BuildOutcome::kAssemblerError;
    } else {
      std::string vlinker = ToolChainProgram(settings, "vlinker", screen);
      int linked = -1;
      if (vlinker.empty()) {
        outcome = BuildOutcome::kAssemblerError;
      } else {
        std::vector<std::string> args = {"-vo", dos::HostPath(b + ProgramExtension(settings.target)),
                                         dos::HostPath(object)};
        if (settings.target != "92") args.insert(args.begin(), {"--target", settings.target});
        linked = RunProgram(vlinker, args, {}, screen, host);
      }
      ::unlink(dos::HostPath(object).c_str());
      // The kit's own tool chain has the simulated calculator beside it:
      // the program runs there as well, as it does without a tool chain.
      if (linked == 0 && !settings.run && KitToolChain(settings)) {
        screen.WriteLn(kRunAfterLink);
        host.show(screen);
        // The file of another calculator is what runs: vexelrun takes
        // NAME.92p of itself.
        const std::string file = settings.target == "92" ? b : b + ProgramExtension(settings.target);
        if (RunOnCalculator(settings, file, env, screen, host)) return outcome;
      }
    }
    if (outcome == BuildOutcome::kAssemblerError) {
      screen.WriteLn("There was an error during assemblercompiling");
    }
  }
  screen.Write("Press any key to continue . . . ");
  host.show(screen);
  host.wait_key();
  screen.WriteLn();
  host.show(screen);
  return outcome;
}

int RunWithTerminal(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& extra_env, const std::function<void()>& check_ended) {
  process::StartOptions options;
  options.extra_env = extra_env;
  options.use_terminal = true;
  const process::RunOutcome run = process::Run(program, args, {}, options);
  if (!run.started) std::printf("Cannot run %s: %s\r\n", program.c_str(), run.error.c_str());
  // The program's last screen and report stay until the user has seen them.
  std::printf("\r\nPress any key to return to the environment");
  std::fflush(stdout);
  // A closed terminal never gives the key: its signal ends the wait.
  if (auto raw = rawterm::RawMode::Enter()) {
    while (rawterm::ReadWaiting(100).empty()) {
      if (check_ended) check_ended();
    }
  }
  std::printf("\r\n");
  return run.code;
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string folder(path, static_cast<std::size_t>(n));
  const std::size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

}  // namespace ide
