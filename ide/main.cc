// vexelide: the kit's editor and build environment.
//
//   vexelide [--run] [--target 92|92plus|v200] [<file>]
//
// Edits <file> (".PAS" added to a name without an extension), or the
// template PREDEF.PAS. --run runs a program that compiled with vexelrun
// during the build; --target (or the variable VEXEL_TARGET) chooses the
// calculator F9 links for.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "ide/build_script.h"
#include "ide/environment.h"
#include "ide/receive_text.h"
#include "ide/send_text.h"
#include "link/cables.h"
#include "link/link.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "platform/timer.h"
#include "platform/version.h"

namespace {

// The environment's exit routine, once the terminal is back: its closing
// lines, then what it could not say on its own screen.
void Farewell(const std::string& message) {
  crt::Console& out = crt::Console::Standard();
  for (const auto& line : ide::ExitBanner()) {
    out.TextColor(line.attribute);
    out.WriteLn(line.text);
  }
  out.TextColor(0x07);
  if (!message.empty()) out.WriteLn(message);
  out.Flush();
}

// The kit's files and the tool chain, found from the program's own folder
// and the environment variables.
ide::Options KitOptions() {
  ide::Options options;
  options.kit_bin = ide::ProgramFolder();
  // The help and the template come from the kit, whatever the working
  // folder: VEXELPAS names it; the folder above BIN fills in what it lacks.
  ide::FindKitFiles(ide::KitRoot("", options.kit_bin), options);
  ide::FindKitFiles(ide::KitRoot(dos::GetEnv("VEXELPAS"), options.kit_bin), options);
  // A source in a folder that cannot take its recovery file has it kept here.
  if (const std::string home = dos::GetEnv("HOME"); !home.empty()) options.recovery_folder = home + "/.vexelide";
  // DOS names its variables in any case; the batch file says %vexel%.
  options.syntax_colours = !crt::ColoursOff();
  options.vexel = dos::GetEnv("vexel");
  if (options.vexel.empty()) options.vexel = dos::GetEnv("VEXEL");
  // Without a tool chain of the user's own, the kit's (a68k and vlinker in
  // its BIN) carries out compile.bat's lines.
  if (options.vexel.empty()) options.vexel = ide::KitRoot("", options.kit_bin);
  if (const std::string target = dos::GetEnv("VEXEL_TARGET"); !target.empty()) options.target = target;
  return options;
}

const char kUsage[] =
    "Usage: vexelide [--run] [--target 92|92plus|v200] [<file>]\n"
    "  Edits <file> (\".PAS\" added to a name without an extension), or a new\n"
    "  program from the template PREDEF.PAS. F1 shows the keys, F9 builds and\n"
    "  runs the program, F10 leaves.\n"
    "  --run              also run a program that compiled with vexelrun, when\n"
    "                     the calculator tool chain builds it\n"
    "  --target <calc>    the calculator F9 links for: 92, the TI-92 with the\n"
    "                     kernel (NAME.92p, the default); 92plus, the TI-92 Plus\n"
    "                     (NAME.9xz); v200, the Voyage 200 (NAME.v2z); without\n"
    "                     it, the variable VEXEL_TARGET\n"
    "  --help, --version  this text; the kit's version\n";

// The command line into `options` and the file name into `args`; -1 to go
// on, else the exit code (after the usage or the version, or a refusal).
int ReadArguments(int argc, char** argv, ide::Options& options, std::vector<std::string>& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--run") {
      options.run = true;
    } else if (arg == "--target" && i + 1 < argc) {
      options.target = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::fputs(kit::VersionText("vexelide").c_str(), stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Taken as a file name it would become a new program "--BOGUS.PAS".
      std::fprintf(stderr, "vexelide: unknown option %s (vexelide --help shows the options)\n", arg.c_str());
      return 1;
    } else if (!args.empty()) {
      std::fprintf(stderr, "vexelide: one file at a time: %s and %s\n", args[0].c_str(), arg.c_str());
      return 1;
    } else {
      args.push_back(arg);
    }
  }
  if (!ide::KnownTarget(options.target)) {
    std::fprintf(stderr, "vexelide: unknown target %s (known: 92, 92plus, v200)\n", options.target.c_str());
    return 1;
  }
  return -1;
}

