#include "platform/raw_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace rawterm {

struct RawMode::Saved {
  termios mode;
};

bool Interactive() { return isatty(0) == 1 && isatty(1) == 1; }

std::unique_ptr<RawMode> RawMode::Enter() {
  termios mode;
  if (tcgetattr(0, &mode) != 0) return nullptr;
  std::unique_ptr<RawMode> raw(new RawMode);
  raw->saved_ = std::make_unique<Saved>(Saved{mode});
  termios changed = mode;
  changed.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  changed.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  changed.c_cc[VMIN] = 1;
  changed.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSAFLUSH, &changed) != 0) return nullptr;
  return raw;
}

RawMode::~RawMode() {
  if (saved_) tcsetattr(0, TCSAFLUSH, &saved_->mode);
}

bool Size(int* columns, int* rows) {
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

std::string ReadWaiting(int wait_ms) {
  std::string bytes;
  for (;;) {
    pollfd ready{0, POLLIN, 0};
    int n = poll(&ready, 1, bytes.empty() ? wait_ms : 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (ready.revents & (POLLIN | POLLHUP)) == 0) return bytes;
    char buffer[256];
    ssize_t got = read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

bool WriteAll(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(1, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace rawterm
