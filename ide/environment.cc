#include "ide/environment.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "help/help_viewer.h"
#include "ide/build_script.h"
#include "ide/text_file.h"
#include "platform/dos.h"
#include "textui/font.h"
#include "textui/window.h"

namespace ide {
namespace {

constexpr char kTemplate[] = "PREDEF.PAS";
constexpr char kOldScreen[] = "oldscr.idf";
constexpr std::uint8_t kBar = 0xDB;  // the solid top bar of a style-0 frame

// Attributes of the screen layout.
constexpr std::uint8_t kBackground = 0x8F;
constexpr std::uint8_t kTitle = 0x70;
constexpr std::uint8_t kText = 0x1F;
constexpr std::uint8_t kLabel = 0xF1;
constexpr std::uint8_t kStatus = 0x9F;
constexpr std::uint8_t kDialog = 0x2F;

// Column of the line label on row 2; the file label ends before it.
constexpr int kLineLabelColumn = 60;

MenuEntry AddMenuEntry(std::string label, std::string hint) {
  if (label.size() < 30) label.resize(30, ' ');
  return {std::move(label), std::move(hint)};
}

bool HasDot(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace

const std::vector<BannerLine>& ExitBanner() {
  static const std::vector<BannerLine> kBanner = {
      {0x0E, "                Vexel Pascal IDE V0.01"},
      {0x0E, std::string(38, '-')},
      {0x07, "Made by the Vexel kit team"},
      {0x0F, "The kit's pages: README.md in its source tree"},
      {0x07, "Editor and build environment of the Vexel kit"},
      {0x0A, "Questions and reports: the kit's issue list"},
      {0x07, ""},
  };
  return kBanner;
}

Environment::Environment(crt::TextScreen& screen, Options options)
    : screen_(screen), options_(std::move(options)) {}

int Environment::Run(const std::vector<std::string>& args) {
  std::vector<std::string> start_args = args;
  for (;;) {
    if (!Start(start_args)) return farewell_code_;
    if (!EditorLoop()) return 0;
    // The build ended the environment; it starts again on the same file.
    start_args = {restart_name_};
  }
}

bool Environment::Start(const std::vector<std::string>& args) {
  editor_ = Editor();
  text_cut_ = false;
  if (args.empty()) {
    file_name_ = kTemplate;
  } else {
    file_name_ = dos::UpperCase(args[0]);
    if (!HasDot(file_name_)) file_name_ += ".PAS";
  }
  shown_name_ = file_name_;
  DrawIdeScreen();
  if (!LoadFile(file_name_)) {
    farewell_ = last_load_error_ == dos::kFileNotFound ? " File not found "
                                                       : " " + IoErrorText(last_load_error_) + ": " + file_name_;
    farewell_code_ = last_load_error_;
    return false;
  }
  if (!pending_message_.empty()) {
    Message(pending_message_);
    pending_message_.clear();
  }
  return true;
}

bool Environment::EditorLoop() {
  for (;;) {
    RedrawView();
    const Key key = screen_.ReadWholeKey();
    if (status_pending_) {
      StatusLine("");
      status_pending_ = false;
    }
    const Command command = editor_.HandleKey(key);
    const std::string message = editor_.TakeMessage();
    if (!message.empty()) Message(message);
    switch (command) {
      case Command::kNone: break;
      case Command::kHelp: Help(); break;
      case Command::kSave: SaveFile(file_name_); break;
      case Command::kLoad: {
        if (!OfferSave("loading another file")) break;
        std::string answer;
        if (!FileNameDialog(" Load...", answer)) break;
        if (answer.empty()) answer = kTemplate;
        if (!HasDot(answer)) answer += ".PAS";
        LoadFile(answer);
        break;
      }
      case Command::kTemplate:
        if (OfferSave("starting from the template")) LoadFile(kTemplate);
        break;
      case Command::kOldScreen:
        ShowOldScreen();
        DrawIdeScreen();
        break;
      case Command::kTools: Tools(); break;
      case Command::kBuild:
        if (Build()) return true;
        break;
      case Command::kQuit:
        if (OfferSave("leaving")) return false;
        break;
    }
  }
}

// --- The screen ---

void Environment::PutText(int x, int y, std::uint8_t attr, const std::string& text, int width) {
  auto& buffer = screen_.buffer();
  for (int i = 0; i < width; ++i) {
    const std::uint8_t c = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
    buffer.Set(x + i, y, c, attr);
  }
}

void Environment::DrawIdeScreen() {
  screen_.Window(1, 1, screen::kColumns, screen::kRows);
  textui::SetBlink(screen_, 0);
  textui::LoadFont(screen_);
  screen_.SetTextAttr(kBackground);
  screen_.ClrScr();
  screen_.SetTextAttr(kTitle);
  screen_.GotoXY(1, 1);
  screen_.ClrEol();
  screen_.Write(" Vexel Pascal IDE 0.2  by ZOV Projects");
  screen_.SetTextAttr(kText);
  screen_.GotoXY(1, 2);
  textui::DrawFrame(screen_, 80, 23);
  DrawFileLabel();
  DrawLineLabel();
  StatusLine("");
}

void Environment::DrawFileLabel() {
  // The whole field goes back to the bar first, so a shorter name leaves
  // nothing of a longer one behind.
  screen_.buffer().Fill(2, 2, kLineLabelColumn - 1, 2, kBar, kText);
  std::string label = " File: " + shown_name_ + "        ";
  label.resize(std::min<std::size_t>(label.size(), kLineLabelColumn - 2));
  PutText(2, 2, kLabel, label, static_cast<int>(label.size()));
}

void Environment::DrawLineLabel() {
  screen_.buffer().Fill(kLineLabelColumn, 2, 79, 2, kBar, kText);
  const std::string label = " Line: " + std::to_string(editor_.current_line() + 1) + ":" +
                            std::to_string(editor_.cursor_col()) + " ";
  PutText(kLineLabelColumn, 2, kLabel, label, static_cast<int>(label.size()));
}

void Environment::RedrawView() {
  textui::CursorOff(screen_);
  DrawLineLabel();
  for (int row = 0; row < kViewRows; ++row) {
    // Characters are put into the cells as they are: a control character in
    // a loaded line shows as its glyph and moves nothing.
    PutText(2, row + 3, kText, editor_.store().Line(editor_.top_line() + row), kTypedLength);
  }
  textui::CursorOn(screen_);
  screen_.GotoXY(editor_.cursor_col() + 1, editor_.cursor_row() + 3);
}

void Environment::StatusLine(const std::string& text) {
  // Row 25 is filled cell by cell: writing its last column through the
  // console would scroll the screen.
  PutText(1, 25, kStatus, text, screen::kColumns);
  screen_.SetTextAttr(kStatus);
}

void Environment::Message(const std::string& text) {
  StatusLine(text);
  status_pending_ = true;
}

// --- Dialogs ---

bool Environment::InputLine(int x, int y, int width, std::uint8_t attr, std::string& text) {
  text.clear();
  for (;;) {
    // The end of a long name stays in view, with room for the cursor.
    const std::size_t shown = std::min<std::size_t>(text.size(), width - 1);
    PutText(x, y, attr, text.substr(text.size() - shown), width);
    textui::CursorOn(screen_);
    screen_.GotoXY(x + static_cast<int>(shown), y);
    const Key key = screen_.ReadWholeKey();
    if (key.extended()) continue;
    if (key.ch == keys::kEnter) return true;
    if (key.ch == keys::kEsc) return false;
    if (key.ch == keys::kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (key.ch >= ' ' && key.ch != 127 && text.size() < 255) {
      text += static_cast<char>(key.ch);
    }
  }
}

void Environment::DialogBox(const std::string& title) {
  screen_.GotoXY(20, 5);
  screen_.SetTextAttr(kDialog);
  textui::DrawFrame(screen_, 40, 6, {.shadow = true});
  PutText(21, 5, kLabel, title, static_cast<int>(std::min<std::size_t>(title.size(), 38)));
}

bool Environment::FileNameDialog(const std::string& title, std::string& answer) {
  DialogBox(title);
  PutText(21, 6, kDialog, " Filename?", 10);
  return InputLine(21, 8, 38, kDialog, answer);
}

char Environment::Ask(const std::string& title, const std::string& question, const std::string& answers) {
  DialogBox(title);
  // The question in up to three rows of the box, cut at blanks where it
  // can be, so a long file name does not push the answers out of sight.
  std::string rest = question;
  for (int y = 6; y <= 8; ++y) {
    std::string row = rest;
    if (row.size() > 37) {
      std::size_t cut = row.rfind(' ', 37);
      if (cut == std::string::npos || cut == 0) cut = 37;
      rest = row.substr(cut + (row[cut] == ' ' ? 1 : 0));
      row.resize(cut);
    } else {
      rest.clear();
    }
    PutText(21, y, kDialog, " " + row, 38);
  }
  textui::CursorOff(screen_);
  for (;;) {
    const Key key = screen_.ReadWholeKey();
    if (key.ch == keys::kEsc) return 0;
    const char c = dos::UpperCase(std::string(1, static_cast<char>(key.ch)))[0];
    if (!key.extended() && answers.find(c) != std::string::npos) return c;
  }
}

int Environment::PopupMenu(int x, int y, std::uint8_t normal, std::uint8_t selected,
                           const std::vector<MenuEntry>& entries) {
  std::vector<const MenuEntry*> used;
  for (const auto& e : entries) {
    if (!e.label.empty()) used.push_back(&e);
  }
  const int n = static_cast<int>(used.size());
  if (n == 0) return 0;
  screen_.GotoXY(x, y);
  screen_.SetTextAttr(normal);
  textui::DrawFrame(screen_, static_cast<int>(entries[0].label.size()) + 2, n + 2, {.shadow = true});
  int s = 0;
  textui::CursorOff(screen_);
  for (;;) {
    for (int i = 0; i < n; ++i) {
      PutText(x + 1, y + i + 1, i == s ? selected : normal, used[i]->label,
              static_cast<int>(used[i]->label.size()));
    }
    StatusLine(used[s]->hint);
    const Key key = screen_.ReadWholeKey();
    if (key.extended() && key.scan == keys::kDown && s < n - 1) ++s;
    if (key.extended() && key.scan == keys::kUp && s > 0) --s;
    if (key.ch == keys::kEnter) {
      StatusLine("");
      return s + 1;
    }
    if (key.ch == keys::kEsc) {
      StatusLine("");
      return -(s + 1);
    }
  }
}

// --- Files ---

bool Environment::LoadFile(const std::string& name) {
  const LoadResult r = LoadText(name, editor_.store());
  if (!r.ok) {
    last_load_error_ = r.error;
    Message(r.error == dos::kFileNotFound ? " File not found: " + name
                                          : " " + IoErrorText(r.error) + ": " + name);
    return false;
  }
  file_name_ = dos::UpperCase(name);
  shown_name_ = name;
  DrawFileLabel();
  editor_.CursorHome();
  editor_.set_modified(false);
  text_cut_ = r.cut();
  if (r.cut()) {
    std::string what;
    if (r.long_lines > 0) {
      what = std::to_string(r.long_lines) + (r.long_lines == 1 ? " line was" : " lines were") +
             " cut to 80 characters";
    }
    if (r.too_many_lines) {
      what += (what.empty() ? "" : "; ") + std::string("only the first 4001 lines were loaded");
    }
    Message(" " + name + ": " + what);
  }
  return true;
}

bool Environment::SaveFile(const std::string& name) {
  std::string target = name;
  if (name == kTemplate) {
    // The template is not overwritten silently.
    std::string answer;
    if (!FileNameDialog(" Save as...", answer)) return false;
    if (answer.empty()) {
      file_name_ = kTemplate;
      return false;
    }
    if (!HasDot(answer)) answer += ".PAS";
    if (dos::FileExists(answer) &&
        Ask(" Save as...", answer + " exists. Replace it? (Y/N)", "YN") != 'Y') {
      return false;
    }
    target = answer;
  } else if (text_cut_ && dos::UpperCase(name) == file_name_) {
    if (Ask(" Save...", "The text was cut when it was loaded. Save it over " + name + "? (Y/N)", "YN") != 'Y') {
      return false;
    }
  }
  StatusLine(" Saving...");
  const SaveResult r = SaveText(target, editor_.store());
  if (!r.ok) {
    Message(" " + IoErrorText(r.error) + ": " + target + " is not saved; the text is kept");
    return false;
  }
  StatusLine("");
  if (target != file_name_) {
    file_name_ = target;
    shown_name_ = target;
    DrawFileLabel();
  }
  editor_.set_modified(false);
  text_cut_ = false;
  return true;
}

bool Environment::OfferSave(const std::string& what) {
  if (!editor_.modified()) return true;
  const char answer = Ask(" Unsaved changes", "Save " + file_name_ + " before " + what + "? (Y/N)", "YN");
  if (answer == 'N') return true;
  return answer == 'Y' && SaveFile(file_name_);
}

// --- Help, tools, old screen ---

void Environment::Help() {
  if (!dos::FileExists(options_.help_file)) {
    Message(" Help file not found: " + options_.help_file);
    return;
  }
  try {
    help::ShowHelp(screen_, options_.help_file, 1);
  } catch (const dos::IoError& error) {
    DrawIdeScreen();
    Message(" " + IoErrorText(error.code) + ": " + options_.help_file);
    return;
  }
  DrawIdeScreen();
}

void Environment::Tools() {
  const std::vector<MenuEntry> table = {
      AddMenuEntry("Receive TEXT file", "Receive a textfile as a pascalsource"),
      AddMenuEntry("Send a TEXT file", "Send source as a textfile to the TI92"),
      AddMenuEntry("Set linkport", "Sets the parallel linkport of the TI92"),
      AddMenuEntry("View old compilescreen", "View the output of the latest compilation"),
      AddMenuEntry("Exit", "Exit this menu"),
  };
  switch (PopupMenu(45, 4, 0x0F, 0xF1, table)) {
    case 1: ReceiveText(); break;
    case 2:
      // The link has no sending side; a silent menu entry would look broken.
      Message(" Sending a text to the calculator is not offered");
      break;
    case 3: PortMenu(); break;
    case 4:
      ShowOldScreen();
      DrawIdeScreen();
      break;
  }
}

void Environment::PortMenu() {
  const std::vector<MenuEntry> table = {
      AddMenuEntry("0x378", "Port 0x378"),
      AddMenuEntry("0x3BC", "Port 0x3BC"),
  };
  const int choice = PopupMenu(30, 7, 0x0F, 0xF1, table);
  if (choice != 1 && choice != 2) return;
  port_ = choice == 1 ? 0x378 : 0x3BC;
  if (select_port) select_port(port_);
}

void Environment::ReceiveText() {
  if (!OfferSave("receiving a text")) return;
  if (!receive) {
    Message(" This environment has no link cable");
    return;
  }
  std::vector<std::string> lines;
  std::string message;
  const bool ok = receive(screen_, lines, message);
  screen_.Window(1, 1, screen::kColumns, screen::kRows);
  DrawIdeScreen();
  if (ok) {
    editor_.store().Assign(lines);
    // A received text starts at its top, as a loaded one does; it exists
    // only here until it is saved.
    editor_.CursorHome();
    editor_.set_modified(true);
    text_cut_ = false;
  }
  if (!message.empty()) Message(message);
}

void Environment::ShowOldScreen() {
  std::ifstream in(dos::HostPath(kOldScreen), std::ios::binary);
  if (!in) return;
  std::vector<char> bytes(screen::kBytes);
  in.read(bytes.data(), screen::kBytes);
  const std::streamsize got = in.gcount();
  // The build's output was written in the standard characters: box
  // characters of the compiler must not come out as frame glyphs.
  textui::RestoreFont(screen_);
  screen::ScreenBuffer old;
  std::copy(bytes.begin(), bytes.begin() + got, old.bytes().begin());
  screen_.buffer() = old;
  textui::CursorOff(screen_);
  screen_.ReadWholeKey();
}

// --- Build ---

bool Environment::Build() {
  if (editor_.modified()) {
    // The build compiles the file on disk: unsaved edits would not be in it.
    const char answer = Ask(" Build", "Save " + file_name_ + " before the build? (Y/N)", "YN");
    if (answer == 0 || (answer == 'Y' && !SaveFile(file_name_))) return false;
  }
  const BuildName name = CheckBuildName(file_name_);
  if (!name.ok) {
    Message(name.refusal);
    return false;
  }
  const SaveResult bat = WriteCompileBat(name.base);
  if (!bat.ok) {
    Message(" " + IoErrorText(bat.error) + ": compile.bat cannot be written");
    return false;
  }

  // The environment ends as it would to give the shell the build: font
  // and text mode back, its closing lines on the cleared screen.
  textui::RestoreFont(screen_);
  screen_.SetTextMode();
  DosScreen dos;
  for (const auto& line : ExitBanner()) {
    dos.set_attribute(line.attribute);
    dos.WriteLn(line.text);
  }
  dos.set_attribute(0x07);

  BuildSettings settings;
  settings.base = name.base;
  settings.kit_bin = options_.kit_bin;
  settings.vexel = options_.vexel;
  settings.run = options_.run;
  BuildHost host;
  host.show = [this](const DosScreen& s) { ShowDosScreen(s); };
  // A key typed while a program runs is Esc, which stops it, or a key for
  // the pause, kept for it as a DOS keyboard buffer would keep it.
  std::optional<Key> typed_ahead;
  host.wait_key = [&] {
    if (!typed_ahead) screen_.ReadWholeKey();
    typed_ahead.reset();
  };
  host.cancelled = [&] {
    if (typed_ahead || !screen_.KeyPressed()) return false;
    const Key key = screen_.ReadWholeKey();
    if (key == keys::Char(keys::kEsc)) return true;
    typed_ahead = key;
    return false;
  };
  host.run_in_terminal = run_in_terminal;
  RunBuild(settings, dos, host);

  // The new start saves the screen that the build left, for F7.
  const SaveResult saved = ReplaceFile(kOldScreen, dos.cells().data(), dos.cells().size());
  if (!saved.ok) pending_message_ = " " + IoErrorText(saved.error) + ": " + kOldScreen + " cannot be written";
  restart_name_ = name.base;
  return true;
}

void Environment::ShowDosScreen(const DosScreen& dos) {
  std::copy(dos.cells().begin(), dos.cells().end(), screen_.buffer().bytes().begin());
  screen_.SetCursorShape(crt::kCursorUnderline);
  screen_.GotoXY(dos.cursor_column(), dos.cursor_row());
  screen_.Flush();
}

}  // namespace ide
