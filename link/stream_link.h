// The byte layer on a cable that carries whole bytes (a socket, the USB and
// serial cables): every byte's wait has the same limits as on the two-wire
// cable, and the first byte of a reception waits until it comes or the user
// cancels.
#ifndef VEXEL_LINK_STREAM_LINK_H
#define VEXEL_LINK_STREAM_LINK_H

#include <string>

#include "link/link.h"
#include "platform/byte_cable.h"

namespace calclink {

class StreamLink : public ByteLink {
 public:
  // `cable` must outlive this object.
  explicit StreamLink(bytecable::ByteCable& cable) : cable_(cable) {}

  bool SendByte(uint8_t byte) override { return SendBytes(&byte, 1); }
  bool SendBytes(const uint8_t* bytes, std::size_t count) override;
  WaitResult ReceiveByte(uint8_t* byte) override { return ReceiveByteWithin(byte, kTimeoutTicks); }
  WaitResult ReceiveByteWithin(uint8_t* byte, uint16_t limit_ms) override;
  WaitResult ReceiveFirstByte(uint8_t* byte, const CancelCheck& cancel) override;

  std::string failure() const override { return failure_; }

 private:
  bytecable::ByteCable& cable_;
  std::string failure_;
};

}  // namespace calclink

#endif
