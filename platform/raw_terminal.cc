#include "platform/raw_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace rawterm {

struct RawMode::Saved {
  termios mode;
};

// A program started in the background must not take the terminal from the
// shell's foreground.
bool Interactive() { return isatty(0) == 1 && isatty(1) == 1 && tcgetpgrp(0) == getpgrp(); }

bool IsTerminal(int fd) { return isatty(fd) == 1; }

std::unique_ptr<RawMode> RawMode::Enter() {
  termios mode;
  if (tcgetattr(0, &mode) != 0) return nullptr;
  std::unique_ptr<RawMode> raw(new RawMode);
  raw->saved_ = std::make_unique<Saved>(Saved{mode});
  termios changed = mode;
  changed.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  changed.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  changed.c_cc[VMIN] = 0;
  changed.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSAFLUSH, &changed) != 0) return nullptr;
  return raw;
}

RawMode::~RawMode() {
  if (saved_) tcsetattr(0, TCSAFLUSH, &saved_->mode);
}

void TakeForeground(int group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  signal(SIGTTIN, SIG_IGN);
  tcsetpgrp(0, group == 0 ? getpgrp() : group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool Size(int* columns, int* rows) {
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

std::string ReadWaiting(int wait_ms) {
  // Raw mode returns at once from a read with nothing typed; waiting is
  // sleeping between looks, so that a run confined to reading and
  // sleeping can still wait for keys.
  constexpr int kLookMs = 4;
  std::string bytes;
  for (int waited = 0;;) {
    char buffer[256];
    ssize_t got = read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (!bytes.empty() || got < 0 || (wait_ms >= 0 && waited >= wait_ms)) return bytes;
    timespec pause{0, kLookMs * 1000000L};
    nanosleep(&pause, nullptr);
    waited += kLookMs;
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
