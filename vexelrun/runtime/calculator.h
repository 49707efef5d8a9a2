/* The simulated calculator's screen and the kit's font cell, shared by the
 * run time inside the program and by vexelrun. */
#ifndef VEXEL_VEXELRUN_RUNTIME_CALCULATOR_H
#define VEXEL_VEXELRUN_RUNTIME_CALCULATOR_H

#define TIOS_SCREEN_WIDTH 240
#define TIOS_SCREEN_HEIGHT 128
#define TIOS_ROW_BYTES 30
#define TIOS_CHAR_WIDTH 4
#define TIOS_CHAR_HEIGHT 6

/* Key codes that are not characters. */
#define TIOS_KEY_ENTER 13
#define TIOS_KEY_BACKSPACE 257
#define TIOS_KEY_CLEAR 263
#define TIOS_KEY_ESC 264
#define TIOS_KEY_F1 268 /* F1 to F8: 268 to 275 */
#define TIOS_KEY_LEFT 337
#define TIOS_KEY_UP 338
#define TIOS_KEY_RIGHT 340
#define TIOS_KEY_DOWN 344

#endif
