/* The hardware routines of the run time of stand-alone programs. */
#ifndef VEXEL_VEXELRUN_RUNTIME_HARDWARE_H
#define VEXEL_VEXELRUN_RUNTIME_HARDWARE_H

#include <stdint.h>

/* The next key pressed, waiting for one when `wait` is set; -1 when none. */
long vx_hw_read_key(int wait);
void vx_hw_sleep(uint32_t ms);
/* The milliseconds the program has waited since it began. */
uint32_t vx_hw_milliseconds(void);
/* Sets the interrupt mask (bits 8 to 10 of the status register) through
 * the system's trap #1; returns the old one. */
long vx_hw_interrupt_mask(long mask);
/* Grey-scale from the planes `light` and `dark` (8-byte aligned), or, with
 * `light` 0, the plain `screen` again. */
void vx_hw_grey(const uint8_t* light, const uint8_t* dark, const uint8_t* screen);

#endif
