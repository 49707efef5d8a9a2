// The memory of the simulated calculator as one table of regions, each
// with what the program (in user mode) may do there. Low memory holds the
// vector table and, under a guard, the supervisor stack; both are out of
// reach of user mode. The screen is ordinary RAM at VX_SCREEN. The program
// follows from VX_PROGRAM on, placed there by its loader; the user
// (system) stack lies far above it, under a guard, and what is between is
// unmapped. What depends on the program comes at load time: its image, the
// guards and gaps around its two stacks, the run time's code read-only.
#ifndef VEXEL_VEXELRUN_MEMORY_MAP_H
#define VEXEL_VEXELRUN_MEMORY_MAP_H

#include <cstdint>
#include <vector>

#include "vexelrun/m68k/cpu.h"
#include "vexelrun/runtime/services.h"

namespace vexelrun {

// Why a guard is there, for the message when an access touches it.
enum class GuardKind : uint32_t { kNone, kSupervisorStack, kSystemStack, kProcedureStack, kCalculatorStack };

struct MemoryRegion {
  uint32_t start, size;
  m68k::PageKind kind;
  GuardKind guard;  // the whole region is a guard of this kind, or kNone
  const char* what;
};

constexpr uint32_t kSupervisorStackTop = 0x4000;
constexpr uint32_t kLowRamEnd = VX_PROGRAM;
constexpr uint32_t kProgramLimit = 0x600000;  // the loader places the program below it
constexpr uint32_t kUserStackTop = 0x800000;
constexpr uint32_t kUserStackSize = 0x40000;
constexpr uint32_t kUserStackGuard = 0x10000;
constexpr uint32_t kUserStackGuardStart = kUserStackTop - kUserStackSize - kUserStackGuard;

inline constexpr MemoryRegion kMemoryMap[] = {
    {0, 0x400, m68k::kSupervisorRam, GuardKind::kNone, "the vector table"},
    {0x400, 0x100, m68k::kSupervisorRam, GuardKind::kSupervisorStack, "the guard under the supervisor stack"},
    {0x500, kSupervisorStackTop - 0x500, m68k::kSupervisorRam, GuardKind::kNone, "the supervisor stack"},
    {kSupervisorStackTop, kLowRamEnd - kSupervisorStackTop, m68k::kRam, GuardKind::kNone, "RAM, with the screen"},
    {kUserStackGuardStart, kUserStackGuard, m68k::kRam, GuardKind::kSystemStack, "the guard under the system stack"},
    {kUserStackTop - kUserStackSize, kUserStackSize, m68k::kRam, GuardKind::kNone, "the system stack"},
};

// Maps the regions of kMemoryMap into `cpu`; guard_kinds[i] becomes the
// kind of the guard that AddGuard numbered i.
void MapMemory(m68k::Cpu& cpu, std::vector<GuardKind>& guard_kinds);

}  // namespace vexelrun

#endif
