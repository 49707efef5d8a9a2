// docview: compiles a help source and shows compiled help files.
//
//   docview                 the usage text
//   docview --help          the same on standard output, exit code 0
//   docview <source> -c     compile the source, then show the result
//   docview <name>          show <name>, or <name>.HLP when it has no
//                           extension
//
// Without a terminal, or with VEXEL_HELP_COMPILE_ONLY set (as in the kit's
// build), compiling ends after the file is written.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

#include "help/help_compiler.h"
#include "help/help_viewer.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "platform/version.h"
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

void HelpText(crt::Console& out) {
  Banner(out);
  out.WriteLn("Calling: docview {helpfile}[.HLP]      show a compiled help file");
  out.WriteLn("         docview {source} -c           compile a help source, then show it");
  out.WriteLn("         docview --help | --version    this text; the kit's version");
  out.WriteLn("Keys: Tab and Shift+Tab choose a link, Enter follows it, Backspace or");
  out.WriteLn("Alt+F1 goes back, Right reaches the buttons, Esc leaves.");
  out.WriteLn();
}

// What the command line asks for: a file and whether to compile it; or
// the exit code when it was answered (--help, --version) or refused.
struct Request {
  std::string file;
  bool compile = false;
  int code = -1;
};

Request ReadArguments(int argc, char** argv, crt::Console& out) {
  Request request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      HelpText(out);
      request.code = 0;
      return request;
    }
    if (arg == "--version") {
      out.Write(kit::VersionText("docview"));
      request.code = 0;
      return request;
    }
    if (arg == "-c" && !request.file.empty()) {
      request.compile = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "docview: unknown option %s (docview --help shows how to call it)\n", arg.c_str());
      request.code = 1;
      return request;
    } else if (!request.file.empty()) {
      std::fprintf(stderr, "docview: one file at a time: %s and %s\n", request.file.c_str(), arg.c_str());
      request.code = 1;
      return request;
    } else {
      request.file = arg;
    }
  }
  if (request.file.empty()) {
    Usage(out);
    request.code = 1;
  }
  return request;
}

// ".HLP" is added only to a name without an extension.
std::string ShownFileName(const std::string& arg) {
  const std::size_t slash = arg.find_last_of("\\/");
  const std::size_t dot = arg.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return has_extension ? arg : arg + ".HLP";
}

// A help source given where a compiled file is expected: its first line
// names the file to write, or its size is no whole number of records.
bool LooksLikeSource(const std::string& name) {
  std::FILE* f = std::fopen(dos::HostPath(name).c_str(), "rb");
  if (f == nullptr) return false;  // OpenHelp reports it
  std::string head(256, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  if (size > 0 && size % help::kRecordSize != 0) return true;
  const std::size_t eol = head.find('\n');
  if (eol == std::string::npos) return false;
  std::string first = head.substr(0, eol);
  while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.pop_back();
  if (first.size() < 5) return false;
  std::string end = first.substr(first.size() - 4);
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return end == ".HLP";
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
  const Request request = ReadArguments(argc, argv, out);
  if (request.code >= 0) return request.code;
  try {
    std::string name;
    if (request.compile) {
      name = help::CompileHelp(request.file, help::KeysFromEnvironment(), out);
      if (!dos::GetEnv("VEXEL_HELP_COMPILE_ONLY").empty() || !::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        out.WriteLn("Wrote " + name + ".");
        return 0;
      }
    } else {
      name = ShownFileName(request.file);
      if (LooksLikeSource(name)) {
        out.WriteLn("Error: " + name + " is not a compiled help file.");
        out.WriteLn("A help source is compiled and shown with: docview " + request.file + " -c");
        return 1;
      }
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
