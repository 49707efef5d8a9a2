#include "ide/editor.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "ide/editor_text.h"
#include "ide/text_file.h"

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

const std::string kLineFull = " The line is full: a line holds " + std::to_string(kLineLength) + " characters";

std::size_t TrailingBlanks(const std::string& line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string::npos ? line.size() : line.size() - last - 1;
}

// An edit that removes characters can leave blanks at the end of a line
// that only stood before what was removed (padding typed past the end, or
// the blank before a word): they are dropped, so no invisible blanks are
// saved. Blanks the line ended with before are the user's and stay.
void DropUncoveredBlanks(const std::string& before, std::string& after) {
  const std::size_t had = TrailingBlanks(before), has = TrailingBlanks(after);
  if (has > had) after.resize(after.size() - (has - had));
}

// A blank typed at `at` right after a non-blank.
bool StartsWord(const std::string& line, int at) {
  return at >= 1 && static_cast<std::size_t>(at) < line.size() && line[at] == ' ' && line[at - 1] != ' ';
}

// The typed or pasted UTF-8 text `c` as a text in UTF-8 or code page 437
// holds it; false, with the reason in *message, when code page 437 has no
// code for one of its characters.
bool EncodeText(bool utf8, const std::string& c, std::string& out, std::string* message) {
  if (utf8) {
    out = c;
    return true;
  }
  out.clear();
  for (std::size_t i = 0; i < c.size(); i += CharBytes(c, i, true)) {
    const char32_t code = CodePoint(c, i);
    const int b = Cp437Code(code);
    if (b < 0 && code >= 0x80) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
      if (message)
        *message = std::string(" The character ") + hex + " cannot be written here: this file is in code page 437";
      return false;
    }
    out += static_cast<char>(b < 0 ? static_cast<int>(code) : b);
  }
  return true;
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

void Editor::set_view_columns(int columns) {
  view_columns_ = std::max(columns, 1);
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
  left_column_ = 0;
  anchor_.reset();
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
  if (pasting_ || key == keys::Extended(keys::kPasteStart)) {
    PasteKey(key);
    Clamp();
    return Command::kNone;
  }
  if (key.extended()) {
    typed_.clear();
    if (const std::optional<Command> command = FunctionKeyCommand(key.scan)) return *command;
    MoveOrDelete(key.scan);
    Clamp();
    return Command::kNone;
  }
  const Command command = TypeKey(key.ch);
  Clamp();
  return command;
}

void Editor::PasteKey(Key key) {
  if (key == keys::Extended(keys::kPasteStart)) {
    pasting_ = true;
    pasted_.clear();
  } else if (key == keys::Extended(keys::kPasteEnd)) {
    pasting_ = false;
    InsertText(pasted_);
    pasted_.clear();
  } else if (!key.extended()) {
    // Every byte of a paste is text, control keys included: none of them
    // acts as a key.
    pasted_ += static_cast<char>(key.ch);
  }
}

void Editor::MoveOrDelete(uint8_t scan) {
  if (const uint8_t plain = keys::UnshiftedScan(scan)) {
    // Shift with a cursor key marks from where the cursor stood.
    if (!anchor_) anchor_ = Place{current_line(), cursor_col_};
    Move(plain);
    return;
  }
  if (scan == keys::kDel) {
    if (!DeleteSelection()) Delete();
    return;
  }
  anchor_.reset();
  Move(scan);
}

void Editor::Move(uint8_t scan) {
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
      if (cursor_col_ <= kLineLength) ++cursor_col_;
      break;
    case keys::kEnd:
      cursor_col_ = Width(current_line()) + 1;
      break;
    case keys::kCtrlHome:
      CursorHome();
      break;
    case keys::kCtrlLeft:
      WordLeft();
      break;
    case keys::kCtrlRight:
      WordRight();
      break;
    case keys::kCtrlEnd: {
      const int last = store_.last_line();
      GoTo(last, Width(last) + 1);
      break;
    }
    case keys::kDown:
      Down();
      break;
    case keys::kPgDn:
      PageDown();
      break;
  }
}

Command Editor::TypeKey(uint8_t ch) {
  if (ch >= 0x80) {
    TypeByte(ch);
    return Command::kNone;
  }
  if (!typed_.empty()) {
    // The start of a character that never became whole: kept as the code
    // page 437 characters its bytes are.
    const std::string rest = Cp437ToUtf8(typed_);
    typed_.clear();
    InsertChar(rest);
  }
  if (ch < ' ' || ch == 127) return ControlKey(ch);
  InsertChar(std::string(1, static_cast<char>(ch)));
  return Command::kNone;
}

