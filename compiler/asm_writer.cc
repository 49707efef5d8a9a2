#include "compiler/asm_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "compiler/peephole.h"
#include "platform/dos.h"

namespace vexelpas {

namespace {

// The block size that the C library would buffer this file in: the file
// system's block, at most BUFSIZ.
std::size_t BlockSize(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) == 0 && st.st_blksize > 0 && st.st_blksize < BUFSIZ)
    return static_cast<std::size_t>(st.st_blksize);
  return BUFSIZ;
}

std::string SizedLine(std::string_view indent, std::string_view mnemonic, char size, std::string_view operands) {
  std::string line;
  line.reserve(indent.size() + mnemonic.size() + operands.size() + 3);
  line += indent;
  line += mnemonic;
  line += '.';
  line += size;
  line += ' ';
  line += operands;
  return line;
}

}  // namespace

FileSink::FileSink(std::string_view dos_path)
    : file_(std::make_unique<dos::ReplacingFile>(dos::HostPath(dos_path))),
      path_(dos_path),
      block_size_(BlockSize(file_->temporary())) {
  buffer_.reserve(2 * block_size_);
}

// Unwinding after an error: the temporary file goes, an earlier output stays.
FileSink::~FileSink() = default;

void FileSink::WriteLine(std::string_view line) {
  // Long programs write hundreds of thousands of lines: they go out in
  // whole blocks, not one write per line.
  buffer_.append(line).append("\r\n", 2);
  if (held_ == 0 && buffer_.size() >= block_size_) WriteBuffer(buffer_.size() - buffer_.size() % block_size_);
}

void FileSink::WriteBuffer(std::size_t size) {
  file_->Write(buffer_.data(), size);
  buffer_.erase(0, size);
}

void FileSink::Flush() { WriteBuffer(buffer_.size()); }

void FileSink::Close() {
  WriteBuffer(buffer_.size());
  file_->Commit();
}

void AsmWriter::EmitLine(std::string_view line) {
  line = line.substr(0, Text::kCapacity);
  std::string_view out;
  if (pending_ == kRestoreAll && line == kSaveAll) {
    // Restoring every register and saving them again at once does nothing.
    out = "; Removed push construction";
    line = {};
  } else if (optimize) {
    out = OptimizedLine(pending_.str(), &out_);
  } else {
    out = pending_.str();
  }
  // Written before the pending line is replaced: `out` may be a view of it.
  if (out != kNoOutput && (comments || out.empty() || out[0] != ';')) {
    ++line_count;
    sink_->WriteLine(out);
  }
  pending_ = line;
}

void AsmWriter::EmitLine(std::initializer_list<std::string_view> parts) {
  // The parts are short (a mnemonic, ".", a size letter, an operand):
  // copied by hand into the line's room, not appended one call each.
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  joined_.resize(size);
  char* out = joined_.data();
  for (std::string_view part : parts)
    for (const char ch : part) *out++ = ch;
  EmitLine(joined_);
}

std::string Instr(std::string_view mnemonic, std::string_view operands) {
  std::string line(kInstrIndent);
  line += mnemonic;
  if (!operands.empty()) {
    line += ' ';
    line += operands;
  }
  return line;
}

std::string Instr(std::string_view mnemonic, char size, std::string_view operands) {
  return SizedLine(kInstrIndent, mnemonic, size, operands);
}

std::string FoldedInstr(std::string_view mnemonic, char size, std::string_view operands) {
  return SizedLine(" ", mnemonic, size, operands);
}

std::string Directive(std::string_view name) { return " " + std::string(name); }

std::string Label(std::string_view name) { return std::string(name) + ":"; }

std::string Comment(std::string_view text) { return "; " + std::string(text); }

std::string StarLine() { return ";" + std::string(75, '*'); }

}  // namespace vexelpas
