#include "compiler/source_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <array>

#include "compiler/asm_writer.h"
#include "compiler/diagnostics.h"
#include "compiler/safe_names.h"
#include "compiler/text.h"
#include "compiler/tokens.h"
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
  std::string line;
  ReadLineInto(&line);
  return line;
}

void FileSource::ReadLineInto(std::string* line) {
  // A line at a time, not a character at a time: reading is most of the
  // work. getline keeps NUL bytes, which the reader treats like the end of
  // the input, as before; its buffer serves every line of the file.
  const ssize_t n = ::getline(&buffer_, &capacity_, file_);
  if (n < 0 && std::ferror(file_)) throw dos::IoError(dos::kDiskReadError, path_);
  std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (size > 0 && buffer_[size - 1] == '\n') --size;
  if (size > 0 && buffer_[size - 1] == '\r') --size;
  line->assign(buffer_, size);
}

void SourceReader::Restart(std::unique_ptr<LineSource> source) {
  source_ = std::move(source);
  LeaveFile();
  // A source with unbalanced braces or brackets must not leak its count into
  // the next file or pass.
  comment_depth_ = 0;
  star_comment_ = false;
  paren_depth_ = 0;
  string_flag_ = false;
  // Every pass reads the file from its start: conditions and symbols are
  // those of this file alone, defined again as it is read.
  conditions_.clear();
  defines_ = {"vexelpas"};
  complete_evaluation_ = false;
}

void SourceReader::LeaveFile() {
  current_line_.clear();
  read_position_ = 1;
  pushed_chars_.clear();
  pushed_statements_.clear();
  pushed_written_.clear();
  line_number_ = 0;
}

void SourceReader::StartCompilingPass(bool line_number_comments) {
  line_number_output_ = line_number_comments;
  warn_directives_ = true;
}

bool SourceReader::SourceAtEnd() const { return !source_ || source_->AtEnd(); }

char SourceReader::NextCharRefilled() {
  if (!pushed_chars_.empty()) {
    char c = pushed_chars_.front();
    pushed_chars_.erase(0, 1);
    return c;
  }
  if (current_line_.size() < read_position_) {
    current_line_.clear();
    while (current_line_.empty()) {
      if (SourceAtEnd()) {
        current_line_ = std::string(1, '\0');
      } else {
        ++line_number_;
        ++lines_started_;
        if (line_number_output_) writer_.EmitLine("; Line number " + RightAligned(line_number_, 4));
        source_->ReadLineInto(&current_line_);
      }
    }
    read_position_ = 1;
  }
  return current_line_[read_position_++ - 1u];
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

// "a[i][j]" is "a[i,j]", as in Pascal, where an array of arrays is one
// array of more dimensions. Quoted text keeps its brackets.
void JoinIndexLists(std::string& s) {
  if (s.find('[') == std::string::npos) return;
  for (std::size_t i = 0; i < s.size(); i = StepOver(s, i)) {
    if (s[i] != ']') continue;
    std::size_t next = i + 1;
    while (next < s.size() && s[next] == ' ') ++next;
    if (next < s.size() && s[next] == '[') s.replace(i, next - i + 1, ",");
  }
}

// Every name that the output would take for a register or the kit's own
// label is written in its safe form. Quoted text, numbers ("$a7") and the
// parts of a library routine's name ("lib::sym") stay as they are.
void WriteNamesSafely(std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'') {
      i = StepOver(s, i);
      continue;
    }
    if (!IsNameChar(c) && c != '$' && c != '%' && c != '#') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    ++i;
    while (i < s.size() && IsNameChar(s[i])) ++i;
    const bool name = (c >= 'a' && c <= 'z') || c == '_';
    if (!name || !NeedsSafeName(std::string_view(s).substr(start, i - start))) continue;
    const bool library_part = (start >= 2 && s.compare(start - 2, 2, "::") == 0) || s.compare(i, 2, "::") == 0;
    if (!library_part) s.insert(i++, 1, '_');
  }
}

// The digits of a char code after "#" (decimal, or "$" and hexadecimal)
// that start at `at`; 0 characters when there are none.
std::size_t CharCodeLength(std::string_view s, std::size_t at) {
  std::size_t end = at;
  if (end < s.size() && s[end] == '$') {
    ++end;
    while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end]))) ++end;
    return end > at + 1 ? end - at : 0;
  }
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
  return end - at;
}

