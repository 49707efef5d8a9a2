/* The kit services: the only way a program run by vexelrun reaches anything
 * beyond its own memory. A program asks for one with `trap #0`, the service
 * number in d0 and its arguments in d1, d2, d3; the result comes back in d0.
 * Any other number ends the run: the program tried to use the PC's system.
 * Shared by the calculator-side run time (C, for the 68000) and vexelrun. */
#ifndef VEXEL_VEXELRUN_RUNTIME_SERVICES_H
#define VEXEL_VEXELRUN_RUNTIME_SERVICES_H

enum {
  VX_SERVICE_EXIT = 1,             /* d1 = exit code; see VX_EXIT_FAULT */
  VX_SERVICE_READ = 3,             /* d1 = 0, d2 = buffer, d3 = length -> count, 0 at the end */
  VX_SERVICE_WRITE = 4,            /* d1 = 1 or 2, d2 = buffer, d3 = length -> count */
  VX_SERVICE_READ_KEY = 0x100,     /* d1 = 1 wait, 0 do not -> key code, or -1 when none waits */
  VX_SERVICE_MILLISECONDS = 0x101, /* -> milliseconds since the run began */
  VX_SERVICE_SLEEP = 0x102,        /* d1 = milliseconds */
  VX_SERVICE_GREY_PLANES = 0x103   /* d1 = light plane, d2 = dark plane (3840 bytes each); 0, 0 = the plain screen */
};

/* The exit code with which the run time ends a program after a fault that
 * no try section caught: VX_EXIT_FAULT + the exception vector number.
 * vexelrun believes it only right after the processor took that exception. */
#define VX_EXIT_FAULT 0x10000

/* The memory of the calculator: a 24-bit address space. */
#define VX_SCREEN 0x4440 /* 240 x 128 pixels, 30 bytes a row, leftmost pixel in the highest bit */
#define VX_SCREEN_SIZE 3840
#define VX_PLUS_SCREEN 0x4c00 /* the same on the TI-92 Plus and the Voyage 200 */
#define VX_PROGRAM 0x10000    /* where programs and the run time are linked */

#endif
