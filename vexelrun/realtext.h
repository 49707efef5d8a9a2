/* Decimal text of a fast floating-point number, as C's "%.7g" writes the
 * same value: 7 significant digits (the 24-bit mantissa holds a little more
 * than 7), halfway cases to even, trailing zeros dropped, exponent form
 * "1.5e+20" below 1e-4 and from 1e7 on. Exact: the number is expanded to
 * all its decimal digits before rounding. Pascal's field widths have their
 * own forms below. 32-bit arithmetic only, so it runs inside the emulated
 * program too. */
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

/* Longest text of FormatRealFixed, terminating zero included: a sign, 20
 * digits before the point and the 88 that the smallest real has after it. */
#define REAL_FIXED_SIZE 112

/* Pascal's "r:0:d": fixed point with `decimals` digits after the point (none
 * and no point for 0), rounded to nearest with halfway cases away from zero,
 * a "-" for every negative value, even one that rounds to 0. Exact for the
 * held value; the digits past its last one are all zero, so they are not
 * written but counted in `zeros`, for the caller to write after the text.
 * Writes into `out` (REAL_FIXED_SIZE bytes) and returns the text's length. */
int FormatRealFixed(uint32_t value, int decimals, char* out, int* zeros);

/* Longest text of FormatRealExponent, "-1.234567E+02", and the zero. */
#define REAL_EXPONENT_SIZE 16

/* Pascal's exponent form: "-" or a blank, one digit, the point, `decimals`
 * digits (1 to 6), "E", the exponent's sign and two digits; rounded like
 * FormatRealFixed. Writes into `out` and returns the length. */
int FormatRealExponent(uint32_t value, int decimals, char* out);

#ifdef __cplusplus
}
#endif

#endif
