/* Calling convention for real arithmetic held in registers, where a mantissa counts as a fraction
   from one half up to 1: 1.0 is 0.5 * 2^1, stored as $80000041, and -1.0 is $800000C1. */
; ffp68343.h - real numbers in the fast floating-point format: bits 31 to 8
; a mantissa with its top bit set, bit 7 the sign, bits 6 to 0 the exponent
; in excess 64; zero is 0.
;
/* d6 is the left operand, so ffpsub leaves d6 - d7 and ffpdiv d6 / d7, overwriting the right one. */
; ffp68343::ffpadd, ffpsub, ffpmul2, ffpdiv  d7 := d6 op d7
; ffp68343::fpcmp   condition codes of a signed comparison of d6 with d7
; ffp68343::ffpifp  d7 := the real nearest to the longint in d7
; ffp68343::ffpsqrt, ffpsin, ffpcos  d7 := sqrt, sin, cos of d7 (radians;
;                   the root of a negative number is 0)
; ffp68343::ffpfpi  d7 := the longint part of the real in d7 (toward zero)
; ffp68343::ffpround  d7 := the longint nearest to it (halves away from 0);
;                   both raise the trapv exception beyond 32 bits
; ffp68343::ffpint, ffpfrac  d7 := the whole part of d7 toward zero, or
;                   what is left, both reals (no magnitude is too large)
;
; Results are rounded to the nearest mantissa, halfway cases away from
; zero; below 2^-65 they become 0, from 2^63 on the largest magnitude.
; Every other register is kept. ffpdiv by 0 raises the division-by-zero
; exception.

