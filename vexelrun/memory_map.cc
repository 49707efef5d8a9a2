/*
 * Enters the region table into the processor and notes why each guard is there, for later
 * messages.
 */
#include "vexelrun/memory_map.h"

namespace vexelrun {

void MapMemory(m68k::Cpu& cpu, std::vector<GuardKind>& guard_kinds) {
  for (const MemoryRegion& region : kMemoryMap) {
    cpu.Map(region.start, region.size, region.kind);
    if (region.guard == GuardKind::kNone) continue;
    // The number AddGuard returns is the index, so the list is made just long enough to hold it;
    // this relies on the numbers rising.
    guard_kinds.resize(static_cast<size_t>(cpu.AddGuard(region.start, region.size)) + 1, region.guard);
  }
}

}  // namespace vexelrun
