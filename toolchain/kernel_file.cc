/*
 * Turns a KernelFile into the bytes of a kernel variable, wraps a variable in a host file, and
 * reads both back. WriteKernelVariable appends the code and the tables, noting where each table
 * starts, and fills in the header last, when those offsets are known. Its reference lists come
 * from EncodeReferences, which stores the gaps between sorted offsets. In the other direction,
 * ReadSingleVariableFile takes the variable out of a host file and ReadKernelVariable decodes its
 * tables through Bytes, whose checked reads throw past the end. Both directions use the same list
 * format, so a change to one needs the other.
 */
#include "toolchain/kernel_file.h"

#include <algorithm>
#include <stdexcept>

namespace toolchain {

namespace {

constexpr uint32_t kLongestByte = 256;      // 2 * (7Fh + 1)
constexpr uint32_t kLongestWord = 0x80fe;   // 2 * (FFFEh - BF7Fh)
constexpr uint32_t kContinuation = 0x80fc;  // FFFFh
// A nibble n stands for a gap of 2(n + 2), so 0 to 15 cover the even gaps from 4 to 34.
constexpr uint32_t kShortestNibble = 4, kLongestNibble = 34;

void PutWord(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 8 & 0xff);
  out += static_cast<char>(value & 0xff);
}

// Overwrites two bytes that must already exist, for words whose value is known only after later
// parts have been appended.
void SetWord(std::string& out, size_t at, uint32_t value) {
  out[at] = static_cast<char>(value >> 8 & 0xff);
  out[at + 1] = static_cast<char>(value & 0xff);
}

// Low byte first, for the fields of the host file; words inside the variable are big-endian and
// use PutWord.
void PutLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out += static_cast<char>(value >> (8 * i) & 0xff);
}

void PadEven(std::string& out) {
  if (out.size() % 2 != 0) out += '\0';
}

bool FitsNibble(uint32_t gap) { return gap >= kShortestNibble && gap <= kLongestNibble; }

}  // namespace

// Sorts its own copy, so the caller's order does not matter. Offsets 24, 28 and 32 are three gaps
// of 4 from the start at 20; they become 80h 00h, three nibbles of 0, and then 00h for the end.
std::string EncodeReferences(std::vector<uint32_t> offsets) {
  std::sort(offsets.begin(), offsets.end());
  std::vector<uint32_t> gaps;
  uint32_t position = kListStart;
  for (uint32_t offset : offsets) {
    // Each reference covers 4 bytes, so a smaller gap is an overlap; a duplicate, with its gap of
    // 0, is refused here too.
    if (offset % 2 != 0 || offset < position + 4) {
      throw std::invalid_argument("reference at " + std::to_string(offset) + " is odd or overlaps the one before");
    }
    gaps.push_back(offset - position);
    position = offset;
  }
  std::string out;
  for (size_t i = 0; i < gaps.size();) {
    // The gap shrinks in place and the same i comes round again. The shortest gap that gets here,
    // 8100h, still leaves 4, which the forms below can hold.
    if (gaps[i] > kLongestWord) {
      PutWord(out, 0xffff);
      gaps[i] -= kContinuation;
      continue;
    }
    size_t run = 0;
    while (i + run < gaps.size() && run < 9 && FitsNibble(gaps[i + run])) run++;
    // A group takes an odd number of gaps from 3 to 9. Of a run of 4 it takes 3, and the last gap
    // waits for the next pass; a run of 1 or 2 goes out as single bytes.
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
      // A gap of 258 gives C000h and one of 80FEh gives FFFEh, so the word never becomes FFFFh,
      // the continuation.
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
        // Counting from -1 makes import number 0 a step of 1. A step of 0 would read as the end of
        // the library's list, so a repeated number throws. Steps above 7Fh become a word with the
        // top bit set: 200 is written as 80C8h.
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
    // The names begin only after the last import list, so their offset goes into the word kept for
    // it above.
    SetWord(v, names_word, static_cast<uint32_t>(v.size()));
    for (const ImportedLibrary& library : file.libraries) v += library.name + '\0';
  }
  v.append(reinterpret_cast<const char*>(kEmptyProgram), sizeof kEmptyProgram);
  SetWord(v, 0, static_cast<uint32_t>((v.size() - 2) & 0xffff));
  SetWord(v, 2, 0x0032);
  // Both kinds are exactly 8 characters, the blank at the end included, so the replacement moves
  // nothing after it.
  v.replace(4, 8, file.library ? "EXE DLL " : "EXE APPL");
  SetWord(v, 14, static_cast<uint32_t>(relocations));
  SetWord(v, 16, static_cast<uint32_t>(bss));
  SetWord(v, 18, static_cast<uint32_t>(imports));
  SetWord(v, 20, static_cast<uint32_t>(exports));
  SetWord(v, 22, file.name_offset);
  SetWord(v, 24, 1);
  return v;
}

// ReadSingleVariableFile relies on the fixed places of these fields: the word 1 at 3Ah, the offset
// 52h at 3Ch, the name at 40h and the type at 48h. That offset points at the four zero bytes, so
// the variable itself begins at 56h.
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
  // The size counts the whole file, this field and the sum included, so it can be set only now.
  for (int i = 0; i < 4; i++) f[size_at + i] = static_cast<char>(f.size() >> (8 * i) & 0xff);
  return f;
}

namespace {

// The variable's bytes for the reader: every read checked.
class Bytes {
 public:
  explicit Bytes(std::string_view v) : v_(v) {}
  uint32_t Byte(size_t at) const {
    if (at >= v_.size()) throw std::out_of_range("the tables run past the variable's end");
    return static_cast<unsigned char>(v_[at]);
  }
  uint32_t Word(size_t at) const { return Byte(at) << 8 | Byte(at + 1); }

