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

static int WriteExponent(char* out, char letter, int exponent) {
  int length = 0;
  out[length++] = letter;
  out[length++] = exponent < 0 ? '-' : '+';
  uint32_t magnitude = (uint32_t)(exponent < 0 ? -exponent : exponent);
  out[length++] = (char)('0' + magnitude / 10u);
  out[length++] = (char)('0' + (magnitude - magnitude / 10u * 10u));
  return length;
}

/* All decimal digits of the value's magnitude, most significant first, into
 * `digits` (DIGITS bytes): the value is digits * 10^-(*fraction). Zero is
 * the one digit "0". */
static int ExactDigits(uint32_t value, char* digits, int* fraction) {
  uint32_t mantissa = value >> 8;
  *fraction = 0;
  if (mantissa == 0) {
    digits[0] = '0';
    return 1;
  }
  int shift = (int)(value & 0x7fu) - 64 - 24; /* value = mantissa * 2^shift */

  Decimal n;
  n.used = 0;
  for (uint32_t m = mantissa; m != 0; m /= 10000u) {
    n.limb[n.used++] = m - m / 10000u * 10000u;
  }
  for (; shift >= 13; shift -= 13) MultiplySmall(&n, 8192u);
  if (shift > 0) MultiplySmall(&n, 1u << shift);
  /* 2^-k = 5^k / 10^k */
  for (; shift <= -6; shift += 6, *fraction += 6) MultiplySmall(&n, 15625u);
  for (; shift < 0; shift++, *fraction += 1) MultiplySmall(&n, 5u);
  return DigitsOf(&n, digits);
}

/* Cuts the digits to `keep` (at least 1), rounding by the digits dropped:
 * halfway cases to even, or away from zero. A carry out of the first digit
 * leaves "100..." and gives 1. */
static int RoundDigits(char* digits, int count, int keep, int halves_to_even) {
  if (count <= keep) return 0;
  int next = digits[keep] - '0';
  int rest = 0;
  for (int i = keep + 1; i < count; i++) rest |= digits[i] != '0';
  int odd = (digits[keep - 1] - '0') & 1;
  int up = halves_to_even ? next > 5 || (next == 5 && (rest || odd)) : next >= 5;
  if (!up) return 0;
  int i = keep - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    digits[i]++;
    return 0;
  }
  digits[0] = '1';
  return 1;
}

int FormatReal(uint32_t value, char* out) {
  int length = 0;
  if (value >> 8 != 0 && (value & 0x80u)) out[length++] = '-';
  char digits[DIGITS + 1];
  int fraction_digits;
  int count = ExactDigits(value, digits, &fraction_digits);
  int exponent = count - 1 - fraction_digits; /* of the leading digit */

  if (count > PRECISION) {
    exponent += RoundDigits(digits, count, PRECISION, 1);
    count = PRECISION;
  }
  while (count > 1 && digits[count - 1] == '0') count--;

  if (exponent < -4 || exponent >= PRECISION) {
    out[length++] = digits[0];
    if (count > 1) {
      out[length++] = '.';
      for (int i = 1; i < count; i++) out[length++] = digits[i];
    }
    length += WriteExponent(out + length, 'e', exponent);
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

int FormatRealFixed(uint32_t value, int decimals, char* out, int* zeros) {
  int length = 0;
  if (decimals < 0) decimals = 0;
  if (value >> 8 != 0 && (value & 0x80u)) out[length++] = '-';
  /* Room for the zeros that put a small value's first digit after the
   * point, and for a carry into a new first digit. */
  char digits[DIGITS + 24];
  int fraction;
  int count = ExactDigits(value, digits + 1, &fraction) + 1;
  digits[0] = '0';
  int point = count - fraction; /* digits before the point, the leading 0 included */
  if (point < 1) {
    int shift = 1 - point;
    for (int i = count - 1; i >= 0; i--) digits[i + shift] = digits[i];
    for (int i = 0; i < shift; i++) digits[i] = '0';
    count += shift;
    point = 1;
  }
  int kept = decimals < count - point ? decimals : count - point;
  if (decimals < count - point) RoundDigits(digits, count, point + decimals, 0);
  int first = 0;
  while (first < point - 1 && digits[first] == '0') first++;
  for (int i = first; i < point; i++) out[length++] = digits[i];
  if (decimals > 0) out[length++] = '.';
  for (int i = 0; i < kept; i++) out[length++] = digits[point + i];
  *zeros = decimals - kept;
  out[length] = 0;
  return length;
}

int FormatRealExponent(uint32_t value, int decimals, char* out) {
  int length = 0;
  out[length++] = value >> 8 != 0 && (value & 0x80u) ? '-' : ' ';
  char digits[DIGITS + 1];
  int fraction;
  int count = ExactDigits(value, digits, &fraction);
  int exponent = value >> 8 == 0 ? 0 : count - 1 - fraction;
  exponent += RoundDigits(digits, count, decimals + 1, 0);
  for (int i = 0; i <= decimals; i++) {
    out[length++] = i < count ? digits[i] : '0';
    if (i == 0) out[length++] = '.';
  }
  length += WriteExponent(out + length, 'E', exponent);
  out[length] = 0;
  return length;
}
