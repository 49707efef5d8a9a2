#include "link/link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "link/virtual_cable.h"

namespace calclink {
namespace {

using lpt::kReleaseBoth;

// A port whose status readings follow a list (the last one repeats) and
// whose every read is one tick, to pin the wait loops down read by read.
class ScriptedPort : public lpt::LinePort {
 public:
  ScriptedPort(std::vector<uint8_t> readings, std::atomic<uint16_t>& ms) : readings_(std::move(readings)), ms_(ms) {}
  void PutLines(uint8_t value) override { writes.push_back(value); }
  uint8_t GetLines() override {
    uint8_t r = readings_[next_ < readings_.size() ? next_ : readings_.size() - 1];
    ++next_;
    ms_.fetch_add(1);
    return r;
  }
  void Pause() override { ++pauses; }
  std::size_t reads() const { return next_; }
  std::vector<uint8_t> writes;
  int pauses = 0;

 private:
  std::vector<uint8_t> readings_;
  std::size_t next_ = 0;
  std::atomic<uint16_t>& ms_;
};

TEST(Link, SendsAndReceivesEveryByteValue) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));

  VirtualCable to_calc({{CalcOp::kReceive, {}, 256}});
  Link send(to_calc, to_calc.ms_counter());
  for (uint8_t b : all) ASSERT_TRUE(send.SendByte(b)) << int(b);
  EXPECT_EQ(all, to_calc.received());
  EXPECT_TRUE(to_calc.finished());
  EXPECT_EQ(kReleaseBoth, to_calc.pc_lines());

  VirtualCable from_calc({{CalcOp::kSend, all}});
  Link receive(from_calc, from_calc.ms_counter());
  for (uint8_t b : all) {
    uint8_t got = 0;
    ASSERT_EQ(WaitResult::kOk, receive.ReceiveByte(&got));
    EXPECT_EQ(b, got);
  }
  // The calculator sees the last answer released on the PC's next read.
  from_calc.GetLines();
  EXPECT_TRUE(from_calc.finished());
  EXPECT_EQ(kReleaseBoth, from_calc.pc_lines());
}

// Records what the PC writes to the data register on its way to the cable.
class SpyPort : public lpt::LinePort {
 public:
  explicit SpyPort(VirtualCable& cable) : cable_(cable) {}
  void PutLines(uint8_t value) override {
    if (value != kReleaseBoth) pulls.push_back(value);
    cable_.PutLines(value);
  }
  uint8_t GetLines() override { return cable_.GetLines(); }
  std::vector<uint8_t> pulls;

 private:
  VirtualCable& cable_;
};

TEST(Link, Byte5AhTravelsFromBit0WithAnAnswerForEachBit) {
  // 5Ah is 0,1,0,1,1,0,1,0 from bit 0: the sender pulls wire B (1), A (2),
  // B, A, A, B, A, B in turn; the receiver answers on the other wire.
  const std::vector<uint8_t> kSenderPulls = {1, 2, 1, 2, 2, 1, 2, 1};
  const std::vector<uint8_t> kReceiverAnswers = {2, 1, 2, 1, 1, 2, 1, 2};

  VirtualCable to_calc({{CalcOp::kReceive, {}, 1}});
  SpyPort send_spy(to_calc);
  Link send(send_spy, to_calc.ms_counter());
  ASSERT_TRUE(send.SendByte(0x5A));
  EXPECT_EQ(kSenderPulls, send_spy.pulls);
  EXPECT_EQ(std::vector<uint8_t>{0x5A}, to_calc.received());

  VirtualCable from_calc({{CalcOp::kSend, {0x5A}}});
  SpyPort receive_spy(from_calc);
  Link receive(receive_spy, from_calc.ms_counter());
  uint8_t got = 0;
  ASSERT_EQ(WaitResult::kOk, receive.ReceiveByte(&got));
  EXPECT_EQ(0x5A, got);
  EXPECT_EQ(kReceiverAnswers, receive_spy.pulls);
}

