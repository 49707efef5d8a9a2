/* Arithmetic on the calculator's fast floating-point numbers.
 *
 * A number is 32 bits: bits 31..8 a mantissa M with its top bit set, bit 7
 * the sign, bits 6..0 the exponent E in excess 64; the value is
 * (M / 2^24) * 2^(E - 64), so magnitudes run from 2^-65 to just under 2^63.
 * Zero is all bits clear; there is no negative zero, infinity or NaN.
 *
 * Rounding: every operation gives its exact result rounded to the nearest
 * 24-bit mantissa, halfway cases away from zero. A result whose rounded
 * magnitude is below 2^-65 becomes 0; one at or above 2^63 becomes the
 * largest magnitude with the result's sign. Operands whose mantissa is 0 are
 * zero whatever their other bits.
 *
 * Plain C with 32-bit arithmetic only: the same file runs on the PC and,
 * built for a 68000, inside the emulated program, where 64-bit helpers and
 * signed division are not available. */
#ifndef VEXEL_VEXELRUN_FFP_H
#define VEXEL_VEXELRUN_FFP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FFP_ZERO 0u
#define FFP_LARGEST 0xffffff7fu

uint32_t FfpAdd(uint32_t left, uint32_t right);
uint32_t FfpSub(uint32_t left, uint32_t right);
uint32_t FfpMul(uint32_t left, uint32_t right);
/* Division by zero is the caller's to catch; here it yields 0. */
uint32_t FfpDiv(uint32_t left, uint32_t right);
/* -1, 0 or 1 as left is less than, equal to or greater than right. */
int FfpCompare(uint32_t left, uint32_t right);
/* The real nearest to a signed 32-bit integer. */
uint32_t FfpFromInt(int32_t value);
/* True when the number is zero (mantissa 0). */
int FfpIsZero(uint32_t value);
/* The integer part (toward zero), or the nearest integer (halfway cases
 * away from zero), in *result; 0 when it does not fit 32 bits. */
int FfpTrunc(uint32_t value, int32_t* result);
int FfpRound(uint32_t value, int32_t* result);
/* The square root; 0 for a negative operand, whose root is no real. */
uint32_t FfpSqrt(uint32_t value);
/* Sine and cosine of an angle in radians, for every magnitude: the angle
 * is reduced with 192 bits of 2/pi, the rest computed with 31 bits. */
uint32_t FfpSin(uint32_t value);
uint32_t FfpCos(uint32_t value);
/* The whole part toward zero, and what is left (of the value's sign): real
 * results, so that no magnitude is beyond them. */
uint32_t FfpInt(uint32_t value);
uint32_t FfpFrac(uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
