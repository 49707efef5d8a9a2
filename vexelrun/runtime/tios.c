/* tios and grey: the calculator's screen, keys and clock for programs run
 * by vexelrun. Everything here works on the program's own memory; keys,
 * the clock and the choice of shown planes come from the kit services.
 * Built with VX_HARDWARE, the same routines serve the stand-alone programs
 * of the TI-92 Plus and the Voyage 200: their screen at VX_PLUS_SCREEN,
 * keys and waits from the hardware itself (hardware.c). */
#include <stdint.h>

#include "../realtext.h"
#include "calculator.h"
#include "field.h"
#include "services.h"

#ifdef VX_HARDWARE
#include "hardware.h"
#ifdef VX_KERNEL
/* On the TI-92 the kernel's tios::globals is where the LCD memory lies,
 * which differs between ROM versions. */
extern uint8_t vx_lcd_memory[] __asm__("tios$globals");
#define SCREEN vx_lcd_memory
#else
#define SCREEN ((uint8_t*)VX_PLUS_SCREEN)
#endif

static long Service(long number, long a, long b) {
  (void)b;
  switch (number) {
    case VX_SERVICE_READ_KEY:
      return vx_hw_read_key((int)a);
    case VX_SERVICE_SLEEP:
      vx_hw_sleep((uint32_t)a);
      return 0;
    case VX_SERVICE_MILLISECONDS:
      return (long)vx_hw_milliseconds();
#ifdef VX_KERNEL
    case VX_SERVICE_GREY_PLANES:
      vx_hw_grey((const uint8_t*)a, (const uint8_t*)b, SCREEN);
      return 0;
#endif
    default: /* grey-scale: not on this calculator yet */
      return -1;
  }
}
#else
#define SCREEN ((uint8_t*)VX_SCREEN)

static long Service(long number, long a, long b) {
  register long d0 __asm__("d0") = number;
  register long d1 __asm__("d1") = a;
  register long d2 __asm__("d2") = b;
  __asm__ volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2) : "memory", "cc");
  return d0;
}
#endif

/* Where the drawing routines draw: the screen, or a grey-scale plane. */
static uint8_t* draw_plane = SCREEN;

/* The dark plane of grey-scale; the light one is the screen itself, so
 * that everything drawn before grey-scale was switched on stays light. */
#ifdef VX_KERNEL
/* The LCD's address port takes only 8-byte aligned planes, and the kernel
 * places a library's storage on no such boundary: the plane is aligned
 * inside its buffer when grey-scale goes on. */
static uint8_t dark_plane[VX_SCREEN_SIZE + 8] __attribute__((aligned(4)));
#else
static uint8_t dark_plane[VX_SCREEN_SIZE] __attribute__((aligned(4)));
#endif
uint8_t* grey_light __asm__("grey$Light") = SCREEN;
uint8_t* grey_dark __asm__("grey$Dark") = dark_plane;

/* A key taken by KeyWaiting, kept for the next ReadKey. */
static long kept_key = -1;

static void Clear(uint8_t* plane) {
  uint32_t* p = (uint32_t*)plane;
  for (int i = 0; i < VX_SCREEN_SIZE / 4; i++) p[i] = 0;
}

enum { kDark = 1, kLight = 0, kInvert = 2 };

/* Pixels outside the screen are not drawn: nothing a program passes can
 * make a routine write beyond the plane. */
static void Plot(uint8_t* plane, int x, int y, int mode) {
  if (x < 0 || x >= TIOS_SCREEN_WIDTH || y < 0 || y >= TIOS_SCREEN_HEIGHT) return;
  uint8_t* byte = plane + y * TIOS_ROW_BYTES + (x >> 3);
  uint8_t bit = (uint8_t)(0x80u >> (x & 7));
  if (mode == kDark) {
    *byte |= bit;
  } else if (mode == kInvert) {
    *byte ^= bit;
  } else {
    *byte &= (uint8_t)~bit;
  }
}

