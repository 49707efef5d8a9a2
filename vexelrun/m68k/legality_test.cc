// Which first words the 68000 takes for an instruction, all 65,536 of them,
// against the GNU disassembler for the 68000: a word it shows as no
// instruction must raise the illegal instruction (or line A, line F)
// exception here, and every other word must not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "tests/test_support.h"
#include "vexelrun/m68k/cpu.h"

namespace {

using vexelrun::m68k::Cpu;

// Each word with four zero extension words, then three nops: whatever the
// disassembler makes of the zeros, it is back in step before the next one.
constexpr uint32_t kStride = 16;

std::string Output(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The words that the disassembler shows as no instruction (".short").
std::vector<bool> DisassemblerRefuses(const std::filesystem::path& dir) {
  std::string blob;
  for (uint32_t word = 0; word < 0x10000; word++) {
    blob += static_cast<char>(word >> 8);
    blob += static_cast<char>(word & 0xff);
    blob += std::string(8, '\0');
    for (int i = 0; i < 3; i++) blob += "\x4e\x71";
  }
  std::ofstream(dir / "words.bin", std::ios::binary) << blob;
  std::istringstream lines(
      Output("m68k-linux-gnu-objdump -z -D -b binary -m m68k:68000 '" + (dir / "words.bin").string() + "'"));
  std::vector<bool> refused(0x10000, false);
  std::vector<bool> seen(0x10000, false);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    const unsigned long address = std::strtoul(line.c_str(), nullptr, 16);
    if (address % kStride != 0) continue;
    const uint32_t word = static_cast<uint32_t>(address / kStride);
    if (word >= 0x10000) continue;
    seen[word] = true;
    refused[word] = line.find("\t.short") != std::string::npos;
  }
  for (uint32_t word = 0; word < 0x10000; word++) {
    if (!seen[word]) ADD_FAILURE() << "the disassembler did not show word " << word;
  }
  return refused;
}

constexpr uint32_t kCode = 0x1000;

// Whether this 68000 raises the illegal instruction, line A or line F
// exception for `word`, run once in supervisor mode with zero extension
// words and registers that point at mapped memory.
bool InterpreterRefuses(Cpu& cpu, uint16_t word) {
  uint8_t* m = cpu.memory();
  std::memset(m, 0, 0x20000);
  // Reset takes the stack and the program counter from here.
  m[2] = 0x01;
  m[6] = kCode >> 8;
  m[kCode] = static_cast<uint8_t>(word >> 8);
  m[kCode + 1] = static_cast<uint8_t>(word);
  cpu.Reset();
  for (int r = 0; r < 7; r++) cpu.a[r] = 0x8000;
  for (uint32_t& d : cpu.d) d = 0;
  cpu.last_exception = {};
  cpu.Run(1);
  const int vector = cpu.last_exception.vector;
  return cpu.last_exception.pc == kCode &&
         (vector == vexelrun::m68k::kIllegal || vector == vexelrun::m68k::kLineA || vector == vexelrun::m68k::kLineF);
}

// Words that the disassembler shows as instructions although the 68000
// has none there: the coprocessor instructions of line F (a 68000 has no
// coprocessor), the assembler's switch table marker swbeg.l ($4afd), and
// subq.b to an address register, which the disassembler lets pass where
// it refuses addq.b. And the one instruction that is there to be
// illegal ($4afc).
bool NoInstructionOfThe68000(uint32_t word) {
  return (word & 0xf000) == 0xf000 || word == 0x4afd || (word & 0xf1f8) == 0x5108 || word == 0x4afc;
}

TEST(Cpu, TakesTheFirstWordsTheDisassemblerTakes) {
  if (std::system("command -v m68k-linux-gnu-objdump >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "m68k-linux-gnu-objdump (binutils-m68k-linux-gnu) is not installed";
  }
  const vexel_test::ScratchFolder folder;
  const std::vector<bool> refused = DisassemblerRefuses(folder.path());
  auto cpu = std::make_unique<Cpu>();
  cpu->Map(0, 0x20000, vexelrun::m68k::kRam);
  int differences = 0;
  for (uint32_t word = 0; word < 0x10000 && differences < 20; word++) {
    const bool want = refused[word] || NoInstructionOfThe68000(word);
    if (InterpreterRefuses(*cpu, static_cast<uint16_t>(word)) == want) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "$%04x", word);
    ADD_FAILURE() << hex
                  << (want ? " is no instruction to the disassembler" : " is an instruction to the disassembler");
    differences++;
  }
}

}  // namespace
