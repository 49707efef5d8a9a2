// Bytes over the two-wire calculator cable.
//
// Every bit is a full handshake. The sender pulls one wire low (wire A for
// a 1 bit, wire B for a 0 bit), the receiver answers by pulling the other
// wire, the sender releases its wire, the receiver releases its own. Bits
// travel from bit 0 to bit 7. Each wait gives up after kTimeoutTicks
// milliseconds; a failed wait releases both of the PC's wires, so a failed
// byte never leaves a wire pulled that the next byte would read as a bit.
//
// The calculator looks at the wires far more slowly than the PC, and not
// always at the same pace, so the PC never moves on before it has seen the
// calculator's answer: a bit starts only once both wires read released.
// One step has no answer: the release of the PC's last answer when it has
// received a byte. The calculator, as sender, waits for it before its next
// bit; when the PC sends next instead, pulling a wire at once could hide
// that release and leave the calculator waiting for ever. So before the
// first bit it sends after receiving, the PC holds both wires released for
// kTurnaroundTicks, or twice the longest the calculator has taken to answer
// within a byte so far if that is longer (at most kTimeoutTicks).
//
// `Link` runs on any `lpt::LinePort` and a millisecond counter that some
// other party advances: the timer thread for a real cable, the virtual cable
// in tests. `CalculatorLink` is the environment's side: the timer feeding the
// counter, the port menu's choice, and opening and closing the port.
#ifndef VEXEL_LINK_LINK_H
#define VEXEL_LINK_LINK_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/lpt.h"
#include "platform/timer.h"

namespace calclink {

// Time limit of every wire wait, in 1 ms ticks.
constexpr uint16_t kTimeoutTicks = 1000;
// How often a wait without a time limit asks whether the user cancelled.
constexpr uint16_t kCancelPollTicks = 20;
// The least time both wires stay released when the PC turns from receiving
// to sending: at least 2 ms, many times what the calculator takes to look.
constexpr uint16_t kTurnaroundTicks = 3;

// True when the user asked to stop (Esc). Called from the link's wait loops,
// so it must return at once.
using CancelCheck = std::function<bool()>;

enum class WaitResult { kOk, kTimeout, kCancelled };

// Bytes to and from the calculator, whatever carries them: the two-wire
// handshake of `Link`, or a cable that moves whole bytes (`StreamLink`).
// The packet layer runs on this alone.
class ByteLink {
 public:
  virtual ~ByteLink() = default;
  // Sends one byte; false when the calculator did not take it in time.
  virtual bool SendByte(uint8_t byte) = 0;
  // Sends a packet's bytes; false at the first that failed.
  virtual bool SendBytes(const uint8_t* bytes, std::size_t count);
  // Receives one byte; the wait is limited to kTimeoutTicks.
  virtual WaitResult ReceiveByte(uint8_t* byte) = 0;
  // Receives one byte that may never come: the wait for it to start ends
  // after `limit_ms`, with nothing lost.
  virtual WaitResult ReceiveByteWithin(uint8_t* byte, uint16_t limit_ms) = 0;
  // Receives one byte whose first bit may take any time to come: the wait
  // ends only when it starts or `cancel` returns true.
  virtual WaitResult ReceiveFirstByte(uint8_t* byte, const CancelCheck& cancel) = 0;
  // Leaves the line idle after a failure.
  virtual void ReleaseLines() {}
  // Called at the start of an exchange.
  virtual void ForgetPace() {}
  // Why the cable broke, when it did, for the user; empty when bytes
  // merely did not come.
  virtual std::string failure() const { return {}; }
};

class Link : public ByteLink {
 public:
  // `ms_counter` must grow by one per millisecond while the link is used.
  Link(lpt::LinePort& port, std::atomic<uint16_t>& ms_counter);

  void PutLines(uint8_t value) { port_.PutLines(value); }
  uint8_t GetLines() { return port_.GetLines(); }
  void ReleaseLines() override { port_.PutLines(lpt::kReleaseBoth); }