// Pascal's literal forms that the stages after the reader know in another
// spelling: a char by its code ("#65", "#$0d") becomes the char literal or
// chr(n), joined with "+" to a literal or code beside it ('ab'#13#10); a
// real without a point before its exponent ("1e-6") gets one ("1.0e-6");
// ">>" and "<<" are shr and shl.
bool MayHoldLiteralForms(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const char ch = s[i], next = s[i + 1];
    if (ch == '#' || ch == '^' || ((ch == '<' || ch == '>') && next == ch)) return true;
    if (ch >= '0' && ch <= '9' && (next == 'e' || next == 'E')) return true;
  }
  return false;
}

void RewriteLiteralForms(std::string& s) {
  // Most statements hold none: they are left as they are, uncopied.
  if (!MayHoldLiteralForms(s)) return;
  std::string out;
  bool quoted = false;
  bool after_literal = false;  // the output ends with a literal or a chr(n)
  bool after_code = false;     // the output ends with a char by its code
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '\'') {
      if (!quoted && after_literal && !out.empty() && (out.back() == ')' || after_code)) out += '+';
      after_code = false;
      quoted = !quoted;
      out += ch;
      after_literal = !quoted;
      continue;
    }
    if (quoted) {
      out += ch;
      continue;
    }
    const bool word_start = i == 0 || (!IsNameChar(s[i - 1]) && s[i - 1] != '$' && s[i - 1] != '.');
    if (ch == '#' && (i == 0 || after_literal || !IsNameChar(s[i - 1])) && CharCodeLength(s, i + 1) > 0) {
      const std::size_t length = CharCodeLength(s, i + 1);
      const std::string digits = s.substr(i + 1, length);
      const long code = digits[0] == '$' ? std::strtol(digits.c_str() + 1, nullptr, 16) : std::atol(digits.c_str());
      if (after_literal) out += '+';
      if (code >= 32 && code <= 126 && code != '\'') {
        out += '\'';
        out += static_cast<char>(code);
        out += '\'';
      } else {
        out += "chr(" + std::to_string(code) + ")";
      }
      after_literal = true;
      after_code = true;
      i += length;
      continue;
    }
    // "^M", a control char by its letter, where a value begins: after a
    // literal, "(", ",", "[", "+" or ":=", never in a pointer type (after
    // ":" or "=") or after a dereferenced name.
    if (ch == '^' && i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1])) &&
        (i + 2 >= s.size() || !IsNameChar(s[i + 2]))) {
      std::size_t before = out.size();
      while (before > 0 && out[before - 1] == ' ') --before;
      const char last = before > 0 ? out[before - 1] : '\0';
      const bool assignment = last == '=' && before > 1 && out[before - 2] == ':';
      if (after_literal || last == '(' || last == ',' || last == '[' || last == '+' || assignment) {
        if (after_literal) out += '+';
        out += "chr(" + std::to_string(std::toupper(static_cast<unsigned char>(s[i + 1])) - 64) + ")";
        after_literal = true;
        ++i;
        continue;
      }
    }
    if (ch != ' ') after_literal = after_code = false;
    if ((ch == '>' || ch == '<') && i + 1 < s.size() && s[i + 1] == ch) {
      out += ch == '>' ? " shr " : " shl ";
      ++i;
      continue;
    }
    if (ch >= '0' && ch <= '9' && word_start) {
      std::size_t end = i;
      while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
      const bool exponent =
          end + 1 < s.size() && (s[end] == 'e' || s[end] == 'E') &&
          ((s[end + 1] >= '0' && s[end + 1] <= '9') ||
           ((s[end + 1] == '-' || s[end + 1] == '+') && end + 2 < s.size() && s[end + 2] >= '0' && s[end + 2] <= '9'));
      out.append(s, i, end - i);
      if (exponent) out += ".0";
      i = end - 1;
      continue;
    }
    out += ch;
  }
  s = std::move(out);
}

}  // namespace

char SourceReader::PeekChar() const {
  if (!pushed_chars_.empty()) return pushed_chars_.front();
  return read_position_ <= current_line_.size() ? current_line_[read_position_ - 1u] : '\0';
}