Command Editor::ControlKey(uint8_t ch) {
  switch (ch) {
    case keys::kEnter:
      DeleteSelection();
      Enter();
      break;
    case keys::kBackspace:
      if (!DeleteSelection()) Backspace();
      break;
    case keys::kTab:
      anchor_.reset();
      Tab();
      break;
    case kCtrlZ:
      anchor_.reset();
      if (!Undo()) message_ = " Nothing to undo";
      break;
    case kCtrlY:
      anchor_.reset();
      if (!Redo()) message_ = " Nothing to redo";
      break;
    case kCtrlC:
      CopySelection();
      break;
    case kCtrlX:
      CopySelection();
      DeleteSelection();
      break;
    case kCtrlV:
      if (clipboard_.empty()) {
        message_ = " Nothing to paste: Shift with the cursor keys marks a block, Ctrl+C copies it";
      } else {
        Place from{current_line(), cursor_col_}, to = from;
        Selection(&from, &to);
        ReplaceRange(from, to, clipboard_);
      }
      break;
    case kCtrlD:
      DeleteLine();
      break;
    case kCtrlA: {
      const int last = store_.last_line();
      GoTo(last, Width(last) + 1);
      anchor_ = Place{0, 1};
      break;
    }
    case kCtrlF:
      return Command::kFind;
    case kCtrlG:
      return Command::kGoToLine;
    case kCtrlR:
      return Command::kReplace;
    case kCtrlS:
      return Command::kSave;
  }
  // The other control characters are no text.
  return Command::kNone;
}

void Editor::TypeByte(uint8_t byte) {
  typed_ += static_cast<char>(byte);
  const auto lead = static_cast<unsigned char>(typed_[0]);
  const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead >= 0xC2 && lead <= 0xF4 && typed_.size() < need && (typed_.size() == 1 || (byte & 0xC0) == 0x80)) {
    return;  // the rest of the character is still to come
  }
  std::string c;
  c.swap(typed_);
  InsertChar(AsUtf8(c));
}

bool Editor::Encode(const std::string& c, std::string& out) { return EncodeText(utf8_, c, out, &message_); }

void Editor::InsertChar(const std::string& c) {
  std::string bytes;
  if (!Encode(c, bytes)) return;
  Place from{current_line(), cursor_col_}, to = from;
  const bool block = Selection(&from, &to);
  if (!block && bytes == " " && cursor_col_ > Width(from.line) + 1) {
    // A blank past the end would only be padding at the end: the cursor
    // moves, and a character typed there later brings the blanks it needs.
    if (cursor_col_ <= kLineLength) ++cursor_col_;
    return;
  }
  ReplaceRange(from, to, {bytes}, /*typing=*/!block);
}

bool Editor::InsertText(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (c == '\t' || (static_cast<unsigned char>(c) >= ' ' && c != 127)) {
      lines.back() += c;
    }
  }
  for (auto& line : lines) {
    if (line.find('\t') != std::string::npos) line = ExpandTabs(line, kTabWidth);
    std::string encoded;
    if (!Encode(AsUtf8(line), encoded)) return false;
    line = std::move(encoded);
  }
  Place from{current_line(), cursor_col_}, to = from;
  Selection(&from, &to);
  return ReplaceRange(from, to, lines);
}

int Editor::Width(int line) const { return Columns(store_.Line(line), utf8_); }

std::size_t Editor::Offset(int line, int col) const { return ByteOffset(store_.Line(line), col - 1, utf8_); }

bool Editor::Selection(Place* from, Place* to) const {
  if (!anchor_) return false;
  Place a = *anchor_, b{current_line(), cursor_col_};
  if (b < a) std::swap(a, b);
  // A place past the end of its line marks from the end.
  a.col = std::min(a.col, Width(a.line) + 1);
  b.col = std::min(b.col, Width(b.line) + 1);
  if (a == b) return false;
  *from = a;
  *to = b;
  return true;
}

std::vector<std::string> Editor::Extract(Place from, Place to) const {
  std::vector<std::string> out;
  for (int line = from.line; line <= to.line; ++line) {
    const std::string& text = store_.Line(line);
    const std::size_t a = line == from.line ? Offset(line, from.col) : 0;
    const std::size_t b = line == to.line ? Offset(line, to.col) : text.size();
    out.push_back(a < b ? text.substr(a, b - a) : "");
  }
  return out;
}

