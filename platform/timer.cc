/*
 * Calls registered procedures at fixed numbers of milliseconds from one background thread.
 * TimerRegister turns a rate into a period and appends an entry; Run sleeps to each deadline and
 * calls Tick, which advances the counters and calls what is due. The threads share the table
 * through atomics, with count_ deciding which entries a tick sees.
 */
#include "platform/timer.h"

#include <time.h>

#include <cerrno>

namespace timer {
namespace {

constexpr long kNanosPerTick = 1000000;
// After a longer stall (a suspended machine) the missed ticks are dropped
// rather than run in one burst.
constexpr int kMaxCatchUpTicks = 1000;

void AddTick(timespec* t) {
  t->tv_nsec += kNanosPerTick;
  // One subtraction is enough, as a tick is far below a second: 999500000 ns becomes 500000 ns of
  // the next second.
  if (t->tv_nsec >= 1000000000) {
    t->tv_nsec -= 1000000000;
    ++t->tv_sec;
  }
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

MsTimer::~MsTimer() { Stop(); }

uint16_t MsTimer::PeriodForRate(int16_t rate) {
  if (rate == 0) return 0;
  if (rate >= 1000) return 1;
  if (rate < 0) {
    // A 16-bit period holds at most 65 seconds.
    int32_t ticks = -static_cast<int32_t>(rate) * 1000;
    return static_cast<uint16_t>(ticks > 65535 ? 65535 : ticks);
  }
  // Whole division: rate 3 gives 333 ticks, and 501 to 999 all give 1.
  return static_cast<uint16_t>(1000 / rate);
}

bool MsTimer::TimerRegister(TimedProcedure procedure, int16_t rate) {
  uint16_t period = PeriodForRate(rate);
  if (period == 0 || !procedure) return false;
  int n = count_.load();
  if (n >= kMaxEntries) return false;
  enabled_.store(false);
  table_[n].procedure = std::move(procedure);
  table_[n].period = period;
  table_[n].counter.store(0);
  // Raised only after the entry is filled, so a tick never meets a half-written one.
  count_.store(n + 1);
  enabled_.store(true);
  return true;
}

void MsTimer::Tick() {
  ticks_.fetch_add(1);
  bool expected = true;
  if (!enabled_.compare_exchange_strong(expected, false)) return;
  int n = count_.load();
  for (int i = 0; i < n; ++i) {
    Entry& e = table_[i];
    uint16_t c = static_cast<uint16_t>(e.counter.load() + 1);
    // With period 3 the counter goes 1, 2, then back to 0 with a call on the third tick.
    if (c >= e.period) {
      e.counter.store(0);
      e.procedure();
    } else {
      e.counter.store(c);
    }
  }
  enabled_.store(true);
}

bool MsTimer::Start() {
  if (installed_.load()) return true;
  // Cleared before the thread exists; a flag left from an earlier Stop would end the new thread at
  // once.
  stop_.store(false);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  installed_.store(true);
  return true;
}

void MsTimer::Stop() {
  if (!installed_.load()) return;
  stop_.store(true);
  // A timed procedure must not call Stop, since the thread cannot join itself.
  if (thread_.joinable()) thread_.join();
  installed_.store(false);
}

void MsTimer::Run() {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  while (!stop_.load()) {
    AddTick(&deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    if (stop_.load()) break;
    Tick();
    // Run the ticks that a late wake-up missed, so the count of ticks stays
    // the count of milliseconds.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int caught_up = 0;
    timespec next = deadline;
    AddTick(&next);
    // Waking at 3.4 ms for deadline 1 runs ticks 2 and 3 here; the next, at 4, is slept for.
    while (!Before(now, next) && caught_up < kMaxCatchUpTicks) {
      deadline = next;
      Tick();
      ++caught_up;
      AddTick(&next);
    }
    if (caught_up == kMaxCatchUpTicks) deadline = now;
  }
}

}  // namespace timer
