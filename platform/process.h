// Programs the kit starts: the build's compiler and tool chain, the tools
// vexelrun calls, the process that runs a calculator program.
//
// A child gets a process group of its own, so that stopping it stops
// whatever it started as well. A program is started directly with its
// arguments, never through a shell, so no argument can run a command; it
// reads its input from /dev/null, and its standard output and error arrive
// together on one pipe, in the order it wrote them (unless it takes over
// the terminal: StartOptions::use_terminal).
#ifndef VEXEL_PLATFORM_PROCESS_H
#define VEXEL_PLATFORM_PROCESS_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace process {

struct StartOptions {
  // NAME=value entries added to the inherited environment; each replaces
  // an inherited variable of the same name.
  std::vector<std::string> extra_env;
  // The child gets SIGKILL when the thread that started it ends (with its
  // process, or on its own), so that a killed parent leaves nothing running.
  bool die_with_parent = false;
  // The child takes over the caller's terminal: standard input, output and
  // error stay the caller's, and it stays in the caller's process group,
  // the terminal's foreground group, which alone may read the keys and set
  // the terminal's mode. There is no output to read then, and a kill
  // reaches the child alone.
  bool use_terminal = false;
  // The folder the child starts in; empty: the caller's.
  std::string folder;
  // Bounds of the child's own resources (0: none): processor seconds, the
  // address space, and the size of every file it writes (a write past it
  // ends the child by SIGXFSZ).
  unsigned cpu_seconds = 0;
  uint64_t memory_bytes = 0;
  uint64_t file_bytes = 0;
  // With `confine_files`, a started program reaches no file but the
  // system's own programs and libraries, what `readable` names (files, or
  // folders with everything below them) and the folders of `writable`,
  // where it may also make and remove files. A host that cannot confine a
  // process's files (FilesConfinable) starts the program all the same.
  bool confine_files = false;
  std::vector<std::string> readable;
  std::vector<std::string> writable;
};

// True while a process numbered `pid` exists (whatever it runs).
bool ProcessExists(pid_t pid);

// True when the host can hold a started program to the files of
// StartOptions::readable and writable.
bool FilesConfinable();

// Why a child could not be started: the system's error number (errno) and
// the step that failed: "pipe", "fork" or, for a program, "open" (of
// /dev/null) or "exec".
struct StartFailure {
  int number = 0;
  const char* step = "";
};

// Exit code of a wait status: the program's own code, 128 + n after
// signal n, -1 for anything else.
int ExitCode(int wait_status);

// The file a program name stands for: a name with a slash as it is, else
// the first executable regular file of that name in the folders of PATH.
// Empty when there is none.
std::string FindProgram(const std::string& name);

class Child {
 public:
  Child() = default;
  // A child still running is killed with its group and waited for, so
  // no process outlives the object that started it.
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts `program` (found by FindProgram) with `args` after it. False,
  // with the reason in `failure`, when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, const StartOptions& options,
             StartFailure* failure);

  // Runs `body` in a forked copy of this process, in a group of its own,
  // for work that is confined apart from the parent. What it writes to
  // `output` arrives as the child's output; standard input, output and
  // error stay those of the parent (`extra_env`, `use_terminal`, the bounds
  // and the file rules do not apply). Its return value is the child's exit code. Other threads of
  // the parent do not exist in the child: `body` must not wait for them or
  // for locks they may hold.
  bool Fork(const std::function<int(int output)>& body, const StartOptions& options, StartFailure* failure);

  enum class Output {
    kData,     // bytes were appended
    kTimeout,  // nothing came within the time
    kEnd,      // every writer has closed the pipe: the child and its group
  };
  // Waits up to `timeout_ms` (negative: without limit) for output and
  // appends what came to `bytes`.
  Output ReadOutput(int timeout_ms, std::string* bytes);

  // Sends `signal` to the child's whole group.
  void KillGroup(int signal);

  // Waits for the child to end and returns ExitCode of it. Whatever the
  // child left behind in its group is killed before the child is reaped,
  // so the group's number cannot pass to an unrelated process meanwhile.
  // Later calls return the same code.
  int Wait();
  // After Wait: the signal that ended the child, 0 when it exited itself.
  int end_signal() const { return end_signal_; }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  void Reset();

  pid_t pid_ = -1;
  bool own_group_ = true;
  int output_ = -1;
  bool reaped_ = false;
  int code_ = -1;
  int end_signal_ = 0;
};

// A whole run of a program to its end.
struct RunLimits {
  // Wall-clock seconds before the group is killed; 0: no limit.
  double seconds = 0;
  // Asked about every 50 ms while the program runs: true stops it (SIGTERM
  // to its group, SIGKILL when it is still there two seconds later).
  std::function<bool()> cancelled;
  // Called with each piece of output as it comes; without it the output
  // is collected in RunOutcome::output.
  std::function<void(std::string_view)> on_output;
};

struct RunOutcome {
  bool started = false;
  std::string error;  // why it could not be started: the system's message
  int code = -1;      // ExitCode
  bool timed_out = false;
  bool cancelled = false;
  std::string output;
};

RunOutcome Run(const std::string& program, const std::vector<std::string>& args, const RunLimits& limits = {},
               const StartOptions& options = {});

// The folder that holds the running program, without a trailing separator
// ("." when the system cannot tell).
std::string ProgramFolder();

}  // namespace process

#endif
