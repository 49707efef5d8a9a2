// A terminal taken byte by byte, for a program that draws on it with its
// own escape sequences (vexelrun's live view): raw mode on and off, the
// size, and the bytes typed so far.
#ifndef VEXEL_PLATFORM_RAW_TERMINAL_H
#define VEXEL_PLATFORM_RAW_TERMINAL_H

#include <memory>
#include <string>

namespace rawterm {

// True when standard input and output are both a terminal, and the
// caller's group is its foreground.
bool Interactive();

// True when descriptor `fd` (1: standard output) is a terminal.
bool IsTerminal(int fd);

// Raw mode on standard input for as long as it lives: no echo, no line
// editing, no signals from Ctrl+C (the program reads it as a byte). The
// mode is given back when it is destroyed.
class RawMode {
 public:
  static std::unique_ptr<RawMode> Enter();
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  struct Saved;

 private:
  RawMode() = default;
  std::unique_ptr<Saved> saved_;
};

// Makes the process group `group` (0: the caller's own) the terminal's
// foreground group, the one that may read its keys; from any group, as
// the change is asked with SIGTTOU blocked. A group that reads while in
// the background then gets an error instead of being stopped.
void TakeForeground(int group);

// Columns and rows of the terminal on standard output; false when it has
// no size.
bool Size(int* columns, int* rows);

// The bytes waiting on standard input in raw mode, waiting up to
// `wait_ms` for the first (0: only what is there; -1: as long as it takes).
std::string ReadWaiting(int wait_ms);

// Writes all of `bytes` to standard output; false when that fails.
bool WriteAll(const std::string& bytes);

}  // namespace rawterm

#endif
