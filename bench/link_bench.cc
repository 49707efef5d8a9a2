// Link and timer benchmark: bytes per second over the virtual cable, the
// protocol's own limit at 1 ms per tick, and the millisecond timer's jitter.
//
//   link_bench [--tiny]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ide/link.h"
#include "ide/virtual_cable.h"
#include "platform/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BenchCable(std::size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 37);

  calclink::VirtualCable from_calc({{calclink::CalcOp::kSend, data}});
  calclink::Link receive(from_calc, from_calc.ms_counter());
  auto start = Clock::now();
  for (std::size_t i = 0; i < bytes; ++i) {
    uint8_t b;
    if (receive.ReceiveByte(&b) != calclink::WaitResult::kOk || b != data[i]) {
      std::fprintf(stderr, "receive failed at byte %zu\n", i);
      return;
    }
  }
  double receive_s = Seconds(Clock::now() - start);
  double reads_per_byte = static_cast<double>(from_calc.reads()) / static_cast<double>(bytes);

  calclink::VirtualCable to_calc({{calclink::CalcOp::kReceive, {}, bytes}});
  calclink::Link send(to_calc, to_calc.ms_counter());
  start = Clock::now();
  for (uint8_t b : data) {
    if (!send.SendByte(b)) {
      std::fprintf(stderr, "send failed\n");
      return;
    }
  }
  double send_s = Seconds(Clock::now() - start);

  std::printf("link: virtual cable, receive  %12.0f bytes/s  (%zu bytes, %.1f reads a byte)\n",
              static_cast<double>(bytes) / receive_s, bytes, reads_per_byte);
  std::printf("link: virtual cable, send     %12.0f bytes/s  (%zu bytes)\n",
              static_cast<double>(bytes) / send_s, bytes);
  // A bit takes four wire changes (pull, answer, release, release of the
  // answer). If every change waited for a tick, a byte would take 32 ticks.
  std::printf("link: limit at one wire change per 1 ms tick: %.2f bytes/s"
              " (a 50000-byte variable in %.0f s)\n",
              1000.0 / 32, 50000 * 32 / 1000.0);
  std::printf("link: the PC polls without waiting for ticks; ticks only bound the"
              " time-outs (%u ms)\n",
              calclink::kTimeoutTicks);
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
      max_interval = std::max(max_interval, Seconds(at[static_cast<std::size_t>(k)] -
                                                    at[static_cast<std::size_t>(k - 1)]) *
                                                1000.0);
  }
  double span = Seconds(at.back() - at[0]) * 1000.0;
  std::printf("timer: %d ticks in %.3f ms (ideal %d): mean |lateness| %.3f ms, max %.3f ms,"
              " %d ticks over 0.5 ms late, longest gap %.3f ms\n",
              ticks, span, ticks - 1, sum_late / ticks, max_late, late_half_ms, max_interval);
}

}  // namespace

int main(int argc, char** argv) {
  bool tiny = argc > 1 && std::strcmp(argv[1], "--tiny") == 0;
  BenchCable(tiny ? 1000 : 200000);
  BenchTimer(tiny ? 20 : 3000);
  return 0;
}
