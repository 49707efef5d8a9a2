/*
 * Passes bytes to and from a whole-byte cable and turns its results into those of the link. A
 * failed cable is reported as a time-out, with the reason kept in failure_.
 */
#include "link/stream_link.h"

namespace calclink {

using bytecable::Io;

bool StreamLink::SendBytes(const uint8_t* bytes, std::size_t count) {
  // A packet may take as long as its bytes would one by one.
  const long limit = static_cast<long>(kTimeoutTicks) * (1 + static_cast<long>(count) / 64);
  Io r = cable_.Send(bytes, count, static_cast<int>(limit > 60000 ? 60000 : limit));
  if (r == Io::kFailed) failure_ = cable_.error();
  return r == Io::kOk;
}

WaitResult StreamLink::ReceiveByteWithin(uint8_t* byte, uint16_t limit_ms) {
  Io r = cable_.Receive(byte, limit_ms);
  if (r == Io::kOk) return WaitResult::kOk;
  if (r == Io::kFailed) failure_ = cable_.error();
  return WaitResult::kTimeout;
}

WaitResult StreamLink::ReceiveFirstByte(uint8_t* byte, const CancelCheck& cancel) {
  for (;;) {
    // Waits in short turns so that `cancel` is asked between them.
    Io r = cable_.Receive(byte, kCancelPollTicks);
    if (r == Io::kOk) return WaitResult::kOk;
    if (r == Io::kFailed) {
      failure_ = cable_.error();
      return WaitResult::kTimeout;
    }
    if (cancel && cancel()) return WaitResult::kCancelled;
  }
}

}  // namespace calclink
