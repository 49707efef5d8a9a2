/*
 * Starts programs, or functions in a forked copy, as children; collects their output through a
 * pipe and ends them together with what is left in their process group. Child::Start prepares in
 * the parent whatever needs memory, forks, and learns through a second pipe whether exec
 * succeeded. Run drives one child to its end: it loops over ReadOutput, looks at the time limit
 * and the cancel request between reads, then calls Wait. Signals go out only while the child is
 * unreaped, because until then its number cannot pass to another process.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;

namespace process {
namespace {

// The check for a regular file matters: on a folder the execute bit means search permission, so
// access alone would accept it.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The inherited environment with `extra` (NAME=value) in place of any
// inherited variable of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const auto& x : extra) {
      const std::size_t eq = x.find('=');
      // The '=' is part of the comparison, so PATH=x replaces PATH=/bin (five characters compared)
      // but leaves PATHS=1 alone. Each entry of `extra` must therefore hold an '='.
      if (entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1)) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into `strings`, which must stay alive and unchanged until exec. The null at
// the end is how execve finds the length of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  // With -1 stored, a second call does nothing.
  fd = -1;
}

// The first steps of every child, before anything of its own: a group of
// its own and, when asked, the end that follows its parent's. Only calls
// that are safe between fork and exec.
void EnterChild(const StartOptions& options, pid_t parent) {
  // The child becomes the leader of a new group whose number is its own pid; KillGroup relies on
  // that when it signals -pid.
  if (!options.use_terminal) ::setpgid(0, 0);
  // An orphan is handed to another process, so getppid then differs from the number the parent
  // noted before the fork.
  if (options.die_with_parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request was in place.
    if (::getppid() != parent) ::_exit(127);
  }
}

// Returns false in every case, so that a caller can record the reason and leave in one statement.
// Only the pointer to `step` is kept: pass a string literal.
bool Failed(StartFailure* failure, int number, const char* step) {
  failure->number = number;
  failure->step = step;
  return false;
}

// The parent's half: the child's group is set on both sides, so a signal
// sent at once reaches it whichever side runs first.
void AdoptChild(pid_t pid) { ::setpgid(pid, pid); }

// The file rules of StartOptions::confine_files, made in the parent and
// put in force in the child just before exec (Landlock).
class FileRules {
 public:
  explicit FileRules(const StartOptions& options) {
    if (!options.confine_files) return;
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    // Without Landlock fd_ stays -1, which Enforce takes as nothing to do.
    if (abi < 1) return;
    landlock_ruleset_attr attr{};
    // Landlock knows the refer right (moving or linking files between folders) only from ABI 2 on;
    // an older kernel would reject a ruleset that names it.
    refer_ = abi >= 2 ? LANDLOCK_ACCESS_FS_REFER : 0;
    // A right named here is refused everywhere except where a rule added by Allow grants it.
    attr.handled_access_fs = kRead | kWrite | refer_;
    fd_ = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (fd_ < 0) return;
    // The programs, the libraries they load and the messages they speak.
    for (const char* system : {"/usr", "/lib", "/lib64", "/lib32", "/etc/ld.so.cache", "/etc/ld.so.conf",
                               "/etc/ld.so.conf.d", "/etc/localtime"}) {
      Allow(system, false);
    }
    Allow("/dev/null", true);
    for (const std::string& path : options.readable) Allow(path, false);
    for (const std::string& path : options.writable) Allow(path, true);
  }
  ~FileRules() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  FileRules(const FileRules&) = delete;
  FileRules& operator=(const FileRules&) = delete;

  // In the child; false when the rules could not be put in force.
  bool Enforce() const {
    if (fd_ < 0) return true;
    // The kernel lets an unprivileged process restrict itself only after this flag is set. Neither
    // step can be undone, so both belong in the child. Enforce makes system calls only, as it runs
    // between fork and exec.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::syscall(SYS_landlock_restrict_self, fd_, 0) == 0;
  }

 private:
  static constexpr uint64_t kFileRead = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_EXECUTE;
  static constexpr uint64_t kRead = kFileRead | LANDLOCK_ACCESS_FS_READ_DIR;
  static constexpr uint64_t kWrite = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                     LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                     LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                     LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                     LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;

  // A path that does not exist is left out: nothing there to reach.
  void Allow(const std::string& path, bool writable) {
    // O_PATH yields a descriptor that names the place without opening it for reading, which is all
    // a rule needs.
    const int at = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (at < 0) return;
    struct stat st;
    const bool folder = ::fstat(at, &st) == 0 && S_ISDIR(st.st_mode);
    landlock_path_beneath_attr rule{};
    rule.parent_fd = at;
    // The kernel refuses a rule that gives a plain file rights meant for folders, so a file gets
    // the smaller set here and in the next step.
    rule.allowed_access = folder ? kRead : kFileRead;
    if (writable) rule.allowed_access |= folder ? kWrite | refer_ : LANDLOCK_ACCESS_FS_WRITE_FILE;
    ::syscall(SYS_landlock_add_rule, fd_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(at);
  }

  int fd_ = -1;
  uint64_t refer_ = 0;
};

// The child's bounds of StartOptions; false when one cannot be set.
bool SetLimits(const StartOptions& options) {
  auto limit = [](int resource, uint64_t value) {
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its bound again.
    const struct rlimit l = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    return value == 0 || ::setrlimit(resource, &l) == 0;
  };
  // The chain stops at the first failure, which leaves that call's errno for the child to report.
  return limit(RLIMIT_CPU, options.cpu_seconds) && limit(RLIMIT_AS, options.memory_bytes) &&
         limit(RLIMIT_FSIZE, options.file_bytes);
}

// How long a cancelled program has to end before it is killed.
constexpr std::chrono::seconds kCancelGrace(2);

}  // namespace

// Signal 0 only tests. EPERM means that the process exists but belongs to someone else, so only
// ESRCH counts as gone. Zero and negative numbers would address groups.
bool ProcessExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

bool FilesConfinable() {
  return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

int ExitCode(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // SIGKILL is 9, for example, and gives 137.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  // Such a name is not checked here; if the file is missing, exec reports it.
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = folders.find(':');
    // Without another colon this takes the whole rest, the last folder. An empty entry stands for
    // the current folder: "/a::/b" is searched as /a, ., /b.
    const std::string_view folder = folders.substr(0, colon);
    const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

Child::~Child() { Reset(); }

// Setting pid_ and output_ of the source to -1 is what hands over ownership: its destructor then
// neither kills the child nor closes the pipe.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      own_group_(other.own_group_),
      output_(std::exchange(other.output_, -1)),
      reaped_(other.reaped_),
      code_(other.code_),
      end_signal_(other.end_signal_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The child held so far is killed and reaped before its fields are overwritten; otherwise
    // nothing would refer to it any more.
    Reset();
    pid_ = std::exchange(other.pid_, -1);
    own_group_ = other.own_group_;
    output_ = std::exchange(other.output_, -1);
    reaped_ = other.reaped_;
    code_ = other.code_;
    end_signal_ = other.end_signal_;
  }
  return *this;
}

void Child::Reset() {
  if (pid_ > 0 && !reaped_) {
    // Wait blocks until the child has ended, so the kill must come first.
    KillGroup(SIGKILL);
    Wait();
  }
  CloseFd(output_);
  pid_ = -1;
  reaped_ = false;
  code_ = -1;
  end_signal_ = 0;
}

bool Child::Start(const std::string& program, const std::vector<std::string>& args, const StartOptions& options,
                  StartFailure* failure) {
  Reset();
  const std::string path = FindProgram(program);
  if (path.empty()) return Failed(failure, ENOENT, "exec");
  // The program sees its name as the caller gave it, not the path found. All lists are built
  // before the fork: in the child an allocation could hang on a lock that another thread held at
  // that moment.
  std::vector<std::string> arg_strings{program};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = Environment(options.extra_env);
  std::vector<char*> argv = Pointers(arg_strings);
  std::vector<char*> envp = Pointers(env_strings);

  // The second pipe carries the errno of a failed exec; a successful exec
  // closes it empty.
  int out[2], report[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return Failed(failure, errno, "pipe");
  if (::pipe2(report, O_CLOEXEC) != 0) {
    // close may change errno, so it is kept first.
    const int why = errno;
    ::close(out[0]);
    ::close(out[1]);
    return Failed(failure, why, "pipe");
  }
  const bool own_streams = !options.use_terminal;
  int input = own_streams ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
  if (own_streams && input < 0) {
    const int why = errno;
    for (int fd : {out[0], out[1], report[0], report[1]}) ::close(fd);
    return Failed(failure, why, "open");
  }
  // Made before the fork because it opens files and allocates strings; the child only has to put
  // it in force.
  const FileRules rules(options);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    EnterChild(options, parent);
    // The descriptors were opened close-on-exec; the copies made by dup2 lack that flag, so the
    // streams survive exec while the pipes' other ends do not.
    if (own_streams) {
      ::dup2(input, 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
    }
    // exec comes after the change of folder, so a program named as ./tool is looked up in
    // options.folder.
    const bool moved = options.folder.empty() || ::chdir(options.folder.c_str()) == 0;
    if (moved && SetLimits(options) && rules.Enforce()) ::execve(path.c_str(), argv.data(), envp.data());
    // Reached only when a step above failed, since a successful execve does not return. Whichever
    // step it was, the parent reports it as "exec".
    const int why = errno;
    [[maybe_unused]] const ssize_t sent = ::write(report[1], &why, sizeof why);
    ::_exit(127);
  }
  const int fork_error = errno;
  // The parent must give up its write ends too: while it held them, neither the report nor the
  // output would ever come to an end.
  CloseFd(input);
  ::close(out[1]);
  ::close(report[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(report[0]);
    return Failed(failure, fork_error, "fork");
  }
  own_group_ = own_streams;
  if (own_group_) AdoptChild(pid);
  pid_ = pid;
  output_ = out[0];
  // The program writes to the terminal and not to this pipe; with output_ at -1, ReadOutput
  // answers kEnd at once.
  if (!own_streams) CloseFd(output_);
  int why = 0;
  ssize_t n;
  // Waits until exec closes the pipe (0 bytes: started) or the child sends its errno. When Start
  // returns true, the program is therefore already in place.
  while ((n = ::read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n > 0) {
    // Reaps the child that exited with 127 and closes the output pipe.
    Reset();
    return Failed(failure, why, "exec");
  }
  return true;
}

bool Child::Fork(const std::function<int(int output)>& body, const StartOptions& options, StartFailure* failure) {
  Reset();
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return Failed(failure, errno, "pipe");
  // Output still buffered would otherwise be written twice, once by each.
  std::fflush(nullptr);
  // EnterChild would skip the new group if use_terminal were set; die_with_parent stays as the
  // caller chose.
  StartOptions own_group = options;
  own_group.use_terminal = false;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  // The body's result goes straight to _exit, so exit handlers copied from the parent do not run a
  // second time here.
  if (pid == 0) {
    EnterChild(own_group, parent);
    ::close(out[0]);
    ::_exit(body(out[1]));
  }
  const int fork_error = errno;
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return Failed(failure, fork_error, "fork");
  }
  own_group_ = true;
  AdoptChild(pid);
  pid_ = pid;
  output_ = out[0];
  return true;
}

Child::Output Child::ReadOutput(int timeout_ms, std::string* bytes) {
  if (output_ < 0) return Output::kEnd;
  pollfd ready{output_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, timeout_ms);
  // A signal may cut the wait short, so kTimeout can come early: callers loop and look at the
  // clock themselves.
  if (polled == 0 || (polled < 0 && errno == EINTR)) return Output::kTimeout;
  if (polled < 0) return Output::kEnd;
  char buffer[4096];
  // One call takes at most 4096 bytes. When the writers are gone, poll reports that as well and
  // read returns 0, which becomes kEnd.
  const ssize_t n = ::read(output_, buffer, sizeof buffer);
  if (n > 0) {
    bytes->append(buffer, static_cast<std::size_t>(n));
    return Output::kData;
  }
  if (n < 0 && errno == EINTR) return Output::kTimeout;
  return Output::kEnd;
}

void Child::KillGroup(int signal) {
  // A negative number addresses the whole group.
  if (pid_ > 0 && !reaped_) ::kill(own_group_ ? -pid_ : pid_, signal);
}

int Child::Wait() {
  if (pid_ <= 0) return -1;
  if (reaped_) return code_;
  siginfo_t info;
  // WNOWAIT leaves the ended child as a zombie, so its number stays taken while the rest of the
  // group is killed; waitpid below then reaps it. Output is not read here: a child blocked on a
  // full pipe has to be drained or killed first.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // The unreaped child still holds the group's number.
  if (own_group_) ::kill(-pid_, SIGKILL);
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  code_ = done == pid_ ? ExitCode(status) : -1;
  end_signal_ = done == pid_ && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return code_;
}

RunOutcome Run(const std::string& program, const std::vector<std::string>& args, const RunLimits& limits,
               const StartOptions& options) {
  using Clock = std::chrono::steady_clock;
  RunOutcome outcome;
  Child child;
  StartFailure failure;
  if (!child.Start(program, args, options, &failure)) {
    outcome.error = std::strerror(failure.number);
    return outcome;
  }
  outcome.started = true;

  const Clock::time_point start = Clock::now();
  const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
  // The first pass already asks whether to cancel.
  Clock::time_point next_look = start;
  // Once the group is killed, output still open (a process that left the
  // group) is waited for only this long.
  Clock::time_point give_up = Clock::time_point::max();
  Clock::time_point force_at = Clock::time_point::max();
  std::string piece;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= give_up) break;
    // timed_out makes this happen once; otherwise each pass would push give_up further away.
    if (limits.seconds > 0 && !outcome.timed_out && now - start >= limit) {
      child.KillGroup(SIGKILL);
      outcome.timed_out = true;
      give_up = now + std::chrono::seconds(1);
    }
    if (limits.cancelled && !outcome.cancelled && !outcome.timed_out && now >= next_look) {
      next_look = now + std::chrono::milliseconds(50);
      if (limits.cancelled()) {
        child.KillGroup(SIGTERM);
        outcome.cancelled = true;
        // Cancelled at 1.0 s, a stubborn program gets SIGKILL at 3.0 s, and reading stops at 4.0 s
        // at the latest.
        force_at = now + kCancelGrace;
      }
    }
    // A program that ignores the request to stop must not hold the caller.
    if (now >= force_at) {
      child.KillGroup(SIGKILL);
      force_at = Clock::time_point::max();
      give_up = now + std::chrono::seconds(1);
    }
    piece.clear();
    // The short wait bounds how late the limits above are noticed while the program is silent.
    const Child::Output got = child.ReadOutput(50, &piece);
    if (got == Child::Output::kEnd) break;
    if (got == Child::Output::kData) {
      if (limits.on_output) {
        limits.on_output(piece);
      } else {
        outcome.output += piece;
      }
    }
  }
  outcome.code = child.Wait();
  return outcome;
}

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the length returned.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string program(path, static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  // "/usr/bin/tool" gives "/usr/bin"; "/tool" gives "/", where cutting at the slash would leave
  // nothing.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : program.substr(0, slash);
}

}  // namespace process
