#include "toolchain/kernel_file.h"

#include <algorithm>
#include <stdexcept>

namespace toolchain {

namespace {

constexpr uint32_t kLongestByte = 256;      // 2 * (7Fh + 1)
constexpr uint32_t kLongestWord = 0x80fe;   // 2 * (FFFEh - BF7Fh)
constexpr uint32_t kContinuation = 0x80fc;  // FFFFh
constexpr uint32_t kShortestNibble = 4, kLongestNibble = 34;

void PutWord(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 8 & 0xff);
  out += static_cast<char>(value & 0xff);
}

void SetWord(std::string& out, size_t at, uint32_t value) {
  out[at] = static_cast<char>(value >> 8 & 0xff);
  out[at + 1] = static_cast<char>(value & 0xff);
}

void PutLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out += static_cast<char>(value >> (8 * i) & 0xff);
}

void PadEven(std::string& out) {
  if (out.size() % 2 != 0) out += '\0';
}

bool FitsNibble(uint32_t gap) { return gap >= kShortestNibble && gap <= kLongestNibble; }

}  // namespace

std::string EncodeReferences(std::vector<uint32_t> offsets) {
  std::sort(offsets.begin(), offsets.end());
  std::vector<uint32_t> gaps;
  uint32_t position = kListStart;
  for (uint32_t offset : offsets) {
    if (offset % 2 != 0 || offset < position + 4) {
      throw std::invalid_argument("reference at " + std::to_string(offset) + " is odd or overlaps the one before");
    }
    gaps.push_back(offset - position);
    position = offset;
  }
  std::string out;
  for (size_t i = 0; i < gaps.size();) {
    if (gaps[i] > kLongestWord) {
      PutWord(out, 0xffff);
      gaps[i] -= kContinuation;
      continue;
    }
    size_t run = 0;
    while (i + run < gaps.size() && run < 9 && FitsNibble(gaps[i + run])) run++;
    if (run >= 3) {
      const size_t more = std::min<size_t>((run - 1) / 2, 4);
      out += static_cast<char>(0x80 | (more - 1) << 4 | (gaps[i] / 2 - 2));
      for (size_t k = 0; k < more; k++) {
        out += static_cast<char>((gaps[i + 1 + 2 * k] / 2 - 2) << 4 | (gaps[i + 2 + 2 * k] / 2 - 2));
      }
      i += 1 + 2 * more;
    } else if (gaps[i] <= kLongestByte) {
      out += static_cast<char>(gaps[i] / 2 - 1);
      i++;
    } else {
      PutWord(out, gaps[i] / 2 + 0xbf7f);
      i++;
    }
  }
  out += '\0';
  return out;
}

std::string WriteKernelVariable(const KernelFile& file) {
  std::string v(kCodeOffset, '\0');
  v += file.code;
  PadEven(v);
  const size_t exports = v.size();
  PutWord(v, static_cast<uint32_t>(file.exports.size()));
  for (uint32_t offset : file.exports) PutWord(v, offset);
  const size_t bss = v.size();
  PutWord(v, file.bss_size);
  if (file.bss_size != 0) v += EncodeReferences(file.bss_references);
  const size_t relocations = v.size();
  v += EncodeReferences(file.relocations);
  PadEven(v);
  const size_t imports = v.size();
  PutWord(v, static_cast<uint32_t>(file.libraries.size()));
  if (!file.libraries.empty()) {
    const size_t names_word = v.size();
    PutWord(v, 0);
    for (const ImportedLibrary& library : file.libraries) {
      int64_t previous = -1;
      for (const Import& import : library.imports) {
        const int64_t step = import.number - previous;
        if (step <= 0 || step > 0x7fff) throw std::invalid_argument("imports of " + library.name + " out of order");
        if (step <= 0x7f) {
          v += static_cast<char>(step);
        } else {
          PutWord(v, 0x8000 + static_cast<uint32_t>(step));
        }
        v += EncodeReferences(import.references);
        previous = import.number;
      }
      v += '\0';
    }
    SetWord(v, names_word, static_cast<uint32_t>(v.size()));
    for (const ImportedLibrary& library : file.libraries) v += library.name + '\0';
  }
  v.append(reinterpret_cast<const char*>(kEmptyProgram), sizeof kEmptyProgram);
  SetWord(v, 0, static_cast<uint32_t>((v.size() - 2) & 0xffff));
  SetWord(v, 2, 0x0032);
  v.replace(4, 8, file.library ? "EXE DLL " : "EXE APPL");
  SetWord(v, 14, static_cast<uint32_t>(relocations));
  SetWord(v, 16, static_cast<uint32_t>(bss));
  SetWord(v, 18, static_cast<uint32_t>(imports));
  SetWord(v, 20, static_cast<uint32_t>(exports));
  SetWord(v, 22, file.name_offset);
  SetWord(v, 24, 1);
  return v;
}

std::string WriteSingleVariableFile(std::string_view signature, std::string_view name, uint8_t type,
                                    std::string_view variable) {
  auto padded = [](std::string_view text, size_t size) {
    std::string field(text.substr(0, size));
    field.resize(size, '\0');
    return field;
  };
  std::string f = padded(signature, 8);
  f += std::string("\x01\x00", 2);
  f += padded("main", 8);
  f += padded("Made with the Vexel kit", 40);
  PutLittle(f, 1, 2);
  PutLittle(f, 0x52, 4);
  f += padded(name, 8);
  f += static_cast<char>(type);
  f += std::string(3, '\0');  // attributes and two unused bytes
  const size_t size_at = f.size();
  PutLittle(f, 0, 4);
  f += "\xA5\x5A";
  f += std::string(4, '\0');
  f += variable;
  uint32_t sum = 0;
  for (char c : variable) sum += static_cast<unsigned char>(c);
  PutLittle(f, sum & 0xffff, 2);
  for (int i = 0; i < 4; i++) f[size_at + i] = static_cast<char>(f.size() >> (8 * i) & 0xff);
  return f;
}

}  // namespace toolchain
