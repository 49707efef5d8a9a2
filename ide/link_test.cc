#include "ide/link.h"

#include <gtest/gtest.h>

#include <vector>

#include "ide/virtual_cable.h"

namespace calclink {
namespace {

using lpt::kReleaseBoth;

// A port whose status readings follow a list (the last one repeats) and
// whose every read is one tick, to pin the wait loops down read by read.
class ScriptedPort : public lpt::LinePort {
 public:
  ScriptedPort(std::vector<uint8_t> readings, std::atomic<uint16_t>& ms)
      : readings_(std::move(readings)), ms_(ms) {}
  void PutLines(uint8_t value) override { writes.push_back(value); }
  uint8_t GetLines() override {
    uint8_t r = readings_[next_ < readings_.size() ? next_ : readings_.size() - 1];
    ++next_;
    ms_.fetch_add(1);
    return r;
  }
  std::size_t reads() const { return next_; }
  std::vector<uint8_t> writes;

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

}  // namespace
}  // namespace calclink
