/*
 * Moves texts and built programs between the editor and a calculator. Sending goes from the menu
 * in Environment::SendToCalculator, which gathers the variables, through the `send` callback with
 * the screen, the variables and a message to fill in. The free SendToCalculator has the same work
 * in its hands: it runs one exchange in its own window and turns the result into a status line.
 * Opening goes the other way, from a calculator file to the editor's store, and changes the editor
 * only after the text has been read whole.
 */
#include "ide/send_text.h"

#include <algorithm>
#include <cctype>

#include "ide/build_script.h"
#include "ide/environment.h"
#include "ide/line_store.h"
#include "ide/link_window.h"
#include "link/send.h"
#include "link/tifile.h"
#include "platform/dos.h"

namespace ide {
namespace {

// Cuts at the last dot only, so "DIR\A.B.PAS" gives "A.B"; a name without a dot is kept whole,
// since rfind then returns npos.
std::string Stem(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("\\/");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const std::size_t dot = file_name.rfind('.');
  return std::string(file_name.substr(0, dot));
}

}  // namespace

bool IsCalculatorText(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  // Only the last letter is tried in both cases, as the digits have none.
  return ext[0] == '.' && ext[1] == '9' && ext[2] == '2' && (ext[3] == 't' || ext[3] == 'T');
}

std::string CalculatorName(std::string_view file_name) {
  std::string name = Stem(file_name);
  // The empty test must come first, because name[0] is read after it. The casts keep bytes above
  // 127 from reaching the character tests as negative values.
  if (name.empty() || name.size() > 8 || !std::isalpha(static_cast<unsigned char>(name[0]))) return {};
  for (char& c : name) {
    // One unfit character refuses the whole name instead of being dropped: "HELLO_1.PAS" gives
    // "hello_1", "MY-PROG.PAS" gives an empty string.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

bool SendToCalculator(crt::TextScreen& screen, const OpenLink& open, const std::function<void()>& close,
                      const std::vector<calclink::CalcVariable>& vars, std::string& message) {
  // The window opens before the link, so that a failure to open the link has a place to be shown.
  OpenTransferWindow(screen);
  LinkWindowOutput out(screen);
  std::string why;
  bool ok = false;
  // close() is called only for a link that did open, and before EndTransferWindow, so the link is
  // not held while a failure waits for a key.
  if (calclink::ByteLink* link = open(&why)) {
    const calclink::SendResult sent = calclink::SendVariables(*link, vars, out, EscCancels(screen));
    close();
    ok = sent.ok;
    why = sent.message;
  } else {
    out.WriteLn(why);
  }
  EndTransferWindow(screen, !ok);
  if (ok) {
    message = vars.size() == 1 ? " Sent \"" + vars[0].name + "\" to the calculator"
                               : " Sent " + std::to_string(vars.size()) + " variables to the calculator";
    return true;
  }
  message = " " + why;
  return false;
}

void Environment::SendToCalculator() {
  if (!send) {
    Message(" This environment has no link cable");
    return;
  }
  const BuildName build = CheckBuildName(file_name_);
  const std::string program = build.ok ? build.base + ".92p" : "";
  std::vector<MenuEntry> table = {
      {program.empty() ? "The program" : "The program " + program, "Send the program F9 built"},
      {"This text", "Send the edited text as a text variable"},
  };
  // Pads short labels to 30 characters; a longer one keeps its length, since max never cuts.
  for (MenuEntry& e : table) e.label.resize(std::max<std::size_t>(e.label.size(), 30), ' ');
  const int choice = PopupMenu(30, 7, 0x0F, 0xF1, table);
  std::vector<calclink::CalcVariable> vars;
  if (choice == 1) {
    if (!build.ok) return Message(build.refusal);
    if (!dos::FileExists(program)) return Message(" " + program + " not found: F9 builds it");
    // A program older than its source, or than unsaved edits, is not what
    // the editor shows.
    const FileStamp built = StampOf(program), source = StampOf(file_name_);
    // Equal times count as up to date. With the program at 100 s 200 ns, a source at 100 s 500 ns
    // makes it older. A source that is not on disk has no time to compare, so only unsaved edits
    // count then.
    const bool older = editor_.modified() ||
                       (source.exists && (source.seconds > built.seconds ||
                                          (source.seconds == built.seconds && source.nanoseconds > built.nanoseconds)));
    if (older &&
        Ask(" Send", program + " is older than the text; F9 builds it anew. Send it anyway? (Y/N)", "YN") != 'Y')
      return;
    calclink::TiFile file = calclink::ReadTiFile(program);
    if (!file.ok) return Message(" " + file.error);
    vars = std::move(file.vars);
  } else if (choice == 2) {
    const std::string name = CalculatorName(file_name_);
    if (name.empty())
      return Message(" " + file_name_ + " gives no calculator name (1 to 8 letters and digits); F5 renames it");
    std::vector<std::string> lines;
    // last_line() is the index of the last line, not a count, hence <=.
    for (int i = 0; i <= editor_.store().last_line(); ++i) lines.push_back(editor_.store().Line(i));
    vars.push_back({name, calclink::kTextType, calclink::TextVariableBytes(lines)});
  } else {
    return;
  }
  std::string message;
  // The returned bool is not needed here: `message` tells of success and failure alike.
  send(screen_, vars, message);
  screen_.Window(1, 1, screen::kColumns, screen::kRows);
  DrawIdeScreen();
  if (!message.empty()) Message(message);
}

bool Environment::LoadCalculatorText(const std::string& name) {
  const calclink::TiFile file = calclink::ReadTiFile(name);
  if (!file.ok) {
    Message(" " + file.error);
    return false;
  }
  std::vector<std::string> lines;
  // Stays the reason when the loop meets no text variable. Otherwise the first text variable
  // decides alone, even when its lines cannot be taken.
  std::string error = name + " holds no text";
  bool ok = false;
  for (const calclink::CalcVariable& v : file.vars) {
    if (v.type != calclink::kTextType) continue;
    ok = calclink::TextVariableLines(v.bytes, kMaxLines, kLineLength, &lines, &error);
    if (!ok) error = name + ": " + error;
    break;
  }
  if (!ok) {
    Message(" " + error);
    return false;
  }
  // From here on nothing can refuse the file, so the store and the fields that describe it change
  // together.
  editor_.store().Assign(lines);
  editor_.set_utf8(false);
  // The text gets a source's name of its own: a save must not write plain
  // text over the calculator file.
  const std::string source = Stem(name) + ".PAS";
  // For "notes.92t" file_name_ becomes "NOTES.PAS" while shown_name_ keeps "notes.PAS".
  file_name_ = dos::UpperCase(source);
  shown_name_ = source;
  read_only_ = false;
  text_cut_ = false;
  tabs_expanded_ = false;
  line_end_ = LineEnd::kCrLf;
  disk_stamp_ = FileStamp{};
  editor_.NewText();
  editor_.CursorHome();
  // The text exists only in the editor so far, so it must count as unsaved; SendToCalculator also
  // relies on modified() to tell that a built program is behind the text.
  editor_.set_modified(true);
  DrawFileLabel();
  Message(" " + name + " opened as " + source + "; it is not saved yet");
  return true;
}

}  // namespace ide
