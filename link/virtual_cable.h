// A virtual link cable with a simulated calculator at its far end, for
// tests and benchmarks.
//
// The cable is the two wires as shared state: a wire is low while either
// end pulls it (or a fault holds it). It is also the millisecond clock: each
// read of the status register advances the counter by `ticks_per_read`, so a
// time-out of 1000 ticks costs 1000 reads and no waiting.
//
// The calculator runs a script of byte operations (send these bytes, receive
// so many) on its side of the bit handshake. It moves one step each time the
// PC reads or writes the wires, so a run is deterministic. By default it
// looks at every access and never misses a wire change; a real calculator
// is much slower than the PC, which the answer delays model: after each of
// its own wire changes it lets some accesses pass unseen, always or only
// some of the time, and misses whatever the PC did and undid meanwhile.
// Other faults make it stop, hold a wire, or put noise on a wire at chosen
// moments.
#ifndef VEXEL_LINK_VIRTUAL_CABLE_H
#define VEXEL_LINK_VIRTUAL_CABLE_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/transfer.h"
#include "platform/lpt.h"

namespace calclink {

struct CalcOp {
  enum Kind { kSend, kReceive } kind;
  std::vector<uint8_t> bytes;  // kSend: the bytes
  std::size_t count = 0;       // kReceive: how many
};

// A text variable as the calculator holds it: size word, cursor word, each
// line after a line-type byte, lines ended by 13, then 0 and the type tag.
CalcVariable TextVariable(const std::string& name, const std::vector<std::string>& lines);

// A packet as the calculator sends it: data and checksum only when there is
// data.
std::vector<uint8_t> CalcPacket(uint8_t command, const std::vector<uint8_t>& data);
std::vector<uint8_t> VarHeaderData(const CalcVariable& v);

// The whole exchange for sending `vars`, ending with the end of
// transmission: what the calculator sends and when it listens.
std::vector<CalcOp> SendScript(const std::vector<CalcVariable>& vars);

// The bytes the PC is expected to send during SendScript(vars).
std::vector<uint8_t> ExpectedPcBytes(std::size_t variables);

// The calculator's side of the PC sending `vars`: it answers the ready
// check, takes each variable (or refuses those whose `refuse` entry is
// set), and acknowledges the end. With `short_acks` its acknowledges lack
// their two length bytes, as some calculators send them.
std::vector<CalcOp> ReceiveScript(const std::vector<CalcVariable>& vars, const std::vector<bool>& refuse = {},
                                  bool short_acks = false);

// The bytes the PC sends for `vars` during ReceiveScript.
std::vector<uint8_t> ExpectedSendBytes(const std::vector<CalcVariable>& vars, const std::vector<bool>& refuse = {});

struct CableFaults {
  // The calculator freezes after this many bits (counted over both
  // directions) have completed; its wires stay as they are.
  long stop_after_bits = -1;
  // From this many completed bits on, `stuck_wire` reads low for good.
  long stuck_after_bits = -1;
  uint8_t stuck_wire = lpt::kWireA;
  // At this read of the status register, `noise_wire` reads low for
  // `noise_reads` reads.
  long noise_at_read = -1;
  uint8_t noise_wire = lpt::kWireA;
  int noise_reads = 1;
  // Reads before the calculator begins its script (the user has not sent
  // yet).
  long start_after_reads = 0;
  // Accesses of the PC (reads and writes) that the calculator lets pass
  // unseen after each of its wire changes.
  int answer_delay = 0;
  // A calculator slow only some of the time: after a change, with a chance
  // of one in `slow_one_in` (a fixed sequence drawn from `slow_seed`), it
  // lets `slow_delay` accesses pass instead.
  int slow_delay = 0;
  int slow_one_in = 0;
  uint32_t slow_seed = 1;
};

class VirtualCable : public lpt::LinePort {
 public:
  VirtualCable() = default;
  explicit VirtualCable(std::vector<CalcOp> script, CableFaults faults = {});

  void PutLines(uint8_t value) override;
  uint8_t GetLines() override;

  std::atomic<uint16_t>& ms_counter() { return ms_counter_; }
  void set_ticks_per_read(uint16_t ticks) { ticks_per_read_ = ticks; }

  // The data register as the PC last wrote it.
  uint8_t pc_lines() const { return pc_lines_; }
  // Bytes the calculator received, in order.
  const std::vector<uint8_t>& received() const { return received_; }
  // True when the calculator has run its whole script.
  bool finished() const { return ops_.empty() && phase_ == Phase::kIdle; }
  long reads() const { return reads_; }
  long bits() const { return bits_; }

 private:
  enum class Phase {
    kIdle,          // between operations
    kSendReady,     // waits until the PC has read both wires high, then
                    // pulls its wire
    kSendWaitAck,   // waits for the PC's answer on the other wire
    kSendWaitDone,  // waits for the PC to release its answer
    kRecvWaitBit,   // waits for the PC to pull a wire
    kRecvWaitDone,  // answered; waits for the PC to release its wire
  };

  bool WireLow(uint8_t wire) const;
  void Step();
  void BitDone();
  void NextByte();

  std::deque<CalcOp> ops_;
  CableFaults faults_;
  Phase phase_ = Phase::kIdle;
  uint8_t pc_lines_ = lpt::kReleaseBoth;
  // Wires the calculator pulls (status bit masks).
  uint8_t calc_pulls_ = 0;
  std::size_t byte_index_ = 0;
  int bit_ = 0;
  uint8_t value_ = 0;
  // The wire the calculator pulled or answers on in the current bit.
  uint8_t own_wire_ = 0;
  uint8_t other_wire_ = 0;
  bool frozen_ = false;
  // The PC has read both wires released since the calculator's last bit
  // ended. A calculator that pulled sooner could hide the release that ends
  // the PC's last handshake.
  bool pc_saw_idle_ = false;
  // The accesses to let pass after a change.
  int NextDelay();

  int delay_left_ = 0;
  uint32_t slow_state_ = 1;
  long reads_ = 0;
  long bits_ = 0;
  uint16_t ticks_per_read_ = 1;
  std::vector<uint8_t> received_;
  std::atomic<uint16_t> ms_counter_{0};
};

}  // namespace calclink

#endif
