/* Decimal text of a fast floating-point number, as C's "%.7g" writes the
 * same value: 7 significant digits (the 24-bit mantissa holds a little more
 * than 7), halfway cases to even, trailing zeros dropped, exponent form
 * "1.5e+20" below 1e-4 and from 1e7 on. Exact: the number is expanded to
 * all its decimal digits before rounding. 32-bit arithmetic only, so it runs
 * inside the emulated program too. */
#ifndef VEXEL_VEXELRUN_REALTEXT_H
#define VEXEL_VEXELRUN_REALTEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest text, terminating zero included ("-1.234567e-20"). */
#define REAL_TEXT_SIZE 16

/* Writes the text into `out` (REAL_TEXT_SIZE bytes) and returns its length. */
int FormatReal(uint32_t value, char* out);

#ifdef __cplusplus
}
#endif

#endif
