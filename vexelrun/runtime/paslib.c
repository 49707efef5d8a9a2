/* paslib: the run time of compiled programs, and the program's start and end
 * under the emulator.
 *
 * The try mechanism: EnableTry keeps the registers of its caller and looks
 * up, in a table that vexelrun adds to the program, where that try
 * section's exception test begins. A fault (a signal from the emulator)
 * while a try section is armed puts those registers back, sets
 * exception_code and resumes at the test, so the handler runs with the
 * stacks as they were when the section began, however deep the fault was.
 * A fault in a handler goes to the enclosing try section, if any; a fault
 * outside every try section ends the program with a report.
 *
 * Reports to vexelrun go to REPORT_FD in big-endian binary: 'F' and five
 * longwords (signal, signal code, program counter, fault address, a7) for a
 * fault, then 'V' and the bytes of every global variable in table order. */
#include "runtime.h"

/* Added by vexelrun to the translated program. */
extern const uint32_t vx_variables[] __asm__("__vexel_vars$");   /* count, then address and size pairs */
extern const uint32_t vx_tries[] __asm__("__vexel_tries$");      /* count, then try and test address pairs */
extern const uint32_t vx_timeout_ms __asm__("__vexel_timeout$");

uint16_t vx_exception_code __asm__("paslib$exception_code");
/* Set by halt(n): the code the program ends with. */
uint16_t vx_halt_code __asm__("paslib$halt_code");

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

void vx_write(int fd, const void* data, uint32_t size) {
  const char* p = data;
  while (size > 0) {
    long written = vx_syscall(kSysWrite, fd, (long)p, (long)size, 0);
    if (written <= 0) return;
    p += written;
    size -= (uint32_t)written;
  }
}

void vx_exit(int code) {
  vx_syscall(kSysExitGroup, code, 0, 0, 0);
  vx_syscall(kSysExit, code, 0, 0, 0);
}

static void ReportLong(uint32_t value) {
  unsigned char bytes[4] = {(unsigned char)(value >> 24), (unsigned char)(value >> 16),
                            (unsigned char)(value >> 8), (unsigned char)value};
  vx_write(REPORT_FD, bytes, 4);
}

static void ReportVariables(void) {
  vx_write(REPORT_FD, "V", 1);
  uint32_t count = vx_variables[0];
  for (uint32_t i = 0; i < count; i++) {
    vx_write(REPORT_FD, (const void*)vx_variables[1 + 2 * i], vx_variables[2 + 2 * i]);
  }
}

/* Offsets into the kernel's signal frame: siginfo's si_code and si_addr,
 * and the registers d0-d7, a0-a7, pc of the ucontext. */
enum { kInfoCode = 2, kInfoAddress = 3, kContextRegisters = 6 };

/* The 68000 exception vector number a signal stands for, which is also the
 * value exception_code takes. */
static uint16_t VectorOf(int signal, int code) {
  switch (signal) {
    case 4: return 4;                      /* illegal instruction */
    case 8: return code == 1 ? 5 : 7;      /* division by zero; chk or trapv */
    case 7: return 3;                      /* address error */
    default: return 2;                     /* bus error */
  }
}

static int ResumeInTry(uint32_t* registers, uint16_t vector) {
  int top = try_depth < kMaxTries ? try_depth : kMaxTries;
  for (int i = top - 1; i >= 0; i--) {
    TrySection* t = &tries[i];
    if (t->caught || t->resume == 0) continue;
    t->caught = 1;
    try_depth = i + 1;
    vx_exception_code = vector;
    for (int r = 0; r < 16; r++) registers[r] = t->registers[r];
    registers[16] = t->resume;
    return 1;
  }
  return 0;
}

static void OnSignal(int signal, uint32_t* info, uint32_t* context) {
  uint32_t* registers = context + kContextRegisters;
  int code = (int)info[kInfoCode];
  if (signal != 14 && ResumeInTry(registers, VectorOf(signal, code))) return;
  vx_write(REPORT_FD, "F", 1);
  ReportLong((uint32_t)signal);
  ReportLong((uint32_t)code);
  ReportLong(registers[16]);
  ReportLong(info[kInfoAddress]);
  ReportLong(registers[15]);
  ReportVariables();
  vx_exit(2);
}

static void Catch(int signal) {
  struct {
    void* handler;
    uint32_t flags;
    void* restorer;
    uint32_t mask[2];
  } action = {(void*)OnSignal, 4 /* SA_SIGINFO */ | 0x08000000 /* SA_ONSTACK */, 0, {0, 0}};
  vx_syscall(kSysRtSigaction, signal, (long)&action, 0, 8);
}

/* Before _main: faults and the time limit are watched from the first
 * instruction of the program on. */
void vx_start(void) {
  /* Faults are handled on a stack of their own, so that a program whose
   * system stack has run out of memory is still reported. */
  static uint32_t fault_stack[2048];
  struct {
    void* base;
    int flags;
    uint32_t size;
  } alternate = {fault_stack, 0, sizeof fault_stack};
  vx_syscall(kSysSigaltstack, (long)&alternate, 0, 0, 0);
  static const int kSignals[] = {4, 5, 7, 8, 11, 14};
  for (unsigned i = 0; i < sizeof kSignals / sizeof kSignals[0]; i++) Catch(kSignals[i]);
  uint32_t seconds = vx_timeout_ms / 1000u;
  uint32_t timer[4] = {0, 0, seconds, (vx_timeout_ms - seconds * 1000u) * 1000u};
  vx_syscall(kSysSetitimer, 0 /* ITIMER_REAL */, (long)timer, 0, 0);
}

void vx_program_end(void) {
  ReportVariables();
  vx_exit(vx_halt_code);
}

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
