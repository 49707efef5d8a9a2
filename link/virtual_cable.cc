/*
 * Builds calculator packets and scripts, and plays such a script against a PC that reads and
 * writes the two wires. SendScript and ReceiveScript turn variables into byte operations, while
 * ExpectedPcBytes and ExpectedSendBytes give the PC's side of the same exchanges, so a script and
 * its counterpart must change together. Once a VirtualCable holds a script, each PutLines or
 * GetLines call runs Step once. Step moves the bit handshake by at most one phase, BitDone gathers
 * eight bits into a byte, and NextByte goes on to the next byte or drops the finished operation.
 */
#include "link/virtual_cable.h"

#include "link/transfer.h"

namespace calclink {

using lpt::kWireA;
using lpt::kWireB;

CalcVariable TextVariable(const std::string& name, const std::vector<std::string>& lines) {
  std::vector<uint8_t> body = {0x00, 0x01};  // cursor position
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) body.push_back(13);
    body.push_back(' ');  // line type: plain text
    body.insert(body.end(), lines[i].begin(), lines[i].end());
  }
  body.push_back(0);
  body.push_back(0xE0);  // type tag
  // The size word is big-endian and leaves out its own two bytes: one line "AB" gives the body 00
  // 01 20 41 42 00 E0, so the word is 00 07 and the variable takes 9 bytes.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size() & 0xFF)};
  bytes.insert(bytes.end(), body.begin(), body.end());
  return {name, kTextType, bytes};
}

std::vector<uint8_t> CalcPacket(uint8_t command, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p = {kCalcMachineId, command, static_cast<uint8_t>(data.size() & 0xFF),
                            static_cast<uint8_t>(data.size() >> 8)};
  if (data.empty()) return p;
  uint16_t sum = 0;
  // The checksum covers the data alone and wraps at 16 bits. It goes out low byte first: data FF
  // 02 sums to 0x0101 and ends in 01 01.
  for (uint8_t b : data) sum = static_cast<uint16_t>(sum + b);
  p.insert(p.end(), data.begin(), data.end());
  p.push_back(static_cast<uint8_t>(sum & 0xFF));
  p.push_back(static_cast<uint8_t>(sum >> 8));
  return p;
}

std::vector<uint8_t> VarHeaderData(const CalcVariable& v) {
  uint32_t size = static_cast<uint32_t>(v.bytes.size());
  // Unlike the size word inside a text variable, this size is little-endian, and it counts that
  // word too.
  std::vector<uint8_t> d = {static_cast<uint8_t>(size),
                            static_cast<uint8_t>(size >> 8),
                            static_cast<uint8_t>(size >> 16),
                            static_cast<uint8_t>(size >> 24),
                            v.type,
                            static_cast<uint8_t>(v.name.size())};
  d.insert(d.end(), v.name.begin(), v.name.end());
  return d;
}

std::vector<CalcOp> SendScript(const std::vector<CalcVariable>& vars) {
  std::vector<CalcOp> script;
  for (const CalcVariable& v : vars) {
    script.push_back({CalcOp::kSend, CalcPacket(kCmdVarHeader, VarHeaderData(v))});
    script.push_back({CalcOp::kReceive, {}, 8});  // acknowledge, ready
    std::vector<uint8_t> data(4, 0);
    data.insert(data.end(), v.bytes.begin(), v.bytes.end());
    // The acknowledge of the PC's ready packet and the data packet form one send, since the
    // calculator expects nothing from the PC between them.
    std::vector<uint8_t> out = CalcPacket(kCmdAcknowledge, {});
    std::vector<uint8_t> packet = CalcPacket(kCmdData, data);
    out.insert(out.end(), packet.begin(), packet.end());
    script.push_back({CalcOp::kSend, out});
    script.push_back({CalcOp::kReceive, {}, 4});  // acknowledge
  }
  script.push_back({CalcOp::kSend, CalcPacket(kCmdEndOfTransmission, {})});
  script.push_back({CalcOp::kReceive, {}, 4});
  return script;
}

std::vector<uint8_t> ExpectedPcBytes(std::size_t variables) {
  const std::vector<uint8_t> ack = {0x09, 0x56, 0, 0}, ready = {0x09, 0x09, 0, 0};
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < variables; ++i) {
    // These 12 bytes match the receives of 8 and 4 in SendScript. With the final acknowledge, two
    // variables give 2 * 12 + 4 = 28 bytes.
    for (const auto* p : {&ack, &ready, &ack}) bytes.insert(bytes.end(), p->begin(), p->end());
  }
  bytes.insert(bytes.end(), ack.begin(), ack.end());
  return bytes;
}

