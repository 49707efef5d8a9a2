#include "compiler/source_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "compiler/asm_writer.h"
#include "compiler/text.h"
#include "platform/dos.h"

namespace vexelpas {

StringSource::StringSource(std::string_view text) : lines_(dos::SplitLines(text)) {}

FileSource::FileSource(std::string_view dos_path)
    : file_(dos::OpenFile(dos_path, "rb")), path_(dos_path) {}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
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
  // the input, as before.
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, file_);
  std::string line;
  if (n > 0) line.assign(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  if (n < 0 && std::ferror(file_)) throw dos::IoError(dos::kDiskReadError, path_);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void SourceReader::Attach(std::unique_ptr<LineSource> source) {
  source_ = std::move(source);
  ClearCurrentLine();
}

void SourceReader::ClearCurrentLine() {
  current_line.clear();
  read_position = 1;
  pushed_chars_.clear();
  pushed_statements_.clear();
}

bool SourceReader::SourceAtEnd() const { return !source_ || source_->AtEnd(); }

char SourceReader::NextChar() {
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
      statement = kEndOfInput;
      break;
    }
    if (c == '}') {
      --comment_depth;
      continue;
    }
    if (c == '{') {
      ++comment_depth;
      continue;
    }
    if (c == '(' && comment_depth == 0) ++paren_depth;
    if (c == ')' && comment_depth == 0) --paren_depth;
    if (c >= 'A' && c <= 'Z' && paren_depth == 0 && !string_flag && comment_depth == 0)
      c = static_cast<char>(c - 'A' + 'a');
    if (c == '\'' && comment_depth == 0) string_flag = !string_flag;
    if (comment_depth != 0) continue;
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
  if (LastWord(result) == "end;" && result.size() > 4) {
    // "x := 1 end;" is two statements: "x := 1;" now, "end;" next.
    PutBackChars("end;");
    result = Trim(result.substr(0, result.size() - 4)) + ";";
  }
  return result;
}

}  // namespace vexelpas
