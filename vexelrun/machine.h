// The simulated calculator that vexelrun runs a program on: the 68000 and
// its memory, the clock of the run, the console, and the hooks that the
// devices (screen, keys) use. The services (services.h) act on it.
#ifndef VEXEL_VEXELRUN_MACHINE_H
#define VEXEL_VEXELRUN_MACHINE_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexelrun/m68k/cpu.h"

namespace vexelrun {

// How a run ended, as the machine saw it.
enum class MachineEnd {
  kRunning,
  kExit,       // service 1
  kForbidden,  // a trap #0 number that is no service
  kGuard,      // an access touched a stack's guard
  kHalted,     // the processor halted: a fault while taking a bus or address error
  kStopped,    // a stop instruction, and nothing would wake it
  kTimeLimit,
  kOutputError,  // writing the program's output failed; see error_number
  kOutOfKeys,    // the program waits for a key and none can come
  kUserStopped,  // the user ended the run at the keyboard
  kOutputLimit,  // the program's output reached Machine::output_limit
};

class Devices;

class Machine {
 public:
  Machine();

  m68k::Cpu cpu;

  // The guest memory, big-endian bytes of the 24-bit address space.
  uint8_t* ram() { return cpu.memory(); }
  const uint8_t* ram() const { return cpu.memory(); }
  // A guest block as bytes, or false when it lies outside mapped memory.
  bool GuestBytes(uint32_t address, uint32_t size, const uint8_t** bytes) const;

  // Called about every 16 ms of run time, and once when the run ends (the
  // live screen).
  std::function<void(Machine&)> refresh;

  // The keyboard and display; without them no key ever waits and the
  // screen is the plain one.
  Devices* devices = nullptr;

  // Runs until the program ends or `timeout_ms` of run time passed.
  MachineEnd Run(double timeout_ms);

  // The calculator's timers, counted in instructions so that a run is the
  // same each time (the TI-92's 68000 does about 2.5 million a second):
  // auto-interrupt 1 about 350 times a second, and the programmable timer
  // ($600017), which counts up four times as often and raises
  // auto-interrupt 5 as it wraps to 0, going on from the value last
  // written there ($B2, as the system leaves it: about 18 Hz). A request
  // waits while the mask holds it off; a stop waits for the next one.
  static constexpr uint64_t kTimerStep = 1750;  // instructions a count of the timer
  void SetTimer(uint8_t value) {
    timer_ = timer_reload_ = value;
    timer_wrapped_ = false;
  }

  double Milliseconds() const;
  // Ends the run from a service.
  void End(MachineEnd end, uint32_t code = 0);

  // The program's console output, buffered so that a run of small writes
  // is one write of the host; false when it failed (error_number set).
  bool WriteConsole(int fd, const uint8_t* data, uint32_t size);
  bool FlushConsole();

  // For the live view: every byte of the output is kept too (the view shows
  // its last lines), and while `hold_output` is set it goes nowhere else.
  // ReleaseOutput then writes what the terminal no longer shows: all that
  // was held back, and what went to a terminal that the view has cleared.
  bool keep_output = false;
  bool hold_output = false;
  // Set before the run. On the descriptors marked here (terminals, unless
  // the user asked for the bytes raw) the program's control characters
  // are shown, not acted on.
  bool visible_controls[3] = {false, false, false};
  // The bytes the program may write in all; the write that reaches the
  // bound ends the run.
  uint64_t output_limit = UINT64_MAX;
  // The program's standard output stopped in the middle of a line.
  bool output_line_open() const { return last_output_ != '\n'; }
  const std::string& kept_output() const { return kept_; }
  bool ReleaseOutput(bool cleared);

  MachineEnd end = MachineEnd::kRunning;
  uint32_t exit_code = 0;
  int error_number = 0;         // errno of a failed console write
  uint32_t service_number = 0;  // of a forbidden trap #0
  double deadline_ms = 0;

 private:
  bool WriteHost(int fd, const char* data, size_t size);
  void TimerSteps();
  bool WakeFromStop();

  uint64_t next_step_ = kTimerStep;
  int steps_ = 0;  // of the timer since auto-interrupt 1
  uint8_t timer_ = 0xb2, timer_reload_ = 0xb2;
  bool timer_wrapped_ = false;
  uint8_t pending_ = 0;  // bit n: auto-interrupt n requested
  void Keep(int fd, const char* data, size_t size, bool written);

  std::chrono::steady_clock::time_point start_;
  std::string out_;
  // The kept output and its runs: which descriptor each went to, and
  // whether it was written then.
  struct OutputRun {
    int fd;
    size_t size;
    bool written;
  };
  std::string kept_;
  std::vector<OutputRun> runs_;
  size_t dropped_ = 0;  // bytes of the oldest output no longer kept
  uint64_t written_ = 0;
  char last_output_ = '\n';  // as if a line had just ended
};

}  // namespace vexelrun

#endif
