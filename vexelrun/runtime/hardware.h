/* The hardware routines of the run time of stand-alone programs. */
#ifndef VEXEL_VEXELRUN_RUNTIME_HARDWARE_H
#define VEXEL_VEXELRUN_RUNTIME_HARDWARE_H

#include <stdint.h>

/* The next key pressed, waiting for one when `wait` is set; -1 when none. */
long vx_hw_read_key(int wait);
void vx_hw_sleep(uint32_t ms);
/* The milliseconds the program has waited since it began. */
uint32_t vx_hw_milliseconds(void);

#endif