// The environment's cable: the kit's parallel cable on the port menu's
// port, or the cable the port menu or VEXEL_CABLE names (as vexellink's
// --cable does).
struct EnvironmentCable {
  explicit EnvironmentCable(timer::MsTimer& timer) : parallel(timer) {
    Choose(dos::GetEnv("VEXEL_CABLE"), "VEXEL_CABLE: ");
    open = [this, &timer](std::string* why) -> calclink::ByteLink* {
      if (!refusal.empty()) {
        *why = refusal;
        return nullptr;
      }
      if (!other) {
        if (parallel.Open(why)) return &parallel.link();
        // The parallel cable is only the default: most users have another.
        if (named.empty()) *why += "; a USB cable: VEXEL_CABLE=silverlink";
        return nullptr;
      }
      opened = calclink::OpenedCable::Open(spec, timer, why);
      return opened ? &opened->link() : nullptr;
    };
    close = [this] {
      parallel.Close();
      opened.reset();
    };
  }
  // `cable` in vexellink's words; empty for the kit's parallel cable.
  void Choose(const std::string& cable, const std::string& source) {
    named = cable;
    spec = calclink::CableSpec();
    refusal.clear();
    other = false;
    if (named.empty()) return;
    if (!calclink::ParseCable(named, &spec, &refusal)) refusal = source + refusal;
    if (!refusal.empty()) return;
    if (spec.kind == calclink::CableSpec::kParallel)
      parallel.SelectDevice(spec.device);
    else
      other = true;
  }
  std::string named;
  calclink::CalculatorLink parallel;
  calclink::CableSpec spec;
  std::string refusal;
  bool other = false;
  std::unique_ptr<calclink::OpenedCable> opened;
  ide::OpenLink open;
  std::function<void()> close;
};

// What the environment reaches beyond its screen: the port, the terminal it
// lends to a program, the calculator link.
void ConnectEnvironment(ide::Environment& environment, EnvironmentCable& cable, crt::TerminalBackend& terminal) {
  environment.select_port = [&cable](int port) { cable.parallel.SelectPort(static_cast<std::uint16_t>(port)); };
  environment.select_cable = [&cable](const std::string& named) { cable.Choose(named, ""); };
  environment.run_in_terminal = [&terminal](const std::string& program, const std::vector<std::string>& args,
                                            const std::vector<std::string>& env) {
    terminal.Suspend();
    const int code = ide::RunWithTerminal(program, args, env, [] {
      if (const int sig = crt::PendingTermination(); sig != 0) throw crt::Terminated(sig);
    });
    terminal.Resume();
    return code;
  };
  environment.receive = [&cable](crt::TextScreen& s, std::vector<std::string>& lines, std::string& message) {
    return ide::ReceiveText(s, cable.open, cable.close, lines, message);
  };
  environment.send = [&cable](crt::TextScreen& s, const std::vector<calclink::CalcVariable>& vars,
                              std::string& message) {
    return ide::SendToCalculator(s, cable.open, cable.close, vars, message);
  };
}

}  // namespace

static int RunIde(int argc, char** argv) {
  ide::Options options = KitOptions();
  std::vector<std::string> args;
  if (const int code = ReadArguments(argc, argv, options, args); code >= 0) return code;

  timer::MsTimer timer;
  timer.Start();
  EnvironmentCable cable(timer);

  std::string error;
  auto terminal = crt::TerminalBackend::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "vexelide: %s\n", error.c_str());
    return 1;
  }
  // A closed terminal window or a kill: the unsaved text is put aside first.
  crt::DeferTermination();
  crt::TextScreen screen(terminal.get());
  ide::Environment environment(screen, options);
  ConnectEnvironment(environment, cable, *terminal);

  int code = 0;
  try {
    code = environment.Run(args);
  } catch (const std::bad_alloc&) {
    terminal->Close();
    timer.Stop();
    Farewell("Error: Not enough memory for execution");
    return 0;
  } catch (const dos::IoError& e) {
    terminal->Close();
    timer.Stop();
    Farewell("");
    return dos::ReportIoError(e);
  } catch (const crt::Terminated& e) {
    const std::string rescued = environment.WriteRecovery();
    terminal->Close();
    timer.Stop();
    if (!rescued.empty()) std::fprintf(stderr, "vexelide: the unsaved text is in %s\n", rescued.c_str());
    std::signal(e.signal, SIG_DFL);
    std::raise(e.signal);
    return 128 + e.signal;
  } catch (const crt::NoKeyboard& e) {
    // The terminal went away without a signal.
    const std::string rescued = environment.WriteRecovery();
    terminal->Close();
    timer.Stop();
    std::fprintf(stderr, "vexelide: %s\n", e.what());
    if (!rescued.empty()) std::fprintf(stderr, "vexelide: the unsaved text is in %s\n", rescued.c_str());
    return 1;
  }
  terminal->Close();
  timer.Stop();
  Farewell(environment.farewell());
  return code;
}

int main(int argc, char** argv) { return dos::CloseStandardOutput(RunIde(argc, argv)); }