void SourceReader::SkipRestOfLine() { read_position_ = current_line_.size() + 1; }

void SourceReader::HandleDirective() {
  std::string text;
  for (char c = NextChar(); c != '}'; c = NextChar()) {
    if (c == '\0') throw CompileError{kErrDirective, line_number_};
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
    if (conditions_.empty() || conditions_.back().in_else) throw CompileError{kErrDirective, line_number_};
    conditions_.back().in_else = true;
  } else if (name == "endif") {
    if (conditions_.empty()) throw CompileError{kErrDirective, line_number_};
    conditions_.pop_back();
  } else if (Skipping()) {
    return;
  } else if (name == "b" && (symbol == "+" || symbol == "-")) {
    complete_evaluation_ = symbol == "+";
  } else if (name == "define") {
    if (!defined) defines_.push_back(symbol);
  } else if (name == "undef") {
    if (defined) defines_.erase(std::find(defines_.begin(), defines_.end(), symbol));
  } else if (warn_directives_ && on_unknown_directive) {
    on_unknown_directive();
  }
}

bool SourceReader::AtWordEnd() const {
  if (!pushed_chars_.empty()) return !IsNameChar(pushed_chars_.front());
  if (current_line_.size() < read_position_) return true;
  return !IsNameChar(current_line_[read_position_ - 1u]);
}

void SourceReader::PutBackStatement(std::string_view statement) {
  pushed_statements_.emplace_back(statement);
  // As it was written, when it is the latest statement read.
  pushed_written_.push_back(written_);
}

void SourceReader::PutBackChars(std::string_view chars) { pushed_chars_.insert(0, chars); }

bool SourceReader::ReadRawLine(std::string* line) {
  if (SourceAtEnd()) return false;
  *line = Text(source_->ReadLine()).str();
  ++line_number_;
  return true;
}

std::string SourceReader::ReadStatement() {
  const bool pushed = !pushed_statements_.empty();
  if (pushed && !pushed_written_.empty()) {
    written_ = std::move(pushed_written_.back());
    pushed_written_.pop_back();
  }
  std::string statement = ReadStatementText();
  JoinIndexLists(statement);
  if (!pushed) RewriteLiteralForms(statement);
  if (!pushed) WriteNamesSafely(statement);
  if (!pushed && statement == "else") {
    // "end else": no ";" stands between the block and its else either.
    last_else_joined_ = else_joined_ || last_was_end_;
    else_joined_ = false;
  }
  if (!pushed) last_was_end_ = statement == "end";
  if (rewrite_statement) {
    if (!pushed) written_.assign(statement);
    rewrite_statement(statement);
  } else {
    written_.clear();
  }
  return statement;
}

std::string SourceReader::ReadStatementText() {
  if (!pushed_statements_.empty()) {
    std::string statement = std::move(pushed_statements_.back());
    pushed_statements_.pop_back();
    return statement;
  }
  StatementScan scan;
  scan.line_seen = lines_started_;
  string_flag_ = false;
  for (;;) {
    TakePlainRun(scan);
    char c = NextChar();
    if (lines_started_ != scan.line_seen) {
      // A literal ends on its line; one left open would take the rest of
      // the source, ";" and all, into its text.
      if (string_flag_) throw CompileError{kErrOpenLiteral, literal_line_};
      scan.line_seen = lines_started_;
      scan.word_floor = scan.text.size();
    }
    if (c == '\0') {
      if (string_flag_) throw CompileError{kErrOpenLiteral, literal_line_};
      if (!conditions_.empty()) throw CompileError{kErrDirective, line_number_};
      return std::string(kEndOfInput);
    }
    // Most characters open, close or belong to no comment: only the
    // marks and an open comment or condition need the full test.
    const bool plain =
        comment_depth_ == 0 && !star_comment_ && conditions_.empty() && c != '(' && c != '/' && c != '{' && c != '}';
    if (!plain && SkipsAsComment(c, scan)) continue;
    if (!scan.started && c != ' ' && c != '\t') {
      scan.started = true;
      statement_line_ = line_number_;
    }
    c = AppendChar(c, scan);
    if (paren_depth_ != 0 || string_flag_) continue;
    if (c == ';') break;
    // Every cutting keyword ends in a lower-case letter; words inside a
    // string literal are its text. Only the last letter of a word can end
    // one.
    if (c >= 'a' && c <= 'z' && !string_flag_ && AtWordEnd() && EndsAtKeyword(scan)) break;
  }
  return FinishStatement(scan);
}

