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

FileSource::FileSource(std::string_view dos_path) : file_(dos::OpenFile(dos_path, "rb")), path_(dos_path) {}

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
        ++lines_started_;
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
    case 2:
      return w == "do";
    case 3:
      return w == "asm" || w == "end" || w == "try";
    case 4:
      return w == "then" || w == "else";
    case 5:
      return w == "begin";
    case 6:
      return w == "record" || w == "repeat";
  }
  return false;
}

// True when `text` ends with `word` as a word of its own that does not reach
// back over `floor`.
bool EndsWithWord(std::string_view text, std::size_t floor, std::string_view word) {
  if (text.size() < word.size() || text.size() - word.size() < floor) return false;
  const std::size_t start = text.size() - word.size();
  if (text.substr(start) != word) return false;
  return start == floor || !IsNameChar(text[start - 1]);
}

}  // namespace

char SourceReader::PeekChar() const {
  if (!pushed_chars_.empty()) return pushed_chars_.front();
  return read_position <= current_line.size() ? current_line[read_position - 1u] : '\0';
}

void SourceReader::SkipRestOfLine() { read_position = static_cast<uint16_t>(current_line.size() + 1); }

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

void SourceReader::PutBackStatement(std::string_view statement) { pushed_statements_.emplace_back(statement); }

void SourceReader::PutBackChars(std::string_view chars) { pushed_chars_.insert(0, chars); }

bool SourceReader::ReadRawLine(std::string* line) {
  if (SourceAtEnd()) return false;
  *line = Text(source_->ReadLine()).str();
  ++line_number;
  return true;
}

std::string SourceReader::ReadStatement() {
  const bool pushed = !pushed_statements_.empty();
  std::string statement = ReadStatementText();
  if (!pushed && statement == "else") {
    last_else_joined = else_joined_;
    else_joined_ = false;
  }
  if (rewrite_statement) rewrite_statement(statement);
  return statement;
}

std::string SourceReader::ReadStatementText() {
  if (!pushed_statements_.empty()) {
    std::string statement = std::move(pushed_statements_.back());
    pushed_statements_.pop_back();
    return statement;
  }
  Text statement;
  string_flag = false;
  // A word never reaches back over the start of a line or over a comment:
  // "x := 1" at the end of one line and "end." on the next are two words.
  std::size_t word_floor = 0;
  uint32_t line_seen = lines_started_;
  // Inside a number literal ("$FF", "1E5"). Its letters keep their case
  // inside brackets, where they always did, so such programs compile to the
  // same bytes.
  bool in_number = false;
  // Text put back after a statement that was ended before end, else or
  // until; empty when the statement ended as written.
  std::string split_word;
  for (;;) {
    char c = NextChar();
    if (lines_started_ != line_seen) {
      line_seen = lines_started_;
      word_floor = statement.size();
    }
    if (c == '\0') {
      if (!conditions_.empty()) throw CompileError{kErrDirective, line_number};
      statement = kEndOfInput;
      break;
    }
    if (star_comment) {
      if (c == '*' && PeekChar() == ')') {
        NextChar();
        star_comment = false;
        word_floor = statement.size();
      }
      continue;
    }
    if (comment_depth == 0 && !string_flag) {
      if (c == '(' && PeekChar() == '*') {
        NextChar();
        star_comment = true;
        continue;
      }
      if (c == '/' && PeekChar() == '/') {
        SkipRestOfLine();
        word_floor = statement.size();
        continue;
      }
    }
    if (c == '}') {
      --comment_depth;
      word_floor = statement.size();
      continue;
    }
    if (c == '{') {
      if (comment_depth == 0 && !string_flag && PeekChar() == '$') {
        HandleDirective();
        word_floor = statement.size();
        continue;
      }
      ++comment_depth;
      continue;
    }
    // Text that a condition leaves out counts as a comment.
    if (comment_depth != 0 || Skipping()) continue;
    if (c == '(' && paren_depth == 0 && !string_flag && EndsWithWord(statement, word_floor, "if")) {
      // "if(a > b)then" is "if (a > b)then".
      statement += ' ';
    }
    if (c == '(') ++paren_depth;
    if (c == ')') --paren_depth;
    if (c == '\'') string_flag = !string_flag;
    if (!string_flag) {
      if (c == '\t') c = ' ';
      const bool word_starts = statement.size() == word_floor || !IsNameChar(statement[statement.size() - 1]);
      if (c == '$' || (c >= '0' && c <= '9' && word_starts)) {
        in_number = true;
      } else if (!IsNameChar(c)) {
        in_number = false;
      }
      if (c >= 'A' && c <= 'Z' && !(in_number && paren_depth != 0)) c = static_cast<char>(c - 'A' + 'a');
    }
    statement += c;
    if (paren_depth != 0) continue;
    if (c == ';') break;
    // Every cutting keyword ends in a lower-case letter; words inside a
    // string literal are its text.
    if (c < 'a' || c > 'z' || string_flag) continue;
    const std::string_view text = statement;
    std::size_t start = text.size();
    while (start > word_floor && IsNameChar(text[start - 1])) --start;
    const std::string_view w = text.substr(start);
    // A keyword ends the statement only as a whole word: "downto" is no "do",
    // "end_macro_file" no "end", "1then" no "then".
    const bool until = w == "until";
    if (!until && !IsCuttingKeyword(w)) continue;
    if (!AtWordEnd()) continue;
    const bool text_before = text.find_first_not_of(' ') < start;
    // "until" ends nothing; it only begins the until statement.
    if (until && !text_before) continue;
    // Appending to the statement below may move its text: no view of it is
    // used after this.
    std::string word(w);
    const std::size_t word_start = start;
    const bool is_end = w == "end";
    if (is_end) {
      // The ";" after an end belongs to it, also after blanks ("end ;").
      std::size_t at = read_position - 1u;
      if (pushed_chars_.empty()) {
        while (at < current_line.size() && (current_line[at] == ' ' || current_line[at] == '\t')) ++at;
      }
      if (pushed_chars_.empty() && at < current_line.size()) {
        if (current_line[at] == ';') {
          read_position = static_cast<uint16_t>(at + 2);
          statement += ';';
          word += ';';
        }
      } else {
        char next = NextChar();
        if (next == ';') {
          statement += next;
          word += next;
        } else {
          PutBackChars(std::string(1, next));
        }
      }
    }
    // In Pascal ";" separates statements: the one before end, else or until
    // needs none. It is ended here as if it had its ";", and the word is
    // read again as the next statement.
    if (text_before && (until || is_end || word == "else")) {
      // A blank keeps a character put back from the next line from running
      // into the word when it is read again.
      split_word = word == "end" ? "end " : word;
      statement = std::string(statement.str(), 0, word_start);
    }
    break;
  }
  if (!split_word.empty()) {
    else_joined_ = split_word == "else";
    PutBackChars(split_word);
    return Trim(statement) + ";";
  }
  std::string result = Trim(statement);
  // "p(3) ;": the blanks before a statement's ";" belong to nothing.
  if (result.size() > 1 && result.back() == ';' && result[result.size() - 2] == ' ' && !string_flag) {
    result.pop_back();
    result = TrimRight(result) + ";";
  }
  return result;
}

}  // namespace vexelpas
