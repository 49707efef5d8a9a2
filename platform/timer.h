// The kit's millisecond timer: a thread that ticks once per millisecond.
//
// Ticks fall on absolute deadlines of the monotonic clock, 1 ms apart, so a
// late wake-up does not shift the ticks after it; missed ticks are run at
// once when the thread comes back (at most one second of them, after which
// the schedule starts afresh, as after a suspended machine).
//
// On every tick the table of timed procedures is run: each entry counts
// ticks and calls its procedure when the count reaches its period. The
// procedures run on the timer thread, so they must only touch atomics.
#ifndef VEXEL_PLATFORM_TIMER_H
#define VEXEL_PLATFORM_TIMER_H

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace timer {

using TimedProcedure = std::function<void()>;

class MsTimer {
 public:
  static constexpr int kMaxEntries = 10;

  MsTimer() = default;
  // Stops and joins the thread: the timer's exit routine.
  ~MsTimer();
  MsTimer(const MsTimer&) = delete;
  MsTimer& operator=(const MsTimer&) = delete;

  // Starts the tick thread; true when it runs (also when it already ran).
  bool Start();
  // Stops the tick thread and waits for it to end. No procedure runs after
  // Stop returns. Safe to call twice.
  void Stop();
  bool installed() const { return installed_.load(); }

  // Adds a timed procedure. `rate` above 1000 or equal to it: every tick;
  // 1 to 999: `rate` calls per second; negative: one call every -rate
  // seconds. False (nothing added) for a rate of 0 or a full table.
  bool TimerRegister(TimedProcedure procedure, int16_t rate);

  // Ticks between calls for a rate, as TimerRegister uses it; 0 for rate 0.
  static uint16_t PeriodForRate(int16_t rate);

  // Runs the table once, as the thread does on every tick. Public so that
  // tests can drive the table without the thread.
  void Tick();

  // Ticks run since Start, counting caught-up ones.
  uint64_t ticks() const { return ticks_.load(); }

 private:
  struct Entry {
    TimedProcedure procedure;
    uint16_t period = 0;
    std::atomic<uint16_t> counter{0};
  };

  void Run();

  std::array<Entry, kMaxEntries> table_;
  // Entries below count_ are complete; an entry is never changed once
  // counted, so the thread reads the table without a lock.
  std::atomic<int> count_{0};
  // Cleared while the table grows and while it runs, so a tick never runs
  // the table twice at once.
  std::atomic<bool> enabled_{false};
  std::atomic<bool> installed_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> ticks_{0};
  std::thread thread_;
};

}  // namespace timer

#endif