namespace {

// How TakePlainRun takes a character: not at all, as a lower-case letter,
// as a mark (which ends a number literal), as a digit or "$" (which may
// begin one) or as "_".
enum PlainClass : uint8_t { kNotPlain, kPlainLetter, kPlainMark, kPlainDigit, kPlainDollar, kPlainUnderscore };

constexpr std::array<uint8_t, 256> PlainClasses() {
  std::array<uint8_t, 256> classes{};
  for (int ch = 'a'; ch <= 'z'; ++ch) classes[static_cast<std::size_t>(ch)] = kPlainLetter;
  for (int ch = '0'; ch <= '9'; ++ch) classes[static_cast<std::size_t>(ch)] = kPlainDigit;
  for (char ch : std::string_view(" +-*=<>:,.[]^@")) classes[static_cast<unsigned char>(ch)] = kPlainMark;
  classes['$'] = kPlainDollar;
  classes['_'] = kPlainUnderscore;
  return classes;
}
constexpr std::array<uint8_t, 256> kPlainClasses = PlainClasses();

}  // namespace

void SourceReader::TakePlainRun(StatementScan& scan) {
  if (!pushed_chars_.empty() || string_flag_ || comment_depth_ != 0 || star_comment_ || !conditions_.empty() ||
      lines_started_ != scan.line_seen || read_position_ > current_line_.size())
    return;
  const std::string& line = current_line_;
  const std::size_t start = read_position_ - 1;
  std::size_t end = start;
  // The number-literal state as AppendChar keeps it, character by character.
  bool in_number = scan.in_number;
  for (; end < line.size(); ++end) {
    const uint8_t kind = kPlainClasses[static_cast<unsigned char>(line[end])];
    if (kind == kNotPlain) break;
    if (kind == kPlainLetter && paren_depth_ == 0 && (end + 1 == line.size() || !IsNameChar(line[end + 1]))) {
      // The last letter of a word may end the statement at a keyword (do,
      // asm, end, try, then, else, begin, record, repeat, until).
      const char last = line[end];
      if (last == 'o' || last == 'm' || last == 'd' || last == 'y' || last == 'n' || last == 'e' || last == 't' ||
          last == 'l')
        break;
    } else if (kind == kPlainMark) {
      in_number = false;
    } else if (kind == kPlainDollar) {
      in_number = true;
    } else if (kind == kPlainDigit) {
      const bool word_starts = end > start ? !IsNameChar(line[end - 1])
                                           : scan.text.size() == scan.word_floor || !IsNameChar(scan.text.back());
      if (word_starts) in_number = true;
    }
  }
  if (end == start) return;
  if (!scan.started && line.find_first_not_of(' ', start) < end) {
    scan.started = true;
    statement_line_ = line_number_;
  }
  scan.in_number = in_number;
  scan.text.append(line, start, end - start);
  read_position_ = end + 1;
}

bool SourceReader::SkipsAsComment(char c, StatementScan& scan) {
  if (star_comment_) {
    if (c == '*' && PeekChar() == ')') {
      NextChar();
      star_comment_ = false;
      scan.word_floor = scan.text.size();
    }
    return true;
  }
  if (comment_depth_ == 0 && !string_flag_) {
    if (c == '(' && PeekChar() == '*') {
      NextChar();
      star_comment_ = true;
      return true;
    }
    if (c == '/' && PeekChar() == '/') {
      SkipRestOfLine();
      scan.word_floor = scan.text.size();
      return true;
    }
  }
  if (c == '}') {
    // Outside a comment a closing brace closes nothing: in a string literal
    // it is text, elsewhere an error (counting it took the rest of the
    // source into a comment).
    if (comment_depth_ == 0 && !Skipping()) {
      if (string_flag_) return false;
      throw CompileError{kErrStrayBrace, line_number_};
    }
    if (comment_depth_ == 0) return true;
    --comment_depth_;
    scan.word_floor = scan.text.size();
    return true;
  }
  if (c == '{') {
    if (comment_depth_ == 0 && !string_flag_ && PeekChar() == '$') {
      HandleDirective();
      scan.word_floor = scan.text.size();
      return true;
    }
    // In a string literal a brace is text ('{}'), as in Pascal.
    if (comment_depth_ == 0 && string_flag_) return false;
    ++comment_depth_;
    return true;
  }
  return comment_depth_ != 0 || Skipping();
}