bool Editor::ReplaceRange(Place from, Place to, const std::vector<std::string>& lines, bool typing) {
  const std::string& first = store_.Line(from.line);
  const std::string& last = store_.Line(to.line);
  // A place past the end of its line is reached with blanks.
  std::string head = first.substr(0, Offset(from.line, from.col));
  const int width = Width(from.line);
  if (from.col - 1 > width) head.append(static_cast<std::size_t>(from.col - 1 - width), ' ');
  const std::string tail = last.substr(std::min(Offset(to.line, to.col), last.size()));
  std::vector<std::string> result = lines;
  const Place after{from.line + static_cast<int>(lines.size()) - 1,
                    (lines.size() == 1 ? from.col : 1) + Columns(lines.back(), utf8_)};
  result.front() = head + result.front();
  result.back() += tail;
  if (lines.size() == 1 && lines[0].empty()) DropUncoveredBlanks(to.line == from.line ? first : last, result[0]);
  for (const auto& line : result) {
    if (line.size() > kLineLength) {
      message_ = kLineFull;
      return false;
    }
  }
  const int removed = to.line - from.line + 1;
  if (store_.last_line() + 1 - removed + static_cast<int>(result.size()) > kMaxLines) {
    message_ = " The text is full: it holds " + std::to_string(kMaxLines) + " lines";
    return false;
  }
  anchor_.reset();
  Change(from.line, removed, std::move(result), after, typing);
  return true;
}

bool Editor::DeleteSelection() {
  Place from, to;
  if (!Selection(&from, &to)) {
    anchor_.reset();
    return false;
  }
  return ReplaceRange(from, to, {""});
}

void Editor::CopySelection() {
  Place from, to;
  if (!Selection(&from, &to)) {
    message_ = " Nothing is marked: Shift with the cursor keys marks a block";
    return;
  }
  clipboard_ = Extract(from, to);
}

void Editor::DeleteLine() {
  anchor_.reset();
  const int index = current_line();
  if (store_.last_line() == 0) {
    if (!store_.Line(0).empty()) Change(0, 1, {""}, {0, cursor_col_});
    return;
  }
  Change(index, 1, {}, {std::min(index, store_.last_line() - 1), cursor_col_});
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
                     !StartsWord(edit.after[0], static_cast<int>(Offset(first, edit.cursor_before.col)));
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

bool Editor::Find(const std::string& what, bool* wrapped) { return FindFrom(what, false, wrapped); }

bool Editor::FindHere(const std::string& what, bool* wrapped) { return FindFrom(what, true, wrapped); }

bool Editor::FindFrom(const std::string& what, bool at_cursor, bool* wrapped) {
  if (wrapped) *wrapped = false;
  std::string encoded;
  if (what.empty() || !Encode(what, encoded)) return false;
  const std::string needle = Upper(encoded);
  const int lines = store_.last_line() + 1;
  const int here = current_line();
  // The current line is looked at twice: after the cursor first, and at
  // the end of the round before it.
  for (int k = 0; k <= lines; ++k) {
    const int line = (here + k) % lines;
    const std::size_t from = k == 0 ? Offset(line, at_cursor ? cursor_col_ : cursor_col_ + 1) : 0;
    const std::string& text = store_.Line(line);
    if (k == 0 && !at_cursor && Offset(line, cursor_col_) >= text.size()) continue;
    const std::size_t at = Upper(text).find(needle, from);
    if (at == std::string::npos) continue;
    if (wrapped) *wrapped = here + k >= lines;
    GoTo(line, Columns(std::string_view(text).substr(0, at), utf8_) + 1);
    return true;
  }
  return false;
}

int Editor::CountHits(const std::string& what) const {
  std::string needle;
  if (!EncodeText(utf8_, what, needle, nullptr) || needle.empty()) return 0;
  needle = Upper(needle);
  int hits = 0;
  for (int i = 0; i <= store_.last_line(); ++i) {
    const std::string text = Upper(store_.Line(i));
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
      ++hits;
    }
  }
  return hits;
}

