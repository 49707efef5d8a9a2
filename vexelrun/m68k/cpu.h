// A 68000 processor: every instruction and addressing mode of the 68000
// (those of later processors are illegal instructions), the exact
// condition codes, user and supervisor mode with their two stack pointers,
// and exceptions through the vector table in the processor's own memory.
// The memory is the 68000's 24-bit address space; what is not mapped is a
// bus error.
#ifndef VEXEL_VEXELRUN_M68K_CPU_H
#define VEXEL_VEXELRUN_M68K_CPU_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vexelrun::m68k {

// What a page of 256 bytes of the address space is. The kinds with bit 0
// set are read (and run) without a second look.
enum PageKind : uint8_t {
  kUnmapped = 0,
  kRam = 1,
  kSupervisorRam = 2,  // any access from user mode is a bus error
  kReadOnly = 3,       // user mode reads and runs it; a write from user mode is a bus error
  kGuarded = 4,        // RAM with guard bytes in it, checked byte by byte
  kIo = 6,             // the calculator's I/O ports: every byte goes to io_read or io_write
};

// Vector numbers.
enum Vector : int {
  kBusError = 2,
  kAddressError = 3,
  kIllegal = 4,
  kZeroDivide = 5,
  kChk = 6,
  kTrapv = 7,
  kPrivilege = 8,
  kTrace = 9,
  kLineA = 10,
  kLineF = 11,
  kTrap0 = 32,
};

// Why Run returned.
enum class Stop {
  kCount,    // it ran the instructions it was given
  kService,  // trap #0: the service number is in d0; pc is past the trap
  kGuard,    // an access touched a guard; see guard_hit
  kHalted,   // a fault while taking a bus or address error: the processor halts
  kStopped,  // a stop instruction: nothing would ever wake it
};

struct ExceptionRecord {
  int vector = 0;        // 0: none taken yet
  uint32_t pc = 0;       // the instruction that caused it
  uint32_t address = 0;  // the access that faulted (bus and address errors)
  uint32_t a7 = 0;       // the stack pointer of the mode it came from
};

struct GuardHit {
  int guard = -1;  // the index that AddGuard returned
  uint32_t address = 0;
  uint32_t pc = 0;
  uint32_t a7 = 0;
};

class Cpu {
 public:
  static constexpr uint32_t kAddressSpace = 1u << 24;

  Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // The address space as bytes, big-endian, kAddressSpace of them.
  uint8_t* memory() { return memory_.get(); }
  const uint8_t* memory() const { return memory_.get(); }
  void Map(uint32_t start, uint32_t size, PageKind kind);
  // Bytes that no access may touch; returns the guard's index. A guard
  // with `reads_pass` stops stores only: a read there gets the memory and
  // is noted in `passed_read` (the first) and `passed_reads` (bytes).
  int AddGuard(uint32_t start, uint32_t size, bool reads_pass = false);
  // True when user mode may store into every byte of the block.
  bool UserWritable(uint32_t address, uint32_t size) const;

  // Sets up as a reset does: the supervisor stack pointer from vector 0,
  // the program counter from vector 1, supervisor mode, interrupts masked.
  void Reset();

  // Runs up to `count` instructions.
  Stop Run(uint64_t count);

  void SetSr(uint16_t sr);
  uint16_t sr() const { return sr_; }
  bool supervisor() const { return (sr_ & 0x2000) != 0; }
  bool stopped() const { return stopped_; }
  uint32_t usp() const { return supervisor() ? other_sp_ : a[7]; }
  uint32_t ssp() const { return supervisor() ? a[7] : other_sp_; }
  void set_usp(uint32_t v) { (supervisor() ? other_sp_ : a[7]) = v; }
  void set_ssp(uint32_t v) { (supervisor() ? a[7] : other_sp_) = v; }

  uint32_t d[8] = {};
  uint32_t a[8] = {};  // a[7] is the stack pointer of the current mode
  uint32_t pc = 0;
  uint32_t instruction_pc = 0;  // where the latest instruction began
  uint64_t instructions = 0;    // run so far
  ExceptionRecord last_exception;
  GuardHit guard_hit;
  GuardHit passed_read;
  uint64_t passed_reads = 0;

  // Run returns (Stop::kCount) after the instruction under way: a device
  // it reached ended the run.
  void EndSoon() { events_ |= kEndEvent; }

