// The environment's dialogs: line input, questions, the pop-up menu, and
// the find, replace and go-to-line boxes built from them.
#include <algorithm>
#include <string>
#include <vector>

#include "ide/editor_text.h"
#include "ide/environment.h"
#include "ide/environment_parts.h"
#include "platform/dos.h"
#include "textui/window.h"

namespace ide {

// Draws small dialogs over the editor's screen and loops over keys until an answer is complete.
// DialogBox gives the question and input boxes their frame, InputLine reads typed text and
// ReadAnswerKey single keys, so a paste can fill a field but cannot answer a question. Find,
// Replace and GoToLine call DrawIdeScreen once their input has ended, before they move the cursor
// or report a result. Find and Replace share find_text_, so what was last searched for in one is
// offered in the other.
bool Environment::InputLine(int x, int y, int width, std::uint8_t attr, std::string& text, bool keep) {
  if (!keep) text.clear();
  // An offered text stands until a key says what to do with it.
  bool offered = keep && !text.empty();
  bool pasting = false;
  for (;;) {
    // The end of a long name stays in view, with room for the cursor; what
    // is typed is UTF-8, a character a cell.
    const int columns = Columns(text, true);
    // One cell is kept for the cursor: in a field of 38, a text of 50 columns shows its last 37,
    // from column 13 on, with the cursor in the last cell.
    const int shown = std::min(columns, width - 1);
    PutTyped(x, y, attr, std::string(ColumnRange(text, columns - shown, shown, true)), width);
    textui::CursorOn(screen_);
    screen_.GotoXY(x + shown, y);
    const Key key = screen_.ReadWholeKey();
    // A paste goes into the field as text: its line breaks and control
    // characters neither end nor change the input.
    if (key == keys::Extended(keys::kPasteStart) || key == keys::Extended(keys::kPasteEnd)) {
      pasting = key.scan == keys::kPasteStart;
      continue;
    }
    if (pasting && (key.ch < ' ' || key.ch == 127)) continue;
    if (key.extended()) continue;
    if (key.ch == keys::kEnter) return true;
    if (key.ch == keys::kEsc) return false;
    // The first key that gets here ends the offer, but only a printable one clears the text: with
    // "foo" offered, b leaves "b" and Backspace leaves "fo". Extended keys were skipped above and
    // leave the offer standing.
    const bool replaces = offered;
    offered = false;
    if (key.ch == keys::kBackspace) {
      // A whole character goes, however many bytes it has.
      while (!text.empty() && (static_cast<std::uint8_t>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else if (key.ch >= ' ' && key.ch != 127) {
      if (replaces) text.clear();
      if (text.size() < 255) text += static_cast<char>(key.ch);
    }
  }
}

Key Environment::ReadAnswerKey() {
  for (;;) {
    const Key key = screen_.ReadWholeKey();
    if (key != keys::Extended(keys::kPasteStart)) return key;
    while (screen_.ReadWholeKey() != keys::Extended(keys::kPasteEnd)) {
    }
  }
}

// The frame spans columns 20 to 59 and rows 5 to 10, which leaves the callers 38 cells from column
// 21 on. The title lies on the top edge, cut to those cells so that the corners stay.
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
      // A blank at index 37 still counts: the 37 characters before it and the leading blank fill
      // the 38 cells exactly. The blank at the cut is dropped; without a usable blank the word is
      // split after 37 characters.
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
    const Key key = ReadAnswerKey();
    if (key.ch == keys::kEsc) return 0;
    const char c = dos::UpperCase(std::string(1, static_cast<char>(key.ch)))[0];
    if (!key.extended() && answers.find(c) != std::string::npos) return c;
  }
}

// Enter returns the chosen row counted from 1 and Esc the same number negated, so the caller
// learns where the bar stood; 0 means there was nothing to show.
int Environment::PopupMenu(int x, int y, std::uint8_t normal, std::uint8_t selected,
                           const std::vector<MenuEntry>& entries) {
  std::vector<const MenuEntry*> used;
  for (const auto& e : entries) {
    // An entry without a label takes no row and no number: of three entries with the second one
    // empty, choosing the last returns 2.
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
      PutText(x + 1, y + i + 1, i == s ? selected : normal, used[i]->label, static_cast<int>(used[i]->label.size()));
    }
    StatusLine(used[s]->hint);
    const Key key = ReadAnswerKey();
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

void Environment::Find(bool ask) {
  if (ask) {
    DialogBox(" Find...");
    PutText(21, 6, kDialog, " Find what? (letters in either case)", 38);
    std::string answer = find_text_;
    const bool ok = InputLine(21, 8, 38, kDialog, answer, /*keep=*/true);
    DrawIdeScreen();
    if (!ok || answer.empty()) return;
    find_text_ = answer;
  }
  bool wrapped = false;
  if (!editor_.Find(find_text_, &wrapped)) {
    Message(" Not found: " + find_text_);
  } else if (wrapped) {
    Message(" Found from the top: " + find_text_ + " (F6 finds the next)");
  } else {
    Message(" Found: " + find_text_ + " (F6 finds the next)");
  }
}

void Environment::Replace() {
  DialogBox(" Replace...");
  PutText(21, 6, kDialog, " Replace what? (letters in either case)", 38);
  std::string what = find_text_;
  if (!InputLine(21, 8, 38, kDialog, what, /*keep=*/true) || what.empty()) {
    DrawIdeScreen();
    return;
  }
  find_text_ = what;
  DialogBox(" Replace...");
  PutText(21, 6, kDialog, " Replace it with?", 38);
  std::string with;
  const bool ok = InputLine(21, 8, 38, kDialog, with);
  DrawIdeScreen();
  // Only Esc stops here; an empty replacement is accepted and removes the text found.
  if (!ok) return;
  // Each place is offered once: a replacement that holds the text searched
  // for is not searched again.
  const int hits = editor_.CountHits(what);
  int replaced = 0;
  bool all = false;
  for (int i = 0; i < hits; ++i) {
    bool wrapped = false;
    if (!editor_.FindHere(what, &wrapped)) break;
    char answer = 'Y';
    if (!all) {
      StatusLine(" Replace this one? Y yes, N no, A all the rest, Esc stop");
      status_pending_ = true;
      RedrawView();
      const Key key = ReadAnswerKey();
      // An extended key becomes 0, which matches no answer and so stops the loop as Esc does;
      // replacements already made stay.
      answer = key.extended() ? 0 : dos::UpperCase(std::string(1, static_cast<char>(key.ch)))[0];
      if (answer == 'A') all = true;
    }
    if (answer == 'Y' || answer == 'A') {
      if (!editor_.ReplaceHere(what, with)) break;
      ++replaced;
    } else if (answer == 'N') {
      // One column past the start of the refused hit, so that the next FindHere does not stop at
      // the same one.
      editor_.GoTo(editor_.current_line(), editor_.cursor_col() + 1);
    } else {
      break;
    }
  }
  status_pending_ = false;
  const std::string message = editor_.TakeMessage();
  if (hits == 0) {
    Message(" Not found: " + what);
  } else {
    Message(" Replaced " + std::to_string(replaced) + " of " + std::to_string(hits) + (message.empty() ? "" : ";") +
            message);
  }
}

void Environment::GoToLine() {
  DialogBox(" Go to line...");
  const int lines = editor_.store().last_line() + 1;
  PutText(21, 6, kDialog, " Line number? (1 to " + std::to_string(lines) + ")", 38);
  std::string answer;
  const bool ok = InputLine(21, 8, 38, kDialog, answer);
  DrawIdeScreen();
  if (!ok || answer.empty()) return;
  // At most six digits keep the number within int for stoi, and allowing digits alone rules out
  // signs and blanks.
  if (answer.size() > 6 || answer.find_first_not_of("0123456789") != std::string::npos) {
    Message(" Not a line number: " + answer);
    return;
  }
  const int line = std::stoi(answer);
  if (line < 1 || line > lines) {
    Message(" The text has lines 1 to " + std::to_string(lines));
    return;
  }
  // The editor counts lines from 0 and columns from 1, so an answer of 12 becomes GoTo(11, 1).
  editor_.GoTo(line - 1, 1);
}

}  // namespace ide
