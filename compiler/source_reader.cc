#include "compiler/source_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <algorithm>

#include "compiler/asm_writer.h"
#include "compiler/diagnostics.h"
#include "compiler/text.h"
#include "platform/dos.h"

namespace vexelpas {

StringSource::StringSource(std::string_view text) : lines_(dos::SplitLines(text)) {}

FileSource::FileSource(std::string_view dos_path)
    : file_(dos::OpenFile(dos_path, "rb")), path_(dos_path) {}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
  std::free(buffer_);
}

bool FileSource::AtEnd() {
  int ch = std::getc(file_);
  if (ch == EOF) {
    if (std::ferror(file_)) throw dos::IoError(dos::kDiskReadError, path_);
    return true;
  }
  std::ungetc(ch, file_);
  return false;
}

std::string FileSource::ReadLine() {
  // A line at a time, not a character at a time: reading is most of the
  // work. getline keeps NUL bytes, which the reader treats like the end of
  // the input, as before; its buffer serves every line of the file.
  const ssize_t n = ::getline(&buffer_, &capacity_, file_);
  std::string line;
  if (n > 0) line.assign(buffer_, static_cast<std::size_t>(n));
  if (n < 0 && std::ferror(file_)) throw dos::IoError(dos::kDiskReadError, path_);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void SourceReader::Attach(std::unique_ptr<LineSource> source) {
  source_ = std::move(source);
  ClearCurrentLine();
  // Every pass reads the file from its start: conditions and symbols are
  // those of this file alone, defined again as it is read.
  conditions_.clear();
  defines_ = {"vexelpas"};
}

void SourceReader::ClearCurrentLine() {
  current_line.clear();
  read_position = 1;
  pushed_chars_.clear();
  pushed_statements_.clear();
}

bool SourceReader::SourceAtEnd() const { return !source_ || source_->AtEnd(); }

char SourceReader::NextCharRefilled() {
  if (!pushed_chars_.empty()) {
    char c = pushed_chars_.front();
    pushed_chars_.erase(0, 1);
    return c;
  }
  if (current_line.size() < read_position) {
    current_line.clear();
    while (current_line.empty()) {
      if (SourceAtEnd()) {
        current_line = std::string(1, '\0');
      } else {
        ++line_number;
        if (line_number_output) writer_.EmitLine("; Line number " + RightAligned(line_number, 4));
        current_line = source_->ReadLine();
      }
    }
    read_position = 1;
  }
  return current_line[read_position++ - 1u];
}

namespace {

bool IsCuttingKeyword(std::string_view w) {
  switch (w.size()) {
    case 2: return w == "do";
    case 3: return w == "asm" || w == "end" || w == "try";
    case 4: return w == "then" || w == "else";
    case 5: return w == "begin";
    case 6: return w == "record" || w == "repeat";
  }
  return false;
}

}  // namespace

bool SourceReader::DirectiveFollows() const {
  if (!pushed_chars_.empty()) return pushed_chars_.front() == '$';
  return read_position <= current_line.size() && current_line[read_position - 1u] == '$';
}

void SourceReader::HandleDirective() {
  std::string text;
  for (char c = NextChar(); c != '}'; c = NextChar()) {
    if (c == '\0') throw CompileError{kErrDirective, line_number};
    text += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view rest = TrimmedView(std::string_view(text).substr(1));
  std::size_t end = 0;
  while (end < rest.size() && IsNameChar(rest[end])) ++end;
  const std::string_view name = rest.substr(0, end);
  const std::string symbol(TrimmedView(rest.substr(end)));
  const bool defined = std::find(defines_.begin(), defines_.end(), symbol) != defines_.end();
  if (name == "ifdef" || name == "ifndef") {
    conditions_.push_back({!Skipping(), defined == (name == "ifdef"), false});
  } else if (name == "else") {
    if (conditions_.empty() || conditions_.back().in_else) throw CompileError{kErrDirective, line_number};
    conditions_.back().in_else = true;
  } else if (name == "endif") {
    if (conditions_.empty()) throw CompileError{kErrDirective, line_number};
    conditions_.pop_back();
  } else if (Skipping()) {
    return;
  } else if (name == "define") {
    if (!defined) defines_.push_back(symbol);
  } else if (name == "undef") {
    if (defined) defines_.erase(std::find(defines_.begin(), defines_.end(), symbol));
  } else if (warn_directives && on_unknown_directive) {
    on_unknown_directive();
  }
}

bool SourceReader::AtWordEnd() const {
  if (!pushed_chars_.empty()) return !IsNameChar(pushed_chars_.front());
  if (current_line.size() < read_position) return true;
  return !IsNameChar(current_line[read_position - 1u]);
}

void SourceReader::PutBackStatement(std::string_view statement) {
  pushed_statements_.emplace_back(statement);
}

void SourceReader::PutBackChars(std::string_view chars) { pushed_chars_.insert(0, chars); }

bool SourceReader::ReadRawLine(std::string* line) {
  if (SourceAtEnd()) return false;
  *line = Text(source_->ReadLine()).str();
  ++line_number;
  return true;
}

std::string SourceReader::ReadStatement() {
  if (!pushed_statements_.empty()) {
    std::string statement = std::move(pushed_statements_.back());
    pushed_statements_.pop_back();
    return statement;
  }
  Text statement;
  string_flag = false;
  for (;;) {
    char c = NextChar();
    if (c == '\0') {
      if (!conditions_.empty()) throw CompileError{kErrDirective, line_number};
      statement = kEndOfInput;
      break;
    }
    if (c == '}') {
      --comment_depth;
      continue;
    }
    if (c == '{') {
      if (comment_depth == 0 && !string_flag && DirectiveFollows()) {
        HandleDirective();
        continue;
      }
      ++comment_depth;
      continue;
    }
    // Text that a condition leaves out counts as a comment.
    const bool hidden = comment_depth != 0 || Skipping();
    if (c == '(' && !hidden) ++paren_depth;
    if (c == ')' && !hidden) --paren_depth;
    if (c >= 'A' && c <= 'Z' && paren_depth == 0 && !string_flag && !hidden)
      c = static_cast<char>(c - 'A' + 'a');
    if (c == '\'' && !hidden) string_flag = !string_flag;
    if (hidden) continue;
    statement += c;
    if (paren_depth != 0) continue;
    if (c == ';') break;
    // Every cutting keyword ends in a lower-case letter, and a statement that
    // ends in one has no trailing blank: only then can its last word be a
    // keyword, and the word is the text after the last blank.
    if (c < 'a' || c > 'z') continue;
    const std::string_view text = statement;
    const std::size_t blank = text.rfind(' ');
    const std::string_view w = blank == std::string_view::npos ? text : text.substr(blank + 1);
    // A keyword ends the statement only as a whole word: "downto" is no "do",
    // "end_macro_file" no "end".
    if (!IsCuttingKeyword(w)) continue;
    if (!AtWordEnd()) continue;
    if (w == "end") {
      char next = NextChar();
      if (next == ';') {
        statement += next;
      } else {
        PutBackChars(std::string(1, next));
      }
    }
    break;
  }
  std::string result = Trim(statement);
  // The statement is trimmed: its last word is what follows its last blank.
  const std::size_t blank = result.rfind(' ');
  const std::string_view last_word = std::string_view(result).substr(blank == std::string::npos ? 0 : blank + 1);
  if (last_word == "end;" && result.size() > 4) {
    // "x := 1 end;" is two statements: "x := 1;" now, "end;" next.
    PutBackChars("end;");
    result = Trim(result.substr(0, result.size() - 4)) + ";";
  }
  return result;
}

}  // namespace vexelpas