  // An interrupt request of `level` (1 to 7), taken as the processor takes
  // one between instructions: only above the mask of the status register
  // (7 always), through its autovector 24 + level, in supervisor mode with
  // the mask raised to the level; it ends a stop. False when masked. Only
  // level 7 (the protection's) changes last_exception.
  bool Interrupt(int level);

  // The calculator's protection of low memory: while set, a write below
  // this address (on a page that is not plain RAM) changes nothing and
  // raises auto-interrupt 7 after the instruction, in either mode; the
  // exception record then holds the address. 0: no protection.
  uint32_t protected_below = 0;

  // The I/O ports (pages of kind kIo), a byte at a time, in either mode;
  // without them a port reads $ff and takes no write.
  std::function<uint8_t(uint32_t address)> io_read;
  std::function<void(uint32_t address, uint8_t value)> io_write;

  struct Fast;  // the handlers of single instruction forms, in cpu.cc

 private:
  struct Fault {
    int vector;
    uint32_t address;
    bool write;
    bool instruction;
  };
  struct Location;

  [[noreturn]] void BusFault(uint32_t address, bool write, bool instruction);
  [[noreturn]] void AddressFault(uint32_t address, bool write, bool instruction);
  [[noreturn]] void Raise(int vector);  // a group 1 or 2 exception from the current instruction
  void TakeException(int vector, uint32_t return_pc, const Fault* fault);

  uint8_t SlowRead8(uint32_t address);
  void SlowWrite8(uint32_t address, uint8_t value);
  uint32_t SlowRead16(uint32_t address);
  uint32_t SlowRead32(uint32_t address);
  void SlowWrite16(uint32_t address, uint32_t value);
  void SlowWrite32(uint32_t address, uint32_t value);
  uint32_t SlowFetch16(uint32_t address);
  uint32_t Read8(uint32_t address);
  uint32_t Read16(uint32_t address);
  uint32_t Read32(uint32_t address);
  void Write8(uint32_t address, uint32_t value);
  void Write16(uint32_t address, uint32_t value);
  void Write32(uint32_t address, uint32_t value);
  uint32_t Fetch16();
  uint32_t Fetch32();
  uint32_t Read(uint32_t address, int size);
  void Write(uint32_t address, int size, uint32_t value);
  void Push32(uint32_t value);
  void Push16(uint32_t value);
  uint32_t Pop32();
  uint32_t Pop16();

  Location Resolve(int mode, int reg, int size);
  uint32_t Get(const Location& at, int size);
  void Put(const Location& at, int size, uint32_t value);
  uint32_t Address(int mode, int reg);  // a control addressing mode's address
  uint32_t IndexedAddress(uint32_t base);
  bool Condition(int cc) const;
  void RequireSupervisor();

  void Line0(uint16_t op);
  void Move(uint16_t op);
  void Line0Bits(uint16_t op, int mode, int reg);
  void Line4(uint16_t op);
  bool Line4Fixed(uint16_t op, int mode, int reg);
  void Line4Unary(uint16_t op, int mode, int reg, int size);
  void Line4Control(uint16_t op, int reg);
  void Line5(uint16_t op);
  void Line8(uint16_t op);
  void Line9D(uint16_t op, bool add);
  void LineB(uint16_t op);
  void LineC(uint16_t op);
  void LineE(uint16_t op);
  void Movem(uint16_t op);
  uint32_t Bcd(uint32_t x, uint32_t y, bool add);

  struct Unmap {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], Unmap> memory_;
  // Inside the object, one load nearer to every access than a pointer.
  uint8_t pages_[kAddressSpace >> 8] = {};
  struct Range {
    uint32_t start, size;
    bool reads_pass;
  };
  std::vector<Range> guards_;
  uint32_t other_sp_ = 0;
  uint16_t sr_ = 0x2700;
  uint16_t ir_ = 0;  // the latest instruction's first word, for bus and address error frames
  bool halted_ = false;
  bool stopped_ = false;
  // What the latest instruction asks of the run loop, besides its work.
  static constexpr uint8_t kServiceEvent = 1, kStopEvent = 2, kTraceEvent = 4, kEndEvent = 8, kProtectEvent = 16;
  uint32_t protected_write_ = 0;   // the address of the refused write
  bool TakeProtectionInterrupt();  // false when the processor halted
  uint8_t events_ = 0;
};

}  // namespace vexelrun::m68k

#endif
