// vexelide: start-up, the editor loop and its screen, the dialogs and
// menus, the build and its restart.
//
// One class in three files: environment.cc holds the start, the loop, the
// screen, the menus and the build; environment_dialogs.cc the dialogs;
// environment_document.cc loading, saving and the recovery file.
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
#include "ide/editor_text.h"
#include "ide/text_file.h"
#include "link/transfer.h"
#include "platform/crt.h"

namespace ide {

struct Options {
  // Folder of the kit's programs.
  std::string kit_bin;
  // The tool-chain folder (%vexel%); empty when unset.
  std::string vexel;
  // Run a compiled program with vexelrun during the build.
  bool run = false;
  // The calculator F9 links for (vlinker's --target): "92", "92plus", "v200".
  std::string target = "92";
  std::string help_file = "..\\HELP\\VEXELIDE.HLP";
  // The kit's template, used when the current folder has no PREDEF.PAS;
  // empty for none.
  std::string template_file;
  // Where a recovery file goes when the source's own folder cannot take
  // it (read-only); empty for nowhere else.
  std::string recovery_folder;
  // Keywords, comments and strings in colours of their own (off for a user
  // who asks for no colours).
  bool syntax_colours = true;
};

// The kit's root: VEXELPAS, or else the folder above `kit_bin` (the
// editor's BIN). The help and the template are found there from any
// working folder.
std::string KitRoot(const std::string& vexelpas, const std::string& kit_bin);
// Options::help_file and template_file for a kit root.
void FindKitFiles(const std::string& root, Options& options);

// Where unsaved text of `file_name` is put when the editor is ended by a
// signal or a lost terminal: the name with ".RCV" for its extension.
std::string RecoveryName(const std::string& file_name);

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

  // Writes unsaved text to the recovery file of the edited file; returns
  // its name, or empty when nothing was unsaved or it could not be written.
  // For an end the user did not choose (a signal, a closed terminal).
  std::string WriteRecovery();

  Editor& editor() { return editor_; }
  const std::string& file_name() const { return file_name_; }
  int port() const { return port_; }
  // The cable chosen in the port menu by vexellink's name for it; empty for
  // the kit's parallel cable on port().
  const std::string& cable() const { return cable_; }

  // The receive action of the tools menu: fills `lines` with a received
  // text and returns true, or returns false with a message for the status
  // line. Set by the link; without it the entry says so.
  std::function<bool(crt::TextScreen&, std::vector<std::string>& lines, std::string& message)> receive;
  // The send action of the tools menu: sends `vars` to the calculator; true
  // when all went across, with a message for the status line either way.
  // Set by the link; without it the entry says so.
  std::function<bool(crt::TextScreen&, const std::vector<calclink::CalcVariable>& vars, std::string& message)> send;
  // Called when the port menu selects a port (0x378 or 0x3BC).
  std::function<void(int port)> select_port;
  // Called when the port menu selects a cable ("silverlink", ...; empty:
  // the parallel cable).
  std::function<void(const std::string& cable)> select_cable;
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
  // The next key that answers a question: a text pasted meanwhile is no
  // answer and is passed over whole.
  Key ReadAnswerKey();

 private:
  // Start-up from step 6 on; false when the file could not be loaded.
  bool Start(const std::vector<std::string>& args);
  // The editor loop; returns true when a build ended it.
  bool EditorLoop();
  // Back from a build: the same text, at the error's line when it failed.
  void AfterBuild();
  // The screen's layout for the rows the terminal shows.
  int StatusRow() const { return rows_; }
  // The size of the screen for the terminal: 80 x 25, or the whole
  // terminal when it is larger.
  void LayoutSize(int* columns, int* rows) const;
  int LineLabelColumn() const { return columns_ - 20; }
  int ChangedColumn() const { return columns_ - 30; }
  void CheckRows();
  void DrawTextRow(int row, const std::string& line, const std::vector<Syntax>& syntax, int index);
  void Replace();
  // The name of the edited file may not be written: says so and offers
  // another name; returns whether the text was saved under it.
  bool SaveReadOnly(const std::string& name);
  void OfferRecovery();
  // The places of the recovery file of `file_name`: beside it, then in the
  // recovery folder.
  std::vector<std::string> RecoveryPlaces(const std::string& file_name) const;
  // The first of them that holds a file, or empty.
  std::string FindRecovery(const std::string& file_name) const;
  void Find(bool ask);
  void GoToLine();
  std::string TemplatePath() const;

