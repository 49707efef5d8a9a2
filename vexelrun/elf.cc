/*
 * Reads big-endian ELF32 files held in memory: one function places a program's loadable segments
 * in the simulated processor's memory, the other lists its named symbols by address. Both go from
 * the file header to a table of headers and from there to the data. They share no state, only the
 * two field readers, so neither depends on the other having run.
 */
#include "vexelrun/elf.h"

#include <algorithm>
#include <cstring>

namespace vexelrun {

namespace {

// A field that reaches past the end reads as 0, so callers need their own check where 0 would pass
// for a real value. The casts to unsigned char keep a byte such as $80 from being sign-extended
// into the upper bits.
uint32_t U16(std::string_view b, size_t at) {
  return at + 2 <= b.size()
             ? static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1])
             : 0;
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) << 16 | U16(b, at + 2); }

constexpr uint32_t kLoad = 1;
constexpr uint32_t kMachine68k = 4;

}  // namespace

bool LoadElf(std::string_view elf, uint32_t low_limit, uint32_t high_limit, m68k::Cpu& cpu, LoadedImage& image,
             std::string& error) {
  if (elf.size() < 52 ||
      elf.substr(0, 4) !=
          "\x7f"
          "ELF" ||
      elf[4] != 1 || elf[5] != 2 || U16(elf, 18) != kMachine68k) {
    error = "not a 68000 program";
    return false;
  }
  image.entry = U32(elf, 24);
  uint32_t table = U32(elf, 28), entry_size = U16(elf, 42), count = U16(elf, 44);
  // Starting values that the first segment placed always replaces; a high still 0 after the loop
  // means nothing was loaded.
  image.low = UINT32_MAX;
  image.high = 0;
  for (uint32_t i = 0; i < count; i++) {
    size_t header = table + static_cast<size_t>(i) * entry_size;
    if (header + 32 > elf.size()) {
      error = "program header outside the file";
      return false;
    }
    if (U32(elf, header) != kLoad) continue;
    uint32_t offset = U32(elf, header + 4), address = U32(elf, header + 8);
    uint32_t file_size = U32(elf, header + 16), memory_size = U32(elf, header + 20);
    if (memory_size == 0) continue;
    // Each limit is compared before it is subtracted from, so no difference can wrap below zero
    // and let an oversized segment through.
    if (file_size > memory_size || offset > elf.size() || file_size > elf.size() - offset || address < low_limit ||
        address >= high_limit || memory_size > high_limit - address) {
      error = "a segment lies outside the program's memory";
      return false;
    }
    // Only the bytes in the file are copied, but the whole size is mapped: with a file size of
    // $100 and a memory size of $300, the last $200 bytes are storage that is not written here.
    std::memcpy(cpu.memory() + address, elf.data() + offset, file_size);
    cpu.Map(address, memory_size, m68k::kRam);
    image.low = std::min(image.low, address);
    image.high = std::max(image.high, address + memory_size);
  }
  if (image.high == 0) {
    error = "no loadable segment";
    return false;
  }
  return true;
}

std::vector<ElfSymbol> ReadElfSymbols(std::string_view elf) {
  std::vector<ElfSymbol> symbols;
  if (elf.size() < 52 || elf.substr(0, 4) !=
                             "\x7f"
                             "ELF")
    return symbols;
  uint32_t table = U32(elf, 32), entry_size = U16(elf, 46), count = U16(elf, 48);
  auto section = [&](uint32_t i) -> size_t { return table + static_cast<size_t>(i) * entry_size; };
  // The end of the last section header must lie inside the file, which covers every header with an
  // index below count.
  if (entry_size < 40 || section(count) > elf.size()) return symbols;
  constexpr uint32_t kSymbolTable = 2, kNoBits = 8, kExecutable = 4;
  for (uint32_t i = 0; i < count; i++) {
    if (U32(elf, section(i) + 4) != kSymbolTable) continue;
    uint32_t offset = U32(elf, section(i) + 16), size = U32(elf, section(i) + 20);
    uint32_t strings = U32(elf, section(i) + 24);
    if (strings >= count || offset > elf.size() || size > elf.size() - offset) return symbols;
    uint32_t names = U32(elf, section(strings) + 16), names_size = U32(elf, section(strings) + 20);
    if (names > elf.size() || names_size > elf.size() - names) return symbols;
    // Entries are 16 bytes long, and the first is the reserved null symbol, so reading begins at
    // the second.
    for (uint32_t at = offset + 16; at + 16 <= offset + size; at += 16) {
      uint32_t name = U32(elf, at), value = U32(elf, at + 4), index = U16(elf, at + 14);
      if (index == 0 || name >= names_size) continue;
      std::string_view text = elf.substr(names + name, names_size - name);
      text = text.substr(0, text.find('\0'));
      if (text.empty()) continue;
      char kind = 'a';
      // Reserved indexes such as $fff1, for absolute symbols, lie beyond the section table and
      // keep the kind 'a'.
      if (index < count) {
        uint32_t type = U32(elf, section(index) + 4), flags = U32(elf, section(index) + 8);
        kind = (flags & kExecutable) ? 't' : type == kNoBits ? 'b' : 'd';
      }
      symbols.push_back({value, std::string(text), kind});
    }
  }
  // Stable, so symbols that share an address stay in the order of the file.
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const ElfSymbol& a, const ElfSymbol& b) { return a.address < b.address; });
  return symbols;
}

}  // namespace vexelrun
