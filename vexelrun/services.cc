/*
 * Carries out what a running program asks of the PC: console input and output, keys, time, sleep,
 * grey planes and exit. FindService turns a request number into a table entry, whose function
 * takes its arguments from the machine's data registers and leaves any result in d0. The functions
 * keep no state of their own; all of it is in the Machine passed in.
 */
#include "vexelrun/services.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "vexelrun/devices.h"
#include "vexelrun/machine.h"
#include "vexelrun/runtime/services.h"

namespace vexelrun {

namespace {

constexpr uint32_t kFailed = 0xffffffffu;

void Exit(Machine& m) { m.End(MachineEnd::kExit, m.cpu.d[1]); }

// The bytes read land only where the program itself may store.
void ReadConsole(Machine& m) {
  // Only the low 24 bits count as address: $FF001000 becomes $001000.
  uint32_t address = m.cpu.d[2] & 0xffffff, size = m.cpu.d[3];
  if (m.cpu.d[1] != 0 || !m.cpu.UserWritable(address, size)) {
    m.cpu.d[0] = kFailed;
    return;
  }
  // What the program wrote so far comes before what it waits for.
  if (!m.FlushConsole()) return;
  ssize_t n;
  // A read broken off by a signal is tried again; end of input gives 0, distinct from kFailed.
  do {
    n = read(0, m.ram() + address, size);
  } while (n < 0 && errno == EINTR);
  m.cpu.d[0] = n < 0 ? kFailed : static_cast<uint32_t>(n);
}

void WriteConsole(Machine& m) {
  uint32_t address = m.cpu.d[2] & 0xffffff, size = m.cpu.d[3];
  const uint8_t* bytes = nullptr;
  if ((m.cpu.d[1] != 1 && m.cpu.d[1] != 2) || !m.GuestBytes(address, size, &bytes)) {
    m.cpu.d[0] = kFailed;
    return;
  }
  // The result is the full size or kFailed, never a partial count.
  m.cpu.d[0] = m.WriteConsole(static_cast<int>(m.cpu.d[1]), bytes, size) ? size : kFailed;
}

void ReadKey(Machine& m) {
  m.cpu.d[0] = m.devices ? static_cast<uint32_t>(m.devices->ReadKey(m, m.cpu.d[1] != 0)) : kFailed;
}

void Milliseconds(Machine& m) { m.cpu.d[0] = static_cast<uint32_t>(m.Milliseconds()); }

// Sleeps no further than the time limit, which then ends the run as usual.
void Sleep(Machine& m) {
  // At 1000 ms, with d1 = 500 and a deadline of 1200, the sleep ends at 1200.
  double until = std::min(m.Milliseconds() + m.cpu.d[1], m.deadline_ms);
  for (;;) {
    double left = until - m.Milliseconds();
    if (left <= 0) break;
    // Slices of at most 16 ms let refresh run during a long sleep: 40 ms takes about 16, 16 and 8.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(std::min(left, 16.0) * 1000)));
    if (m.refresh) m.refresh(m);
  }
  m.cpu.d[0] = 0;
}

void GreyPlanes(Machine& m) {
  m.cpu.d[0] = m.devices ? static_cast<uint32_t>(m.devices->SetGreyPlanes(m, m.cpu.d[1], m.cpu.d[2])) : 0;
}

const Service kServices[] = {
    {VX_SERVICE_EXIT, "exit", Exit},
    {VX_SERVICE_READ, "read console", ReadConsole},
    {VX_SERVICE_WRITE, "write console", WriteConsole},
    {VX_SERVICE_READ_KEY, "read key", ReadKey},
    {VX_SERVICE_MILLISECONDS, "milliseconds", Milliseconds},
    {VX_SERVICE_SLEEP, "sleep", Sleep},
    {VX_SERVICE_GREY_PLANES, "grey planes", GreyPlanes},
};

}  // namespace

const Service* FindService(uint32_t number) {
  for (const Service& s : kServices) {
    if (s.number == number) return &s;
  }
  return nullptr;
}

}  // namespace vexelrun
