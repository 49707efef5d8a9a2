// vexelide: the kit's editor and build environment.
//
//   vexelide [--run] [<file>]
//
// Edits <file> (".PAS" added to a name without an extension), or the
// template PREDEF.PAS. --run runs a program that compiled with vexelrun
// during the build.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "ide/build_script.h"
#include "ide/environment.h"
#include "ide/receive_text.h"
#include "link/link.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "platform/timer.h"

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
  // https://no-color.org: a set, non-empty NO_COLOR asks for no colours.
  options.syntax_colours = dos::GetEnv("NO_COLOR").empty();
  options.vexel = dos::GetEnv("vexel");
  if (options.vexel.empty()) options.vexel = dos::GetEnv("VEXEL");
  return options;
}

// The command line into `options` and the file names into `args`; false
// when it asked for the usage only, which is then shown.
bool ReadArguments(int argc, char** argv, ide::Options& options, std::vector<std::string>& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--run") {
      options.run = true;
    } else if (arg == "--help" || arg == "-h") {
      std::printf("Usage: vexelide [--run] [<file>]\n");
      return false;
    } else {
      args.push_back(arg);
    }
  }
  return true;
}

// What the environment reaches beyond its screen: the port, the terminal it
// lends to a program, the calculator link.
void ConnectEnvironment(ide::Environment& environment, calclink::CalculatorLink& cable,
                        crt::TerminalBackend& terminal) {
  environment.select_port = [&cable](int port) { cable.SelectPort(static_cast<std::uint16_t>(port)); };
  environment.run_in_terminal = [&terminal](const std::string& program, const std::vector<std::string>& args,
                                            const std::vector<std::string>& env) {
    terminal.Suspend();
    const int code = ide::RunWithTerminal(program, args, env);
    terminal.Resume();
    return code;
  };
  environment.receive = [&cable](crt::TextScreen& s, std::vector<std::string>& lines, std::string& message) {
    const ide::OpenLink open = [&cable](std::string* why) { return cable.Open(why) ? &cable.link() : nullptr; };
    return ide::ReceiveText(
        s, open, [&cable] { cable.Close(); }, lines, message);
  };
}

}  // namespace

static int RunIde(int argc, char** argv) {
  ide::Options options = KitOptions();
  std::vector<std::string> args;
  if (!ReadArguments(argc, argv, options, args)) return 0;

  timer::MsTimer timer;
  timer.Start();
  calclink::CalculatorLink cable(timer);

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
