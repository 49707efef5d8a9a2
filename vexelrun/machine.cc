#include "vexelrun/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "vexelrun/report.h"
#include "vexelrun/services.h"

namespace vexelrun {

namespace {

// Instructions between looks at the clock: well under a millisecond.
constexpr uint64_t kSlice = 20000;
constexpr double kRefreshMs = 16;
constexpr size_t kConsoleBuffer = 8192;
// The output kept for the live view: far more than any screen shows.
constexpr size_t kKeptOutput = 8 * 1024 * 1024;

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
  // Ended from a device in the middle of an instruction: the processor
  // stops right after it, so that the run ends where it was ended.
  cpu.EndSoon();
}

bool Machine::WriteHost(int fd, const char* data, size_t size) {
  std::string shown;
  if (fd >= 0 && fd <= 2 && visible_controls[fd]) {
    shown = VisibleControls(std::string_view(data, size));
    data = shown.data();
    size = shown.size();
  }
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_number = n < 0 ? errno : ENOSPC;
      End(MachineEnd::kOutputError);
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Machine::Keep(int fd, const char* data, size_t size, bool written) {
  if (!keep_output || size == 0) return;
  if (!runs_.empty() && runs_.back().fd == fd && runs_.back().written == written) {
    runs_.back().size += size;
  } else {
    runs_.push_back({fd, size, written});
  }
  kept_.append(data, size);
  // A program that writes without end keeps its latest output.
  while (kept_.size() > kKeptOutput && !runs_.empty()) {
    OutputRun& first = runs_.front();
    const size_t cut = std::min(first.size, kept_.size() - kKeptOutput);
    kept_.erase(0, cut);
    dropped_ += cut;
    first.size -= cut;
    if (first.size == 0) runs_.erase(runs_.begin());
  }
}

bool Machine::FlushConsole() {
  if (out_.empty()) return true;
  Keep(1, out_.data(), out_.size(), !hold_output);
  const bool written = hold_output || WriteHost(1, out_.data(), out_.size());
  out_.clear();
  return written;
}

bool Machine::WriteConsole(int fd, const uint8_t* data, uint32_t size) {
  if (size > output_limit - written_) {
    // As much as the bound lets through, then the end.
    const uint32_t rest = static_cast<uint32_t>(output_limit - written_);
    if (rest > 0 && !WriteConsole(fd, data, rest)) return false;
    FlushConsole();
    End(MachineEnd::kOutputLimit);
    return false;
  }
  written_ += size;
  if (fd == 1 && size > 0) last_output_ = static_cast<char>(data[size - 1]);
  if (fd == 1) {
    out_.append(reinterpret_cast<const char*>(data), size);
    return out_.size() < kConsoleBuffer || FlushConsole();
  }
  // Messages keep their place after the output before them.
  if (!FlushConsole()) return false;
  const char* bytes = reinterpret_cast<const char*>(data);
  Keep(fd, bytes, size, !hold_output);
  return hold_output || WriteHost(fd, bytes, size);
}

bool Machine::ReleaseOutput(bool cleared) {
  hold_output = false;
  if (!FlushConsole()) return false;
  if (dropped_ > 0) {
    const std::string note =
        "[vexelrun: the first " + std::to_string(dropped_) + " bytes of the output are not kept]\n";
    if (!WriteHost(1, note.data(), note.size())) return false;
  }
  size_t at = 0;
  for (const OutputRun& run : runs_) {
    // What went to a terminal that the view then cleared is written again;
    // what went to a file is there already.
    if (!run.written || (cleared && isatty(run.fd))) {
      if (!WriteHost(run.fd, kept_.data() + at, run.size)) return false;
    }
    at += run.size;
  }
  return true;
}

void Machine::TimerSteps() {
  for (; cpu.instructions >= next_step_; next_step_ += kTimerStep) {
    // The count after the wrap loads the value written: 257 - n fires
    // every n counts.
    if (timer_wrapped_) {
      timer_ = timer_reload_;
      timer_wrapped_ = false;
    } else if (++timer_ == 0) {
      timer_wrapped_ = true;
      pending_ |= 1 << 5;
    }
    if (++steps_ == 4) {
      steps_ = 0;
      pending_ |= 1 << 1;
    }
  }
  for (int level = 6; level >= 1; level--) {
    if ((pending_ & (1 << level)) && cpu.Interrupt(level)) pending_ &= static_cast<uint8_t>(~(1 << level));
  }
}

// A stop that an interrupt of the timers can end waits for it: the time
// until then passes at once. A mask of 5 or more keeps both off for ever.
bool Machine::WakeFromStop() {
  if ((cpu.sr() >> 8 & 7) >= 5) return false;
  while (cpu.stopped()) {
    cpu.instructions = next_step_;
    TimerSteps();
  }
  return true;
}

MachineEnd Machine::Run(double timeout_ms) {
  deadline_ms = timeout_ms;
  double next_refresh = kRefreshMs;
  uint64_t next_look = cpu.instructions + kSlice;
  while (end == MachineEnd::kRunning) {
    m68k::Stop stop = cpu.Run(std::min(kSlice, next_step_ - cpu.instructions));
    TimerSteps();
    if (stop == m68k::Stop::kStopped && WakeFromStop()) stop = m68k::Stop::kCount;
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
    // The timers cut the slices short; the clock is looked at as before.
    if (stop == m68k::Stop::kCount && cpu.instructions < next_look) continue;
    next_look = cpu.instructions + kSlice;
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
