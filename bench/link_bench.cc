// Link and timer benchmark: bytes per second over the virtual cable against
// the protocol's own limit at 1 ms per tick, and the millisecond timer's
// jitter. Prints rows of the benchmark table (what, measured, reference,
// ratio, target; tab-separated).
//
//   link_bench [--tiny]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "link/link.h"
#include "link/virtual_cable.h"
#include "platform/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool BenchCable(std::size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 37);

  calclink::VirtualCable from_calc({{calclink::CalcOp::kSend, data}});
  calclink::Link receive(from_calc, from_calc.ms_counter());
  auto start = Clock::now();
  for (std::size_t i = 0; i < bytes; ++i) {
    uint8_t b;
    if (receive.ReceiveByte(&b) != calclink::WaitResult::kOk || b != data[i]) {
      std::fprintf(stderr, "link_bench: receive failed at byte %zu\n", i);
      return false;
    }
  }
  double receive_s = Seconds(Clock::now() - start);

  calclink::VirtualCable to_calc({{calclink::CalcOp::kReceive, {}, bytes}});
  calclink::Link send(to_calc, to_calc.ms_counter());
  start = Clock::now();
  for (uint8_t b : data) {
    if (!send.SendByte(b)) {
      std::fprintf(stderr, "link_bench: send failed\n");
      return false;
    }
  }
  double send_s = Seconds(Clock::now() - start);

  // A bit takes four wire changes (pull, answer, release, release of the
  // answer): if every change waited for a 1 ms tick, a byte would take 32
  // ticks. The PC polls without waiting for ticks, so the cable is bound by
  // the calculator alone; the layer itself must stay far above that limit.
  const double kLimit = 1000.0 / 32;
  for (auto [what, seconds] : {std::pair{"receive", receive_s}, std::pair{"send", send_s}}) {
    double rate = static_cast<double>(bytes) / seconds;
    std::printf("link %s %zu bytes, virtual cable vs 1 ms a wire change\t%.0f B/s\t%.2f B/s\t%.0f\t>= 1000\n", what,
                bytes, rate, kLimit, rate / kLimit);
  }
  return true;
}

void BenchTimer(int ticks) {
  std::vector<Clock::time_point> at(static_cast<std::size_t>(ticks));
  std::atomic<int> n{0};
  timer::MsTimer t;
  t.TimerRegister(
      [&] {
        int i = n.load();
        if (i < ticks) {
          at[static_cast<std::size_t>(i)] = Clock::now();
          n.store(i + 1);
        }
      },
      1000);
  t.Start();
  while (n.load() < ticks) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.Stop();

  // Lateness against the ideal schedule of the first tick plus k ms.
  double max_late = 0, sum_late = 0, max_interval = 0;
  int late_half_ms = 0;
  for (int k = 0; k < ticks; ++k) {
    double late = Seconds(at[static_cast<std::size_t>(k)] - at[0]) * 1000.0 - k;
    max_late = std::max(max_late, late);
    sum_late += std::fabs(late);
    if (late > 0.5) ++late_half_ms;
    if (k > 0)
      max_interval = std::max(max_interval,
                              Seconds(at[static_cast<std::size_t>(k)] - at[static_cast<std::size_t>(k - 1)]) * 1000.0);
  }
  double span = Seconds(at.back() - at[0]) * 1000.0;
  std::printf("timer mean lateness over %d ticks vs the tick\t%.3f ms\t1 ms\t%.3f\t<= 0.1\n", ticks, sum_late / ticks,
              sum_late / ticks);
  std::printf("timer worst lateness vs the tick (%d over 0.5 ms)\t%.3f ms\t1 ms\t%.3f\t<= 5\n", late_half_ms, max_late,
              max_late);
  std::printf("timer longest gap between ticks vs the tick\t%.3f ms\t1 ms\t%.3f\t<= 5\n", max_interval, max_interval);
  std::printf("timer span of %d ticks vs the ideal (drift)\t%.3f ms\t%d ms\t%.5f\t1 +- 0.001\n", ticks, span, ticks - 1,
              span / (ticks - 1));
}

}  // namespace

int main(int argc, char** argv) {
  bool tiny = argc > 1 && std::strcmp(argv[1], "--tiny") == 0;
  if (!BenchCable(tiny ? 1000 : 200000)) return 1;
  BenchTimer(tiny ? 20 : 3000);
  return 0;
}
