// Loading a linked 68000 program (a static, big-endian ELF32 executable)
// into the simulated calculator's memory.
#ifndef VEXEL_VEXELRUN_ELF_H
#define VEXEL_VEXELRUN_ELF_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vexelrun/m68k/cpu.h"

namespace vexelrun {

struct LoadedImage {
  uint32_t entry = 0;
  uint32_t low = 0, high = 0;  // the bytes it occupies, code, data and storage
};

// Copies the loadable segments of `elf` into `cpu`'s memory and maps them
// as RAM. Each must lie within [low_limit, high_limit). Returns false with
// `error` set when the file is no such program.
bool LoadElf(std::string_view elf, uint32_t low_limit, uint32_t high_limit, m68k::Cpu& cpu, LoadedImage& image,
             std::string& error);

struct ElfSymbol {
  uint32_t address = 0;
  std::string name;
  char kind = 0;  // 't' code, 'd' data, 'b' storage, 'a' absolute
};

// The defined symbols of `elf`, by address.
std::vector<ElfSymbol> ReadElfSymbols(std::string_view elf);

}  // namespace vexelrun

#endif