namespace {

std::vector<uint8_t> PcPacketOf(uint8_t command, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p = CalcPacket(command, data);
  // Changing the machine id afterwards leaves the packet valid, because the checksum does not
  // cover the header.
  p[0] = kPcMachineId;
  return p;
}

std::vector<uint8_t> DataOf(const CalcVariable& v) {
  std::vector<uint8_t> data(4, 0);
  data.insert(data.end(), v.bytes.begin(), v.bytes.end());
  return data;
}

}  // namespace

std::vector<CalcOp> ReceiveScript(const std::vector<CalcVariable>& vars, const std::vector<bool>& refuse,
                                  bool short_acks) {
  std::vector<uint8_t> ack = CalcPacket(kCmdAcknowledge, {});
  if (short_acks) ack.resize(2);
  auto then = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<CalcOp> script = {{CalcOp::kReceive, {}, 4}, {CalcOp::kSend, ack}};
  for (std::size_t i = 0; i < vars.size(); ++i) {
    // The refuse list may be shorter than vars; variables past its end are accepted.
    const bool refused = i < refuse.size() && refuse[i];
    // Header, data and checksum: a name of 3 characters makes 4 + 9 + 2 = 15. The count must be
    // exact, as one too many leaves the calculator waiting and one too few makes it answer inside
    // the packet.
    script.push_back({CalcOp::kReceive, {}, 4 + VarHeaderData(vars[i]).size() + 2});
    script.push_back({CalcOp::kSend, then(ack, refused ? CalcPacket(kCmdSkip, {0x01}) : CalcPacket(kCmdContinue, {}))});
    // The PC acknowledges a skip as well as a continue, so this receive comes before the refused
    // case leaves the loop.
    script.push_back({CalcOp::kReceive, {}, 4});
    if (refused) continue;
    script.push_back({CalcOp::kReceive, {}, 4 + DataOf(vars[i]).size() + 2});
    script.push_back({CalcOp::kSend, ack});
  }
  script.push_back({CalcOp::kReceive, {}, 4});
  script.push_back({CalcOp::kSend, ack});
  return script;
}

std::vector<uint8_t> ExpectedSendBytes(const std::vector<CalcVariable>& vars, const std::vector<bool>& refuse) {
  std::vector<uint8_t> bytes = PcPacketOf(kCmdReady, {});
  auto add = [&bytes](const std::vector<uint8_t>& p) { bytes.insert(bytes.end(), p.begin(), p.end()); };
  for (std::size_t i = 0; i < vars.size(); ++i) {
    add(PcPacketOf(kCmdVarHeader, VarHeaderData(vars[i])));
    add(PcPacketOf(kCmdAcknowledge, {}));
    if (i < refuse.size() && refuse[i]) continue;
    add(PcPacketOf(kCmdData, DataOf(vars[i])));
  }
  add(PcPacketOf(kCmdEndOfTransmission, {}));
  return bytes;
}

// Setting the lowest bit keeps the xorshift state from being zero, a value it could never leave.
// Seeds 2 and 3 therefore give the same sequence.
VirtualCable::VirtualCable(std::vector<CalcOp> script, CableFaults faults)
    : ops_(script.begin(), script.end()), faults_(faults), slow_state_(faults.slow_seed | 1) {}

int VirtualCable::NextDelay() {
  if (faults_.slow_one_in <= 0) return faults_.answer_delay;
  // xorshift32: the same irregular pattern on every run.
  slow_state_ ^= slow_state_ << 13;
  slow_state_ ^= slow_state_ >> 17;
  slow_state_ ^= slow_state_ << 5;
  return slow_state_ % static_cast<uint32_t>(faults_.slow_one_in) == 0 ? faults_.slow_delay : faults_.answer_delay;
}

bool VirtualCable::WireLow(uint8_t wire) const {
  uint8_t pc_bit = wire == kWireA ? 1 : 2;
  // The two masks have opposite senses: a cleared bit in pc_lines_ pulls a wire, while a set bit
  // in calc_pulls_ does.
  if ((pc_lines_ & pc_bit) == 0 || (calc_pulls_ & wire) != 0) return true;
  if (faults_.stuck_after_bits >= 0 && bits_ >= faults_.stuck_after_bits && wire == faults_.stuck_wire) return true;
  // Reads count from 1, so noise_at_read 10 with noise_reads 3 covers reads 10, 11 and 12. Step
  // uses this function too, so the calculator sees the same noise as the PC.
  return faults_.noise_at_read >= 0 && wire == faults_.noise_wire && reads_ >= faults_.noise_at_read &&
         reads_ < faults_.noise_at_read + faults_.noise_reads;
}

void VirtualCable::PutLines(uint8_t value) {
  pc_lines_ = value;
  Step();
}

