/*
 * Checks the timer in two ways. Most tests use the rate conversion and the table directly, calling
 * Tick by hand so that the results are exact. The last one runs the real thread, and therefore
 * tests only a minimum of calls and the silence after Stop.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace timer {
namespace {

TEST(MsTimer, PeriodForRate) {
  struct Case {
    int16_t rate;
    uint16_t period;
  };
  const Case kCases[] = {
      {1000, 1},     {500, 2}, {3000, 1}, {-2, 2000}, {1, 1000}, {999, 1}, {3, 333}, {0, 0},  // refused
      {-100, 65535},  // longer than a 16-bit period holds
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(c.period, MsTimer::PeriodForRate(c.rate));
  }
}

TEST(MsTimer, TickCallsEachEntryAtItsPeriod) {
  MsTimer t;
  int every = 0, second = 0, third = 0;
  // Plain ints are enough here, because Tick runs the procedures on the test's own thread.
  ASSERT_TRUE(t.TimerRegister([&] { ++every; }, 1000));
  ASSERT_TRUE(t.TimerRegister([&] { ++second; }, 500));
  ASSERT_TRUE(t.TimerRegister([&] { ++third; }, 333));
  for (int i = 0; i < 7; ++i) t.Tick();
  EXPECT_EQ(7, every);
  EXPECT_EQ(3, second);  // ticks 2, 4, 6
  EXPECT_EQ(2, third);   // period 3: ticks 3, 6
}

TEST(MsTimer, RefusesRateZeroAndAFullTable) {
  MsTimer t;
  // The refused rate must not use up a slot, or the ten registrations below would not all fit.
  EXPECT_FALSE(t.TimerRegister([] {}, 0));
  for (int i = 0; i < MsTimer::kMaxEntries; ++i) EXPECT_TRUE(t.TimerRegister([] {}, 1000));
  EXPECT_FALSE(t.TimerRegister([] {}, 1000));
}

TEST(MsTimer, ThreadTicksUntilStopped) {
  MsTimer t;
  // Atomic, as the timer thread writes it while the test reads it.
  std::atomic<int> calls{0};
  ASSERT_TRUE(t.TimerRegister([&] { calls.fetch_add(1); }, 1000));
  ASSERT_TRUE(t.Start());
  EXPECT_TRUE(t.installed());
  // A generous bound: a loaded test machine may be slow, never stuck.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (calls.load() < 20 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  t.Stop();
  EXPECT_GE(calls.load(), 20);
  EXPECT_FALSE(t.installed());
  int after_stop = calls.load();
  // Time for about five more ticks, had the thread outlived Stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(after_stop, calls.load());
  t.Stop();  // a second stop is harmless
}

}  // namespace
}  // namespace timer
