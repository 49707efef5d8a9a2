// A kernel program file (NAME.92p) on the simulated calculator: loaded as
// the kernel loads it (its relocations applied, its BSS allocated, its
// imports resolved), so that what runs is byte for byte what goes to the
// calculator. The kit's libraries are the run time's routines, by their
// numbers; the run time starts the program through a small stub.
#ifndef VEXEL_VEXELRUN_KERNEL_RUN_H
#define VEXEL_VEXELRUN_KERNEL_RUN_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolchain/kernel_file.h"

namespace vexelrun {

// Where the simulated kernel puts a program: above the run time, and low
// enough for the LCD's address port, which takes an address of the first
// 512 KB (divided by 8 in a word), to reach planes inside the program.
constexpr uint32_t kKernelProgramBase = 0x40000;

struct KernelImage {
  uint32_t base = 0;   // the variable's size word
  uint32_t entry = 0;  // _main
  uint32_t bss = 0;
  std::string bytes;  // from base: the variable, relocated, then the BSS
};

// The address of routine `number` of `library`, or false with `error` set.
using ImportResolver =
    std::function<bool(const std::string& library, uint32_t number, uint32_t& address, std::string& error)>;

// Places the program `k` read from `variable` at `base`. False, with `error`
// set, when it is no program or an import cannot be resolved.
bool PlaceKernelProgram(std::string_view variable, const toolchain::KernelFile& k, uint32_t base,
                        const ImportResolver& resolve, KernelImage& image, std::string& error);

// Places a program or library file at `base` as the kernel does: its
// relocations, its BSS after it, its imports. `image.entry` is its first
// export.
bool PlaceKernelFile(std::string_view variable, const toolchain::KernelFile& k, uint32_t base,
                     const ImportResolver& resolve, KernelImage& image, std::string& error);

// The run time's name of routine `number` of a kit library ("paslib$EnableTry";
// the routines of vexio keep their tios names) or of the kernel's tios
// routines it offers ("tios$strlen"), or empty.
std::string RunTimeName(const std::string& library, uint32_t number);

// GNU assembler text of the stub the run time starts: `_main$` jumps to the
// program's entry, and the try table gives each try section's resumption
// (pairs of the address after its EnableTry call and of its test).
std::string KernelStartStub(uint32_t entry, const std::vector<std::pair<uint32_t, uint32_t>>& tries);

}  // namespace vexelrun

#endif
