// The packet layer shared by receiving and sending: headers, data with
// their checksums, and the expected answers, failing at the first fault
// with a message that says what was expected, what came and in which
// packet.
#ifndef VEXEL_LINK_PACKET_H
#define VEXEL_LINK_PACKET_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "link/link.h"

namespace calclink {

struct PacketHeader {
  uint8_t machine_id = 0;
  uint8_t command = 0;
  uint16_t length = 0;
};

// How long the first length byte of an acknowledge may take before it
// counts as one of the short acknowledges some calculators send (machine
// id and command only). A byte's usual limit, so that a slow calculator's
// length bytes are never taken for silence.
constexpr uint16_t kShortAckWait = kTimeoutTicks;
// How often a packet with a wrong checksum is asked for again.
constexpr int kMaxResends = 2;

// "06h", "5Ah".
std::string HexByte(uint8_t b);
// A command as the user reads it in a message.
std::string CommandName(uint8_t command);

// The bytes of a packet the PC sends: machine id 09h, command, length,
// and only when there is data, the data and its checksum.
std::vector<uint8_t> PcPacket(uint8_t command, const std::vector<uint8_t>& data);
uint16_t Checksum(const uint8_t* bytes, std::size_t count);

class PacketIo {
 public:
  PacketIo(ByteLink& link, const CancelCheck& cancel) : link_(link), cancel_(cancel) { link_.ForgetPace(); }

  const std::string& error() const { return error_; }
  // True when the user asked to stop (Esc, Ctrl+C); the failure is then
  // "Cancelled".
  bool Cancelled() { return cancel_ && cancel_() && !Fail("Cancelled"); }
  // Keeps the first failure's message; always false.
  bool Fail(std::string message);

  // The next byte, within the link's time limit; after WaitOpenEnded the
  // wait for the next one is the user's to end (Esc) instead.
  bool Byte(uint8_t* b);
  void WaitOpenEnded() { open_ended_ = true; }

  // The next data byte, added to the running checksum.
  bool DataByte(uint8_t* b);
  void StartData() { sum_ = 0; }
  // The two checksum bytes after a packet's data: false with the failure
  // when they did not come; `*right` tells whether they match. `received`
  // keeps them in wire order (first byte in the high half).
  bool ReadChecksum(bool* right, uint16_t* received = nullptr);

  bool SendHeader(uint8_t command, uint16_t length = 0);
  bool SendPacket(const std::vector<uint8_t>& packet);

  // A header as it comes, from the calculator: machine id 89h. An
  // acknowledge may lack its length bytes.
  bool ReadHeader(PacketHeader* h);
  // The next packet's header, which must be `what` (one of `commands`).
  // Packets without data must say so: their length is 0.
  bool ExpectHeader(PacketHeader* h, std::initializer_list<uint8_t> commands, const char* what);
  // Reads and drops a packet's data and checksum (a refusal's reason).
  bool SkipData(uint16_t length, std::vector<uint8_t>* data = nullptr);

 private:
  ByteLink& link_;
  const CancelCheck& cancel_;
  bool open_ended_ = false;
  bool have_pending_ = false;
  uint8_t pending_ = 0;
  uint16_t sum_ = 0;
  std::string error_;
};

}  // namespace calclink

#endif
