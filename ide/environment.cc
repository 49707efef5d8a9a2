#include "ide/environment.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "help/help_viewer.h"
#include "ide/build_script.h"
#include "ide/environment_parts.h"
#include "ide/send_text.h"
#include "ide/text_file.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "textui/font.h"
#include "textui/window.h"

namespace ide {
namespace {

constexpr char kOldScreen[] = "oldscr.idf";
constexpr std::uint8_t kBar = 0xDB;  // the solid top bar of a style-0 frame

// Attributes of the screen layout.
constexpr std::uint8_t kBackground = 0x8F;
constexpr std::uint8_t kTitle = 0x70;
constexpr std::uint8_t kText = 0x1F;
constexpr std::uint8_t kStatus = 0x9F;

// The marker of unsaved changes on row 2, before the line label.
constexpr std::uint8_t kChanged = 0xF4;
// Syntax colours on the text's blue, and the marked block.
constexpr std::uint8_t kKeywordText = 0x1E;
constexpr std::uint8_t kCommentText = 0x17;
constexpr std::uint8_t kStringText = 0x1B;
constexpr std::uint8_t kBlockText = 0x71;
// On the frame's edge of a text row: the line goes on to the left or right.
constexpr std::uint8_t kMoreLeft = 0x11;
constexpr std::uint8_t kMoreRight = 0x10;

MenuEntry AddMenuEntry(std::string label, std::string hint) {
  if (label.size() < 30) label.resize(30, ' ');
  return {std::move(label), std::move(hint)};
}

// The status line while nothing else is said there.
constexpr char kKeyHints[] = " F1 Help F2 Save F5 Save as F9 Build F10 Quit ^Z Undo ^Y Redo ^F Find ^G Line";
// On a wider screen there is room for the block keys too.
constexpr char kMoreHints[] = "  Shift+arrows mark ^C Copy ^X Cut ^V Paste ^D Del line ^R Replace";

// Attributes of build-screen lines that report a fault, and a warning.
constexpr std::uint8_t kErrorLine = 0x0C;
constexpr std::uint8_t kWarningLine = 0x0E;

// Rows of a build screen that tell of a failure stand out in colour.
void MarkBuildFaults(screen::ScreenBuffer& cells) {
  for (int y = 1; y <= screen::kRows; ++y) {
    const std::string row = screen::RowText(cells, y);
    std::uint8_t attr = 0;
    if (row.find("Error [") != std::string::npos || row.find("There was an error") != std::string::npos ||
        row.rfind("Cannot run", 0) == 0) {
      attr = kErrorLine;
    } else if (row.find("Warning") != std::string::npos) {
      attr = kWarningLine;
    }
    if (attr == 0) continue;
    for (int x = 1; x <= screen::kColumns; ++x) {
      if (cells.Attr(x, y) == 0x07) cells.Set(x, y, cells.Char(x, y), attr);
    }
  }
}

// The compiler's "Error [<line>] <n>: <message>" on a build screen: the
// line number and the whole report, or 0.
int BuildErrorLine(const screen::ScreenBuffer& cells, std::string& report) {
  for (int y = 1; y <= screen::kRows; ++y) {
    std::string row = screen::RowText(cells, y);
    const std::size_t at = row.find("Error [");
    if (at == std::string::npos) continue;
    const std::size_t close = row.find(']', at);
    if (close == std::string::npos) continue;
    const std::string digits = row.substr(at + 7, close - at - 7);
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    row.erase(row.find_last_not_of(' ') + 1);
    report = row.substr(at);
    return std::stoi(digits);
  }
  return 0;
}

// The folder part of a name, when it has one, exists: else the name is
// no new file but a mistyped path.
bool FolderExists(const std::string& dos_name) {
  const std::size_t slash = dos_name.find_last_of("/\\");
  if (slash == std::string::npos) return true;
  struct stat st;
  const std::string folder = slash == 0 ? "/" : dos_name.substr(0, slash);
  return ::stat(dos::HostPath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string KitRoot(const std::string& vexelpas, const std::string& kit_bin) {
  if (!vexelpas.empty()) return vexelpas;
  std::string bin = kit_bin;
  while (bin.size() > 1 && (bin.back() == '/' || bin.back() == '\\')) bin.pop_back();
  const std::size_t slash = bin.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : bin.substr(0, slash);
}

void FindKitFiles(const std::string& root, Options& options) {
  const std::string help = root + "/HELP/VEXELIDE.HLP";
  if (dos::FileExists(help)) options.help_file = help;
  const std::string templ = root + "/WORK/PREDEF.PAS";
  if (dos::FileExists(templ)) options.template_file = templ;
}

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

Environment::Environment(crt::TextScreen& screen, Options options) : screen_(screen), options_(std::move(options)) {}

int Environment::Run(const std::vector<std::string>& args) {
  if (!Start(args)) return farewell_code_;
  // A build ends the environment and starts it again on the same file; the
  // text, its changed state, the cursor and the undo steps are kept across,
  // so a build without saving loses nothing.
  while (EditorLoop()) AfterBuild();
  return 0;
}

std::string Environment::TemplatePath() const {
  if (!dos::FileExists(kTemplate) && !options_.template_file.empty() && dos::FileExists(options_.template_file)) {
    return options_.template_file;
  }
  return kTemplate;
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
  const std::string name = file_name_;
  if (!LoadFile(name == kTemplate ? TemplatePath() : name, name)) {
    if (last_load_error_ == dos::kFileNotFound && !FolderExists(name)) last_load_error_ = dos::kPathNotFound;
    if (last_load_error_ == dos::kFileNotFound && !args.empty() && FindRecovery(name).empty()) {
      // A name that does not exist yet is a new program: it starts from the
      // template and exists only here until it is saved.
      const std::string templ = TemplatePath();
      const bool from_template = dos::FileExists(templ) && LoadFile(templ, name);
      if (!from_template) {
        editor_.store().Clear();
        file_name_ = name;
        shown_name_ = name;
        DrawFileLabel();
      }
      editor_.NewText();
      editor_.set_modified(true);
      disk_stamp_ = FileStamp();
      text_cut_ = false;
      tabs_expanded_ = false;
      line_end_ = LineEnd::kCrLf;
      Message(" New file " + name + (from_template ? ", started from the template" : "") + "; F2 saves it");
      return true;
    }
    if (last_load_error_ == dos::kFileNotFound && !FindRecovery(name).empty()) {
      // Only the recovery file is left of it: offer that.
      editor_.store().Clear();
      file_name_ = name;
      shown_name_ = name;
      disk_stamp_ = FileStamp();
      DrawFileLabel();
      OfferRecovery();
      return true;
    }
    farewell_ = last_load_error_ == dos::kFileNotFound ? " File not found "
                : !too_long_.empty()                   ? too_long_
                                                       : " " + IoErrorText(last_load_error_) + ": " + file_name_;
    farewell_code_ = last_load_error_;
    return false;
  }
  OfferRecovery();
  return true;
}

void Environment::AfterBuild() {
  DrawIdeScreen();
  if (build_error_line_ > 0) {
    editor_.GoTo(build_error_line_ - 1, 1);
    Message(" " + build_error_);
  }
  if (!pending_message_.empty()) {
    Message(pending_message_);
    pending_message_.clear();
  }
}

bool Environment::EditorLoop() {
  for (;;) {
    if (!editor_.pasting()) {
      CheckRows();
      RedrawView();
    }
    const Key key = screen_.ReadWholeKey();
    if (status_pending_) {
      StatusLine("");
      status_pending_ = false;
    }
    const Command command = editor_.HandleKey(key);
    const std::string message = editor_.TakeMessage();
    if (!message.empty()) Message(message);
    switch (command) {
      case Command::kNone:
        break;
      case Command::kHelp:
        Help();
        break;
      case Command::kSave:
        SaveFile(file_name_);
        break;
      case Command::kSaveAs:
        SaveAs();
        break;
      case Command::kFind:
        Find(true);
        break;
      case Command::kFindNext:
        Find(find_text_.empty());
        break;
      case Command::kGoToLine:
        GoToLine();
        break;
      case Command::kReplace:
        Replace();
        break;
      case Command::kLoad: {
        if (!OfferSave("loading another file")) break;
        std::string answer;
        if (!FileNameDialog(" Load...", answer)) break;
        if (answer.empty()) answer = kTemplate;
        if (!HasDot(answer)) answer += ".PAS";
        if (dos::UpperCase(answer) == kTemplate) {
          LoadFile(TemplatePath(), kTemplate);
        } else {
          LoadFile(answer);
        }
        break;
      }
      case Command::kTemplate:
        if (OfferSave("starting from the template")) LoadFile(TemplatePath(), kTemplate);
        break;
      case Command::kOldScreen:
        if (ShowOldScreen()) DrawIdeScreen();
        break;
      case Command::kTools:
        Tools();
        break;
      case Command::kBuild:
        if (Build()) return true;
        break;
      case Command::kQuit:
        if (OfferSave("leaving")) return false;
        break;
    }
  }
}

void Environment::LayoutSize(int* columns, int* rows) const {
  const int terminal_columns = screen_.TerminalColumns(), terminal_rows = screen_.TerminalRows();
  if (terminal_columns <= screen::kColumns && terminal_rows <= screen::kRows) {
    *columns = screen::kColumns;
    *rows = screen_.ShownRows() < screen::kRows ? screen::kRows - 1 : screen::kRows;
    return;
  }
  *columns = std::max(terminal_columns, screen::kColumns);
  *rows = std::max(terminal_rows, screen::kRows - 1);
}

void Environment::CheckRows() {
  int columns = 0, rows = 0;
  LayoutSize(&columns, &rows);
  if (rows == rows_ && columns == columns_) return;
  DrawIdeScreen();
}

// --- The screen ---

void Environment::PutText(int x, int y, std::uint8_t attr, const std::string& text, int width) {
  auto& buffer = screen_.buffer();
  for (int i = 0; i < width; ++i) {
    const std::uint8_t c = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
    buffer.Set(x + i, y, c, attr);
  }
}

void Environment::PutTyped(int x, int y, std::uint8_t attr, const std::string& text, int width) {
  auto& cells = screen_.buffer();
  std::size_t at = 0;
  for (int i = 0; i < width; ++i, at += CharBytes(text, at, true)) {
    const auto byte = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
    if (byte < 0x80 || CharBytes(text, at, true) == 1) {
      cells.Set(x + i, y, byte, attr);
    } else {
      const char32_t code = CodePoint(text, at);
      const int stand_in = Cp437Code(code);
      cells.SetUnicode(x + i, y, code, stand_in < 0 ? '?' : static_cast<std::uint8_t>(stand_in), attr);
    }
  }
}

void Environment::DrawIdeScreen() {
  int columns = 0, rows = 0;
  LayoutSize(&columns, &rows);
  // A terminal of 24 rows gets the same screen with one text row fewer.
  screen_.Resize(columns, rows == screen::kRows - 1 ? screen::kRows : rows);
  rows_ = rows;
  columns_ = columns;
  editor_.set_view_rows(kViewRows - (screen::kRows - rows_));
  editor_.set_view_columns(columns_ - 2);
  screen_.set_first_shown_row(1);
  screen_.Window(1, 1, screen_.Columns(), screen_.Rows());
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
  textui::DrawFrame(screen_, columns_, rows_ - 2);
  left_edge_ = screen_.buffer().Char(1, 3);
  right_edge_ = screen_.buffer().Char(columns_, 3);
  DrawFileLabel();
  DrawLineLabel();
  StatusLine(kKeyHints);
}

void Environment::DrawFileLabel() {
  // The whole field goes back to the bar first, so a shorter name leaves
  // nothing of a longer one behind.
  screen_.buffer().Fill(2, 2, LineLabelColumn() - 1, 2, kBar, kText);
  std::string label = " File: " + shown_name_ + (read_only_ ? " (read-only)" : "") + "        ";
  label.resize(std::min<std::size_t>(label.size(), ChangedColumn() - 3));
  PutText(2, 2, kLabel, label, static_cast<int>(label.size()));
  DrawChangedMarker();
}

void Environment::DrawChangedMarker() {
  if (editor_.modified()) {
    PutText(ChangedColumn(), 2, kChanged, " Changed ", 9);
  } else {
    screen_.buffer().Fill(ChangedColumn(), 2, ChangedColumn() + 8, 2, kBar, kText);
  }
}

void Environment::DrawLineLabel() {
  screen_.buffer().Fill(LineLabelColumn(), 2, columns_ - 1, 2, kBar, kText);
  const std::string label =
      " Line: " + std::to_string(editor_.current_line() + 1) + ":" + std::to_string(editor_.cursor_col()) + " ";
  PutText(LineLabelColumn(), 2, kLabel, label, static_cast<int>(label.size()));
}

void Environment::RedrawView() {
  textui::CursorOff(screen_);
  DrawLineLabel();
  DrawChangedMarker();
  if (!status_pending_) StatusLine(kKeyHints);
  const LineStore& store = editor_.store();
  // A comment left open above the view colours its first rows.
  OpenComment open = OpenComment::kNone;
  if (options_.syntax_colours) {
    for (int i = 0; i < editor_.top_line(); ++i) open = CommentAfter(store.Line(i), open);
  }
  std::vector<Syntax> syntax;
  for (int row = 0; row < editor_.view_rows(); ++row) {
    const int index = editor_.top_line() + row;
    if (options_.syntax_colours) syntax = Highlight(store.Line(index), editor_.utf8(), open);
    DrawTextRow(row + 3, store.Line(index), syntax, index);
  }
  textui::CursorOn(screen_);
  screen_.GotoXY(editor_.cursor_col() - editor_.left_column() + 1, editor_.cursor_row() + 3);
}

void Environment::DrawTextRow(int y, const std::string& line, const std::vector<Syntax>& syntax, int index) {
  const bool utf8 = editor_.utf8();
  const int left = editor_.left_column();
  const int width = editor_.view_columns();
  TextPlace from, to;
  const bool block = editor_.Selection(&from, &to);
  auto& cells = screen_.buffer();
  std::size_t at = ByteOffset(line, left, utf8);
  for (int i = 0; i < width; ++i) {
    const int col = left + i + 1;
    std::uint8_t attr = kText;
    if (block && TextPlace{index, col} >= from && TextPlace{index, col} < to) {
      attr = kBlockText;
    } else if (static_cast<std::size_t>(col - 1) < syntax.size()) {
      const Syntax s = syntax[col - 1];
      attr = s == Syntax::kKeyword   ? kKeywordText
             : s == Syntax::kComment ? kCommentText
             : s == Syntax::kString  ? kStringText
                                     : kText;
    }
    if (at >= line.size()) {
      cells.Set(2 + i, y, ' ', attr);
      continue;
    }
    // Characters are put into the cells as they are: a control character in
    // a loaded line shows as its glyph and moves nothing.
    const auto byte = static_cast<std::uint8_t>(line[at]);
    if (!utf8 || byte < 0x80) {
      cells.Set(2 + i, y, byte, attr);
      ++at;
      continue;
    }
    const char32_t code = CodePoint(line, at);
    const int stand_in = Cp437Code(code);
    cells.SetUnicode(2 + i, y, code, stand_in < 0 ? '?' : static_cast<std::uint8_t>(stand_in), attr);
    at += CharBytes(line, at, true);
  }
  // The frame's edges tell of characters out of view.
  cells.Set(1, y, left_edge_, kText);
  cells.Set(columns_, y, right_edge_, kText);
  if (left > 0 && !line.empty()) cells.Set(1, y, kMoreLeft, kText);
  if (at < line.size()) cells.Set(columns_, y, kMoreRight, kText);
}

void Environment::StatusLine(const std::string& text) {
  // Row 25 is filled cell by cell: writing its last column through the
  // console would scroll the screen.
  const std::string shown = text == kKeyHints && columns_ >= 160 ? text + kMoreHints : text;
  PutText(1, StatusRow(), kStatus, shown, columns_);
  screen_.SetTextAttr(kStatus);
}

void Environment::Message(const std::string& text) {
  StatusLine(text);
  status_pending_ = true;
}

// --- Help, tools, old screen ---

void Environment::Help() {
  if (!dos::FileExists(options_.help_file)) {
    Message(" Help file not found: " + options_.help_file);
    return;
  }
  StatusLine("");  // the editor's key hints do not hold in the help window
  // The help is drawn on a screen of the PC's size.
  screen_.Resize(screen::kColumns, screen::kRows);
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
    case 1:
      ReceiveText();
      break;
    case 2:
      SendToCalculator();
      break;
    case 3:
      PortMenu();
      break;
    case 4:
      if (ShowOldScreen()) DrawIdeScreen();
      break;
  }
}

// The kit's own parallel cable on one of the two ports, or one of the
// cables most users own, by the name vexellink's --cable takes.
constexpr const char* kOtherCables[][2] = {
    {"silverlink", "The USB cable (SilverLink)"},
    {"blacklink:/dev/ttyS0", "The serial BlackLink on the first serial port"},
    {"graylink:/dev/ttyS0", "The serial GrayLink on the first serial port"},
    {"graylink:/dev/ttyUSB0", "The GrayLink on a USB serial adapter"},
};

void Environment::PortMenu() {
  std::vector<MenuEntry> table = {
      AddMenuEntry("0x378", "Port 0x378"),
      AddMenuEntry("0x3BC", "Port 0x3BC"),
  };
  for (const auto& cable : kOtherCables) table.push_back(AddMenuEntry(cable[0], cable[1]));
  const int choice = PopupMenu(30, 7, 0x0F, 0xF1, table);
  if (choice < 1 || choice > static_cast<int>(table.size())) return;
  if (choice > 2) {
    cable_ = kOtherCables[choice - 3][0];
    if (select_cable) select_cable(cable_);
    return;
  }
  port_ = choice == 1 ? 0x378 : 0x3BC;
  cable_.clear();
  if (select_cable) select_cable(cable_);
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
    editor_.set_utf8(std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return IsUtf8(l); }));
    // A received text starts at its top, as a loaded one does; it exists
    // only here until it is saved.
    editor_.NewText();
    editor_.CursorHome();
    editor_.set_modified(true);
    text_cut_ = false;
    tabs_expanded_ = false;
  }
  if (!message.empty()) Message(message);
}

