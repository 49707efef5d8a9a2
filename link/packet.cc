/*
 * Turns the byte stream of a ByteLink into packets and back. Reading climbs from Byte through
 * ReadHeader to ExpectHeader, while data bytes add to a running sum that ReadChecksum compares
 * with the two bytes after them; StartData must come before a packet's first data byte. Sending
 * hands the link a whole packet at once. Failures pass through Fail, so a false result leaves its
 * message in error().
 */
#include "link/packet.h"

#include <algorithm>
#include <cstdio>

#include "link/transfer.h"

namespace calclink {

std::string HexByte(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", b);
  return text;
}

std::string CommandName(uint8_t command) {
  switch (command) {
    case kCmdVarHeader:
      return "a variable header (06h)";
    case kCmdContinue:
      return "a clear to send (09h)";
    case kCmdData:
      return "a data packet (15h)";
    case kCmdSkip:
      return "a refusal (36h)";
    case kCmdAcknowledge:
      return "an acknowledge (56h)";
    case kCmdChecksumError:
      return "a checksum error (5Ah)";
    case kCmdReady:
      return "a ready check (68h)";
    case kCmdEndOfTransmission:
      return "the end of transmission (92h)";
  }
  return "command " + HexByte(command);
}

// The sum wraps modulo 65536, since its field on the wire has 16 bits; DataByte must wrap the same
// way for the two to agree.
uint16_t Checksum(const uint8_t* bytes, std::size_t count) {
  uint16_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
  return sum;
}

std::vector<uint8_t> PcPacket(uint8_t command, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p;
  // Four header bytes and two checksum bytes surround the data, numbers least significant byte
  // first. Data 01h 02h gives 09h, the command, 02h 00h, 01h 02h, 03h 00h.
  p.reserve(data.size() + 6);
  for (uint8_t b :
       {kPcMachineId, command, static_cast<uint8_t>(data.size() & 0xFF), static_cast<uint8_t>(data.size() >> 8)})
    p.push_back(b);
  if (data.empty()) return p;
  const uint16_t sum = Checksum(data.data(), data.size());
  for (uint8_t b : data) p.push_back(b);
  p.push_back(static_cast<uint8_t>(sum & 0xFF));
  p.push_back(static_cast<uint8_t>(sum >> 8));
  return p;
}

bool PacketIo::Fail(std::string message) {
  // A later failure must not hide the cause, so callers may fail again on their way out.
  if (error_.empty()) error_ = std::move(message);
  link_.ReleaseLines();
  return false;
}

bool PacketIo::Byte(uint8_t* b) {
  // A byte that ReadHeader took too early comes out before the link is asked. It leaves
  // open_ended_ set, for the next real wait on the link.
  if (have_pending_) {
    have_pending_ = false;
    *b = pending_;
    return true;
  }
  WaitResult r = open_ended_ ? link_.ReceiveFirstByte(b, cancel_) : link_.ReceiveByte(b);
  // The open-ended wait covers a single byte; the rest of the packet is under the time limit
  // again.
  open_ended_ = false;
  if (r == WaitResult::kOk) return true;
  if (r == WaitResult::kCancelled) return Fail("Cancelled");
  if (const std::string why = link_.failure(); !why.empty()) return Fail(why);
  return Fail("Time-out: the calculator stopped sending");
}

bool PacketIo::DataByte(uint8_t* b) {
  if (!Byte(b)) return false;
  sum_ = static_cast<uint16_t>(sum_ + *b);
  return true;
}

bool PacketIo::ReadChecksum(bool* right, uint16_t* received) {
  uint8_t lo, hi;
  if (!Byte(&lo) || !Byte(&hi)) return false;
  // Wire bytes 34h 12h are kept as 3412h for the caller but compared with the sum as 1234h.
  if (received != nullptr) *received = static_cast<uint16_t>(lo << 8 | hi);
  *right = static_cast<uint16_t>(lo | hi << 8) == sum_;
  return true;
}

bool PacketIo::SendPacket(const std::vector<uint8_t>& packet) {
  if (link_.SendBytes(packet.data(), packet.size())) return true;
  if (const std::string why = link_.failure(); !why.empty()) return Fail(why);
  return Fail("Time-out: the calculator does not answer");
}

bool PacketIo::SendHeader(uint8_t command, uint16_t length) {
  return SendPacket({kPcMachineId, command, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)});
}

bool PacketIo::ReadHeader(PacketHeader* h) {
  uint8_t lo, hi;
  if (!Byte(&h->machine_id) || !Byte(&h->command)) return false;
  if (h->machine_id != kCalcMachineId)
    return Fail("Damaged transfer: machine id " + HexByte(h->machine_id) + " is not the calculator's (" +
                HexByte(kCalcMachineId) + ")");
  if (h->command == kCmdAcknowledge && !have_pending_) {
    // Some calculators end an acknowledge after its command: nothing more
    // comes, or the next packet starts at once.
    WaitResult r = link_.ReceiveByteWithin(&lo, kShortAckWait);
    // Silence means a short acknowledge only while the link reports no failure of its own.
    if (r == WaitResult::kTimeout && link_.failure().empty()) {
      h->length = 0;
      return true;
    }
    if (r != WaitResult::kOk) return Fail(link_.failure().empty() ? "Cancelled" : link_.failure());
    // A whole acknowledge has length 0, so 89h cannot be its low length byte and must open the
    // next packet. It is put back for Byte, or that packet would lose its machine id.
    if (lo == kCalcMachineId) {
      pending_ = lo;
      have_pending_ = true;
      h->length = 0;
      return true;
    }
  } else if (!Byte(&lo)) {
    return false;
  }
  if (!Byte(&hi)) return false;
  h->length = static_cast<uint16_t>(lo | hi << 8);
  return true;
}

bool PacketIo::ExpectHeader(PacketHeader* h, std::initializer_list<uint8_t> commands, const char* what) {
  if (!ReadHeader(h)) return false;
  if (std::find(commands.begin(), commands.end(), h->command) == commands.end())
    return Fail("Damaged transfer: " + std::string(what) + " was expected, the calculator sent " +
                CommandName(h->command));
  const bool empty_kind = h->command == kCmdAcknowledge || h->command == kCmdEndOfTransmission ||
                          h->command == kCmdContinue || h->command == kCmdChecksumError;
  if (empty_kind && h->length != 0)
    return Fail("Damaged transfer: " + CommandName(h->command) + " with a length of " + std::to_string(h->length));
  return true;
}

bool PacketIo::SkipData(uint16_t length, std::vector<uint8_t>* data) {
  // A packet without data has no checksum either; reading one would swallow the next packet's
  // first two bytes.
  if (length == 0) return true;
  StartData();
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t b;
    if (!DataByte(&b)) return false;
    if (data != nullptr) data->push_back(b);
  }
  bool right = false;
  // A wrong sum is no failure here: the result only tells whether the bytes came.
  return ReadChecksum(&right);
}

}  // namespace calclink
