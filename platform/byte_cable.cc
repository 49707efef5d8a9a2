// The socket cable.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/byte_cable.h"

namespace bytecable {
namespace {

// The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
// Only differences between two values mean anything.
long NowMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Waits for `events` on `fd` until `deadline` (monotonic ms).
Io WaitFor(int fd, short events, long deadline) {
  for (;;) {
    // The time left is worked out again on each pass, so a wait interrupted by signals does not
    // grow longer.
    long left = deadline - NowMs();
    // A negative time would make poll wait without limit. Zero still polls once, so a descriptor
    // that is ready succeeds even after the deadline.
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, static_cast<int>(left));
    // A hang-up or socket error also counts as an event here, so kOk means only that the next send
    // or recv will not have to wait; that call then reports the trouble.
    if (n > 0) return Io::kOk;
    if (n == 0) return Io::kTimeout;
    if (errno != EINTR) return Io::kFailed;
  }
}

}  // namespace

SocketCable::~SocketCable() {
  if (fd_ >= 0) ::close(fd_);
}

Io SocketCable::Send(const uint8_t* bytes, std::size_t count, int timeout_ms) {
  // One deadline covers the whole buffer, however many partial sends it takes.
  const long deadline = NowMs() + timeout_ms;
  std::size_t done = 0;
  while (done < count) {
    Io w = WaitFor(fd_, POLLOUT, deadline);
    // After a time-out some bytes may already have gone out, and the caller is not told how many.
    // The error text is set only for kFailed.
    if (w != Io::kOk) {
      if (w == Io::kFailed) error_ = std::string("The cable failed: ") + std::strerror(errno);
      return w;
    }
    // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a signal that would end the process.
    // MSG_DONTWAIT keeps a full buffer from blocking past the deadline; EAGAIN leads back to the
    // timed wait.
    ssize_t n = ::send(fd_, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      error_ = errno == EPIPE || errno == ECONNRESET ? "The other end closed the cable"
                                                     : std::string("The cable failed: ") + std::strerror(errno);
      return Io::kFailed;
    }
    done += static_cast<std::size_t>(n);
  }
  return Io::kOk;
}

Io SocketCable::Receive(uint8_t* byte, int timeout_ms) {
  const long deadline = NowMs() + timeout_ms;
  for (;;) {
    Io w = WaitFor(fd_, POLLIN, deadline);
    if (w != Io::kOk) {
      if (w == Io::kFailed) error_ = std::string("The cable failed: ") + std::strerror(errno);
      return w;
    }
    ssize_t n = ::recv(fd_, byte, 1, MSG_DONTWAIT);
    if (n == 1) return Io::kOk;
    // On a stream socket, zero bytes means the peer closed its end in good order.
    if (n == 0) {
      error_ = "The other end closed the cable";
      return Io::kFailed;
    }
    if (errno == EINTR || errno == EAGAIN) continue;
    error_ = std::string("The cable failed: ") + std::strerror(errno);
    return Io::kFailed;
  }
}

// A closed peer also gives kOk, and the following Receive then fails. This call leaves error()
// unchanged even on kFailed.
Io SocketCable::WaitForBytes(int timeout_ms) { return WaitFor(fd_, POLLIN, NowMs() + timeout_ms); }

std::unique_ptr<ByteCable> ConnectSocket(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its ending zero, so a length equal to the array size is already too
  // long.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    *error = "The socket path must have 1 to " + std::to_string(sizeof address.sun_path - 1) + " characters";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("Cannot make a socket: ") + std::strerror(errno);
    return nullptr;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The close below may change errno, so it is saved first.
    const int err = errno;
    ::close(fd);
    if (err == ENOENT || err == ECONNREFUSED)
      *error = "Nothing listens on " + path + ": start the program at the other end first";
    else if (err == EACCES)
      *error = "No permission for " + path;
    else
      *error = "Cannot connect to " + path + ": " + std::strerror(err);
    return nullptr;
  }
  return std::make_unique<SocketCable>(fd);
}

SocketListener::~SocketListener() {
  // Without a successful Listen there is no socket file of this object's own, so nothing is
  // unlinked.
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
}

bool SocketListener::Listen(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    *error = "The socket path is too long";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd_, 1) != 0) {
    *error = "Cannot listen on " + path + ": " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    // Resetting the descriptor keeps the destructor from closing it a second time and makes Accept
    // return null.
    fd_ = -1;
    return false;
  }
  path_ = path;
  return true;
}

std::unique_ptr<ByteCable> SocketListener::Accept(int timeout_ms) {
  // Null stands for not listening, a time-out and a failed wait alike, with no message to tell
  // them apart.
  if (fd_ < 0 || WaitFor(fd_, POLLIN, NowMs() + timeout_ms) != Io::kOk) return nullptr;
  const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return nullptr;
  return std::make_unique<SocketCable>(peer);
}

bool SocketPair(std::unique_ptr<ByteCable>* a, std::unique_ptr<ByteCable>* b) {
  int fds[2];
  // On failure both outputs keep what they held.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  *a = std::make_unique<SocketCable>(fds[0]);
  *b = std::make_unique<SocketCable>(fds[1]);
  return true;
}

}  // namespace bytecable
