#include "compiler/asm_writer.h"

#include <cerrno>

#include "compiler/peephole.h"
#include "platform/dos.h"

namespace vexelpas {

FileSink::FileSink(std::string_view dos_path)
    : file_(dos::OpenFile(dos_path, "wb")), path_(dos_path) {}

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::WriteLine(std::string_view line) {
  // Long programs write hundreds of thousands of lines: no copy per line.
  dos::WriteAll(file_, line.data(), line.size(), path_);
  dos::WriteAll(file_, "\r\n", 2, path_);
}

void FileSink::Flush() {
  if (std::fflush(file_) != 0) throw dos::IoError(dos::IoErrorFromErrno(errno, true), path_);
}

void FileSink::Close() {
  std::FILE* file = file_;
  file_ = nullptr;
  dos::CloseFile(file, path_);
}

void AsmWriter::EmitLine(std::string_view line) {
  line = line.substr(0, Text::kCapacity);
  std::string out;
  if (pending_ == kRestoreAll && line == kSaveAll) {
    // Restoring every register and saving them again at once does nothing.
    out = "; Removed push construction";
    line = {};
  } else if (optimize) {
    out = OptimizeLine(pending_.str());
  } else {
    out = pending_.str();
  }
  pending_ = line;
  if (out == kNoOutput) return;
  if (!comments && !out.empty() && out[0] == ';') return;
  ++line_count;
  sink_->WriteLine(out);
}

std::string Instr(std::string_view mnemonic, std::string_view operands) {
  std::string line = "  ";
  line += mnemonic;
  if (!operands.empty()) {
    line += ' ';
    line += operands;
  }
  return line;
}

std::string Label(std::string_view name) { return std::string(name) + ":"; }

std::string Comment(std::string_view text) { return "; " + std::string(text); }

std::string StarLine() { return ";" + std::string(75, '*'); }

}  // namespace vexelpas
