/* Shared by the parts of the run time inside the simulated calculator. */
#ifndef VEXEL_VEXELRUN_RUNTIME_H
#define VEXEL_VEXELRUN_RUNTIME_H

#include <stdint.h>

#include "services.h"

long vx_service(long number, long a, long b, long c);
void vx_write(int fd, const void* data, uint32_t size);
void vx_exit(long code);

#endif
