// Cables that carry whole bytes: a local stream socket (an emulator or a
// test at the other end) and, when the kit is built with the cable library,
// the USB and serial calculator cables.
//
// Each moves bytes only; the packets, their checks and their messages are
// the link's own.
#ifndef VEXEL_PLATFORM_BYTE_CABLE_H
#define VEXEL_PLATFORM_BYTE_CABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bytecable {

enum class Io { kOk, kTimeout, kFailed };

class ByteCable {
 public:
  virtual ~ByteCable() = default;
  // Sends every byte within `timeout_ms` in all; kFailed with error() set
  // when the cable broke.
  virtual Io Send(const uint8_t* bytes, std::size_t count, int timeout_ms) = 0;
  // Waits at most `timeout_ms` for one byte.
  virtual Io Receive(uint8_t* byte, int timeout_ms) = 0;
  // What went wrong at the last kFailed, for the user.
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A connected stream socket (or one end of a socket pair); owns `fd`.
class SocketCable : public ByteCable {
 public:
  explicit SocketCable(int fd) : fd_(fd) {}
  ~SocketCable() override;
  SocketCable(const SocketCable&) = delete;
  SocketCable& operator=(const SocketCable&) = delete;
  Io Send(const uint8_t* bytes, std::size_t count, int timeout_ms) override;
  Io Receive(uint8_t* byte, int timeout_ms) override;
  // Waits at most `timeout_ms` until a byte can be read, reading none.
  Io WaitForBytes(int timeout_ms);

 private:
  int fd_;
};

// Connects to the local stream socket at `path`; null with a message for
// the user.
std::unique_ptr<ByteCable> ConnectSocket(const std::string& path, std::string* error);

// A local stream socket that a peer connects to (a test playing the
// calculator, or a bridge to an emulator). Removes its socket file at the
// end.
class SocketListener {
 public:
  SocketListener() = default;
  ~SocketListener();
  SocketListener(const SocketListener&) = delete;
  SocketListener& operator=(const SocketListener&) = delete;
  bool Listen(const std::string& path, std::string* error);
  // The next peer within `timeout_ms`, or null.
  std::unique_ptr<ByteCable> Accept(int timeout_ms);

 private:
  int fd_ = -1;
  std::string path_;
};

// A pair of connected cables, for tests: what one sends the other receives.
bool SocketPair(std::unique_ptr<ByteCable>* a, std::unique_ptr<ByteCable>* b);

// The calculator cables of the cable library.
enum class Kind { kSilverLink, kBlackLink, kGrayLink };

// True when the kit was built with the cable library.
bool HaveCableLibrary();

// Opens a cable of the library: `device` is the serial device of a
// BlackLink or GrayLink (/dev/ttyS0, /dev/ttyUSB0 ...), empty for the first
// SilverLink. Null with a message that says what to do (no device, no
// permission, busy, or a kit built without the library).
std::unique_ptr<ByteCable> OpenLibraryCable(Kind kind, const std::string& device, std::string* error);

}  // namespace bytecable

#endif
