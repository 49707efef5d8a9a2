/* The kernel's own tios routines that the simulated calculator offers: the
 * C library's string and memory routines, abs, labs, rand and srand. Each
 * takes the address of its arguments as the program pushed them (words of
 * 2 bytes, longwords and pointers of 4, the first lowest), through the
 * entries of kernel_tios_entries.S. */
#include <stdint.h>

#include "runtime.h"

/* Read byte by byte, highest first, so neither the alignment of the address nor the machine's byte
   order matters. */
static uint32_t Long(const uint8_t* at) {
  return (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3];
}

static uint16_t Word(const uint8_t* at) { return (uint16_t)(at[0] << 8 | at[1]); }

#define POINTER(at) ((uint8_t*)(uintptr_t)Long(at))

long vx_kernel_strlen(const uint8_t* args) {
  const uint8_t* s = POINTER(args);
  long n = 0;
  while (s[n] != 0) n++;
  return n;
}

/* Bytes compare as unsigned, so 0x80 sorts above 0x7f; with n 0 the result is 0. */
static long Compare(const uint8_t* a, const uint8_t* b, uint32_t n, int stop_at_end) {
  for (uint32_t i = 0; i < n; i++) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    /* The two bytes are equal here, so a zero in one ends both strings. */
    if (stop_at_end && a[i] == 0) return 0;
  }
  return 0;
}

long vx_kernel_strcmp(const uint8_t* args) { return Compare(POINTER(args), POINTER(args + 4), 0xffffffffu, 1); }

long vx_kernel_strncmp(const uint8_t* args) { return Compare(POINTER(args), POINTER(args + 4), Long(args + 8), 1); }

long vx_kernel_memcmp(const uint8_t* args) { return Compare(POINTER(args), POINTER(args + 4), Long(args + 8), 0); }

uint8_t* vx_kernel_strncpy(const uint8_t* args) {
  uint8_t* to = POINTER(args);
  const uint8_t* from = POINTER(args + 4);
  uint32_t n = Long(args + 8), i = 0;
  /* With n 4, "ab" becomes a, b, 0, 0; a source of n or more characters leaves no terminator. */
  for (; i < n && from[i] != 0; i++) to[i] = from[i];
  for (; i < n; i++) to[i] = 0;
  return to;
}

uint8_t* vx_kernel_strcat(const uint8_t* args) {
  uint8_t* to = POINTER(args);
  const uint8_t* from = POINTER(args + 4);
  uint8_t* end = to;
  while (*end != 0) end++;
  /* The test follows the copy, so the terminator is copied too. */
  while ((*end++ = *from++) != 0) {
  }
  return to;
}

uint8_t* vx_kernel_strchr(const uint8_t* args) {
  uint8_t* s = POINTER(args);
  const uint8_t c = (uint8_t)Word(args + 4);
  for (;; s++) {
    /* Tested before the end of the string, so a search for 0 finds the terminator. */
    if (*s == c) return s;
    if (*s == 0) return 0;
  }
}

uint8_t* vx_kernel_memset(const uint8_t* args) {
  uint8_t* to = POINTER(args);
  const uint8_t c = (uint8_t)Word(args + 4);
  /* The fill value takes one word, so the length starts at 6. */
  const uint32_t n = Long(args + 6);
  for (uint32_t i = 0; i < n; i++) to[i] = c;
  return to;
}

uint8_t* vx_kernel_memmove(const uint8_t* args) {
  uint8_t* to = POINTER(args);
  const uint8_t* from = POINTER(args + 4);
  const uint32_t n = Long(args + 8);
  /* Overlapping areas are copied from the end that keeps unread source bytes from being
     overwritten: upwards when the target lies lower, downwards otherwise. */
  if (to < from) {
    for (uint32_t i = 0; i < n; i++) to[i] = from[i];
  } else {
    for (uint32_t i = n; i > 0; i--) to[i - 1] = from[i - 1];
  }
  return to;
}

long vx_kernel_labs(const uint8_t* args) {
  const long v = (long)Long(args);
  return v < 0 ? -v : v;
}

long vx_kernel_abs(const uint8_t* args) {
  /* The cast restores the sign: 0xfffb becomes -5, and the result is 5. */
  const int16_t v = (int16_t)Word(args);
  return v < 0 ? -v : v;
}

static uint32_t seed = 1;

long vx_kernel_rand(const uint8_t* args) {
  (void)args;
  seed = seed * 1103515245u + 12345u;
  /* The seed wraps at 32 bits and bits 16 to 30 are returned, 0 to 32767; seed 1 becomes
     1103527590 and gives 16838. */
  return (long)(seed >> 16 & 0x7fff);
}

long vx_kernel_srand(const uint8_t* args) {
  seed = Word(args);
  return 0;
}