  // Waits until (status & mask) == value. True when the last read matched,
  // also on the very tick the limit is reached; false after kTimeoutTicks.
  bool WaitLines(uint8_t mask, uint8_t value);

  // Sends one byte; false when a handshake failed (both wires released).
  // Right after a received byte it first holds the wires released (see
  // above).
  bool SendByte(uint8_t byte) override;

  // Receives one byte; every wait is limited to kTimeoutTicks.
  WaitResult ReceiveByte(uint8_t* byte) override;
  // The same with `limit_ms` for the first bit to start.
  WaitResult ReceiveByteWithin(uint8_t* byte, uint16_t limit_ms) override;

  // Forgets how slowly the calculator has answered, at the start of an
  // exchange: one slow moment in an earlier one should not slow every
  // turnaround after it.
  void ForgetPace() override { slowest_answer_ = 0; }

  // Receives one byte whose first bit may take any time to come: the wait
  // for it ends only when a bit starts or `cancel` returns true. The rest of
  // the byte has the usual time limits.
  WaitResult ReceiveFirstByte(uint8_t* byte, const CancelCheck& cancel) override;

 private:
  // `first_limit` bounds the wait for bit 0 when there is no `cancel`.
  WaitResult ReceiveBits(uint8_t* byte, uint16_t first_limit, const CancelCheck* cancel);
  // Waits until a wire goes low; the reading, or 0 on failure.
  WaitResult WaitBitStart(uint8_t* reading, uint16_t limit, const CancelCheck* cancel);
  WaitResult Fail(WaitResult result);
  // Waits as WaitLines does; a match counts as an answer of the calculator
  // for the turnaround's length.
  bool WaitAnswer(uint8_t mask, uint8_t value);
  void NoteAnswer(uint16_t ticks);
  // Holds both wires released long enough for the calculator to see the
  // end of the PC's last answer.
  void Turnaround();

  lpt::LinePort& port_;
  std::atomic<uint16_t>& ms_counter_;
  // The last byte was received, so the next send must turn the line round.
  bool received_last_ = false;
  // The last receive saw its first bit start.
  bool byte_started_ = false;
  // The longest answer within a byte so far, in ticks.
  uint16_t slowest_answer_ = 0;
};

// The environment's link: created when the environment starts, it registers
// the millisecond counter with the timer and selects port 378h.
//
//   calclink::CalculatorLink cable(timer);
//   cable.SelectPort(lpt::kPort3BC);          // port menu
//   std::string error;
//   if (!cable.Open(&error)) { show error; }   // the environment goes on
//   else { ReceiveGroup(cable.link(), ...); cable.Close(); }
class CalculatorLink {
 public:
  // `timer` must outlive this object and be started before Open.
  explicit CalculatorLink(timer::MsTimer& timer);
  ~CalculatorLink();

  // 378h or 3BCh; any other address keeps the current port.
  void SelectPort(uint16_t base);
  uint16_t port_base() const { return base_; }
  // The device the selected port maps to, or the one named by SelectDevice.
  std::string device() const { return device_.empty() ? lpt::DevicePath(base_) : device_; }
  // A ppdev device by name (/dev/parport2), in place of the port menu's.
  void SelectDevice(const std::string& device) {
    Close();
    device_ = device;
  }

  // Claims the selected port. False with a message for the user (no
  // device, no permission, port busy, timer not running).
  bool Open(std::string* error);
  // Releases the wires and the port; nothing when not open.
  void Close();
  bool is_open() const { return port_.is_open(); }

  // The byte layer on the open port.
  Link& link() { return link_; }

 private:
  timer::MsTimer& timer_;
  bool registered_ = false;
  uint16_t base_ = lpt::kPort378;
  std::string device_;
  // Shared with the timer thread, which holds a pointer to it.
  std::shared_ptr<std::atomic<uint16_t>> ms_counter_;
  lpt::ParallelPort port_;
  Link link_;
};

}  // namespace calclink

#endif
