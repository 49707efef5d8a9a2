// The confinement of a run: what the process of the simulated calculator
// may still do once the program starts, and the watch that vexelrun keeps
// over that process.
#ifndef VEXEL_VEXELRUN_CONTAIN_H
#define VEXEL_VEXELRUN_CONTAIN_H

#include <sys/types.h>

#include <string>

#include "vexelrun/runner.h"

namespace vexelrun {

// In the run's own process, before the program's first instruction: only
// descriptors 0 to 2 and `record_fd` (moved to 3) stay open, the working
// folder becomes `folder`, memory, processor time, descriptors and new
// processes are limited, and a system call filter leaves reading standard
// input, writing standard output, standard error and descriptor 3, the
// terminal's settings and size on descriptors 0 to 2, waiting for input,
// the clock, sleeping, memory for the process itself and ending. Returns
// why that failed, or an empty text.
std::string Confine(const std::string& folder, int& record_fd, const RunOptions& options);

// SIGINT, SIGTERM and SIGHUP are noted (StopRequested) and kill the
// process group being watched, so that vexelrun can clean up and end.
void InstallStopHandlers();
void WatchChild(pid_t pid);  // 0: none
bool StopRequested();
int StopSignal();

}  // namespace vexelrun

#endif