bool Environment::ShowOldScreen() {
  std::ifstream in(dos::HostPath(kOldScreen), std::ios::binary);
  if (!in) {
    Message(" No build screen yet: F9 builds and keeps its screen in oldscr.idf");
    return false;
  }
  std::vector<char> bytes(screen::kBytes);
  in.read(bytes.data(), screen::kBytes);
  const std::streamsize got = in.gcount();
  // The build's output was written in the standard characters: box
  // characters of the compiler must not come out as frame glyphs.
  textui::RestoreFont(screen_);
  screen_.Resize(screen::kColumns, screen::kRows);
  screen::ScreenBuffer old;
  std::copy(bytes.begin(), bytes.begin() + got, old.bytes().begin());
  screen_.buffer() = old;
  screen_.set_first_shown_row(2);
  textui::CursorOff(screen_);
  ReadAnswerKey();
  return true;
}

// --- Build ---

bool Environment::NameNewProgram() {
  // A new program (F4, or no file at the start) has no name yet: the
  // template is never built, as it is never saved over.
  if (dos::UpperCase(file_name_) != kTemplate) return true;
  StatusLine(" A new program needs a name before the build");
  return SaveAs();
}

bool Environment::Build() {
  if (!NameNewProgram()) return false;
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
  const SaveResult bat = WriteCompileBat(name.base, options_.target);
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
  settings.target = options_.target;
  BuildHost host;
  host.show = [this](const DosScreen& s) { ShowDosScreen(s); };
  // A key typed while a program runs is Esc, which stops it, or a key for
  // the pause, kept for it as a DOS keyboard buffer would keep it.
  std::optional<Key> typed_ahead;
  // A signal that ends the environment while a program runs stops that
  // program first; the end follows once the build has let go of it, at
  // the latest where it would wait for a key.
  std::optional<crt::Terminated> ended;
  host.wait_key = [&] {
    if (ended) throw *ended;
    if (!typed_ahead) screen_.ReadWholeKey();
    typed_ahead.reset();
  };
  host.cancelled = [&] {
    if (ended) return true;
    try {
      if (typed_ahead || !screen_.KeyPressed()) return false;
    } catch (const crt::Terminated& signal) {
      ended = signal;
      return true;
    }
    const Key key = screen_.ReadWholeKey();
    if (key == keys::Char(keys::kEsc)) return true;
    typed_ahead = key;
    return false;
  };
  host.run_in_terminal = run_in_terminal;
  const BuildOutcome outcome = RunBuild(settings, dos, host);
  if (ended) throw *ended;

  screen::ScreenBuffer shown;
  std::copy(dos.cells().begin(), dos.cells().end(), shown.bytes().begin());
  MarkBuildFaults(shown);
  build_error_.clear();
  build_error_line_ = outcome == BuildOutcome::kCompileError ? BuildErrorLine(shown, build_error_) : 0;

  // The new start saves the screen that the build left, for F7.
  const SaveResult saved = ReplaceFile(kOldScreen, shown.bytes().data(), shown.bytes().size());
  if (!saved.ok) pending_message_ = " " + IoErrorText(saved.error) + ": " + kOldScreen + " cannot be written";
  return true;
}

void Environment::ShowDosScreen(const DosScreen& dos) {
  std::copy(dos.cells().begin(), dos.cells().end(), screen_.buffer().bytes().begin());
  MarkBuildFaults(screen_.buffer());
  // On a 24-row terminal the newest output, at the bottom, stays in view.
  screen_.set_first_shown_row(2);
  screen_.SetCursorShape(crt::kCursorUnderline);
  screen_.GotoXY(dos.cursor_column(), dos.cursor_row());
  screen_.Flush();
}

}  // namespace ide
