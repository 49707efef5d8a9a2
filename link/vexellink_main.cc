// vexellink: sends files to the calculator and receives what it sends.
#include <csignal>
#include <cstdio>

#include "link/vexellink.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// The first Ctrl+C stops the transfer with its message; a second one ends
// the program at once.
void OnInterrupt(int) {
  g_interrupted = 1;
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, OnInterrupt);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = calclink::RunVexelLink(args, ".", stdout, stderr, [] { return g_interrupted != 0; });
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vexellink: cannot write the output\n");
    return code == 0 ? 1 : code;
  }
  return code;
}
