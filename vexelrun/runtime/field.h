/* Pascal's field widths (write(x:5), write(r:0:2)) for both consoles: the
 * text of a value, right-aligned in its width with blanks before it; a
 * text longer than the width is written whole, and a width of 0 or below
 * pads nothing. Each console passes the routine that writes its text. */
#ifndef VEXEL_VEXELRUN_RUNTIME_FIELD_H
#define VEXEL_VEXELRUN_RUNTIME_FIELD_H

#include <stdint.h>

typedef void (*FieldOutput)(const char* text, uint32_t size);

/* The arguments as the program pushed them, the value first. */
struct WordField {
  int16_t value, width;
};
struct LongField {
  int32_t value;
  int16_t width;
};
struct TextField {
  const char* text;
  int16_t width;
};
struct RealField {
  uint32_t value;
  int16_t width, decimals;
};

void WriteTextField(FieldOutput out, const char* text, uint32_t size, int width);
void WriteNumberField(FieldOutput out, int32_t value, int width);
/* r:w, Pascal's exponent form: as many digits after the point as the width
 * leaves room for, 1 to 6, so 7 significant digits from a width of 13. */
void WriteExponentField(FieldOutput out, uint32_t value, int width);
/* r:w:d; a negative d gives the exponent form, as in Pascal. */
void WriteFixedField(FieldOutput out, uint32_t value, int width, int decimals);

#endif
