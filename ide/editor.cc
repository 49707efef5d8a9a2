#include "ide/editor.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ide {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string TooLong(std::size_t length) {
  return " Not joined: the line would be " + std::to_string(length) + " characters long; a line holds " +
         std::to_string(kLineLength);
}

// A blank typed at `at` right after a non-blank.
bool StartsWord(const std::string& line, int at) {
  return at >= 1 && static_cast<std::size_t>(at) < line.size() && line[at] == ' ' && line[at - 1] != ' ';
}

}  // namespace

std::string Editor::TakeMessage() {
  std::string message;
  message.swap(message_);
  return message;
}

void Editor::set_view_rows(int rows) {
  view_rows_ = std::max(rows, 1);
  if (cursor_row_ >= view_rows_) {
    top_line_ += cursor_row_ - (view_rows_ - 1);
    cursor_row_ = view_rows_ - 1;
  }
  Clamp();
}

void Editor::set_modified(bool modified) {
  if (modified) {
    saved_.reset();
  } else {
    saved_ = position_;
  }
}

void Editor::NewText() {
  history_.clear();
  position_ = 0;
  saved_ = 0;
}

void Editor::CursorHome() {
  top_line_ = 0;
  cursor_row_ = 0;
  cursor_col_ = 1;
}

void Editor::MoveTo(int top_line, int cursor_row, int cursor_col) {
  top_line_ = top_line;
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  Clamp();
}

void Editor::GoTo(int line, int col) {
  line = std::clamp(line, 0, store_.last_line());
  const int bottom = top_line_ + view_rows_ - 1;
  if (line == top_line_ - 1 || line == bottom + 1) {
    // One line beyond an edge, as after Enter on the last row: scroll by one.
    top_line_ = line < top_line_ ? line : top_line_ + 1;
  } else if (line < top_line_ || line > bottom) {
    // A jump far away shows some lines above the target as well.
    top_line_ = line - std::min(view_rows_ / 3, line);
  }
  cursor_row_ = line - top_line_;
  cursor_col_ = col;
  Clamp();
}

namespace {

// The commands of the function keys, which the environment carries out.
std::optional<Command> FunctionKeyCommand(uint8_t scan) {
  switch (scan) {
    case keys::kF1:
      return Command::kHelp;
    case kF2:
      return Command::kSave;
    case kF3:
      return Command::kLoad;
    case kF4:
      return Command::kTemplate;
    case kF5:
      return Command::kSaveAs;
    case kF6:
      return Command::kFindNext;
    case kF7:
      return Command::kOldScreen;
    case kF8:
      return Command::kTools;
    case kF9:
      return Command::kBuild;
    case keys::kF10:
      return Command::kQuit;
  }
  return std::nullopt;
}

}  // namespace

Command Editor::HandleKey(Key key) {
  if (key.extended()) {
    if (const std::optional<Command> command = FunctionKeyCommand(key.scan)) return *command;
    MoveOrDelete(key.scan);
    Clamp();
    return Command::kNone;
  }
  const Command command = TypeKey(key.ch);
  Clamp();
  return command;
}

void Editor::MoveOrDelete(uint8_t scan) {
  switch (scan) {
    case keys::kHome:
      cursor_col_ = 1;
      break;
    case keys::kUp:
      if (cursor_row_ > 0) {
        --cursor_row_;
      } else if (top_line_ > 0) {
        --top_line_;
      }
      break;
    case keys::kPgUp: {
      const int step = view_rows_ - 1;
      top_line_ = top_line_ >= step ? top_line_ - step : 0;
      break;
    }
    case keys::kLeft:
      if (cursor_col_ > 1) --cursor_col_;
      break;
    case keys::kRight:
      if (cursor_col_ < kTypedLength) ++cursor_col_;
      break;
    case keys::kEnd:
      // A stored line may hold up to 80 characters; the cursor stays on
      // the 78 columns of the view.
      cursor_col_ = std::min<int>(store_.Line(current_line()).size() + 1, kTypedLength);
      break;
    case keys::kCtrlHome:
      CursorHome();
      break;
    case keys::kCtrlEnd: {
      const int last = store_.last_line();
      GoTo(last, static_cast<int>(store_.Line(last).size()) + 1);
      break;
    }
    case keys::kDown:
      Down();
      break;
    case keys::kPgDn:
      PageDown();
      break;
    case keys::kDel:
      Delete();
      break;
  }
}

