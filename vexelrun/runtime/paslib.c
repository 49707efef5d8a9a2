/* paslib: the run time of compiled programs, and the program's start and end
 * on the simulated calculator.
 *
 * The try mechanism: EnableTry keeps the registers of its caller and looks
 * up, in a table that vexelrun adds to the program, where that try
 * section's exception test begins. A fault (an exception through the
 * vector table) while a try section is armed puts those registers back,
 * sets exception_code and resumes at the test, so the handler runs with the
 * stacks as they were when the section began, however deep the fault was.
 * A fault in a handler goes to the enclosing try section, if any; a fault
 * outside every try section ends the program, and vexelrun, which saw the
 * processor take the exception, reports it. vexelrun also reads the
 * variables from memory when the program has ended. */
#include "runtime.h"

/* Added by vexelrun to the translated program. */
extern const uint32_t vx_tries[] __asm__("__vexel_tries$"); /* count, then try and test address pairs */

/* A kernel library file exports only what lies in its file, not its BSS. */
#ifdef VX_KERNEL
#define EXPORTED __attribute__((section(".data")))
#else
#define EXPORTED
#endif

uint16_t vx_exception_code __asm__("paslib$exception_code") EXPORTED;
/* Set by halt(n): the code the program ends with. */
uint16_t vx_halt_code __asm__("paslib$halt_code") EXPORTED;

enum { kMaxTries = 32 };

typedef struct {
  uint32_t registers[16]; /* d0-d7, a0-a7 */
  uint32_t resume;        /* 0: the section has no handler */
  int caught;             /* its handler is running */
} TrySection;

static TrySection tries[kMaxTries];
static int try_depth;
static uint32_t end_label;
static uint32_t procedure_stack;

void* memcpy(void* to, const void* from, unsigned long size) {
  char* t = to;
  const char* f = from;
  while (size--) *t++ = *f++;
  return to;
}

void* memset(void* to, int value, unsigned long size) {
  char* t = to;
  while (size--) *t++ = (char)value;
  return to;
}

#ifndef VX_HARDWARE
void vx_write(int fd, const void* data, uint32_t size) {
  const char* p = data;
  while (size > 0) {
    long written = vx_service(VX_SERVICE_WRITE, fd, (long)p, (long)size);
    if (written <= 0) return;
    p += written;
    size -= (uint32_t)written;
  }
}

void vx_exit(long code) {
  for (;;) vx_service(VX_SERVICE_EXIT, code, 0, 0);
}
#endif

/* What the exception entries of start.S leave on the supervisor stack: the
 * user stack pointer, d0-d7 and a0-a6 as they were, the vector number, and
 * the status register and program counter that rte returns to. */
typedef struct {
  uint32_t usp;
  uint32_t registers[15];
  uint16_t vector;
  uint16_t sr;
  uint32_t pc;
} ExceptionFrame;

/* In the kernel's library file no exception vector leads here: the
 * calculator's own handlers keep them, and the program ends by returning
 * from _main to the kernel. */
#ifndef VX_KERNEL
static int ResumeInTry(ExceptionFrame* frame) {
  int top = try_depth < kMaxTries ? try_depth : kMaxTries;
  for (int i = top - 1; i >= 0; i--) {
    TrySection* t = &tries[i];
    if (t->caught || t->resume == 0) continue;
    t->caught = 1;
    try_depth = i + 1;
    vx_exception_code = frame->vector;
    for (int r = 0; r < 15; r++) frame->registers[r] = t->registers[r];
    frame->usp = t->registers[15];
    frame->pc = t->resume;
    frame->sr = 0; /* user mode, as the section ran */
    return 1;
  }
  return 0;
}

/* Faults of the program's own computing go to its try sections; a
 * privileged instruction, a trace or a trap ends it. */
void vx_exception(ExceptionFrame* frame) {
  uint16_t v = frame->vector;
  int catchable = (v >= 2 && v <= 7) || v == 10 || v == 11;
  if (catchable && ResumeInTry(frame)) return;
  vx_exit(VX_EXIT_FAULT + v);
}

void vx_program_end(void) { vx_exit(vx_halt_code); }
#endif

/* Registers saved by the entries: d0-d7 are 0-7, a0-a6 are 8-14. */
enum { kSavedA5 = 13, kSavedA6 = 14, kProcedureStackSize = 1000 };

/* a6 holds the procedure stack's area, a5 the program's end label. */
void vx_register(uint32_t* saved) {
  end_label = saved[kSavedA5];
  procedure_stack = saved[kSavedA6];
  try_depth = 0;
  vx_exception_code = 0;
}

/* The end code takes the system stack pointer from the first slot that
 * _main pushed on the procedure stack, so a6 is set to that slot: a halt
 * from inside a procedure, with arguments and frames still on the
 * procedure stack, then ends the program as cleanly as one from _main. */
void vx_unregister(uint32_t* saved) {
  try_depth = 0;
  if (procedure_stack != 0) saved[kSavedA6] = procedure_stack + kProcedureStackSize - 4;
}

/* `saved` holds d0-d7, a0-a6 of the caller, then the return address. */
void vx_enable_try(uint32_t* saved) {
  vx_exception_code = 0;
  if (try_depth < kMaxTries) {
    TrySection* t = &tries[try_depth];
    for (int r = 0; r < 15; r++) t->registers[r] = saved[r];
    t->registers[15] = (uint32_t)(saved + 16); /* a7 after the return */
    t->resume = 0;
    t->caught = 0;
    uint32_t count = vx_tries[0];
    for (uint32_t i = 0; i < count; i++) {
      if (vx_tries[1 + 2 * i] == saved[15]) t->resume = vx_tries[2 + 2 * i];
    }
  }
  try_depth++;
}

void vx_disable_try(void) {
  if (try_depth > 0) try_depth--;
}
