#include "link/link.h"

#include <algorithm>

namespace calclink {

using lpt::kBothWires;
using lpt::kPullA;
using lpt::kPullB;
using lpt::kWireA;
using lpt::kWireB;

bool ByteLink::SendBytes(const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!SendByte(bytes[i])) return false;
  return true;
}

Link::Link(lpt::LinePort& port, std::atomic<uint16_t>& ms_counter) : port_(port), ms_counter_(ms_counter) {}

bool Link::WaitLines(uint8_t mask, uint8_t value) {
  ms_counter_.store(0);
  bool matched;
  // The result is the last reading, not the clock: a wire that answers on
  // the tick the limit is reached has answered.
  do {
    matched = (GetLines() & mask) == value;
  } while (!matched && ms_counter_.load() < kTimeoutTicks);
  return matched;
}

bool Link::WaitAnswer(uint8_t mask, uint8_t value) {
  const bool matched = WaitLines(mask, value);
  if (matched) NoteAnswer(ms_counter_.load());
  return matched;
}

void Link::NoteAnswer(uint16_t ticks) { slowest_answer_ = std::max(slowest_answer_, ticks); }

void Link::Turnaround() {
  const uint32_t hold =
      std::min<uint32_t>(kTimeoutTicks, std::max<uint32_t>(kTurnaroundTicks, 2u * slowest_answer_ + 2));
  ReleaseLines();
  ms_counter_.store(0);
  // Reading keeps the virtual cable's clock going; a real port just polls.
  while (ms_counter_.load() < hold) GetLines();
}

WaitResult Link::Fail(WaitResult result) {
  // A wire left pulled would read as the first bit of the next byte.
  ReleaseLines();
  return result;
}

bool Link::SendByte(uint8_t byte) {
  if (received_last_) Turnaround();
  received_last_ = false;
  for (int bit = 0; bit < 8; ++bit) {
    // A 0 bit pulls wire B and the calculator answers on wire A; a 1 bit
    // the other way round.
    bool one = (byte >> bit) & 1;
    uint8_t answer = one ? kWireB : kWireA;
    ReleaseLines();
    // A wire the calculator still holds would make this bit's start and
    // its answer one and the same.
    if (!WaitAnswer(kBothWires, kBothWires)) return false;
    PutLines(one ? kPullA : kPullB);
    bool answered = WaitAnswer(answer, 0);
    ReleaseLines();
    if (!answered || !WaitAnswer(answer, answer)) {
      ReleaseLines();
      return false;
    }
  }
  return true;
}

WaitResult Link::WaitBitStart(uint8_t* reading, uint16_t limit, const CancelCheck* cancel) {
  ms_counter_.store(0);
  for (;;) {
    uint8_t s = GetLines() & kBothWires;
    if (s != kBothWires) {
      *reading = s;
      return WaitResult::kOk;
    }
    uint16_t elapsed = ms_counter_.load();
    if (cancel == nullptr) {
      if (elapsed >= limit) return WaitResult::kTimeout;
    } else {
      port_.Pause();
      if (elapsed >= kCancelPollTicks) {
        ms_counter_.store(0);
        if (*cancel && (*cancel)()) return WaitResult::kCancelled;
      }
    }
  }
}

WaitResult Link::ReceiveBits(uint8_t* byte, uint16_t first_limit, const CancelCheck* cancel) {
  // Until the byte is whole, a failure leaves the line to the calculator.
  received_last_ = false;
  byte_started_ = false;
  uint8_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    uint8_t s = 0;
    WaitResult r = bit == 0 ? WaitBitStart(&s, first_limit, cancel) : WaitBitStart(&s, kTimeoutTicks, nullptr);
    if (r != WaitResult::kOk) return Fail(r);
    byte_started_ = true;
    // Within a byte, the start of a bit is the calculator's answer to the
    // release of the last; before a byte it may also be busy elsewhere.
    if (bit > 0) NoteAnswer(ms_counter_.load());
    if (s == kWireB) {
      // Wire A low alone: a 1 bit, answered on wire B.
      value |= static_cast<uint8_t>(1u << bit);
      PutLines(kPullB);
      if (!WaitAnswer(kWireA, kWireA)) return Fail(WaitResult::kTimeout);
    } else {
      // Wire B low, or both: a 0 bit, answered on wire A.
      PutLines(kPullA);
      if (!WaitAnswer(kWireB, kWireB)) return Fail(WaitResult::kTimeout);
    }
    ReleaseLines();
  }
  *byte = value;
  received_last_ = true;
  return WaitResult::kOk;
}

WaitResult Link::ReceiveByte(uint8_t* byte) { return ReceiveBits(byte, kTimeoutTicks, nullptr); }

WaitResult Link::ReceiveByteWithin(uint8_t* byte, uint16_t limit_ms) {
  const bool turn = received_last_;
  const uint16_t slowest = slowest_answer_;
  WaitResult r = ReceiveBits(byte, limit_ms, nullptr);
  // When no bit started, nothing changed: the PC's last answer still needs
  // its turnaround.
  if (r == WaitResult::kTimeout && !byte_started_) {
    received_last_ = turn;
    slowest_answer_ = slowest;
  }
  return r;
}

WaitResult Link::ReceiveFirstByte(uint8_t* byte, const CancelCheck& cancel) {
  return ReceiveBits(byte, kTimeoutTicks, &cancel);
}

CalculatorLink::CalculatorLink(timer::MsTimer& timer)
    : timer_(timer), ms_counter_(std::make_shared<std::atomic<uint16_t>>(0)), link_(port_, *ms_counter_) {
  auto counter = ms_counter_;
  registered_ = timer_.TimerRegister([counter] { counter->fetch_add(1); }, 1000);
}

CalculatorLink::~CalculatorLink() { Close(); }

void CalculatorLink::SelectPort(uint16_t base) {
  if (base != lpt::kPort378 && base != lpt::kPort3BC) return;
  if (base != base_ || !device_.empty()) Close();
  base_ = base;
  device_.clear();
}

bool CalculatorLink::Open(std::string* error) {
  if (!registered_ || !timer_.installed()) {
    *error = "The millisecond timer is not running; the link cannot time its waits";
    return false;
  }
  if (port_.is_open()) return true;
  return port_.Open(device(), error);
}

void CalculatorLink::Close() { port_.Close(); }

}  // namespace calclink