Command Editor::TypeKey(uint8_t ch) {
  switch (ch) {
    case keys::kEnter:
      Enter();
      break;
    case keys::kBackspace:
      Backspace();
      break;
    case keys::kTab:
      Tab();
      break;
    case kCtrlZ:
      if (!Undo()) message_ = " Nothing to undo";
      break;
    case kCtrlY:
      if (!Redo()) message_ = " Nothing to redo";
      break;
    case kCtrlF:
      return Command::kFind;
    case kCtrlG:
      return Command::kGoToLine;
    default:
      // Every printable character, the code page's upper half included;
      // the other control characters are no text.
      if (ch >= ' ' && ch != 127) InsertChar(static_cast<char>(ch));
      break;
  }
  return Command::kNone;
}

void Editor::Change(int first, int count, std::vector<std::string> lines, Place after, bool typing) {
  Edit edit;
  edit.first = first;
  for (int i = 0; i < count; ++i) edit.before.push_back(store_.Line(first + i));
  edit.after = std::move(lines);
  edit.cursor_before = {current_line(), cursor_col_};
  edit.cursor_after = after;
  edit.typing = typing;
  Apply(first, edit.before.size(), edit.after);

  history_.resize(position_);
  if (saved_ && *saved_ > position_) saved_.reset();  // that text is gone from the history
  Edit* last = history_.empty() ? nullptr : &history_.back();
  // A run of typing on one line is one step; a blank after a word starts
  // the next one, so undo takes back about a word at a time.
  const bool grows = typing && last != nullptr && last->typing && last->first == first &&
                     last->cursor_after.line == edit.cursor_before.line &&
                     last->cursor_after.col == edit.cursor_before.col && saved_ != position_ &&
                     !StartsWord(edit.after[0], edit.cursor_before.col - 1);
  if (grows) {
    last->after = std::move(edit.after);
    last->cursor_after = after;
  } else {
    history_.push_back(std::move(edit));
    ++position_;
    if (history_.size() > kUndoSteps) {
      history_.pop_front();
      --position_;
      if (saved_) {
        if (*saved_ == 0) {
          saved_.reset();
        } else {
          --*saved_;
        }
      }
    }
  }
  GoTo(after.line, after.col);
}

void Editor::Apply(int first, std::size_t count, const std::vector<std::string>& lines) {
  const std::size_t common = std::min(count, lines.size());
  for (std::size_t i = 0; i < common; ++i) store_.SetLine(first + static_cast<int>(i), lines[i]);
  for (std::size_t i = common; i < lines.size(); ++i) store_.InsertLine(first + static_cast<int>(i), lines[i]);
  for (std::size_t i = common; i < count; ++i) store_.DeleteLine(first + static_cast<int>(common));
}

bool Editor::Undo() {
  if (position_ == 0) return false;
  const Edit& e = history_[--position_];
  Apply(e.first, e.after.size(), e.before);
  GoTo(e.cursor_before.line, e.cursor_before.col);
  return true;
}

bool Editor::Redo() {
  if (position_ == history_.size()) return false;
  const Edit& e = history_[position_++];
  Apply(e.first, e.before.size(), e.after);
  GoTo(e.cursor_after.line, e.cursor_after.col);
  return true;
}

bool Editor::Find(const std::string& what, bool* wrapped) {
  if (wrapped) *wrapped = false;
  if (what.empty()) return false;
  const std::string needle = Upper(what);
  const int lines = store_.last_line() + 1;
  const int here = current_line();
  // The current line is looked at twice: after the cursor first, and at
  // the end of the round before it.
  for (int k = 0; k <= lines; ++k) {
    const int line = (here + k) % lines;
    const std::size_t from = k == 0 ? static_cast<std::size_t>(cursor_col_) : 0;
    const std::size_t at = Upper(store_.Line(line)).find(needle, from);
    if (at == std::string::npos) continue;
    if (wrapped) *wrapped = here + k >= lines;
    GoTo(line, static_cast<int>(at) + 1);
    return true;
  }
  return false;
}

