/*
 * Keeps the text in a vector sized once to kMaxLines; edits swap strings between slots and never
 * resize it. Every slot past last_line_ stays empty: DeleteLine and Clear empty what leaves the
 * text, and InsertLine relies on it for its spare slot.
 */
#include "ide/line_store.h"

namespace ide {
namespace {

std::string_view Cut(std::string_view text) { return text.size() > kLineLength ? text.substr(0, kLineLength) : text; }

const std::string& EmptyLine() {
  static const std::string empty;
  return empty;
}

}  // namespace

LineStore::LineStore() : lines_(kMaxLines) {}

const std::string& LineStore::Line(int index) const {
  if (index < 0 || index >= kMaxLines) return EmptyLine();
  return lines_[index];
}

bool LineStore::SetLine(int index, std::string_view text) {
  if (index < 0 || index > last_line_) return false;
  lines_[index].assign(Cut(text));
  return true;
}

bool LineStore::InsertLine(int index, std::string_view text) {
  if (full() || index < 0 || index > last_line_ + 1) return false;
  // The empty slot past the text travels down to `index`, so no line is
  // copied and nothing past the text is left behind.
  for (int k = last_line_ + 1; k > index; --k) lines_[k].swap(lines_[k - 1]);
  lines_[index].assign(Cut(text));
  ++last_line_;
  return true;
}

bool LineStore::DeleteLine(int index) {
  if (index < 0 || index > last_line_) return false;
  lines_[index].clear();
  if (last_line_ == 0) return true;
  for (int k = index; k < last_line_; ++k) lines_[k].swap(lines_[k + 1]);
  --last_line_;
  return true;
}

void LineStore::Clear() {
  for (auto& line : lines_) line.clear();
  last_line_ = 0;
}

void LineStore::Assign(const std::vector<std::string>& lines) {
  Clear();
  const int count = lines.size() < kMaxLines ? static_cast<int>(lines.size()) : kMaxLines;
  for (int i = 0; i < count; ++i) lines_[i].assign(Cut(lines[i]));
  // An empty list gives 0, not -1, so the text still has one line.
  last_line_ = count == 0 ? 0 : count - 1;
}

}  // namespace ide
