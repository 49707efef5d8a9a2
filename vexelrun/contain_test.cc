// The confinement of a run's process on its own: whatever runs in it after
// Confine, a system call outside its short list ends the process.
#include "vexelrun/contain.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/process.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs `attempt` confined in a child; returns the signal that ended it, or
// 0 when it ended by itself.
int ConfinedSignal(const std::function<void()>& attempt, const fs::path& folder) {
  process::Child child;
  process::StartFailure failure;
  const bool forked = child.Fork(
      [&](int record_fd) {
        vexelrun::RunOptions options;
        if (!vexelrun::Confine(folder.string(), record_fd, options).empty()) return 3;
        attempt();
        return 0;
      },
      {}, &failure);
  if (!forked) return -1;
  child.Wait();
  return child.end_signal();
}

TEST(Confine, OnlyTheRunsOwnCallsAreLeft) {
  const vexel_test::ScratchFolder scratch;
  const fs::path& folder = scratch.path();
  struct Case {
    const char* name;
    std::function<void()> attempt;
    int signal;
  };
  const Case kCases[] = {
      {"write standard error and end", [] { (void)!write(2, "", 0); }, 0},
      {"ask the terminal its size",
       [] {
         winsize size;
         ioctl(1, TIOCGWINSZ, &size);
       },
       0},
      {"open a file", [] { open("/etc/passwd", O_RDONLY); }, SIGSYS},
      {"ask another descriptor", [] { ioctl(3, FIONREAD, nullptr); }, SIGSYS},
      {"push input into the terminal",
       [] {
         char c = 'x';
         ioctl(0, TIOCSTI, &c);
       },
       SIGSYS},
      {"create a file", [] { open("made", O_WRONLY | O_CREAT, 0600); }, SIGSYS},
      {"fork", [] { fork(); }, SIGSYS},
      {"open a socket", [] { socket(AF_INET, SOCK_STREAM, 0); }, SIGSYS},
      {"read another descriptor",
       [] {
         char c;
         (void)!read(3, &c, 1);
       },
       SIGSYS},
      {"signal another process", [] { kill(1, 0); }, SIGSYS},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.signal, ConfinedSignal(c.attempt, folder));
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
