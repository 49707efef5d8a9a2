/* Fast floating-point arithmetic; see ffp.h for the format and rounding.
 *
 * Working form: sign, exponent e (value = m * 2^e with 0.5 <= m < 1, held as
 * a 24-bit integer M with m = M / 2^24) and for results a 31-bit mantissa
 * with 7 bits below the last place. Rounding halfway cases away from zero
 * needs only the first of those bits; the lower ones keep subtraction exact
 * enough (the lowest is a sticky bit). */
#include "ffp.h"

typedef struct {
  uint32_t negative;
  int exponent; /* e, unbiased */
  uint32_t mantissa; /* 24 bits, top bit set; 0 for zero */
} Unpacked;

static Unpacked Unpack(uint32_t value) {
  Unpacked u;
  u.negative = value & 0x80u;
  u.exponent = (int)(value & 0x7fu) - 64;
  u.mantissa = value >> 8;
  if (u.mantissa != 0) {
    while ((u.mantissa & 0x800000u) == 0) { /* tolerate unnormalised input */
      u.mantissa <<= 1;
      u.exponent--;
    }
  }
  return u;
}

/* Packs a 31-bit working mantissa whose top bit (bit 30) is set: 24 bits
 * kept, bit 6 decides the rounding. */
static uint32_t Pack(uint32_t negative, int exponent, uint32_t working) {
  uint32_t mantissa = (working >> 7) + ((working >> 6) & 1u);
  if (mantissa & 0x1000000u) {
    mantissa >>= 1;
    exponent++;
  }
  if (exponent < -64) return FFP_ZERO;
  if (exponent > 63) return FFP_LARGEST | negative;
  return (mantissa << 8) | negative | (uint32_t)(exponent + 64);
}

/* Shifts a working mantissa so that bit 30 is its top bit. */
static uint32_t Normalize(uint32_t working, int* exponent) {
  while (working >= 0x80000000u) {
    working = (working >> 1) | (working & 1u);
    (*exponent)++;
  }
  while ((working & 0x40000000u) == 0) {
    working <<= 1;
    (*exponent)--;
  }
  return working;
}

int FfpIsZero(uint32_t value) { return (value >> 8) == 0; }

static int MagnitudeLess(Unpacked a, Unpacked b) {
  if (a.exponent != b.exponent) return a.exponent < b.exponent;
  return a.mantissa < b.mantissa;
}

static uint32_t AddUnpacked(Unpacked a, Unpacked b) {
  if (a.mantissa == 0) {
    if (b.mantissa == 0) return FFP_ZERO;
    return Pack(b.negative, b.exponent, b.mantissa << 7);
  }
  if (b.mantissa == 0) return Pack(a.negative, a.exponent, a.mantissa << 7);
  if (MagnitudeLess(a, b)) {
    Unpacked t = a;
    a = b;
    b = t;
  }
  uint32_t big = a.mantissa << 7;
  uint32_t small = b.mantissa << 7;
  int shift = a.exponent - b.exponent;
  if (shift >= 31) {
    small = 1; /* only the sticky bit is left */
  } else if (shift > 0) {
    uint32_t lost = small & ((1u << shift) - 1u);
    small = (small >> shift) | (lost != 0);
  }
  int exponent = a.exponent;
  uint32_t result;
  if (a.negative == b.negative) {
    result = big + small;
  } else {
    result = big - small;
    if (result == 0) return FFP_ZERO;
  }
  result = Normalize(result, &exponent);
  return Pack(a.negative, exponent, result);
}

uint32_t FfpAdd(uint32_t left, uint32_t right) {
  return AddUnpacked(Unpack(left), Unpack(right));
}

uint32_t FfpSub(uint32_t left, uint32_t right) {
  Unpacked b = Unpack(right);
  b.negative ^= 0x80u;
  return AddUnpacked(Unpack(left), b);
}

uint32_t FfpMul(uint32_t left, uint32_t right) {
  Unpacked a = Unpack(left);
  Unpacked b = Unpack(right);
  if (a.mantissa == 0 || b.mantissa == 0) return FFP_ZERO;
  /* 24 x 24 bits in 16-bit pieces: the 68000 multiplies 16 x 16 -> 32. */
  uint32_t ah = a.mantissa >> 16, al = a.mantissa & 0xffffu;
  uint32_t bh = b.mantissa >> 16, bl = b.mantissa & 0xffffu;
  uint32_t low = al * bl;
  uint32_t middle = ah * bl + al * bh;
  uint32_t high = ah * bh;
  uint32_t low_sum = low + (middle << 16);
  high += (middle >> 16) + (low_sum < low);
  /* The product has 47 or 48 bits: high holds bits 47..32. Keep its top 31
   * bits as the working mantissa, with the rest as sticky. */
  uint32_t working = (high << 15) | (low_sum >> 17);
  working |= (low_sum & 0x1ffffu) != 0;
  int exponent = a.exponent + b.exponent;
  working = Normalize(working, &exponent);
  return Pack(a.negative ^ b.negative, exponent, working);
}

uint32_t FfpDiv(uint32_t left, uint32_t right) {
  Unpacked a = Unpack(left);
  Unpacked b = Unpack(right);
  if (a.mantissa == 0 || b.mantissa == 0) return FFP_ZERO;
  /* Restoring division, one quotient bit per step: 31 bits of
   * a.mantissa / b.mantissa * 2^30, the remainder as sticky bit. */
  uint32_t remainder = a.mantissa;
  uint32_t quotient = 0;
  for (int i = 0; i < 31; i++) {
    quotient <<= 1;
    if (remainder >= b.mantissa) {
      remainder -= b.mantissa;
      quotient |= 1u;
    }
    remainder <<= 1;
  }
  quotient |= remainder != 0;
  int exponent = a.exponent - b.exponent + 1;
  quotient = Normalize(quotient, &exponent);
  return Pack(a.negative ^ b.negative, exponent, quotient);
}

/* An integer that orders like the number's value. */
static int32_t OrderKey(uint32_t value) {
  if (FfpIsZero(value)) return 0;
  Unpacked u = Unpack(value);
  int32_t key = (int32_t)(((uint32_t)(u.exponent + 64) << 24) | u.mantissa);
  return u.negative ? -key : key;
}

int FfpCompare(uint32_t left, uint32_t right) {
  int32_t a = OrderKey(left), b = OrderKey(right);
  return a < b ? -1 : a > b;
}

uint32_t FfpFromInt(int32_t value) {
  if (value == 0) return FFP_ZERO;
  uint32_t negative = value < 0 ? 0x80u : 0u;
  uint32_t magnitude = negative ? 0u - (uint32_t)value : (uint32_t)value;
  int exponent = 31; /* the magnitude read as a working mantissa */
  uint32_t working = Normalize(magnitude, &exponent);
  return Pack(negative, exponent, working);
}