char SourceReader::AppendChar(char c, StatementScan& scan) {
  std::string& statement = scan.text;
  if (c == '\'') {
    string_flag_ = !string_flag_;
    literal_line_ = line_number_;
  } else if (string_flag_) {
    // Brackets and ";" in a string literal are its text ('a;b', ':-)').
    statement += c;
    return c;
  } else if (c == '(') {
    // "if(a > b)then" is "if (a > b)then".
    if (paren_depth_ == 0 && EndsWithWord(statement, scan.word_floor, "if")) statement += ' ';
    if (paren_depth_++ == 0) bracket_line_ = line_number_;
  } else if (c == ')') {
    --paren_depth_;
  }
  if (!string_flag_) {
    if (c == '\t') c = ' ';
    if (c >= 'a' && c <= 'z') {
      // A letter changes nothing of a number literal's state.
    } else if (c == '$' || (c >= '0' && c <= '9' &&
                            (statement.size() == scan.word_floor || !IsNameChar(statement[statement.size() - 1])))) {
      scan.in_number = true;
    } else if (!IsNameChar(c)) {
      scan.in_number = false;
    } else if (c >= 'A' && c <= 'Z' && !(scan.in_number && paren_depth_ != 0)) {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  statement += c;
  return c;
}

bool SourceReader::EndsAtKeyword(StatementScan& scan) {
  const std::string_view text = scan.text;
  std::size_t start = text.size();
  while (start > scan.word_floor && IsNameChar(text[start - 1])) --start;
  const std::string_view w = text.substr(start);
  // A keyword ends the statement only as a whole word: "downto" is no "do",
  // "end_macro_file" no "end", "1then" no "then".
  const bool until = w == "until";
  if (!until && !IsCuttingKeyword(w)) return false;
  const bool text_before = text.find_first_not_of(' ') < start;
  // "until" ends nothing; it only begins the until statement.
  if (until && !text_before) return false;
  // Appending to the statement below may move its text: no view of it is
  // used after this.
  std::string word(w);
  const bool is_end = w == "end";
  if (is_end) TakeSemicolonAfterEnd(scan, word);
  // In Pascal ";" separates statements: the one before end, else or until
  // needs none. It is ended here as if it had its ";", and the word is
  // read again as the next statement.
  if (text_before && (until || is_end || word == "else")) {
    // A blank keeps a character put back from the next line from running
    // into the word when it is read again.
    scan.split_word = word == "end" ? "end " : word;
    scan.text.resize(start);
  }
  return true;
}

void SourceReader::TakeSemicolonAfterEnd(StatementScan& scan, std::string& word) {
  std::size_t at = read_position_ - 1u;
  if (pushed_chars_.empty()) {
    while (at < current_line_.size() && (current_line_[at] == ' ' || current_line_[at] == '\t')) ++at;
  }
  if (pushed_chars_.empty() && at < current_line_.size()) {
    if (current_line_[at] == ';') {
      read_position_ = at + 2;
      scan.text += ';';
      word += ';';
    }
  } else {
    char next = NextChar();
    if (next == ';') {
      scan.text += next;
      word += next;
    } else {
      PutBackChars(std::string(1, next));
    }
  }
}

std::string SourceReader::FinishStatement(StatementScan& scan) {
  if (!scan.split_word.empty()) {
    else_joined_ = scan.split_word == "else";
    PutBackChars(scan.split_word);
    return Trim(scan.text) + ";";
  }
  std::string result = Trim(scan.text);
  // "p(3) ;": the blanks before a statement's ";" belong to nothing.
  if (result.size() > 1 && result.back() == ';' && result[result.size() - 2] == ' ' && !string_flag_) {
    result.pop_back();
    result = TrimRight(result) + ";";
  }
  return result;
}

}  // namespace vexelpas
