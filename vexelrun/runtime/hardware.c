/* The calculator's own hardware for the run time of stand-alone programs
 * (the TI-92 Plus and the Voyage 200, which have no kernel and no kit
 * services): keys from the key matrix, waits by the processor's clock. */
#include <stdint.h>

#include "hardware.h"
#include "key_matrix.h"

#define ROW_MASK (*(volatile uint16_t*)KEY_MATRIX_PORT)
#define COLUMNS (*(volatile uint8_t*)KEY_COLUMNS_PORT)

/* The rows' columns as the last scan found them (a set bit: down), so
 * that a key counts once, when it goes down. */
static uint8_t last_scan[KEY_MATRIX_ROWS];
static int scanned;

static void Settle(void) {
  for (volatile int i = 0; i < 24; i++) {
  }
}

/* The interrupt mask (as bits 8 to 10 of the status register) set by the
 * system's trap #1, which gives back the old one: the program runs in user
 * mode and cannot set it itself. */
long vx_hw_interrupt_mask(long mask) {
  register long d0 __asm__("d0") = mask;
  __asm__ volatile("trap #1" : "+d"(d0) : : "d1", "d2", "a0", "a1", "memory", "cc");
  return d0;
}

/* The system's own interrupt handlers select rows too: none runs while
 * the matrix is scanned. */
static void Scan(uint8_t* rows) {
  long old = vx_hw_interrupt_mask(0x0700);
  for (int row = 0; row < KEY_MATRIX_ROWS; row++) {
    ROW_MASK = (uint16_t)(~(1u << row) & 0x3ffu);
    Settle();
    rows[row] = (uint8_t)~COLUMNS;
  }
  ROW_MASK = 0;
  vx_hw_interrupt_mask(old);
}

static long Modifiers(uint8_t row0, long code) {
  if (row0 & (1u << KEY_COLUMN_SHIFT)) {
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    code += KEY_ADD_SHIFT;
  }
  if (row0 & (1u << KEY_COLUMN_2ND)) code += KEY_ADD_2ND;
  if (row0 & (1u << KEY_COLUMN_DIAMOND)) code += KEY_ADD_DIAMOND;
  return code;
}

/* A key that went down since the last scan, or -1. Keys held when the
 * program starts (the Enter that ran it) count only once let go. */
static long NewKey(void) {
  uint8_t rows[KEY_MATRIX_ROWS];
  Scan(rows);
  long key = -1;
  for (int row = 0; row < KEY_MATRIX_ROWS && scanned; row++) {
    uint8_t fresh = (uint8_t)(rows[row] & ~last_scan[row]);
    for (int col = 0; col < 8 && key < 0; col++) {
      if ((fresh & (1u << col)) && kKeyMatrix[row][col] != 0) key = Modifiers(rows[0], kKeyMatrix[row][col]);
    }
  }
  for (int row = 0; row < KEY_MATRIX_ROWS; row++) last_scan[row] = rows[row];
  scanned = 1;
  return key;
}

long vx_hw_read_key(int wait) {
  long key;
  do {
    key = NewKey();
  } while (key < 0 && wait);
  return key;
}

/* About 10 MHz: the inner loop's dbra takes 10 cycles a turn. */
static uint32_t waited_ms;

void vx_hw_sleep(uint32_t ms) {
  for (uint32_t i = 0; i < ms; i++) {
    __asm__ volatile("move.w #999,%%d0\n1:\tdbra %%d0,1b" ::: "d0", "cc");
  }
  waited_ms += ms;
}

uint32_t vx_hw_milliseconds(void) { return waited_ms; }

#ifdef VX_KERNEL
/* Grey-scale on the TI-92: auto-interrupt 1 (grey_interrupt.S) shows the
 * planes in turn through the LCD's address port. Its vector lies in the
 * low memory that the calculator protects from writes while bit 2 of
 * $600001 is set, so the handler goes in as kernel programs put theirs:
 * interrupts masked, the protection lifted only for the write. */
#define PROTECTION (*(volatile uint8_t*)0x600001)
#define LCD_ADDRESS (*(volatile uint16_t*)0x600010)
#define UNPROTECTED 0x04

extern void vx_grey_interrupt(void);
extern void* vx_grey_chain;           /* the handler before ours */
extern uint16_t vx_grey_addresses[3]; /* the planes' addresses / 8, in the order shown */

/* The vector of auto-interrupt 1 at $64, by instructions of its own: the
 * compiler takes a pointer that low for a null one. */
static void* Vector(void) {
  void* handler;
  __asm__ volatile("move.l 0x64,%0" : "=a"(handler) : : "memory");
  return handler;
}

static void SetVector(void* handler) {
  PROTECTION &= (uint8_t)~UNPROTECTED;
  __asm__ volatile("move.l %0,0x64" : : "a"(handler) : "memory");
  PROTECTION |= UNPROTECTED;
}

/* Light shown once, dark twice: the dark plane counts double. */
void vx_hw_grey(const uint8_t* light, const uint8_t* dark, const uint8_t* screen) {
  long old = vx_hw_interrupt_mask(0x0700);
  if (light != 0) {
    vx_grey_addresses[0] = (uint16_t)((uint32_t)light >> 3);
    vx_grey_addresses[1] = vx_grey_addresses[2] = (uint16_t)((uint32_t)dark >> 3);
    if (vx_grey_chain == 0) {
      vx_grey_chain = Vector();
      SetVector((void*)vx_grey_interrupt);
    }
  } else if (vx_grey_chain != 0) {
    SetVector(vx_grey_chain);
    vx_grey_chain = 0;
    LCD_ADDRESS = (uint16_t)((uint32_t)screen >> 3);
  }
  vx_hw_interrupt_mask(old);
}
#endif
