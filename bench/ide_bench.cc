// The editor's benchmarks, rows for bench/run.sh (what, measured,
// reference, ratio, target; tab-separated):
//
//   ide_bench files <lines> <runs>
//       LoadFile and SaveFile of a text of <lines> lines against reading
//       the same bytes plainly and writing and syncing them plainly; undo
//       of one edit on every line against loading the text.
//   ide_bench keys <vexelide> <keys>
//       vexelide in a pseudo-terminal of 80x25 on a long text with 10000
//       undo steps behind it: the time from a keystroke to the end of its
//       screen update, and the bytes the update writes to the terminal
//       against a whole screen's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/editor.h"
#include "ide/line_store.h"
#include "ide/text_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string MakeText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "  writeln('line " + std::to_string(i) + " of a long program', i, j, k);\r\n";
  }
  return text;
}

void Row(const std::string& what, double kit, double ref, const char* unit, const char* target) {
  std::printf("%s\t%.6f %s\t%.6f %s\t%.2f\t%s\n", what.c_str(), kit, unit, ref, unit, ref > 0 ? kit / ref : 0.0,
              target);
}

template <typename F>
double Best(int runs, F f) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    f();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

int Files(int lines, int runs) {
  char tmpl[] = "/tmp/vexel_bench_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  const std::string path = dir + "/big.pas";
  const std::string text = MakeText(lines);
  std::ofstream(path, std::ios::binary) << text;

  ide::LineStore store;
  const double load = Best(runs, [&] {
    if (!ide::LoadText(path, store).ok) std::exit(1);
  });
  const double read = Best(runs, [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().size() != text.size()) std::exit(1);
  });
  const double save = Best(runs, [&] {
    if (!ide::SaveText(path, store).ok) std::exit(1);
  });
  const std::string plain = dir + "/plain.pas";
  const double write = Best(runs, [&] {
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(1);
    ::fsync(fd);
    ::close(fd);
  });
  std::ifstream check(path, std::ios::binary);
  std::stringstream saved;
  saved << check.rdbuf();
  if (saved.str() != text) {
    std::fprintf(stderr, "ide_bench: the saved text differs from the loaded one\n");
    return 1;
  }
  // One edit at the start of every line, then all of them taken back.
  const double undo = Best(runs, [&] {
    ide::Editor e;
    if (!ide::LoadText(path, e.store()).ok) std::exit(1);
    for (int i = 0; i < lines; ++i) {
      e.GoTo(i, 1);
      e.HandleKey(keys::Char('x'));
    }
    while (e.Undo()) {
    }
    if (e.store().Line(lines - 1) != store.Line(lines - 1)) std::exit(1);
  });
  const double load_only = Best(runs, [&] {
    ide::Editor e;
    if (!ide::LoadText(path, e.store()).ok) std::exit(1);
  });
  const std::string n = std::to_string(lines);
  Row("LoadFile " + n + " lines vs plain read", load, read, "s", "<= 20");
  Row("SaveFile " + n + " lines vs plain write+fsync", save, write, "s", "<= 3");
  Row("load, edit every line, undo all " + n + " vs LoadFile", undo, load_only, "s", "<= 20");
  std::filesystem::remove_all(dir);
  return 0;
}

// Reads what the terminal gets until it has been quiet for `quiet_ms`;
// returns the bytes and sets `last` to the time of the last byte.
std::string Drain(int fd, int quiet_ms, Clock::time_point* last) {
  std::string got;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0) return got;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
    *last = Clock::now();
  }
}

int Keys(const char* vexelide, int count) {
  char tmpl[] = "/tmp/vexel_bench_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  std::ofstream(dir + "/big.pas", std::ios::binary) << MakeText(4000);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return 1;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(vexelide, vexelide, "big", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Clock::time_point last;
  const std::string first = Drain(master, 500, &last);

  // 10000 undo steps first: typing and Backspace in turn, each a step.
  for (int sent = 0; sent < 10000; sent += 100) {
    std::string burst;
    for (int i = 0; i < 100; ++i) burst += (sent + i) % 2 == 0 ? 'q' : '\x7f';
    if (::write(master, burst.data(), burst.size()) != static_cast<ssize_t>(burst.size())) break;
    Drain(master, 30, &last);
  }

  // Keys type a character and take it back with Backspace in turn, so the
  // line never fills up: each update is one line, the line label and the
  // cursor.
  std::vector<double> times;
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    const char key = i % 2 == 0 ? static_cast<char>('a' + i % 26) : '\x7f';
    const auto start = Clock::now();
    if (::write(master, &key, 1) != 1) break;
    last = start;
    bytes += Drain(master, 30, &last).size();
    times.push_back(Seconds(last - start));
  }
  // A whole screen for comparison: redraw everything with F7 and back.
  ::write(master, "\x1b[18~", 5);
  Clock::time_point ignored;
  Drain(master, 100, &ignored);
  ::kill(pid, SIGTERM);
  Drain(master, 100, &ignored);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  std::filesystem::remove_all(dir);
  if (times.empty() || first.empty()) {
    std::fprintf(stderr, "ide_bench: vexelide did not draw in the pseudo-terminal\n");
    return 1;
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double per_key = static_cast<double>(bytes) / static_cast<double>(times.size());
  std::printf("keystroke bytes to the terminal vs the first whole screen\t%.0f B\t%zu B\t%.3f\t<= 0.1\n", per_key,
              first.size(), per_key / static_cast<double>(first.size()));
  std::printf(
      "keystroke to updated screen, 10000 undo steps, median of %zu\t%.6f s\t0.016667 s\t%.3f\t"
      "<= 0.1 (one 60 Hz frame)\n",
      times.size(), median, median / 0.016667);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "files") == 0) return Files(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "keys") == 0) return Keys(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: ide_bench files <lines> <runs> | keys <vexelide> <keys>\n");
  return 2;
}
