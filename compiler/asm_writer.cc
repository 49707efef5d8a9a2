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
std::size_t StreamBlockSize(std::FILE* file) {
  struct stat st;
  if (::fstat(::fileno(file), &st) == 0 && st.st_blksize > 0 && st.st_blksize < BUFSIZ)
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
    : file_(dos::OpenFile(dos_path, "wb")), path_(dos_path), block_size_(StreamBlockSize(file_)) {
  // The sink buffers instead of the stream, in blocks of the same size, so
  // a failing write shows at the same line as with the stream's buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.reserve(2 * block_size_);
}

FileSink::~FileSink() {
  if (!file_) return;
  // Unwinding after an error: what was written so far stays in the file.
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  std::fclose(file_);
}

void FileSink::WriteLine(std::string_view line) {
  // Long programs write hundreds of thousands of lines: they go out in
  // whole blocks, not one write per line.
  buffer_.append(line).append("\r\n", 2);
  if (buffer_.size() >= block_size_) WriteBuffer(buffer_.size() - buffer_.size() % block_size_);
}

void FileSink::WriteBuffer(std::size_t size) {
  dos::WriteAll(file_, buffer_.data(), size, path_);
  buffer_.erase(0, size);
}

void FileSink::Flush() {
  WriteBuffer(buffer_.size());
  if (std::fflush(file_) != 0) throw dos::IoError(dos::IoErrorFromErrno(errno, true), path_);
}

void FileSink::Close() {
  WriteBuffer(buffer_.size());
  std::FILE* file = file_;
  file_ = nullptr;
  dos::CloseFile(file, path_);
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
  joined_.clear();
  for (std::string_view part : parts) joined_ += part;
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
