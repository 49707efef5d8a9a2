// The confinement of a run's process on its own: whatever runs in it after
// Confine, a system call outside its short list ends the process.
#include "vexelrun/contain.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Runs `attempt` confined in a child; returns the signal that ended it, or
// 0 when it ended by itself.
int ConfinedSignal(const std::function<void()>& attempt, const fs::path& folder) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    vexelrun::RunOptions options;
    std::string why = vexelrun::Confine(folder.string(), fds[1], options);
    if (!why.empty()) _exit(3);
    attempt();
    _exit(0);
  }
  close(fds[1]);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(Confine, OnlyTheRunsOwnCallsAreLeft) {
  fs::path folder = fs::temp_directory_path() / ("confine_test." + std::to_string(getpid()));
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::function<void()> attempt;
    int signal;
  };
  const Case kCases[] = {
      {"write standard error and end", [] { (void)!write(2, "", 0); }, 0},
      {"ask the terminal its size", [] {
         winsize size;
         ioctl(1, TIOCGWINSZ, &size);
       }, 0},
      {"open a file", [] { open("/etc/passwd", O_RDONLY); }, SIGSYS},
      {"ask another descriptor", [] { ioctl(3, FIONREAD, nullptr); }, SIGSYS},
      {"push input into the terminal", [] {
         char c = 'x';
         ioctl(0, TIOCSTI, &c);
       }, SIGSYS},
      {"create a file", [] { open("made", O_WRONLY | O_CREAT, 0600); }, SIGSYS},
      {"fork", [] { fork(); }, SIGSYS},
      {"open a socket", [] { socket(AF_INET, SOCK_STREAM, 0); }, SIGSYS},
      {"read another descriptor", [] {
         char c;
         (void)!read(3, &c, 1);
       }, SIGSYS},
      {"signal another process", [] { kill(1, 0); }, SIGSYS},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.signal, ConfinedSignal(c.attempt, folder));
  }
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

}  // namespace
