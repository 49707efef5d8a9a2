// vexelide: start-up, the editor loop and its screen, the dialogs and
// menus, the build and its restart.
//
// The environment draws into a crt::TextScreen and reads its keys there,
// so it runs the same in a terminal and headless in tests.
#ifndef VEXEL_IDE_ENVIRONMENT_H
#define VEXEL_IDE_ENVIRONMENT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/dos_screen.h"
#include "ide/editor.h"
#include "platform/crt.h"

namespace ide {

struct Options {
  // Folder of the kit's programs.
  std::string kit_bin;
  // The tool-chain folder (%vexel%); empty when unset.
  std::string vexel;
  // Run a compiled program with vexelrun during the build.
  bool run = false;
  std::string help_file = "..\\HELP\\VEXELIDE.HLP";
};

// A menu entry: label (padded to 30 characters) and hint.
struct MenuEntry {
  std::string label;
  std::string hint;
};

// The lines the environment leaves on the screen when it ends, with their
// attributes.
struct BannerLine {
  std::uint8_t attribute;
  std::string text;
};
const std::vector<BannerLine>& ExitBanner();

class Environment {
 public:
  Environment(crt::TextScreen& screen, Options options);

  // Runs the environment from its start-up (with the command-line
  // arguments after the program name) to its end; returns the exit code.
  int Run(const std::vector<std::string>& args);

  // What must be shown once the terminal is back to normal (" File not
  // found "), or empty.
  const std::string& farewell() const { return farewell_; }

  Editor& editor() { return editor_; }
  const std::string& file_name() const { return file_name_; }
  int port() const { return port_; }

  // The receive action of the tools menu: fills `lines` with a received
  // text and returns true, or returns false with a message for the status
  // line. Set by the link; without it the entry says so.
  std::function<bool(crt::TextScreen&, std::vector<std::string>& lines, std::string& message)> receive;
  // Called when the port menu selects a port (0x378 or 0x3BC).
  std::function<void(int port)> select_port;
  // Lends the terminal to a program run by the build (BuildHost).
  std::function<int(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&)>
      run_in_terminal;

  // --- Parts of the screen, for the loop and for tests ---
  void DrawIdeScreen();
  void RedrawView();
  void StatusLine(const std::string& text);
  // The file-name dialog: the typed name, or false after Esc.
  bool FileNameDialog(const std::string& title, std::string& answer);
  // A question in a box; returns the key among `answers` (upper case) that
  // was pressed, or 0 after Esc.
  char Ask(const std::string& title, const std::string& question, const std::string& answers);
  int PopupMenu(int x, int y, std::uint8_t normal, std::uint8_t selected, const std::vector<MenuEntry>& entries);

 private:
  // Start-up from step 6 on; false when the file could not be loaded.
  bool Start(const std::vector<std::string>& args);
  // The editor loop; returns false when a build ended it.
  bool EditorLoop();

  // Puts `text` into the cells from (x, y) on, `width` cells, padded with
  // blanks: no character is taken as a control.
  void PutText(int x, int y, std::uint8_t attr, const std::string& text, int width);
  // A status-line message that stays until the next key.
  void Message(const std::string& text);
  void DialogBox(const std::string& title);
  void DrawFileLabel();
  void DrawLineLabel();
  // Loads a file in place of the text; on failure the text stays and the
  // status line says why. Returns whether it was loaded.
  bool LoadFile(const std::string& name);
  // Saves under `name` (asking for a name for the template); returns
  // whether the text is now saved.
  bool SaveFile(const std::string& name);
  // Asks to save unsaved changes before `what`; false to cancel.
  bool OfferSave(const std::string& what);
  void Help();
  void Tools();
  void ReceiveText();
  void PortMenu();
  void ShowOldScreen();
  // F9; returns true when the build ran (the loop then restarts).
  bool Build();
  void ShowDosScreen(const DosScreen& dos);
  // Line input in a field of `width` columns at (x, y); false after Esc.
  bool InputLine(int x, int y, int width, std::uint8_t attr, std::string& text);

  crt::TextScreen& screen_;
  Options options_;
  Editor editor_;
  std::string file_name_;
  // The name as the user gave it, shown in the file label.
  std::string shown_name_;
  // The loaded text was cut (long lines or too many); saving over the file
  // it came from asks first.
  bool text_cut_ = false;
  std::string cut_file_;
  bool status_pending_ = false;
  int port_ = 0x378;
  std::string farewell_;
  int farewell_code_ = 0;
  int last_load_error_ = 0;
  // A message for the status line once the restarted screen stands.
  std::string pending_message_;
  std::string restart_name_;
};

}  // namespace ide

#endif
