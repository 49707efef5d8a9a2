#include "vexelrun/machine.h"

#include <unistd.h>

#include <cerrno>

#include "vexelrun/services.h"

namespace vexelrun {

namespace {

// Instructions between looks at the clock: well under a millisecond.
constexpr uint64_t kSlice = 20000;
constexpr double kRefreshMs = 16;
constexpr size_t kConsoleBuffer = 8192;

}  // namespace

Machine::Machine() : start_(std::chrono::steady_clock::now()) {}

double Machine::Milliseconds() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

bool Machine::GuestBytes(uint32_t address, uint32_t size, const uint8_t** bytes) const {
  if (address >= m68k::Cpu::kAddressSpace || size > m68k::Cpu::kAddressSpace - address) return false;
  *bytes = ram() + address;
  return true;
}

void Machine::End(MachineEnd how, uint32_t code) {
  if (end != MachineEnd::kRunning) return;
  end = how;
  exit_code = code;
}

bool Machine::FlushConsole() {
  size_t at = 0;
  while (at < out_.size()) {
    ssize_t n = write(1, out_.data() + at, out_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_number = n < 0 ? errno : ENOSPC;
      out_.clear();
      End(MachineEnd::kOutputError);
      return false;
    }
    at += static_cast<size_t>(n);
  }
  out_.clear();
  return true;
}

bool Machine::WriteConsole(int fd, const uint8_t* data, uint32_t size) {
  if (fd == 1) {
    out_.append(reinterpret_cast<const char*>(data), size);
    return out_.size() < kConsoleBuffer || FlushConsole();
  }
  // Messages keep their place after the output before them.
  if (!FlushConsole()) return false;
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_number = n < 0 ? errno : ENOSPC;
      End(MachineEnd::kOutputError);
      return false;
    }
    data += n;
    size -= static_cast<uint32_t>(n);
  }
  return true;
}

MachineEnd Machine::Run(double timeout_ms) {
  deadline_ms = timeout_ms;
  double next_refresh = kRefreshMs;
  while (end == MachineEnd::kRunning) {
    m68k::Stop stop = cpu.Run(kSlice);
    switch (stop) {
      case m68k::Stop::kCount:
        break;
      case m68k::Stop::kService: {
        const Service* service = FindService(cpu.d[0]);
        if (service == nullptr) {
          service_number = cpu.d[0];
          End(MachineEnd::kForbidden);
        } else {
          service->run(*this);
        }
        break;
      }
      case m68k::Stop::kGuard:
        End(MachineEnd::kGuard);
        break;
      case m68k::Stop::kHalted:
        End(MachineEnd::kHalted);
        break;
      case m68k::Stop::kStopped:
        End(MachineEnd::kStopped);
        break;
    }
    if (stop != m68k::Stop::kCount && stop != m68k::Stop::kService) break;
    double now = Milliseconds();
    if (now >= deadline_ms) End(MachineEnd::kTimeLimit);
    if (refresh && now >= next_refresh) {
      refresh(*this);
      next_refresh = now + kRefreshMs;
    }
  }
  FlushConsole();
  if (refresh) refresh(*this);
  return end;
}

}  // namespace vexelrun
