#include "ide/editor.h"

#include <algorithm>

namespace ide {

std::string Editor::TakeMessage() {
  std::string message;
  message.swap(message_);
  return message;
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

Command Editor::HandleKey(Key key) {
  if (key.extended()) {
    switch (key.scan) {
      case keys::kF1: return Command::kHelp;
      case kF2: return Command::kSave;
      case kF3: return Command::kLoad;
      case kF4: return Command::kTemplate;
      case kF7: return Command::kOldScreen;
      case kF8: return Command::kTools;
      case kF9: return Command::kBuild;
      case keys::kF10: return Command::kQuit;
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
      case keys::kPgUp:
        top_line_ = top_line_ >= 20 ? top_line_ - 20 : 0;
        break;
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
      case keys::kDown: Down(); break;
      case keys::kPgDn: PageDown(); break;
      case keys::kDel: Delete(); break;
    }
    Clamp();
    return Command::kNone;
  }
  if (key.ch == keys::kEnter) {
    Enter();
  } else if (key.ch == keys::kBackspace) {
    Backspace();
  } else if (key.ch >= ' ' && key.ch <= 'z') {
    InsertChar(static_cast<char>(key.ch));
  }
  Clamp();
  return Command::kNone;
}

void Editor::InsertChar(char c) {
  std::string line = store_.Line(current_line());
  if (line.size() >= kTypedLength) return;
  if (static_cast<std::size_t>(cursor_col_) > line.size()) {
    line.resize(cursor_col_ - 1, ' ');
    line += c;
  } else {
    line.insert(line.begin() + (cursor_col_ - 1), c);
  }
  store_.SetLine(current_line(), line);
  modified_ = true;
  if (cursor_col_ < kTypedLength) ++cursor_col_;
}

void Editor::Backspace() {
  std::string line = store_.Line(current_line());
  const std::size_t before = cursor_col_ - 1;
  if (before > line.size()) return;
  if (before >= 1) {
    line.erase(before - 1, 1);
    store_.SetLine(current_line(), line);
    modified_ = true;
  }
  if (cursor_col_ > 1) --cursor_col_;
}

void Editor::Delete() {
  const int index = current_line();
  std::string line = store_.Line(index);
  if (line.size() >= static_cast<std::size_t>(cursor_col_)) {
    line.erase(cursor_col_ - 1, 1);
    store_.SetLine(index, line);
    modified_ = true;
  } else if (line.empty() && index < store_.last_line()) {
    store_.DeleteLine(index);
    modified_ = true;
  }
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
    store_.SetLine(index, line);
  }
  cursor_col_ = 1;
  store_.InsertLine(index + 1, rest);
  modified_ = true;
  if (cursor_row_ < kViewRows - 1) {
    ++cursor_row_;
  } else {
    ++top_line_;
  }
}

void Editor::Down() {
  const int last = store_.last_line();
  if (cursor_row_ == kViewRows - 1) {
    if (top_line_ + 20 < last) ++top_line_;
  } else if (current_line() < last) {
    ++cursor_row_;
  }
}

void Editor::PageDown() {
  const int last = store_.last_line();
  top_line_ = top_line_ + 20 < last ? top_line_ + 20 : last;
}

void Editor::Clamp() {
  const int last = store_.last_line();
  top_line_ = std::clamp(top_line_, 0, last);
  cursor_row_ = std::clamp(cursor_row_, 0, kViewRows - 1);
  if (current_line() > last) cursor_row_ = last - top_line_;
  cursor_col_ = std::clamp(cursor_col_, 1, kTypedLength);
}

}  // namespace ide
