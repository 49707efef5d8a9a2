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
  int exponent;      /* e, unbiased */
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

uint32_t FfpAdd(uint32_t left, uint32_t right) { return AddUnpacked(Unpack(left), Unpack(right)); }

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

/* The integer part of |value| as far as 32 bits hold it, with one more bit
 * below the point when `half` is set (so that rounding can look at it). */
static int Whole(uint32_t value, int half, uint32_t* magnitude) {
  Unpacked u = Unpack(value);
  *magnitude = 0;
  if (u.mantissa == 0) return 1;
  int shift = u.exponent - 24 + (half ? 1 : 0); /* value = M * 2^shift */
  if (shift >= 8 + half) return 0;              /* at least 2^32 */
  if (shift >= 0) {
    *magnitude = u.mantissa << shift;
  } else if (shift > -25) {
    *magnitude = u.mantissa >> -shift;
  }
  return 1;
}

static int Signed(uint32_t value, uint32_t magnitude, int32_t* result) {
  if (value & 0x80u) {
    if (magnitude > 0x80000000u) return 0;
    *result = (int32_t)(0u - magnitude);
  } else {
    if (magnitude > 0x7fffffffu) return 0;
    *result = (int32_t)magnitude;
  }
  return 1;
}

int FfpTrunc(uint32_t value, int32_t* result) {
  uint32_t magnitude;
  *result = 0;
  return Whole(value, 0, &magnitude) && Signed(value, magnitude, result);
}

int FfpRound(uint32_t value, int32_t* result) {
  uint32_t doubled;
  *result = 0;
  if (!Whole(value, 1, &doubled)) return 0;
  /* doubled is 2|value| cut toward zero: its last bit is the half. */
  return Signed(value, (doubled >> 1) + (doubled & 1u), result);
}

uint32_t FfpSqrt(uint32_t value) {
  Unpacked u = Unpack(value);
  if (u.mantissa == 0 || u.negative) return FFP_ZERO;
  /* value = M * 2^p with p even; the root of M * 2^(2k) digit by digit, two
   * radicand bits a step, gives 27 bits of root; the remainder stays below
   * 2^29, so 32 bits do. */
  uint32_t m = u.mantissa;
  int p = u.exponent - 24;
  if (p & 1) {
    m <<= 1;
    p--;
  }
  const int radicand_bits = 26; /* m < 2^26 */
  const int root_bits = 27;
  const int k = root_bits - radicand_bits / 2; /* zero pairs below m */
  uint32_t root = 0, remainder = 0;
  for (int pair = root_bits - 1; pair >= 0; pair--) {
    uint32_t two = 0;
    if (pair >= k) two = (m >> (2 * (pair - k))) & 3u;
    remainder = (remainder << 2) | two;
    uint32_t trial = (root << 2) | 1u;
    root <<= 1;
    if (remainder >= trial) {
      remainder -= trial;
      root |= 1u;
    }
  }
  /* root^2 ~ m * 2^(2k): the value's root is root * 2^(p/2 - k). */
  int exponent = 31 + p / 2 - k;
  uint32_t working = Normalize(root | (remainder != 0), &exponent);
  return Pack(0, exponent, working);
}

/* The high 32 bits of a 32 x 32 bit product. */
static uint32_t MulHigh(uint32_t a, uint32_t b) {
  uint32_t ah = a >> 16, al = a & 0xffffu, bh = b >> 16, bl = b & 0xffffu;
  uint32_t low = al * bl;
  uint32_t m1 = ah * bl, m2 = al * bh;
  uint32_t middle = (low >> 16) + (m1 & 0xffffu) + (m2 & 0xffffu);
  return ah * bh + (m1 >> 16) + (m2 >> 16) + (middle >> 16);
}

/* 2/pi to 192 bits, in 16-bit pieces, most significant first. */
static const uint16_t kTwoOverPi[12] = {0xa2f9, 0x836e, 0x4e44, 0x1529, 0xfc27, 0x57d1,
                                        0xf534, 0xddc0, 0xdb62, 0x9599, 0x3c43, 0x9041};
#define PI_OVER_2_Q31 0xc90fdaa2u /* pi/2 * 2^31, rounded */
#define PI_OVER_4_KEY 0x00c90fdbu /* mantissa of pi/4 */

/* An angle of at most pi/4 as m * 2^(e - 32), m's top bit set (m = 0: the
 * angle is 0), and its sign. */
typedef struct {
  uint32_t m;
  int e;
  int negative;
} Angle;

/* sin(r) / r and cos(r) for |r| <= pi/4, in Q31, from their series: every
 * step 1 - r^2 t / (n (n + 1)) in fixed point, with 1/(n (n + 1)) as a
 * 32-bit fraction. */
static uint32_t Series(uint32_t r2, int cosine) {
  static const uint32_t kSin[] = {0x0253c825u, 0x038e38e4u, 0x06186186u, 0x0ccccccdu, 0x2aaaaaabu};
  static const uint32_t kCos[] = {0x01f07c1fu, 0x02d82d83u, 0x04924925u, 0x08888889u, 0x15555555u, 0x80000000u};
  const uint32_t* k = cosine ? kCos : kSin;
  int n = cosine ? 6 : 5;
  uint32_t t = 0x80000000u; /* 1.0 in Q31 */
  for (int i = 0; i < n; i++) t = 0x80000000u - MulHigh(MulHigh(r2, t), k[i]);
  return t;
}

