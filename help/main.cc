// docview: compiles a help source and shows compiled help files.
//
//   docview                 the usage text
//   docview <source> -c     compile the source, then show the result
//   docview <name>          show <name>, or <name>.HLP when it has no
//                           extension
//
// Without a terminal, or with VEXEL_HELP_COMPILE_ONLY set (as in the kit's
// build), compiling ends after the file is written.
#include <unistd.h>

#include <exception>
#include <string>

#include "help/help_compiler.h"
#include "help/help_viewer.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "textui/font.h"
#include "textui/window.h"

namespace {

void Banner(crt::Console& out) {
  out.WriteLn("DocView V1.0");
  out.WriteLn("Part of the Vexel kit for TI-92 programs, by the Vexel kit team");
  out.WriteLn("Written by the kit team; report faults to the team through the kit's README");
  out.WriteLn();
}

void Usage(crt::Console& out) {
  Banner(out);
  out.WriteLn("Error: too few arguments");
  out.WriteLn("Calling: docview {helpfile}.HLP");
  out.WriteLn("Don't call it without the extension");
  out.WriteLn("Example:   \\docview libs.hlp");
  out.WriteLn();
}

// ".HLP" is added only to a name without an extension.
std::string ShownFileName(const std::string& arg) {
  const std::size_t slash = arg.find_last_of("\\/");
  const std::size_t dot = arg.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return has_extension ? arg : arg + ".HLP";
}

// Shows the help file in the terminal. The terminal is handed back on every
// way out of here, before any message is written.
int Show(const std::string& name, crt::Console& out) {
  help::HelpFile file;
  file.OpenHelp(name, /*create=*/false);  // a missing file is reported before the screen changes

  std::string error;
  auto terminal = crt::TerminalBackend::Open(&error);
  if (!terminal) {
    out.WriteLn("Error: " + error);
    return 1;
  }
  crt::TextScreen s(terminal.get());
  try {
    s.SetTextMode();
    textui::LoadFont(s);
    textui::SetBlink(s, 0);
    s.SetTextAttr(0x8F);
    s.ClrScr();
    s.GotoXY(1, 5);
    help::HelpViewer viewer(s, file);
    viewer.RunHelp(1);
    textui::RestoreFont(s);
    s.SetTextMode();
    s.Flush();
  } catch (...) {
    terminal->Close();
    throw;
  }
  terminal->Close();
  file.CloseHelp();
  Banner(out);
  return 0;
}

}  // namespace

static int RunDocview(int argc, char** argv) {
  crt::Console& out = crt::Console::Standard();
  if (argc < 2) {
    Usage(out);
    return 0;
  }
  try {
    std::string name;
    if (argc == 3 && std::string(argv[2]) == "-c") {
      name = help::CompileHelp(argv[1], help::KeysFromEnvironment(), out);
      if (!dos::GetEnv("VEXEL_HELP_COMPILE_ONLY").empty() || !::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        out.WriteLn("Wrote " + name + ".");
        return 0;
      }
    } else {
      name = ShownFileName(argv[1]);
    }
    return Show(name, out);
  } catch (const help::HelpSourceError& e) {
    crt::RestoreTerminal();
    out.WriteLn(e.what());
    return 1;
  } catch (const dos::IoError& e) {
    crt::RestoreTerminal();
    out.Flush();
    return dos::ReportIoError(e);
  } catch (const std::exception& e) {
    crt::RestoreTerminal();
    out.WriteLn(std::string("Error: ") + e.what());
    return 1;
  }
}

int main(int argc, char** argv) { return dos::CloseStandardOutput(RunDocview(argc, argv)); }
