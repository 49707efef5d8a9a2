// Runs a command a number of times and prints the best wall time in seconds
// and the largest peak resident set of the runs in kilobytes:
//   bench_measure [-n RUNS] [-i INPUT] [-o OUTPUT] -- program args...
// Children run directly, never through a shell. The best of several runs is
// taken because the machine's other work only ever adds time.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  int runs = 3;
  const char* input = "/dev/null";
  const char* output = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-i") == 0 && i + 1 < argc)
      input = argv[++i];
    else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
  }
  if (i >= argc || runs < 1) {
    std::fprintf(stderr, "usage: bench_measure [-n RUNS] [-i IN] [-o OUT] -- program args...\n");
    return 2;
  }
  double best = 1e30;
  long peak_kb = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = ::open(input, O_RDONLY);
      const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::execvp(argv[i], argv + i);
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
      std::fprintf(stderr, "bench_measure: %s failed\n", argv[i]);
      return 1;
    }
    if (seconds < best) best = seconds;
    if (usage.ru_maxrss > peak_kb) peak_kb = usage.ru_maxrss;
  }
  std::printf("%.6f %ld\n", best, peak_kb);
  return 0;
}
