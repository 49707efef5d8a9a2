/*
 * Locks down the process that calls Confine and, separately, keeps the watch that ends a child
 * group on a stop signal. Confine works from the outside in: descriptors, folder, resource limits,
 * and last the system call filter, after which the earlier steps could no longer be made. The
 * watch shares two variables between the signal handler and ordinary code, and WatchChild closes
 * the gap between a child's start and its registration.
 */
#include "vexelrun/contain.h"

#include <fcntl.h>
#include <poll.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace vexelrun {

namespace {

// Written in the handler and read outside it, hence volatile; 0 means that no stop signal has
// come.
volatile sig_atomic_t stop_signal = 0;
volatile pid_t watched = 0;

void OnStop(int signal) {
  stop_signal = signal;
  pid_t pid = watched;
  // The negative number addresses the whole process group. With 0 the call would hit vexelrun's
  // own group, which the test prevents.
  if (pid > 0) kill(-pid, SIGKILL);
}

// Reads errno, so it must be called before anything else can change it.
std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool Limit(int resource, rlim_t value) {
  // Soft and hard limit are the same, so an unprivileged process cannot raise it again.
  struct rlimit limit = {value, value};
  return setrlimit(resource, &limit) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Any call without a matching rule kills the whole process. Returns an empty text once the filter
// is in force.
std::string Filter() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (filter == nullptr) return "the system call filter cannot be made";
  // Collects the results of all rules; a single failure leaves it nonzero, and the filter is then
  // not loaded.
  int bad = 0;
  // An argument equal to a value; the library's own macros for it leave a
  // field out, which clang's checks refuse.
  auto equal = [](unsigned arg, scmp_datum_t value) { return scmp_arg_cmp{arg, SCMP_CMP_EQ, value, 0}; };
  auto allow = [&](int call) { bad |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0); };
  bad |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(read), 1, equal(0, 0));
  for (scmp_datum_t fd = 1; fd <= 3; fd++) {
    bad |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, equal(0, fd));
  }
  // The terminal of the live screen and of the keys: its settings, its
  // size and what waits to be read, on descriptors 0 to 2 only.
  for (scmp_datum_t fd = 0; fd <= 2; fd++) {
    for (scmp_datum_t request : {TCGETS, TCSETS, TCSETSW, TCSETSF, TIOCGWINSZ, FIONREAD}) {
      bad |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 2, equal(0, fd), equal(1, request));
    }
  }
  for (int call : {SCMP_SYS(poll), SCMP_SYS(ppoll)}) allow(call);
  // Memory for the process itself, never executable.
  bad |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mmap), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
  // Needed beside the mmap rule, or writable memory could be made executable later. Read and
  // write, 3, masked with PROT_EXEC, 4, gives 0 and passes; read and execute, 5, gives 4 and does
  // not.
  bad |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mprotect), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
  for (int call : {SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday),
                   SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap),
                   SCMP_SYS(madvise), SCMP_SYS(rt_sigreturn), SCMP_SYS(futex), SCMP_SYS(sched_yield)}) {
    allow(call);
  }
  if (kSanitized) {
    // What the address sanitizer's own bookkeeping calls on.
    for (int call : {SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(sigaltstack), SCMP_SYS(rt_sigaction),
                     SCMP_SYS(rt_sigprocmask), SCMP_SYS(prctl), SCMP_SYS(sched_getaffinity)}) {
      allow(call);
    }
  }
  if (bad == 0) bad = seccomp_load(filter);
  // Frees only the library's description; a loaded filter stays with the process.
  seccomp_release(filter);
  return bad == 0 ? "" : "the system call filter cannot be set";
}

}  // namespace

std::string Confine(const std::string& folder, int& record_fd, const RunOptions& options) {
  // The filter names descriptor 3 by number, so the record must be there. The caller's variable is
  // changed along with it.
  if (record_fd != 3) {
    if (dup2(record_fd, 3) < 0) return Failed("descriptor 3");
    close(record_fd);
    record_fd = 3;
  }
  // Nothing else vexelrun had open reaches the program.
  if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
    // For kernels that lack close_range; closing a number that is not open merely fails.
    for (int fd = 4; fd < 1024; fd++) close(fd);
  }
  if (chdir(folder.c_str()) != 0) return Failed(folder.c_str());
  // A descriptor limit of 4 permits the numbers 0 to 3, all that the run keeps.
  if (!Limit(RLIMIT_CORE, 0) || !Limit(RLIMIT_NOFILE, 4) || !Limit(RLIMIT_NPROC, 0)) return Failed("limits");
  // Whole seconds, rounded up with 3 to spare: a timeout of 2.5 gives 6.
  rlim_t seconds = static_cast<rlim_t>(std::ceil(options.timeout_seconds)) + 3;
  if (!Limit(RLIMIT_CPU, seconds)) return Failed("processor time limit");
  // The address sanitizer reserves far more address space than it uses.
  if (!kSanitized && !Limit(RLIMIT_AS, static_cast<rlim_t>(options.memory_megabytes) << 20)) {
    return Failed("memory limit");
  }
  // Without this the kernel refuses a filter from an unprivileged process.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed("no new privileges");
  return Filter();
}

void InstallStopHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  // The flags stay zero, without SA_RESTART, so a blocking call such as poll returns when one of
  // these signals arrives.
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void WatchChild(pid_t pid) {
  // Set before stop_signal is tested. A signal that came earlier found no child to kill and is
  // made good below; one that comes from here on is dealt with by the handler. In the reverse
  // order, a signal between the two steps would leave the child running.
  watched = pid;
  if (pid > 0 && stop_signal != 0) kill(-pid, SIGKILL);
}

bool StopRequested() { return stop_signal != 0; }
int StopSignal() { return stop_signal; }

}  // namespace vexelrun
