#include "compiler/source_reader.h"

#include <cerrno>

#include "compiler/asm_writer.h"
#include "compiler/text.h"
#include "platform/dos.h"

namespace vexelpas {

StringSource::StringSource(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
}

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
  std::string line;
  int ch;
  while ((ch = std::getc(file_)) != EOF && ch != '\n') line.push_back(static_cast<char>(ch));
  if (ch == EOF && std::ferror(file_)) throw dos::IoError(dos::kDiskReadError, path_);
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
    const std::string w = LastWord(statement);
    // A keyword ends the statement only as a whole word: "downto" is no "do",
    // "end_macro_file" no "end".
    if (w != "begin" && w != "asm" && w != "record" && w != "do" && w != "then" && w != "repeat" &&
        w != "end" && w != "else" && w != "try")
      continue;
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