/* The angle times 2^(e - 32) packed, with `negative`. */
static uint32_t PackScaled(uint32_t value, int e, uint32_t negative) {
  if (value == 0) return FFP_ZERO;
  int exponent = e; /* value * 2^(e-32) as a 31-bit working mantissa */
  uint32_t working = (value >> 1) | (value & 1u);
  working = Normalize(working, &exponent);
  return Pack(negative, exponent, working);
}

static uint32_t SinOrCos(Angle a, int cosine, uint32_t negative) {
  if (a.m == 0) return cosine ? FfpFromInt(1) ^ negative : FFP_ZERO;
  /* r^2 in Q32: r < 1, so r = a.m * 2^(a.e - 32) with a.e <= 0. */
  uint32_t r2 = 0;
  if (a.e > -16) r2 = MulHigh(a.m, a.m) >> (-2 * a.e);
  uint32_t t = Series(r2, cosine);
  if (cosine) return PackScaled(t, 1, negative); /* t * 2^-31 */
  /* sin r = r * t: a.m * t / 2^32 * 2^(a.e - 32) * 2 */
  return PackScaled(MulHigh(a.m, t), a.e + 1, negative ^ (a.negative ? 0x80u : 0u));
}

/* |value| = q * pi/2 + r with |r| <= pi/4; the quadrant q modulo 4. */
static int Reduce(uint32_t value, Angle* a) {
  Unpacked u = Unpack(value);
  a->negative = 0;
  if (u.mantissa == 0) {
    a->m = 0;
    a->e = 0;
    return 0;
  }
  if (u.exponent < 0 || (u.exponent == 0 && u.mantissa <= PI_OVER_4_KEY)) {
    a->m = u.mantissa << 8;
    a->e = u.exponent;
    return 0;
  }
  /* P = M * (2/pi) * 2^(e - 24): M times the 192-bit constant, in 16-bit
   * pieces (least significant first), is P * 2^(216 - e). */
  uint16_t product[14] = {0};
  uint32_t halves[2] = {u.mantissa & 0xffffu, u.mantissa >> 16};
  for (int h = 0; h < 2; h++) {
    uint32_t carry = 0;
    for (int i = 0; i < 12; i++) {
      int at = h + i;
      uint32_t sum = halves[h] * kTwoOverPi[11 - i] + product[at] + carry;
      product[at] = (uint16_t)sum;
      carry = sum >> 16;
    }
    for (int at = h + 12; carry != 0 && at < 14; at++) {
      uint32_t sum = product[at] + carry;
      product[at] = (uint16_t)sum;
      carry = sum >> 16;
    }
  }
  int units = 216 - u.exponent; /* the bit of P's ones */
#define BIT(j) ((j) >= 0 && (j) < 224 ? (product[(j) >> 4] >> ((j)&15)) & 1u : 0u)
  int quadrant = (int)(BIT(units) | (BIT(units + 1) << 1));
  uint32_t high = 0, low = 0; /* the fraction's first 64 bits */
  for (int j = units - 1; j >= units - 64; j--) {
    high = (high << 1) | (low >> 31);
    low = (low << 1) | BIT(j);
  }
#undef BIT
  if (high & 0x80000000u) { /* past one half: the next quadrant, r < 0 */
    quadrant++;
    high = ~high;
    low = ~low + 1u;
    if (low == 0) high++;
    a->negative = 1;
  }
  /* r = fraction * pi/2: normalise the 64 bits, keep 32. */
  int e = 0;
  if (high == 0 && low == 0) {
    a->m = 0;
    a->e = 0;
    return quadrant & 3;
  }
  while ((high & 0x80000000u) == 0) {
    high = (high << 1) | (low >> 31);
    low <<= 1;
    e--;
  }
  uint32_t m = MulHigh(high, PI_OVER_2_Q31); /* fraction * pi/2 * 2^31 ... */
  e += 1;                                    /* ... is m * 2^(e - 32) */
  if ((m & 0x80000000u) == 0) {
    m <<= 1;
    e--;
  }
  a->m = m;
  a->e = e;
  return quadrant & 3;
}

uint32_t FfpSin(uint32_t value) {
  Angle a;
  int q = Reduce(value, &a);
  uint32_t negative = (value & 0x80u) ^ (q >= 2 ? 0x80u : 0u);
  return SinOrCos(a, q & 1, negative);
}

uint32_t FfpCos(uint32_t value) {
  Angle a;
  int q = Reduce(value, &a);
  if (q & 1) { /* -sin r in quadrant 1, sin r in quadrant 3 */
    return SinOrCos(a, 0, q == 1 ? 0x80u : 0u);
  }
  return SinOrCos(a, 1, q == 2 ? 0x80u : 0u);
}

uint32_t FfpInt(uint32_t value) {
  Unpacked u = Unpack(value);
  if (u.mantissa == 0 || u.exponent <= 0) return FFP_ZERO;
  /* From 2^24 on every real is whole; below, the bits under the point go. */
  if (u.exponent < 24) u.mantissa &= ~((1u << (24 - u.exponent)) - 1u);
  return (u.mantissa << 8) | u.negative | (uint32_t)(u.exponent + 64);
}

/* Exact: the whole part shares the value's exponent and top bits. */
uint32_t FfpFrac(uint32_t value) { return FfpSub(value, FfpInt(value)); }