uint8_t VirtualCable::GetLines() {
  ++reads_;
  // The calculator moves before the status is put together, so this read already shows its change.
  // The idle flag is set after the move, so the calculator can act on it at the next access at the
  // earliest.
  Step();
  // The other status bits carry whatever the port shows; the link must mask
  // them off.
  uint8_t status = 0xC7;
  if (!WireLow(kWireA)) status |= kWireA;
  if (!WireLow(kWireB)) status |= kWireB;
  if ((status & lpt::kBothWires) == lpt::kBothWires) pc_saw_idle_ = true;
  ms_counter_.fetch_add(ticks_per_read_);
  return status;
}

void VirtualCable::NextByte() {
  bit_ = 0;
  value_ = 0;
  ++byte_index_;
  const CalcOp& op = ops_.front();
  std::size_t length = op.kind == CalcOp::kSend ? op.bytes.size() : op.count;
  if (byte_index_ < length) {
    phase_ = op.kind == CalcOp::kSend ? Phase::kSendReady : Phase::kRecvWaitBit;
    return;
  }
  ops_.pop_front();
  phase_ = Phase::kIdle;
}

void VirtualCable::BitDone() {
  ++bits_;
  pc_saw_idle_ = false;
  // The calculator has released its own wire by now in both directions, so once frozen it pulls
  // neither. The code below still runs, so a freeze on the eighth bit of a received byte still
  // delivers that byte.
  if (bits_ == faults_.stop_after_bits) frozen_ = true;
  if (++bit_ < 8) {
    // The phase still tells the direction of the bit that just ended, so Step must not change it
    // before calling BitDone.
    phase_ = phase_ == Phase::kRecvWaitDone ? Phase::kRecvWaitBit : Phase::kSendReady;
    return;
  }
  if (ops_.front().kind == CalcOp::kReceive) received_.push_back(value_);
  NextByte();
}

void VirtualCable::Step() {
  // Even with start_after_reads at 0 the calculator waits for the first read, since writes before
  // it find reads_ at 0.
  if (frozen_ || reads_ <= faults_.start_after_reads) return;
  // With a delay of 2, the next two accesses only count down and the third is acted on.
  if (delay_left_ > 0) {
    --delay_left_;
    return;
  }
  if (phase_ == Phase::kIdle) {
    // Empty operations are dropped first; otherwise the send phase would index a byte that does
    // not exist.
    while (!ops_.empty()) {
      const CalcOp& op = ops_.front();
      std::size_t length = op.kind == CalcOp::kSend ? op.bytes.size() : op.count;
      if (length > 0) break;
      ops_.pop_front();
    }
    if (ops_.empty()) return;
    byte_index_ = 0;
    bit_ = 0;
    value_ = 0;
    pc_saw_idle_ = false;
    phase_ = ops_.front().kind == CalcOp::kSend ? Phase::kSendReady : Phase::kRecvWaitBit;
  }
  bool a_low = WireLow(kWireA), b_low = WireLow(kWireB);
  bool changed = true;
  switch (phase_) {
    case Phase::kSendReady: {
      if (a_low || b_low || !pc_saw_idle_) {
        changed = false;
        break;
      }
      pc_saw_idle_ = false;
      // Bits go lowest first: 0x05 pulls A, B, A and then B five times.
      bool one = (ops_.front().bytes[byte_index_] >> bit_) & 1;
      own_wire_ = one ? kWireA : kWireB;
      other_wire_ = one ? kWireB : kWireA;
      calc_pulls_ |= own_wire_;
      phase_ = Phase::kSendWaitAck;
      break;
    }
    case Phase::kSendWaitAck:
      if (!WireLow(other_wire_)) {
        changed = false;
        break;
      }
      calc_pulls_ &= static_cast<uint8_t>(~own_wire_);
      phase_ = Phase::kSendWaitDone;
      break;
    case Phase::kSendWaitDone:
      if (WireLow(other_wire_)) {
        changed = false;
        break;
      }
      BitDone();
      break;
    case Phase::kRecvWaitBit:
      // With neither wire low there is no bit yet, and with both low its value cannot be told, so
      // the calculator keeps waiting.
      if (a_low == b_low) {
        changed = false;
        break;
      }
      // The PC pulls wire A for a 1 bit; the answer goes on the other wire.
      other_wire_ = a_low ? kWireA : kWireB;
      own_wire_ = a_low ? kWireB : kWireA;
      if (a_low) value_ |= static_cast<uint8_t>(1u << bit_);
      calc_pulls_ |= own_wire_;
      phase_ = Phase::kRecvWaitDone;
      break;
    case Phase::kRecvWaitDone:
      if (WireLow(other_wire_)) {
        changed = false;
        break;
      }
      calc_pulls_ &= static_cast<uint8_t>(~own_wire_);
      BitDone();
      break;
    case Phase::kIdle:
      changed = false;
      break;
  }
  // Only a step that moved the handshake draws a delay; waiting neither starts one nor advances
  // the slow sequence.
  if (changed) delay_left_ = NextDelay();
}

}  // namespace calclink
