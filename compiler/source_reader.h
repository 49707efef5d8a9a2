// The source reader: cuts Pascal source into statements.
//
// There is no tokenizer. The reader drops comments ({ }, (* *) and // to the
// end of the line), turns tabs into blanks and lower-cases letters outside
// quotes, and ends a statement at ";" or right after one of the words begin,
// asm, record, do, then, repeat, end, else and try, each taken only as a word
// of its own. A statement written directly before end, else or until without
// its ";" is ended there, as if the ";" had been written. Indexes written
// one after another ("a[i][j]") become one list ("a[i,j]"). A line break is
// no character: the end of one line runs straight into the next, but it
// does end a word.
#ifndef VEXEL_COMPILER_SOURCE_READER_H
#define VEXEL_COMPILER_SOURCE_READER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/short_string.h"

namespace vexelpas {

class AsmWriter;

// The file the reader reads from: the program source or a macro file.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // True when no further line can be read.
  virtual bool AtEnd() = 0;
  // The next line without its line end (LF or CR LF).
  virtual std::string ReadLine() = 0;
  // The same into `line`, whose room a source may use again.
  virtual void ReadLineInto(std::string* line) { *line = ReadLine(); }
};

// Lines of an in-memory text, for tests.
class StringSource : public LineSource {
 public:
  explicit StringSource(std::string_view text);
  bool AtEnd() override { return next_ >= lines_.size(); }
  std::string ReadLine() override { return AtEnd() ? std::string() : lines_[next_++]; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// Lines of a file at a DOS path. Opening or reading failures throw
// dos::IoError.
class FileSource : public LineSource {
 public:
  explicit FileSource(std::string_view dos_path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool AtEnd() override;
  std::string ReadLine() override;
  void ReadLineInto(std::string* line) override;

 private:
  std::FILE* file_;
  std::string path_;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

// The text ReadStatement returns at the end of the input, on every call.
inline constexpr std::string_view kEndOfInput = "END_OF_INFILE";

class SourceReader {
 public:
  explicit SourceReader(AsmWriter& writer) : writer_(writer) {}

  // Reads `source` from its start, as a file of its own: line 0, no
  // comment, bracket or string open, nothing put back, and only the
  // symbols that every file starts with.
  void Restart(std::unique_ptr<LineSource> source);
  // Leaves the current file: the rest of its line and anything put back are
  // dropped, and the line count starts again, so what is reported before
  // the next file is read belongs to no line of this one (line 0).
  void LeaveFile();
  // The statements read from now on are compiled: the reader writes a
  // line-number comment for every line it starts, with
  // `line_number_comments`, and warns of directives it does not know.
  void StartCompilingPass(bool line_number_comments);
  // A bracket left open where the program heading ended does not run into
  // the program.
  void ForgetOpenBrackets() { paren_depth_ = 0; }
  // The line of a "(" still open, or 0 when every one is closed.
  uint32_t open_bracket_line() const { return paren_depth_ > 0 ? bracket_line_ : 0; }

  // The next character; code 0 at the end of the input, on every call.
  char NextChar() {
    // Called for every character of the source: the common case inline.
    if (pushed_chars_.empty() && read_position_ <= current_line_.size()) return current_line_[read_position_++ - 1u];
    return NextCharRefilled();
  }
  // The next statement, trimmed; kEndOfInput at the end.
  std::string ReadStatement();

  // The next ReadStatement returns `statement` again, unchanged. This is how
  // a look-ahead gives back a statement it read, wherever its characters
  // came from (earlier lines, comments included).
  void PutBackStatement(std::string_view statement);
  // The next characters read are `chars`, then whatever followed.
  void PutBackChars(std::string_view chars);

  // For assembly parts: the next whole line straight from the file, without
  // the rest of the current line and without a line-number comment. Counts
  // the line. False at the end of the file.
  bool ReadRawLine(std::string* line);

  // True when the file has no further line to read.
  bool SourceAtEnd() const;

  // Lines read from the current file; the line an error is reported at.
  uint32_t line_number() const { return line_number_; }
  // The line where the latest statement read began (its first character
  // that is no blank or comment).
  uint32_t statement_line() const { return statement_line_; }
  // {$B+} was read (and no {$B-} after it): and and or compute every part.
  bool complete_evaluation() const { return complete_evaluation_; }
  // The latest "else" read followed its statement without a ";" between.
  bool last_else_joined() const { return last_else_joined_; }

  // Called for a compiler directive that the reader does not know, in the
  // pass that compiles (once per directive).
  std::function<void()> on_unknown_directive;
  // Applied to every statement read, once it is whole (constants become
  // their values).
  std::function<void(std::string&)> rewrite_statement;
  // The latest statement as it was before rewrite_statement, which names
  // values where the declarations name constants; empty when it was not
  // rewritten.
  const std::string& written() const { return written_; }

 private:
  std::string written_;
  std::vector<std::string> pushed_written_;  // of pushed_statements_, in step
  // Conditional compilation: one entry per open {$ifdef}/{$ifndef}.
  struct Condition {
    bool outer_taken;  // the text around the directive is compiled
    bool holds;        // the directive's own test
    bool in_else;
  };
  bool Skipping() const { return !conditions_.empty() && !ConditionTaken(conditions_.back()); }
  static bool ConditionTaken(const Condition& k) { return k.outer_taken && (k.holds != k.in_else); }
  // Reads a directive after its "{" up to its "}" and acts on it.
  void HandleDirective();

  // A statement being read.
  struct StatementScan {
    std::string text;
    // A word never reaches back over the start of a line or over a comment:
    // "x := 1" at the end of one line and "end." on the next are two words.
    std::size_t word_floor = 0;
    uint32_t line_seen = 0;
    // Inside a number literal ("$FF", "1E5"). Its letters keep their case
    // inside brackets, where they always did, so such programs compile to
    // the same bytes.
    bool in_number = false;
    // A character that is no blank was read.
    bool started = false;
    // Text put back after a statement that was ended before end, else or
    // until; empty when the statement ended as written.
    std::string split_word;
  };

  // ReadStatement before the statement is rewritten; its steps follow.
  std::string ReadStatementText();
  // True when `c` belongs to a comment, a directive or text that a
  // condition leaves out: the statement does not get it.
  bool SkipsAsComment(char c, StatementScan& scan);
  // Adds `c` to the statement, lower case outside quotes and number
  // literals, and keeps count of brackets and quotes; the character added.
  char AppendChar(char c, StatementScan& scan);
  // After a letter outside quotes and brackets: true when it ends a word
  // that ends the statement.
  bool EndsAtKeyword(StatementScan& scan);
  // The ";" after an end belongs to it, also after blanks ("end ;").
  void TakeSemicolonAfterEnd(StatementScan& scan, std::string& word);
  // Takes the characters from the current line that need none of the
  // tests of AppendChar and EndsAtKeyword (most of a statement: letters
  // inside words, blanks, operators) at once, outside quotes and comments.
  void TakePlainRun(StatementScan& scan);
  // The statement as ReadStatementText returns it.
  std::string FinishStatement(StatementScan& scan);
  // NextChar when characters were put back or the line is used up.
  char NextCharRefilled();
  // True when the character that NextChar would return next cannot continue
  // a word: the line or the input ends there, or it is no name character.
  bool AtWordEnd() const;
  // The character NextChar would return next when it lies in the current
  // line (or was put back); code 0 at the line's end. Two-character comment
  // marks are never split over lines.
  char PeekChar() const;
  // Drops what is left of the current line.
  void SkipRestOfLine();

  std::string current_line_;
  std::size_t read_position_ = 1;
  uint32_t line_number_ = 0;
  uint32_t statement_line_ = 0;
  int16_t comment_depth_ = 0;
  // Inside a (* *) comment, which does not nest and knows no braces.
  bool star_comment_ = false;
  int16_t paren_depth_ = 0;
  // Where the outermost open "(" stands.
  uint32_t bracket_line_ = 0;
  bool string_flag_ = false;
  // The line of the latest quote, where an open literal began.
  uint32_t literal_line_ = 0;
  bool line_number_output_ = false;
  bool warn_directives_ = false;
  bool last_else_joined_ = false;
  bool complete_evaluation_ = false;

  AsmWriter& writer_;
  std::unique_ptr<LineSource> source_;
  std::string pushed_chars_;
  // Lines read so far, so that a statement knows where a new line began.
  uint32_t lines_started_ = 0;
  std::vector<std::string> pushed_statements_;
  std::vector<Condition> conditions_;
  bool else_joined_ = false;
  // The latest statement read was an "end" without its ";".
  bool last_was_end_ = false;
  std::vector<std::string> defines_;
};

}  // namespace vexelpas

#endif