TEST(Link, BothWiresLowReadsAsZeroBit) {
  // Bit 0 starts with both wires low, the others with wire A alone; each
  // bit's answer is followed by both wires released.
  std::vector<uint8_t> readings = {0x00, 0x30};
  for (int bit = 1; bit < 8; ++bit) readings.insert(readings.end(), {0x10, 0x30});
  std::atomic<uint16_t> ms{0};
  ScriptedPort port(readings, ms);
  Link link(port, ms);
  uint8_t got = 0;
  ASSERT_EQ(WaitResult::kOk, link.ReceiveByte(&got));
  EXPECT_EQ(0xFE, got);
  // The 0 bit was answered on wire A, the 1 bits on wire B.
  EXPECT_EQ(2, port.writes[0]);
  EXPECT_EQ(1, port.writes[2]);
}

TEST(Link, WaitLinesTakesAMatchOnTheLastTick) {
  struct Case {
    const char* name;
    std::size_t unmatched_reads;  // reads before the wire answers
    bool result;
  };
  const Case kCases[] = {
      {"answer at once", 0, true},
      // The 1000th read is the one that brings the counter to the limit.
      {"answer on the tick the limit is reached", 999, true},
      {"answer one read too late", 1000, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> readings(c.unmatched_reads, 0x30);
    readings.push_back(0x20);  // wire B low
    std::atomic<uint16_t> ms{0};
    ScriptedPort port(readings, ms);
    Link link(port, ms);
    EXPECT_EQ(c.result, link.WaitLines(lpt::kWireB, 0));
    EXPECT_EQ(std::min<std::size_t>(c.unmatched_reads + 1, kTimeoutTicks), port.reads());
  }
}

TEST(Link, EveryWaitEndsWithinTheTimeLimitAndReleasesTheWires) {
  struct Case {
    const char* name;
    std::vector<CalcOp> script;
    CableFaults faults;
    bool send;  // else receive
  };
  CableFaults stops_after_3_bits;
  stops_after_3_bits.stop_after_bits = 3;
  const Case kCases[] = {
      {"send, no calculator", {}, {}, true},
      {"send, calculator stops in the byte", {{CalcOp::kReceive, {}, 1}}, stops_after_3_bits, true},
      {"receive, no calculator", {}, {}, false},
      {"receive, calculator stops in the byte", {{CalcOp::kSend, {0xFF}}}, stops_after_3_bits, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VirtualCable cable(c.script, c.faults);
    Link link(cable, cable.ms_counter());
    if (c.send) {
      EXPECT_FALSE(link.SendByte(0xFF));
    } else {
      uint8_t got;
      EXPECT_EQ(WaitResult::kTimeout, link.ReceiveByte(&got));
    }
    EXPECT_EQ(kReleaseBoth, cable.pc_lines());
    // Three bits of handshakes, then one wait that runs out: never more
    // than the limit plus the reads of the completed bits.
    EXPECT_GE(cable.ms_counter().load(), kTimeoutTicks);
    EXPECT_LT(cable.reads(), 1100);
  }
}

TEST(Link, FirstByteWaitsUntilCancelled) {
  VirtualCable cable;
  Link link(cable, cable.ms_counter());
  int checks = 0;
  uint8_t got;
  EXPECT_EQ(WaitResult::kCancelled, link.ReceiveFirstByte(&got, [&] { return ++checks == 100; }));
  EXPECT_EQ(100, checks);
  // Far beyond one time limit: the first byte has none.
  EXPECT_GE(cable.reads(), 100L * kCancelPollTicks);
  EXPECT_EQ(kReleaseBoth, cable.pc_lines());
}

TEST(Link, OnlyTheOpenEndedWaitPauses) {
  // 50 idle reads, then the byte FFh: wire A low, released, eight times.
  std::vector<uint8_t> readings(50, 0x30);
  for (int bit = 0; bit < 8; ++bit) readings.insert(readings.end(), {0x10, 0x30});
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first byte" : "later byte");
    std::atomic<uint16_t> ms{0};
    ScriptedPort port(readings, ms);
    Link link(port, ms);
    uint8_t got = 0;
    WaitResult r = first ? link.ReceiveFirstByte(&got, [] { return false; }) : link.ReceiveByte(&got);
    ASSERT_EQ(WaitResult::kOk, r);
    EXPECT_EQ(0xFF, got);
    EXPECT_EQ(first ? 50 : 0, port.pauses);
  }
}

TEST(Link, FirstByteCanComeLate) {
  CableFaults late;
  late.start_after_reads = 5000;
  VirtualCable cable({{CalcOp::kSend, {0xA7}}}, late);
  Link link(cable, cable.ms_counter());
  uint8_t got = 0;
  EXPECT_EQ(WaitResult::kOk, link.ReceiveFirstByte(&got, [] { return false; }));
  EXPECT_EQ(0xA7, got);
}

// A send that fails must not leave the PC's wire pulled: the next receive
// would take it for the first bit, and every later byte would be shifted.
TEST(Link, FailedSendDoesNotShiftTheNextByte) {
  CableFaults late;
  late.start_after_reads = 1500;  // deaf while the PC sends, then it sends
  VirtualCable cable({{CalcOp::kSend, {0x5A, 0x01}}}, late);
  Link link(cable, cable.ms_counter());
  EXPECT_FALSE(link.SendByte(0x00));
  EXPECT_EQ(kReleaseBoth, cable.pc_lines());
  uint8_t first = 0, second = 0;
  ASSERT_EQ(WaitResult::kOk, link.ReceiveFirstByte(&first, [] { return false; }));
  ASSERT_EQ(WaitResult::kOk, link.ReceiveByte(&second));
  EXPECT_EQ(0x5A, first);
  EXPECT_EQ(0x01, second);
}

// The calculator looks at the wires much more slowly than the PC. When the
// PC turns from receiving to sending, its first pull must not hide the
// release of its last answer: a received 1 bit is answered on wire B and a
// sent 0 bit pulls wire B, a received 0 bit and a sent 1 bit share wire A.
TEST(Link, TurnsTheLineRoundForASlowCalculator) {
  const struct { uint8_t received, sent; } kPairs[] = {{0x80, 0x00}, {0x00, 0x01}, {0xFF, 0xFE}, {0x7F, 0xFF}};
  for (int delay : {0, 1, 2, 5, 40, 400}) {
    for (const auto& p : kPairs) {
      SCOPED_TRACE(testing::Message() << "delay " << delay << ", received " << int(p.received) << ", sent "
                                      << int(p.sent));
      CableFaults slow;
      slow.answer_delay = delay;
      VirtualCable cable({{CalcOp::kSend, {p.received}}, {CalcOp::kReceive, {}, 1}, {CalcOp::kSend, {0x5A}}}, slow);
      Link link(cable, cable.ms_counter());
      uint8_t got = 0;
      ASSERT_EQ(WaitResult::kOk, link.ReceiveByte(&got));
      EXPECT_EQ(p.received, got);
      ASSERT_TRUE(link.SendByte(p.sent));
      EXPECT_EQ(std::vector<uint8_t>{p.sent}, cable.received());
      // And back: the calculator sends again once the PC has let go.
      ASSERT_EQ(WaitResult::kOk, link.ReceiveByte(&got));
      EXPECT_EQ(0x5A, got);
    }
  }
}

TEST(CalculatorLink, PortMenuAndOpenErrors) {
  setenv("VEXEL_PARPORT_378", "/nonexistent/first", 1);
  setenv("VEXEL_PARPORT_3BC", "/nonexistent/second", 1);
  timer::MsTimer timer;
  CalculatorLink cable(timer);
  EXPECT_EQ(lpt::kPort378, cable.port_base());
  std::string error;
  // Without the timer no wait could end.
  EXPECT_FALSE(cable.Open(&error));
  EXPECT_NE(std::string::npos, error.find("timer")) << error;

  ASSERT_TRUE(timer.Start());
  EXPECT_FALSE(cable.Open(&error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/first")) << error;
  cable.SelectPort(lpt::kPort3BC);
  cable.SelectPort(0x278);  // not offered: the port stays
  EXPECT_EQ(lpt::kPort3BC, cable.port_base());
  EXPECT_FALSE(cable.Open(&error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/second")) << error;
  EXPECT_FALSE(cable.is_open());
  unsetenv("VEXEL_PARPORT_378");
  unsetenv("VEXEL_PARPORT_3BC");
}

}  // namespace
}  // namespace calclink
