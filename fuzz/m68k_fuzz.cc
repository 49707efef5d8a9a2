// The 68000 on arbitrary instruction streams: the first 64 bytes give the
// registers and the status register, the rest is code, run in user or
// supervisor mode with vexelrun's kinds of memory (supervisor RAM, RAM,
// a guard, a read-only page, unmapped space). Every instruction, fault and
// exception must keep the processor's state sound; the sanitizers watch
// the interpreter itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "vexelrun/m68k/cpu.h"

namespace {

using vexelrun::m68k::Cpu;
using vexelrun::m68k::Stop;

constexpr uint32_t kCode = 0x10000;
constexpr uint32_t kHandler = 0x3000;

uint32_t Long(const std::uint8_t* data, std::size_t at) {
  return static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 64 || size > 64 + 4096) return 0;
  auto cpu = std::make_unique<Cpu>();
  namespace m68k = vexelrun::m68k;
  cpu->Map(0, 0x4000, m68k::kSupervisorRam);
  cpu->Map(0x4000, 0xc000, m68k::kRam);
  cpu->Map(kCode, 0x2000, m68k::kRam);
  cpu->Map(0x20000, 0x100, m68k::kReadOnly);
  cpu->AddGuard(0x8000, 0x100);
  cpu->AddGuard(0x9000, 0x40, true);
  uint8_t* m = cpu->memory();
  // Every vector leads to a handler that ends the run through trap #0.
  for (uint32_t v = 0; v < 64; v++) {
    m[4 * v + 1] = 0;
    m[4 * v + 2] = kHandler >> 8;
    m[4 * v + 3] = kHandler & 0xff;
  }
  m[kHandler] = 0x4e;
  m[kHandler + 1] = 0x40;
  std::memcpy(m + kCode, data + 64, size - 64);
  for (int r = 0; r < 8; r++) cpu->d[r] = Long(data, 4 * r);
  for (int r = 0; r < 7; r++) cpu->a[r] = Long(data, 32 + 4 * r) & 0xffffff;
  const uint16_t sr = static_cast<uint16_t>(data[60] << 8 | data[61]);
  cpu->SetSr(sr & 0x2000 ? 0x2000 : 0);
  cpu->set_ssp(0x4000);
  cpu->set_usp(0x8000 + 0x1000);
  cpu->SetSr(sr);
  cpu->pc = kCode;
  for (int slice = 0; slice < 8; slice++) {
    const Stop stop = cpu->Run(1000);
    if (stop != Stop::kCount && stop != Stop::kService) break;
  }
  // What the 68000 has no bits for never appears in its status register.
  if ((cpu->sr() & ~0xa71fu) != 0) std::abort();
  return 0;
}
