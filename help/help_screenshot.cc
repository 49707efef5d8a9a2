// Draws the help window for a compiled help file without a terminal and
// saves it as a PNG picture, as docview would show it after the given keys.
//
//   help_screenshot <file.HLP> <picture.png> [keys]
//
// Keys are terminal input: "\t" for Tab, "\r" for Enter, "\e[C" for Right.
#include <cstdio>
#include <string>

#include "help/help_viewer.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/png.h"
#include "textui/font.h"
#include "textui/window.h"

namespace {

std::string Unescape(const std::string& in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    switch (in[++i]) {
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'e':
        out += '\x1b';
        break;
      default:
        out += in[i];
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: help_screenshot <file.HLP> <picture.png> [keys]\n");
    return 2;
  }
  crt::HeadlessBackend keyboard;
  if (argc > 3) keyboard.PushInput(Unescape(argv[3]));
  crt::TextScreen s(&keyboard);
  s.SetTextMode();
  textui::LoadFont(s);
  textui::SetBlink(s, 0);
  s.SetTextAttr(0x8F);
  s.ClrScr();
  try {
    help::ShowHelp(s, argv[1]);
  } catch (const crt::NoKeyboard&) {
    // The keys have run out: the picture shows the screen at this point.
  } catch (const dos::IoError& e) {
    return dos::ReportIoError(e);
  }
  std::string error;
  if (!screen::WritePng(s, argv[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
