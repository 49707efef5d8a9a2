// The assembly writer: every generated line after the file header passes
// through EmitLine.
//
// The writer holds one line back so that it can see two neighbouring lines:
// a register restore directly followed by a register save is dropped (always),
// each line goes through OptimizeLine on its way out (unless optimizing is
// off), and comment lines are dropped when comments are off.
#ifndef VEXEL_COMPILER_ASM_WRITER_H
#define VEXEL_COMPILER_ASM_WRITER_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/short_string.h"
#include "platform/dos.h"

namespace vexelpas {

// Where finished lines go: the output file in the program, a vector in tests.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // One line without its line end.
  virtual void WriteLine(std::string_view line) = 0;
  // Pushes buffered lines to their destination.
  virtual void Flush() {}
  // While held, lines stay where Rewind can take them back: a calculation
  // that runs out of registers is compiled again.
  virtual void Hold() {}
  virtual void Release() {}
  // A mark of the lines handed in so far, and the return to one taken
  // while held.
  virtual std::size_t Mark() const { return 0; }
  virtual void Rewind(std::size_t /*mark*/) {}
};

class VectorSink : public LineSink {
 public:
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
  std::size_t Mark() const override { return lines.size(); }
  void Rewind(std::size_t mark) override { lines.resize(mark); }
  std::vector<std::string> lines;
};

// An output file; lines end with CR LF. Write failures throw dos::IoError.
// The lines go to a temporary file beside it, which Close renames into
// place: a compilation that fails leaves an earlier output whole.
class FileSink : public LineSink {
 public:
  // Starts the file at a DOS path, replacing one that is there on Close.
  explicit FileSink(std::string_view dos_path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void WriteLine(std::string_view line) override;
  void Flush() override;
  void Hold() override { ++held_; }
  void Release() override { --held_; }
  std::size_t Mark() const override { return buffer_.size(); }
  void Rewind(std::size_t mark) override { buffer_.resize(mark); }
  // Flushes and closes; throws when buffered lines could not be written.
  void Close();

 private:
  // Writes the first `size` bytes of the buffer.
  void WriteBuffer(std::size_t size);

  std::unique_ptr<dos::ReplacingFile> file_;
  std::string path_;
  std::size_t block_size_;
  // Lines not yet handed to the file.
  std::string buffer_;
  int held_ = 0;
};

// Lines with these exact texts are never written.
inline constexpr std::string_view kNoOutput = "__NO_OUTPUT";
inline constexpr std::string_view kSaveAll = "  movem.l d0-d7/a0-a6,-(a7)";
inline constexpr std::string_view kRestoreAll = "  movem.l (a7)+,d0-d7/a0-a6";

class AsmWriter {
 public:
  explicit AsmWriter(LineSink& sink) : sink_(&sink) {}

  // Hands in the next line (at most 255 characters); the previous one is
  // written. Handing in kNoOutput pushes the pending line out and adds none.
  void EmitLine(std::string_view line);
  // The same for a line given in parts: joined in a buffer of the writer's,
  // without a temporary string per line.
  void EmitLine(std::initializer_list<std::string_view> parts);
  // Lines one after another: a fixed sequence of instructions and labels.
  void EmitLines(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) EmitLine(line);
  }

  // Writes a line directly, bypassing the pending line, the optimizer and the
  // counter (the file header).
  void WriteDirect(std::string_view line) { sink_->WriteLine(line); }
  void Flush() { sink_->Flush(); }

  // Where the output stands, to come back to while the sink is held.
  struct Checkpoint {
    Text pending;
    uint16_t line_count;
    std::size_t mark;
  };
  Checkpoint Hold() {
    sink_->Hold();
    return {pending_, line_count, sink_->Mark()};
  }
  void Release() { sink_->Release(); }
  void Rewind(const Checkpoint& at) {
    pending_ = at.pending;
    line_count = at.line_count;
    sink_->Rewind(at.mark);
  }

  // Drops the pending line unwritten (the start of pass 2).
  void ClearPending() { pending_.clear(); }
  const std::string& pending() const { return pending_.str(); }

  bool optimize = true;
  bool comments = true;
  // Lines in the output file so far.
  uint16_t line_count = 0;

 private:
  LineSink* sink_;
  Text pending_;
  // The line being written and the parts being joined, kept to reuse their
  // capacity.
  std::string out_;
  std::string joined_;
};

// Line shapes: call sites never spell the leading blanks.
// "  " + mnemonic + " " + operands, or "  " + mnemonic alone.
std::string Instr(std::string_view mnemonic, std::string_view operands = {});
// The same with a size suffix: "  " + mnemonic + "." + size + " " + operands.
std::string Instr(std::string_view mnemonic, char size, std::string_view operands);
// A constant moved straight into its place, as in " move.w #5,d0": one
// blank where an instruction has two. Without the line optimizer the blank
// stays in the listing and tells a constant's load from the moves of
// computed values; the optimizer takes every line that begins with a blank
// for an instruction and indents it with two.
std::string FoldedInstr(std::string_view mnemonic, char size, std::string_view operands);
// The indentation of an instruction, for code that takes lines apart and
// puts them together again (the line optimizer).
inline constexpr std::string_view kInstrIndent = "  ";
// An assembler directive that ends a section or the file, " BSS" or
// " END": one blank in, as the output has always had it (the line
// optimizer indents it like an instruction).
std::string Directive(std::string_view name);
// name + ":" in column 1.
std::string Label(std::string_view name);
// "; " + text.
std::string Comment(std::string_view text);
// ";" + 75 "*": the rule of banner comments.
std::string StarLine();

}  // namespace vexelpas

#endif
