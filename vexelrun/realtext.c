#include "realtext.h"

/* Base 10000 limbs, least significant first: 5^88 * 2^24, the most digits a
 * number can need, has 69 decimal digits. */
#define LIMBS 20
#define DIGITS (LIMBS * 4)
#define PRECISION 7

typedef struct {
  uint32_t limb[LIMBS];
  int used;
} Decimal;

static void MultiplySmall(Decimal* n, uint32_t factor) {
  uint32_t carry = 0;
  for (int i = 0; i < n->used; i++) {
    uint32_t product = n->limb[i] * factor + carry;
    carry = product / 10000u;
    n->limb[i] = product - carry * 10000u;
  }
  while (carry != 0 && n->used < LIMBS) {
    uint32_t next = carry / 10000u;
    n->limb[n->used++] = carry - next * 10000u;
    carry = next;
  }
}

/* All digits of n, most significant first, without leading zeros. */
static int DigitsOf(const Decimal* n, char* digits) {
  int length = 0;
  for (int i = n->used - 1; i >= 0; i--) {
    uint32_t limb = n->limb[i];
    char four[4];
    for (int j = 3; j >= 0; j--) {
      uint32_t tenth = limb / 10u;
      four[j] = (char)('0' + (limb - tenth * 10u));
      limb = tenth;
    }
    for (int j = 0; j < 4; j++) {
      if (length == 0 && four[j] == '0') continue;
      digits[length++] = four[j];
    }
  }
  return length;
}

static int WriteExponent(char* out, int exponent) {
  int length = 0;
  out[length++] = 'e';
  out[length++] = exponent < 0 ? '-' : '+';
  uint32_t magnitude = (uint32_t)(exponent < 0 ? -exponent : exponent);
  out[length++] = (char)('0' + magnitude / 10u);
  out[length++] = (char)('0' + (magnitude - magnitude / 10u * 10u));
  return length;
}

int FormatReal(uint32_t value, char* out) {
  uint32_t mantissa = value >> 8;
  int length = 0;
  if (mantissa == 0) {
    out[0] = '0';
    out[1] = 0;
    return 1;
  }
  if (value & 0x80u) out[length++] = '-';
  int shift = (int)(value & 0x7fu) - 64 - 24; /* value = mantissa * 2^shift */

  Decimal n;
  n.used = 0;
  for (uint32_t m = mantissa; m != 0; m /= 10000u) {
    n.limb[n.used++] = m - m / 10000u * 10000u;
  }
  int fraction_digits = 0;
  for (; shift >= 13; shift -= 13) MultiplySmall(&n, 8192u);
  if (shift > 0) MultiplySmall(&n, 1u << shift);
  /* 2^-k = 5^k / 10^k */
  for (; shift <= -6; shift += 6, fraction_digits += 6) MultiplySmall(&n, 15625u);
  for (; shift < 0; shift++, fraction_digits++) MultiplySmall(&n, 5u);

  char digits[DIGITS + 1];
  int count = DigitsOf(&n, digits);
  int exponent = count - 1 - fraction_digits; /* of the leading digit */

  if (count > PRECISION) {
    int next = digits[PRECISION] - '0';
    int rest = 0;
    for (int i = PRECISION + 1; i < count; i++) rest |= digits[i] != '0';
    int odd = (digits[PRECISION - 1] - '0') & 1;
    if (next > 5 || (next == 5 && (rest || odd))) {
      int i = PRECISION - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        digits[i]++;
      } else {
        digits[0] = '1';
        exponent++;
      }
    }
    count = PRECISION;
  }
  while (count > 1 && digits[count - 1] == '0') count--;

  if (exponent < -4 || exponent >= PRECISION) {
    out[length++] = digits[0];
    if (count > 1) {
      out[length++] = '.';
      for (int i = 1; i < count; i++) out[length++] = digits[i];
    }
    length += WriteExponent(out + length, exponent);
  } else if (exponent < 0) {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = -1; i > exponent; i--) out[length++] = '0';
    for (int i = 0; i < count; i++) out[length++] = digits[i];
  } else {
    for (int i = 0; i <= exponent; i++) out[length++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
      out[length++] = '.';
      for (int i = exponent + 1; i < count; i++) out[length++] = digits[i];
    }
  }
  out[length] = 0;
  return length;
}
