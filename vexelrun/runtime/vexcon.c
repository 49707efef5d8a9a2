/* vexcon: the console library of programs run on the PC. Writes go straight
 * to standard output, so output and faults interleave in order. */
#include "../realtext.h"
#include "field.h"
#include "runtime.h"

static void WriteText(const char* text, uint32_t size) { vx_write(1, text, size); }

/* A number is a field of no width: its digits alone. */
void vx_write_int(int32_t value) { WriteNumberField(WriteText, value, 0); }

void vx_write_int16(const int16_t* value) { vx_write_int(*value); }

void vx_write_word(const uint16_t* value) { vx_write_int(*value); }

/* The character is the low byte of the word. */
void vx_write_char(const uint16_t* value) {
  char c = (char)*value;
  WriteText(&c, 1);
}

void vx_write_hex(uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  char text[9];
  text[0] = '$';
  for (int i = 0; i < 8; i++) text[1 + i] = kDigits[(value >> (28 - 4 * i)) & 15u];
  WriteText(text, 9);
}

void vx_write_real(uint32_t value) {
  char text[REAL_TEXT_SIZE];
  WriteText(text, (uint32_t)FormatReal(value, text));
}

void vx_write_string(const char* text) {
  uint32_t size = 0;
  while (text[size] != 0) size++;
  WriteText(text, size);
}

void vx_write_line(void) { WriteText("\n", 1); }

/* --- with a field width: the arguments by their address ------------------ */

void vx_write_int_field(const struct WordField* f) { WriteNumberField(WriteText, f->value, f->width); }

void vx_write_word_field(const struct WordField* f) { WriteNumberField(WriteText, (uint16_t)f->value, f->width); }

void vx_write_long_field(const struct LongField* f) { WriteNumberField(WriteText, f->value, f->width); }

void vx_write_char_field(const struct WordField* f) {
  char c = (char)f->value;
  WriteTextField(WriteText, &c, 1, f->width);
}

void vx_write_string_field(const struct TextField* f) {
  uint32_t size = 0;
  while (f->text[size] != 0) size++;
  WriteTextField(WriteText, f->text, size, f->width);
}

void vx_write_real_field(const struct RealField* f) { WriteExponentField(WriteText, f->value, f->width); }

void vx_write_fixed_field(const struct RealField* f) { WriteFixedField(WriteText, f->value, f->width, f->decimals); }