  // Undoes EncodeReferences and leaves `at` just past the 00h, where the caller goes on reading.
  std::vector<uint32_t> References(size_t& at) const {
    std::vector<uint32_t> found;
    uint32_t position = kListStart;
    for (uint32_t b = Byte(at); b != 0; b = Byte(at)) {
      if (b < 0x80) {
        position += 2 * (b + 1);
        found.push_back(position);
        at++;
      } else if (b < 0xc0) {
        const uint32_t more = ((b >> 4) & 3) + 1;
        position += 2 * ((b & 15) + 2);
        found.push_back(position);
        for (uint32_t k = 1; k <= more; k++) {
          for (uint32_t nibble : {Byte(at + k) >> 4, Byte(at + k) & 15}) {
            position += 2 * (nibble + 2);
            found.push_back(position);
          }
        }
        at += 1 + more;
      } else {
        const uint32_t w = Word(at);
        at += 2;
        position += w == 0xffff ? kContinuation : 2 * (w - 0xbf7f);
        if (w != 0xffff) found.push_back(position);
      }
    }
    at++;
    return found;
  }

 private:
  std::string_view v_;
};

// Two cursors move side by side: `at` through the import lists and `names` through the names, one
// of each per library. With a count of 0 there is no names word, so the return comes before it is
// read.
void ReadImports(const Bytes& b, size_t at, KernelFile& file) {
  const uint32_t count = b.Word(at);
  if (count == 0) return;
  size_t names = b.Word(at + 2);
  at += 4;
  for (uint32_t l = 0; l < count; l++) {
    ImportedLibrary library;
    while (b.Byte(names) != 0) library.name += static_cast<char>(b.Byte(names++));
    names++;
    int64_t number = -1;
    for (uint32_t step = b.Byte(at); step != 0; step = b.Byte(at)) {
      if (step < 0x80) {
        number += step;
        at++;
      } else {
        number += b.Word(at) - 0x8000;
        at += 2;
      }
      library.imports.push_back({static_cast<uint32_t>(number), b.References(at)});
    }
    at++;
    file.libraries.push_back(library);
  }
}

}  // namespace

bool ReadKernelVariable(std::string_view variable, KernelFile& file, std::string& error) {
  file = KernelFile{};
  const Bytes b(variable);
  try {
    if (b.Word(0) + 2 != variable.size() || b.Word(2) != 0x0032) {
      error = "no program of the kernel (its signature 0032h or its size is wrong)";
      return false;
    }
    const std::string_view kind = variable.substr(4, 8);
    if (kind != "EXE APPL" && kind != "EXE DLL ") {
      error = "no program or library of the kernel";
      return false;
    }
    file.library = kind == "EXE DLL ";
    const uint32_t exports = b.Word(20);
    // The code's length is a subtraction from this offset, which would wrap round if the table
    // began before the code.
    if (exports < kCodeOffset || exports > variable.size()) throw std::out_of_range("export table");
    file.code = std::string(variable.substr(kCodeOffset, exports - kCodeOffset));
    for (uint32_t i = 0, n = b.Word(exports); i < n; i++) file.exports.push_back(b.Word(exports + 2 + 2 * i));
    file.name_offset = b.Word(22);
    size_t at = b.Word(16);
    file.bss_size = b.Word(at);
    at += 2;
    if (file.bss_size != 0) file.bss_references = b.References(at);
    at = b.Word(14);
    file.relocations = b.References(at);
    ReadImports(b, b.Word(18), file);
  } catch (const std::out_of_range& e) {
    error = std::string("its tables are damaged: ") + e.what();
    return false;
  }
  // Every reference is a long inside the code.
  auto inside = [&](uint32_t at) { return at >= kCodeOffset && at + 4 <= kCodeOffset + file.code.size(); };
  bool whole = std::all_of(file.relocations.begin(), file.relocations.end(), inside) &&
               std::all_of(file.bss_references.begin(), file.bss_references.end(), inside);
  for (const ImportedLibrary& l : file.libraries) {
    for (const Import& i : l.imports) whole = whole && std::all_of(i.references.begin(), i.references.end(), inside);
  }
  if (!whole) error = "a reference of its tables lies outside its code";
  return whole;
}

bool ReadSingleVariableFile(std::string_view file, SingleVariable& out, std::string& error) {
  auto little = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(file[at + i]);
    return value;
  };
  const bool plus = file.substr(0, 8) == "**TI92P*";
  // The length test comes first because `little` indexes the file without a check of its own.
  if (file.size() < 0x58 || (file.substr(0, 8) != "**TI92**" && !plus) || little(0x3a, 2) != 1) {
    error = "not a TI-92 file of one variable";
    return false;
  }
  const uint32_t offset = little(0x3c, 4);
  if (offset + 6 > file.size()) {
    error = "the file is cut short";
    return false;
  }
  const uint32_t size =
      static_cast<unsigned char>(file[offset + 4]) << 8 | static_cast<unsigned char>(file[offset + 5]);
  if (offset + 4 + size + 2 + 2 > file.size()) {
    error = "the file is cut short";
    return false;
  }
  // The size word does not count itself, hence the 2 extra bytes; the sum that follows covers
  // those too.
  out.variable = std::string(file.substr(offset + 4, size + 2));
  out.type = static_cast<uint8_t>(file[0x48]);
  out.for_plus = plus;
  out.name = std::string(file.substr(0x40, 8).substr(0, file.substr(0x40, 8).find('\0')));
  uint32_t sum = 0;
  for (char c : out.variable) sum += static_cast<unsigned char>(c);
  if ((sum & 0xffff) != little(offset + 4 + size + 2, 2)) {
    error = "its checksum is wrong (the file is damaged)";
    return false;
  }
  return true;
}

}  // namespace toolchain