/* The kit's own font: 3 x 5 pixels in a cell of 4 x 6, characters 32 to
 * 126. One number a row, top first, 4 the left pixel, 1 the right. */
static const uint8_t kFont[95][5] = {
    {0, 0, 0, 0, 0}, {2, 2, 2, 0, 2}, {5, 5, 0, 0, 0}, {5, 7, 5, 7, 5}, /*  !"# */
    {3, 6, 7, 3, 6}, {5, 1, 2, 4, 5}, {2, 5, 2, 5, 3}, {2, 2, 0, 0, 0}, /* $%&' */
    {1, 2, 2, 2, 1}, {4, 2, 2, 2, 4}, {0, 5, 2, 5, 0}, {0, 2, 7, 2, 0}, /* ()*+ */
    {0, 0, 0, 2, 4}, {0, 0, 7, 0, 0}, {0, 0, 0, 0, 2}, {1, 1, 2, 4, 4}, /* ,-./ */
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, /* 0123 */
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, /* 4567 */
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0}, {0, 2, 0, 2, 4}, /* 89:; */
    {1, 2, 4, 2, 1}, {0, 7, 0, 7, 0}, {4, 2, 1, 2, 4}, {7, 1, 3, 0, 2}, /* <=>? */
    {2, 5, 7, 4, 3}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, /* @ABC */
    {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, /* DEFG */
    {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, /* HIJK */
    {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, /* LMNO */
    {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, /* PQRS */
    {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, /* TUVW */
    {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}, {6, 4, 4, 4, 6}, /* XYZ[ */
    {4, 4, 2, 1, 1}, {3, 1, 1, 1, 3}, {2, 5, 0, 0, 0}, {0, 0, 0, 0, 7}, /* \]^_ */
    {4, 2, 0, 0, 0}, {0, 3, 5, 5, 3}, {4, 6, 5, 5, 6}, {0, 3, 4, 4, 3}, /* `abc */
    {1, 3, 5, 5, 3}, {0, 2, 5, 6, 3}, {1, 2, 7, 2, 2}, {0, 3, 5, 3, 6}, /* defg */
    {4, 6, 5, 5, 5}, {2, 0, 2, 2, 2}, {1, 0, 1, 5, 2}, {4, 5, 6, 5, 5}, /* hijk */
    {6, 2, 2, 2, 7}, {0, 5, 7, 7, 5}, {0, 6, 5, 5, 5}, {0, 2, 5, 5, 2}, /* lmno */
    {0, 6, 5, 6, 4}, {0, 3, 5, 3, 1}, {0, 3, 4, 4, 4}, {0, 3, 6, 1, 6}, /* pqrs */
    {2, 7, 2, 2, 1}, {0, 5, 5, 5, 3}, {0, 5, 5, 5, 2}, {0, 5, 5, 7, 5}, /* tuvw */
    {0, 5, 2, 2, 5}, {0, 5, 5, 3, 6}, {0, 7, 3, 6, 7}, {3, 2, 6, 2, 3}, /* xyz{ */
    {2, 2, 2, 2, 2}, {6, 2, 3, 2, 6}, {0, 3, 6, 0, 0},                  /* |}~  */
};

/* Characters outside the font show as a small box. */
static const uint8_t kUnknown[5] = {0, 7, 5, 7, 0};

/* The whole cell is drawn, light where the glyph has no pixel, so text
 * written over text leaves no trace of the old. */
static void DrawChar(int x, int y, uint8_t c) {
  const uint8_t* glyph = c >= 32 && c <= 126 ? kFont[c - 32] : kUnknown;
  for (int row = 0; row < TIOS_CHAR_HEIGHT; row++) {
    uint8_t bits = row < 5 ? glyph[row] : 0;
    for (int col = 0; col < TIOS_CHAR_WIDTH; col++) {
      int dark = col < 3 && (bits & (4u >> col)) != 0;
      Plot(draw_plane, x + col, y + row, dark ? kDark : kLight);
    }
  }
}

/* Arguments come as the program pushed them: words, one after another. */
struct TwoWords {
  int16_t x, y;
};

void vx_tios_clrscr(void) { Clear(draw_plane); }

void vx_tios_draw_str(const struct TwoWords* at) {
  const char* text = *(const char* const*)(at + 1);
  int x = at->x;
  for (; *text != 0; text++, x += TIOS_CHAR_WIDTH) DrawChar(x, at->y, (uint8_t)*text);
}

void vx_tios_draw_char(const struct TwoWords* at) {
  const uint16_t* c = (const uint16_t*)(at + 1);
  DrawChar(at->x, at->y, (uint8_t)*c);
}

void vx_tios_pixel_on(const struct TwoWords* at) { Plot(draw_plane, at->x, at->y, kDark); }
void vx_tios_pixel_off(const struct TwoWords* at) { Plot(draw_plane, at->x, at->y, kLight); }
void vx_tios_pixel_invert(const struct TwoWords* at) { Plot(draw_plane, at->x, at->y, kInvert); }

long vx_tios_pixel_test(const struct TwoWords* at) {
  int x = at->x, y = at->y;
  if (x < 0 || x >= TIOS_SCREEN_WIDTH || y < 0 || y >= TIOS_SCREEN_HEIGHT) return 0;
  return (draw_plane[y * TIOS_ROW_BYTES + (x >> 3)] >> (7 - (x & 7))) & 1;
}

struct LineArguments {
  int16_t x1, y1, x2, y2, mode;
};

/* Bresenham's walk: every step moves along the longer axis, and along the
 * shorter one when the error says so, so both ends are drawn. */
void vx_tios_line(const struct LineArguments* a) {
  int x = a->x1, y = a->y1;
  int dx = a->x2 > a->x1 ? a->x2 - a->x1 : a->x1 - a->x2;
  int dy = a->y2 > a->y1 ? a->y2 - a->y1 : a->y1 - a->y2;
  int sx = a->x2 >= a->x1 ? 1 : -1, sy = a->y2 >= a->y1 ? 1 : -1;
  int mode = a->mode == kLight || a->mode == kInvert ? a->mode : kDark;
  int error = dx - dy;
  for (;;) {
    Plot(draw_plane, x, y, mode);
    if (x == a->x2 && y == a->y2) break;
    int twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      x += sx;
    }
    if (twice < dx) {
      error += dx;
      y += sy;
    }
  }
}

/* The key that KeyWaiting took, or -1; ReadKey asks for a new one itself. */
long vx_tios_kept_key(void) {
  long key = kept_key;
  kept_key = -1;
  return key;
}

long vx_tios_key_waiting(void) {
  if (kept_key < 0) kept_key = Service(VX_SERVICE_READ_KEY, 0, 0);
  return kept_key >= 0;
}

void vx_tios_wait(const uint16_t* ms) { Service(VX_SERVICE_SLEEP, *ms, 0); }

long vx_tios_milliseconds(void) { return Service(VX_SERVICE_MILLISECONDS, 0, 0); }

/* --- the screen as a console: write and writeln ---------------------------
 * Text goes on from a cursor, 60 characters a line, 21 lines; a full line
 * moves to the next one, and past the last line the screen scrolls up by a
 * line of text. ClrScr does not move the cursor; ConsoleHome does. */

enum { kColumns = TIOS_SCREEN_WIDTH / TIOS_CHAR_WIDTH, kRows = TIOS_SCREEN_HEIGHT / TIOS_CHAR_HEIGHT };
static int cursor_column, cursor_row;

static void NewLine(void) {
  cursor_column = 0;
  if (++cursor_row < kRows) return;
  cursor_row = kRows - 1;
  const int line = TIOS_CHAR_HEIGHT * TIOS_ROW_BYTES;
  for (int i = 0; i < (kRows - 1) * line; i++) draw_plane[i] = draw_plane[i + line];
  for (int i = (kRows - 1) * line; i < kRows * line; i++) draw_plane[i] = 0;
}

static void ConsoleChar(uint8_t c) {
  if (c == '\n') {
    NewLine();
    return;
  }
  if (cursor_column >= kColumns) NewLine();
  DrawChar(cursor_column * TIOS_CHAR_WIDTH, cursor_row * TIOS_CHAR_HEIGHT, c);
  cursor_column++;
}

static void ConsoleText(const char* text) {
  for (; *text != 0; text++) ConsoleChar((uint8_t)*text);
}

static void ConsoleBytes(const char* text, uint32_t size) {
  for (uint32_t i = 0; i < size; i++) ConsoleChar((uint8_t)text[i]);
}

/* A number is a field of no width: its digits alone. */
static void ConsoleNumber(int32_t value) { WriteNumberField(ConsoleBytes, value, 0); }

void vx_tios_write_str(const char* const* text) { ConsoleText(*text); }
void vx_tios_write_char(const uint16_t* c) { ConsoleChar((uint8_t)*c); }
void vx_tios_write_int(const int16_t* value) { ConsoleNumber(*value); }
void vx_tios_write_word(const uint16_t* value) { ConsoleNumber(*value); }
void vx_tios_write_long(const int32_t* value) { ConsoleNumber(*value); }
void vx_tios_write_real(const uint32_t* value) {
  char text[REAL_TEXT_SIZE];
  FormatReal(*value, text);
  ConsoleText(text);
}
void vx_tios_write_line(void) { NewLine(); }

void vx_tios_write_int_field(const struct WordField* f) { WriteNumberField(ConsoleBytes, f->value, f->width); }
void vx_tios_write_word_field(const struct WordField* f) {
  WriteNumberField(ConsoleBytes, (uint16_t)f->value, f->width);
}
void vx_tios_write_long_field(const struct LongField* f) { WriteNumberField(ConsoleBytes, f->value, f->width); }
void vx_tios_write_char_field(const struct WordField* f) {
  char c = (char)f->value;
  WriteTextField(ConsoleBytes, &c, 1, f->width);
}
void vx_tios_write_str_field(const struct TextField* f) {
  uint32_t size = 0;
  while (f->text[size] != 0) size++;
  WriteTextField(ConsoleBytes, f->text, size, f->width);
}
void vx_tios_write_real_field(const struct RealField* f) { WriteExponentField(ConsoleBytes, f->value, f->width); }
void vx_tios_write_real_fixed(const struct RealField* f) {
  WriteFixedField(ConsoleBytes, f->value, f->width, f->decimals);
}
void vx_tios_console_home(void) { cursor_column = cursor_row = 0; }

/* vexcon's hexadecimal longword, for the console on the screen. */
void vx_tios_write_hex(const uint32_t* value) {
  static const char kDigits[] = "0123456789abcdef";
  ConsoleChar('$');
  for (int i = 0; i < 8; i++) ConsoleChar((uint8_t)kDigits[(*value >> (28 - 4 * i)) & 15u]);
}

/* --- grey ------------------------------------------------------------------ */

long vx_grey_on(void) {
#ifdef VX_KERNEL
  grey_dark = (uint8_t*)(((uint32_t)dark_plane + 7) & ~(uint32_t)7);
#endif
  Clear(grey_dark);
  return Service(VX_SERVICE_GREY_PLANES, (long)grey_light, (long)grey_dark) >= 0;
}

void vx_grey_off(void) {
  Service(VX_SERVICE_GREY_PLANES, 0, 0);
  draw_plane = SCREEN;
}

void vx_grey_plane(const uint16_t* plane) { draw_plane = *plane == 1 ? grey_dark : grey_light; }

void vx_grey_clear(void) {
  Clear(grey_light);
  Clear(grey_dark);
}

struct GreyPixel {
  int16_t x, y, level;
};

/* Level 0 white to 3 black: the light plane holds its low bit, the dark
 * plane (shown twice as long) its high bit. */
void vx_grey_pixel(const struct GreyPixel* p) {
  Plot(grey_light, p->x, p->y, (p->level & 1) ? kDark : kLight);
  Plot(grey_dark, p->x, p->y, (p->level & 2) ? kDark : kLight);
}