void Editor::InsertChar(char c) {
  const int index = current_line();
  std::string line = store_.Line(index);
  if (line.size() >= kTypedLength) return;
  if (static_cast<std::size_t>(cursor_col_) > line.size()) {
    line.resize(cursor_col_ - 1, ' ');
    line += c;
  } else {
    line.insert(line.begin() + (cursor_col_ - 1), c);
  }
  Change(index, 1, {line}, {index, std::min(cursor_col_ + 1, kTypedLength)}, /*typing=*/true);
}

void Editor::Tab() {
  const int index = current_line();
  const int stop = ((cursor_col_ - 1) / kTabWidth + 1) * kTabWidth + 1;
  const int target = std::min(stop, kTypedLength);
  std::string line = store_.Line(index);
  if (static_cast<std::size_t>(cursor_col_) > line.size()) {
    // Past the end blanks would only trail: the cursor moves.
    cursor_col_ = target;
    return;
  }
  const std::size_t blanks = static_cast<std::size_t>(target - cursor_col_);
  if (blanks == 0 || line.size() + blanks > kTypedLength) {
    message_ = " The line is full: typing stops a line at " + std::to_string(kTypedLength) + " characters";
    return;
  }
  line.insert(cursor_col_ - 1, blanks, ' ');
  Change(index, 1, {line}, {index, target});
}

void Editor::Backspace() {
  const int index = current_line();
  const std::string& line = store_.Line(index);
  const std::size_t before = cursor_col_ - 1;
  if (before > line.size()) return;
  if (before == 0) {
    // Column 1: the line joins the one above, taking back an Enter.
    if (index == 0) return;
    const std::string& above = store_.Line(index - 1);
    const std::size_t length = above.size() + line.size();
    if (length > kLineLength) {
      message_ = TooLong(length);
      return;
    }
    Change(index - 1, 2, {above + line}, {index - 1, static_cast<int>(above.size()) + 1});
    return;
  }
  std::string changed = line;
  changed.erase(before - 1, 1);
  Change(index, 1, {changed}, {index, cursor_col_ - 1});
}

void Editor::Delete() {
  const int index = current_line();
  const std::string& line = store_.Line(index);
  if (line.size() >= static_cast<std::size_t>(cursor_col_)) {
    std::string changed = line;
    changed.erase(cursor_col_ - 1, 1);
    Change(index, 1, {changed}, {index, cursor_col_});
    return;
  }
  // At or past the end: the next line joins this one (an empty line is
  // removed that way).
  if (index >= store_.last_line()) return;
  const std::string& next = store_.Line(index + 1);
  const std::size_t length = line.size() + next.size();
  if (length > kLineLength) {
    message_ = TooLong(length);
    return;
  }
  Change(index, 2, {line + next}, {index, static_cast<int>(line.size()) + 1});
}

void Editor::Enter() {
  if (store_.full()) {
    message_ = " The text is full: it holds " + std::to_string(kMaxLines) + " lines";
    return;
  }
  const int index = current_line();
  std::string line = store_.Line(index);
  std::string rest;
  if (line.size() >= static_cast<std::size_t>(cursor_col_)) {
    rest = line.substr(cursor_col_ - 1);
    line.resize(cursor_col_ - 1);
  }
  Change(index, 1, {line, rest}, {index + 1, 1});
}

void Editor::Down() {
  const int last = store_.last_line();
  if (cursor_row_ == view_rows_ - 1) {
    if (top_line_ + view_rows_ - 1 < last) ++top_line_;
  } else if (current_line() < last) {
    ++cursor_row_;
  }
}

void Editor::PageDown() {
  const int last = store_.last_line();
  const int step = view_rows_ - 1;
  top_line_ = top_line_ + step < last ? top_line_ + step : last;
}

void Editor::Clamp() {
  const int last = store_.last_line();
  top_line_ = std::clamp(top_line_, 0, last);
  cursor_row_ = std::clamp(cursor_row_, 0, view_rows_ - 1);
  if (current_line() > last) cursor_row_ = last - top_line_;
  cursor_col_ = std::clamp(cursor_col_, 1, kTypedLength);
}

}  // namespace ide