  // Puts `text` into the cells from (x, y) on, `width` cells, padded with
  // blanks: no character is taken as a control.
  void PutText(int x, int y, std::uint8_t attr, const std::string& text, int width);
  // The same for a text typed in UTF-8: a character a cell.
  void PutTyped(int x, int y, std::uint8_t attr, const std::string& text, int width);
  // A status-line message that stays until the next key.
  void Message(const std::string& text);
  void DialogBox(const std::string& title);
  void DrawFileLabel();
  void DrawLineLabel();
  // Loads a file in place of the text; on failure the text stays and the
  // status line says why. Returns whether it was loaded.
  // `as`: the name the text then has, when it differs from the file read.
  bool LoadFile(const std::string& name, const std::string& as = "");
  // Saves under `name` (asking for a name for the template); returns
  // whether the text is now saved.
  bool SaveFile(const std::string& name);
  // F5, and the way out of a failed save.
  bool SaveAs();
  bool WriteText(const std::string& target);
  void DrawChangedMarker();
  // Asks to save unsaved changes before `what`; false to cancel.
  bool OfferSave(const std::string& what);
  void Help();
  void Tools();
  void ReceiveText();
  void SendToCalculator();
  // Opens a calculator text file (.92t) as a new text named after it.
  bool LoadCalculatorText(const std::string& name);
  void PortMenu();
  // false when there is no build screen to show (the status line says so).
  bool ShowOldScreen();
  // F9; returns true when the build ran (the loop then restarts).
  // Before F9: a new program gets its name (saved as with F5); false when not.
  bool NameNewProgram();
  bool Build();
  void ShowDosScreen(const DosScreen& dos);
  // Line input in a field of `width` columns at (x, y); false after Esc.
  // keep: offer `text` (a search the user repeats): Enter takes it, the
  // first character typed replaces it, Backspace edits it.
  bool InputLine(int x, int y, int width, std::uint8_t attr, std::string& text, bool keep = false);

  crt::TextScreen& screen_;
  Options options_;
  Editor editor_;
  std::string file_name_;
  // The name as the user gave it, shown in the file label.
  std::string shown_name_;
  // The loaded text was cut (long lines or too many); saving over the file
  // it came from asks first.
  bool text_cut_ = false;
  // Tabs of the loaded file became blanks; saving over it says so first.
  bool tabs_expanded_ = false;
  LineEnd line_end_ = LineEnd::kCrLf;
  // The file as it was when loaded or saved, to see another program's
  // change before saving over it.
  FileStamp disk_stamp_;
  // Rows the screen shows: 25, or 24 with one text row fewer, or more on a
  // larger terminal; and its columns.
  int rows_ = 25;
  int columns_ = 80;
  // The frame's characters at the ends of a text row.
  std::uint8_t left_edge_ = ' ', right_edge_ = ' ';
  // The file on disk may not be written by the user.
  bool read_only_ = false;
  std::string find_text_;
  // The first line of the build's compiler error, or empty.
  std::string build_error_;
  int build_error_line_ = 0;
  bool status_pending_ = false;
  int port_ = 0x378;
  std::string cable_;
  std::string farewell_;
  int farewell_code_ = 0;
  int last_load_error_ = 0;
  // Why the last load refused a file whose line was too long, or empty.
  std::string too_long_;
  // A message for the status line once the restarted screen stands.
  std::string pending_message_;
};

}  // namespace ide

#endif
