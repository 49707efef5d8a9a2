/*
 * Lays out values as right-aligned text: each number is first turned into characters in a buffer
 * on the stack, then the blanks and the text go in order through the caller's output routine, so
 * nothing is kept between calls.
 */
#include "field.h"

#include "../realtext.h"

static void Repeat(FieldOutput out, char c, int count) {
  char run[16];
  for (int i = 0; i < 16; i++) run[i] = c;
  /* A count of 0 or below sends nothing, so callers need no check for text wider than its field;
     20 goes out as 16, then 4. */
  for (; count > 0; count -= 16) out(run, (uint32_t)(count < 16 ? count : 16));
}

void WriteTextField(FieldOutput out, const char* text, uint32_t size, int width) {
  Repeat(out, ' ', width - (int)size);
  out(text, size);
}

void WriteNumberField(FieldOutput out, int32_t value, int width) {
  char digits[12];
  int at = 12;
  /* Negating as unsigned keeps the lowest value right: -2147483648 gives 2147483648. */
  uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  do {
    uint32_t tenth = magnitude / 10u;
    digits[--at] = (char)('0' + (magnitude - tenth * 10u));
    magnitude = tenth;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  WriteTextField(out, digits + at, (uint32_t)(12 - at), width);
}

/* Sign, digit, point, "E", sign and two digits take 7 of the width. */
void WriteExponentField(FieldOutput out, uint32_t value, int width) {
  int decimals = width - 7;
  if (decimals < 1) decimals = 1;
  if (decimals > 6) decimals = 6;
  char text[REAL_EXPONENT_SIZE];
  WriteTextField(out, text, (uint32_t)FormatRealExponent(value, decimals, text), width);
}

void WriteFixedField(FieldOutput out, uint32_t value, int width, int decimals) {
  if (decimals < 0) {
    WriteExponentField(out, value, width);
    return;
  }
  char text[REAL_FIXED_SIZE];
  int zeros;
  int length = FormatRealFixed(value, decimals, text, &zeros);
  /* The trailing zeros are not in the buffer but count towards the width. */
  Repeat(out, ' ', width - length - zeros);
  out(text, (uint32_t)length);
  Repeat(out, '0', zeros);
}