bool Editor::ReplaceHere(const std::string& what, const std::string& with) {
  std::string needle, replacement;
  if (!Encode(what, needle) || !Encode(with, replacement)) return false;
  const int line = current_line();
  const std::size_t at = Offset(line, cursor_col_);
  if (Upper(store_.Line(line).substr(at, needle.size())) != Upper(needle) || needle.empty()) return false;
  const int end = cursor_col_ + Columns(needle, utf8_);
  return ReplaceRange({line, cursor_col_}, {line, end}, {replacement});
}

void Editor::Tab() {
  const int index = current_line();
  const int stop = ((cursor_col_ - 1) / kTabWidth + 1) * kTabWidth + 1;
  if (cursor_col_ > Width(index)) {
    // Past the end blanks would only trail: the cursor moves.
    cursor_col_ = std::min(stop, kLineLength + 1);
    return;
  }
  const Place here{index, cursor_col_};
  ReplaceRange(here, here, {std::string(static_cast<std::size_t>(stop - cursor_col_), ' ')});
}

void Editor::Backspace() {
  const int index = current_line();
  const int width = Width(index);
  if (cursor_col_ - 1 > width) return;
  if (cursor_col_ == 1) {
    // Column 1: the line joins the one above, taking back an Enter.
    if (index == 0) return;
    const std::size_t length = store_.Line(index - 1).size() + store_.Line(index).size();
    if (length > kLineLength) {
      message_ = TooLong(length);
      return;
    }
    ReplaceRange({index - 1, Width(index - 1) + 1}, {index, 1}, {""});
    return;
  }
  ReplaceRange({index, cursor_col_ - 1}, {index, cursor_col_}, {""});
}

void Editor::Delete() {
  const int index = current_line();
  const int width = Width(index);
  if (cursor_col_ <= width) {
    ReplaceRange({index, cursor_col_}, {index, cursor_col_ + 1}, {""});
    return;
  }
  // At or past the end: the next line joins this one (an empty line is
  // removed that way).
  if (index >= store_.last_line()) return;
  const std::size_t length = store_.Line(index).size() + store_.Line(index + 1).size();
  if (length > kLineLength) {
    message_ = TooLong(length);
    return;
  }
  ReplaceRange({index, width + 1}, {index + 1, 1}, {""});
}

void Editor::Enter() {
  if (store_.full()) {
    message_ = " The text is full: it holds " + std::to_string(kMaxLines) + " lines";
    return;
  }
  const int index = current_line();
  // Past the end of the line nothing moves down, and no blanks are left.
  const Place here{index, std::min(cursor_col_, Width(index) + 1)};
  ReplaceRange(here, here, {"", ""});
}

// Blank or not, column by column (1-based: entry 0 is column 1).
std::vector<bool> Editor::Blanks(int line) const {
  const std::string& text = store_.Line(line);
  std::vector<bool> blanks;
  for (std::size_t at = 0; at < text.size(); at += CharBytes(text, at, utf8_)) blanks.push_back(text[at] == ' ');
  return blanks;
}

void Editor::WordLeft() {
  int line = current_line();
  std::vector<bool> blanks = Blanks(line);
  int col = std::min(cursor_col_, static_cast<int>(blanks.size()) + 1);
  if (col == 1) {
    // From the start of a line to the end of the one above.
    if (line > 0) GoTo(line - 1, Width(line - 1) + 1);
    return;
  }
  while (col > 1 && blanks[col - 2]) --col;
  while (col > 1 && !blanks[col - 2]) --col;
  cursor_col_ = col;
}

void Editor::WordRight() {
  const int line = current_line();
  const std::vector<bool> blanks = Blanks(line);
  const int width = static_cast<int>(blanks.size());
  int col = cursor_col_;
  if (col > width) {
    if (line < store_.last_line()) GoTo(line + 1, 1);
    return;
  }
  while (col <= width && !blanks[col - 1]) ++col;
  while (col <= width && blanks[col - 1]) ++col;
  cursor_col_ = col;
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
  cursor_col_ = std::clamp(cursor_col_, 1, kLineLength + 1);
  // The cursor's column stays in view; a step out of it scrolls by a
  // quarter of the view, so typing on does not scroll at every key.
  const int margin = view_columns_ / 4;
  if (cursor_col_ - 1 < left_column_) left_column_ = std::max(0, cursor_col_ - 1 - margin);
  if (cursor_col_ > left_column_ + view_columns_) left_column_ = cursor_col_ - view_columns_ + margin;
}

}  // namespace ide
