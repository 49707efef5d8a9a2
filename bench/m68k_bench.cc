// The 68000 interpreter alone, on a program that `vexelrun --keep` linked:
// no translation, no assembler, no confinement, so that a profiler such as
// `valgrind --tool=callgrind` sees only the machine (the confined run does
// not start under it). Prints the instructions run and the time:
//   m68k_bench <linked program> [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vexelrun/elf.h"
#include "vexelrun/machine.h"
#include "vexelrun/memory_map.h"
#include "vexelrun/runtime/services.h"

namespace {

// The memory map of a run, as vexelrun sets it up.
void Prepare(vexelrun::Machine& machine, const std::string& image) {
  vexelrun::m68k::Cpu& cpu = machine.cpu;
  std::vector<vexelrun::GuardKind> guards;
  vexelrun::MapMemory(cpu, guards);
  vexelrun::LoadedImage loaded;
  std::string error;
  if (!vexelrun::LoadElf(image, VX_PROGRAM, vexelrun::kProgramLimit, cpu, loaded, error)) {
    std::fprintf(stderr, "m68k_bench: %s\n", error.c_str());
    std::exit(2);
  }
  cpu.set_ssp(vexelrun::kSupervisorStackTop);
  cpu.set_usp(vexelrun::kUserStackTop);
  cpu.pc = loaded.entry;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: m68k_bench <linked program> [runs]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "m68k_bench: cannot read %s\n", argv[1]);
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 1;
  double best = 0;
  uint64_t instructions = 0;
  for (int i = 0; i < runs; i++) {
    vexelrun::Machine machine;
    Prepare(machine, text.str());
    auto start = std::chrono::steady_clock::now();
    vexelrun::MachineEnd end = machine.Run(60000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (end != vexelrun::MachineEnd::kExit || machine.exit_code != 0) {
      std::fprintf(stderr, "m68k_bench: the program ended badly (%d, code %u, pc $%06x)\n", static_cast<int>(end),
                   machine.exit_code, machine.cpu.instruction_pc);
      return 1;
    }
    if (i == 0 || seconds < best) best = seconds;
    instructions = machine.cpu.instructions;
  }
  std::printf("%llu instructions in %.4f s: %.1f million a second\n", static_cast<unsigned long long>(instructions),
              best, static_cast<double>(instructions) / best / 1e6);
  return 0;
}
