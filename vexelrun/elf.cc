#include "vexelrun/elf.h"

#include <algorithm>
#include <cstring>

namespace vexelrun {

namespace {

uint32_t U16(std::string_view b, size_t at) {
  return at + 2 <= b.size() ? static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 8 |
                                  static_cast<unsigned char>(b[at + 1])
                            : 0;
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) << 16 | U16(b, at + 2); }

constexpr uint32_t kLoad = 1;
constexpr uint32_t kMachine68k = 4;

}  // namespace

bool LoadElf(std::string_view elf, uint32_t low_limit, uint32_t high_limit, m68k::Cpu& cpu, LoadedImage& image,
             std::string& error) {
  if (elf.size() < 52 || elf.substr(0, 4) != "\x7f" "ELF" || elf[4] != 1 || elf[5] != 2 ||
      U16(elf, 18) != kMachine68k) {
    error = "not a 68000 program";
    return false;
  }
  image.entry = U32(elf, 24);
  uint32_t table = U32(elf, 28), entry_size = U16(elf, 42), count = U16(elf, 44);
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
    if (file_size > memory_size || offset > elf.size() || file_size > elf.size() - offset || address < low_limit ||
        address >= high_limit || memory_size > high_limit - address) {
      error = "a segment lies outside the program's memory";
      return false;
    }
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

}  // namespace vexelrun
