/*
 * Emulates a 68000 one instruction at a time over a flat 16 MB memory whose 256-byte pages each
 * carry a kind. When the program starts, the rows of kRows are expanded into a table with one
 * handler for each possible first word, and Run fetches a word, calls its handler and looks at
 * events_. Handlers work on the shared registers, pc and sr_ through Resolve, Get and Put, and
 * reach memory through inlined accesses that leave anything but the plain case to the Slow
 * functions. Faults and guard hits are C++ exceptions that unwind the handler into Run, which
 * either builds the processor's exception frame with TakeException or stops and reports to its
 * caller. A memory map with readable vectors has to be in place before Reset, and Reset comes
 * before Run.
 */
#include "vexelrun/m68k/cpu.h"

#include <sys/mman.h>

#include <bit>
#include <cstring>
#include <new>

namespace vexelrun::m68k {

namespace {

// The five condition codes, at their places in the low byte of the status register. X is apart
// from C because compares, logic and plain rotates set or clear C but must leave X for a later
// addx, subx or roxl.
constexpr uint16_t kC = 1, kV = 2, kZ = 4, kN = 8, kX = 16;
// Addresses have 24 bits. Registers keep all 32, and the top byte is dropped at the access, so
// 0x01000010 reaches the same byte as 0x10.
constexpr uint32_t kAddressMask = 0xffffff;

// Sizes are byte counts throughout: 1, 2 or 4. Anything but 1 and 2 gives the longword's value
// here, so a size of 0 from SizeField has to be refused before it gets this far.
constexpr uint32_t Mask(int size) { return size == 1 ? 0xffu : size == 2 ? 0xffffu : 0xffffffffu; }
constexpr uint32_t Msb(int size) { return size == 1 ? 0x80u : size == 2 ? 0x8000u : 0x80000000u; }
// Sign-extends the low `size` bytes and ignores what stands above them, so callers need not mask
// first: Extend(0xff80, 1) and Extend(0x80, 1) both give 0xffffff80.
inline uint32_t Extend(uint32_t v, int size) {
  return size == 1   ? static_cast<uint32_t>(static_cast<int8_t>(v))
         : size == 2 ? static_cast<uint32_t>(static_cast<int16_t>(v))
                     : v;
}

// The addressing modes an instruction takes, one bit each: Dn, An, (An),
// (An)+, -(An), d(An), d(An,Xi), abs.w, abs.l, d(PC), d(PC,Xi), #imm.
constexpr uint32_t kAllModes = 0xfff;
// Everything but An, which is bit 1. The sets below follow the same bit order; "alterable" ones
// stop at bit 8, since the PC-relative modes and immediates cannot be written.
constexpr uint32_t kDataModes = 0xffd;
// Bits 2 and 5 to 10: the modes that name an address without stepping a register, as lea, jmp and
// pea need.
constexpr uint32_t kControlModes = 0x7e4;
constexpr uint32_t kAlterableModes = 0x1ff;
constexpr uint32_t kDataAlterableModes = 0x1fd;
constexpr uint32_t kMemoryAlterableModes = 0x1fc;
constexpr uint32_t kControlAlterableModes = 0x1e4;

// Mode 7 is split by its register field, so abs.w (7, 0) is bit 7 and #imm (7, 4) is bit 11.
// Registers 5 to 7 of mode 7 give bits 12 to 14 and are refused whatever the set.
inline bool Takes(int mode, int reg, uint32_t modes) {
  int bit = mode < 7 ? mode : 7 + reg;
  return bit < 12 && ((modes >> bit) & 1) != 0;
}

// Sizes in the two-bit field of most instructions: byte, word, long.
inline int SizeField(int bits) { return bits == 0 ? 1 : bits == 1 ? 2 : bits == 2 ? 4 : 0; }

// The host's order to the 68000's and back.
inline uint16_t Swap16(uint16_t v) { return std::endian::native == std::endian::little ? __builtin_bswap16(v) : v; }
inline uint32_t Swap32(uint32_t v) { return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v; }
// The copy through memcpy lets p have any alignment: a longword at an address such as 0x1002 is
// even for the 68000 but not aligned for the host.
inline uint32_t BigEndian16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return Swap16(v);
}
inline uint32_t BigEndian32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return Swap32(v);
}
inline void StoreBigEndian16(uint8_t* p, uint32_t value) {
  uint16_t v = Swap16(static_cast<uint16_t>(value));
  std::memcpy(p, &v, 2);
}
inline void StoreBigEndian32(uint8_t* p, uint32_t value) {
  uint32_t v = Swap32(value);
  std::memcpy(p, &v, 4);
}

// Turns the register list of movem to -(An), where bit 0 is A7 and bit 15 is D0, into the usual
// order with D0 at bit 0. For example 0xc000 (D0 and D1) becomes 0x0003.
inline uint32_t Reverse16(uint32_t v) {
  v = ((v >> 1) & 0x5555) | ((v & 0x5555) << 1);
  v = ((v >> 2) & 0x3333) | ((v & 0x3333) << 2);
  v = ((v >> 4) & 0x0f0f) | ((v & 0x0f0f) << 4);
  return ((v >> 8) & 0x00ff) | ((v & 0x00ff) << 8);
}

// Thrown when an access hits a guarded range. It is a type apart from Fault so that Run ends with
// Stop::kGuard instead of handing the emulated program an exception it could handle itself.
struct GuardTouch {
  int guard;
  uint32_t address;
};

}  // namespace

// An operand whose addressing mode has been worked out. Instructions that read and then write
// resolve once and pass the same Location to Get and Put; resolving twice would step (An)+ or
// -(An) twice and fetch the extension words twice.
struct Cpu::Location {
  enum Kind { kDataRegister, kAddressRegister, kMemory, kImmediate } kind;
  uint32_t address;  // memory address, immediate value or register number
};

// The address space comes from the system untouched: pages of it that the
// program never uses cost nothing.
Cpu::Cpu() {
  void* p = mmap(nullptr, kAddressSpace, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  memory_.reset(static_cast<uint8_t*>(p));
}

// The size has to be the one given to mmap in the constructor, as the whole mapping is given back
// in one call.
void Cpu::Unmap::operator()(uint8_t* p) const { munmap(p, kAddressSpace); }

// Marks whole pages, so a range that starts or ends inside a page takes that page in full: start
// 0x1080 with size 0x100 marks pages 0x10 and 0x11. The last call for a page wins, and mapping
// over a page that AddGuard marked takes its guard out of action, since guards are looked up only
// for kGuarded pages.
void Cpu::Map(uint32_t start, uint32_t size, PageKind kind) {
  for (uint32_t p = start >> 8; p < ((start + size + 255) >> 8) && p < (kAddressSpace >> 8); p++) pages_[p] = kind;
}

// A guard is exact to the byte although pages are not: its pages turn kGuarded, which sends
// accesses to them through the Slow functions, and there each byte is compared with the ranges in
// guards_. Bytes of such a page outside the ranges then act as plain RAM, whatever kind the page
// had before. The result is the guard's index, the number later reported in guard_hit and
// passed_read.
int Cpu::AddGuard(uint32_t start, uint32_t size, bool reads_pass) {
  guards_.push_back({start & kAddressMask, size, reads_pass});
  for (uint32_t p = start >> 8; p < ((start + size + 255) >> 8) && p < (kAddressSpace >> 8); p++) {
    pages_[p] = kGuarded;
  }
  return static_cast<int>(guards_.size()) - 1;
}

bool Cpu::UserWritable(uint32_t address, uint32_t size) const {
  // Written as a subtraction so that a large size cannot wrap: address + size could overflow 32
  // bits, while kAddressSpace - address cannot go below zero after the first test.
  if (address >= kAddressSpace || size > kAddressSpace - address) return false;
  for (uint32_t at = address; at < address + size; at++) {
    const uint8_t kind = pages_[at >> 8];
    if (kind == kRam) {
      // The rest of the page at once.
      at |= 0xff;
      continue;
    }
    if (kind != kGuarded) return false;
    for (const Range& g : guards_) {
      // One unsigned comparison covers both ends of the range: for an address below g.start the
      // difference wraps to a huge number and is not less than the size.
      if (at - g.start < g.size) return false;
    }
  }
  return true;
}

// Sets the status register to supervisor mode with interrupt level 7 masked, then loads the stack
// pointer from address 0 and pc from address 4. The other registers keep their values. The reads
// go through the page kinds and can throw a Fault, and there is no Run around them here to catch
// it, so the vectors must be mapped and readable.
void Cpu::Reset() {
  // Stored directly and not with SetSr, which could swap a[7] with other_sp_. It also has to come
  // before the reads, because access to supervisor pages depends on the mode.
  sr_ = 0x2700;
  halted_ = stopped_ = false;
  events_ = 0;
  a[7] = Read32(0);
  pc = Read32(4);
}

// The way to change the system half of the status register. 0xa71f keeps trace, supervisor, the
// three interrupt mask bits and the five flags; the other bits read as zero.
void Cpu::SetSr(uint16_t value) {
  value &= 0xa71f;
  // a[7] is the stack pointer of the current mode and other_sp_ that of the other one, so they
  // trade places exactly when the supervisor bit changes. From 0x2700 to 0x0000 the exclusive or
  // has 0x2000 set and they swap; from 0x2700 to 0x2000 it has not. The test needs the old sr_, so
  // it comes before the store.
  if ((value ^ sr_) & 0x2000) std::swap(a[7], other_sp_);
  // Run's quick loop does not look at the trace bit; the event makes it leave that loop and test
  // the bit again.
  if (value & 0x8000) events_ |= kTraceEvent;
  sr_ = value;
}

// --- memory -------------------------------------------------------------

void Cpu::BusFault(uint32_t address, bool write, bool instruction) {
  // The throw abandons the handler where it stands. Register changes made before it stay, such as
  // an (An)+ already stepped, and nothing after it runs.
  throw Fault{kBusError, address & kAddressMask, write, instruction};
}

void Cpu::AddressFault(uint32_t address, bool write, bool instruction) {
  throw Fault{kAddressError, address & kAddressMask, write, instruction};
}

// For exceptions that have no access behind them. Run gives TakeException no fault details for
// these vectors, so they get the short frame of pc and sr.
void Cpu::Raise(int vector) { throw Fault{vector, 0, false, false}; }

// Reads a byte from a page that could not be read at once. The address must already be masked to
// 24 bits, as it indexes pages_ and memory_ directly.
uint8_t Cpu::SlowRead8(uint32_t address) {
  uint8_t kind = pages_[address >> 8];
  if (kind == kGuarded) {
    for (size_t i = 0; i < guards_.size(); i++) {
      if (address - guards_[i].start >= guards_[i].size) continue;
      // A guard that lets reads pass does not end the loop, so where guards overlap a later one in
      // the list can still stop the same read.
      if (!guards_[i].reads_pass) throw GuardTouch{static_cast<int>(i), address};
      // Only the first passed read is recorded, and the counter goes on. It counts bytes, so a
      // word read inside one such guard adds two.
      if (passed_reads++ == 0) passed_read = {static_cast<int>(i), address, instruction_pc, a[7]};
    }
    return memory_[address];
  }
  if (kind == kReadOnly || (kind == kSupervisorRam && supervisor())) return memory_[address];
  // An I/O page without an io_read callback reads as 0xff.
  if (kind == kIo) return io_read ? io_read(address) : 0xff;
  BusFault(address, false, false);
}

void Cpu::SlowWrite8(uint32_t address, uint8_t value) {
  // A write below protected_below is dropped and noted as an event; the instruction finishes, and
  // Run then raises the level 7 interrupt. The test is on the slow path alone: Write8, Write16 and
  // Write32 store into kRam pages without coming here, so the protected area takes effect only on
  // pages of other kinds.
  if (address < protected_below) [[unlikely]] {
    // Keeps the address of the first refused write when one instruction makes several, as a
    // longword or a movem does.
    if (!(events_ & kProtectEvent)) protected_write_ = address;
    events_ |= kProtectEvent;
    return;
  }
  uint8_t kind = pages_[address >> 8];
  if (kind == kGuarded) {
    for (size_t i = 0; i < guards_.size(); i++) {
      if (address - guards_[i].start < guards_[i].size) throw GuardTouch{static_cast<int>(i), address};
    }
    memory_[address] = value;
    return;
  }
  // Supervisor mode may write both of these kinds; in user mode they fall through to the bus
  // fault.
  if ((kind == kSupervisorRam || kind == kReadOnly) && supervisor()) {
    memory_[address] = value;
    return;
  }
  if (kind == kIo) {
    if (io_write) io_write(address, value);
    return;
  }
  BusFault(address, true, false);
}

// The slow halves of the accesses are out of line, so that the handlers
// that inline the fast halves keep their registers.

[[gnu::noinline]] uint32_t Cpu::SlowRead16(uint32_t address) {
  // The high byte is read in a statement of its own, since C++ does not fix the order of the two
  // operands of |. An io_read callback thus sees the lower address first.
  uint32_t high = SlowRead8(address);
  return high << 8 | SlowRead8(address + 1);
}

// A longword that straddles two pages, or lies outside plain RAM, is two
// words, as the bus does it.
[[gnu::noinline]] uint32_t Cpu::SlowRead32(uint32_t address) {
  // Each half picks its own path in Read16, so a longword across two pages may take one word at
  // once and the other slowly. Read16 also masks again, which wraps the second word to address 0
  // at the top of memory.
  uint32_t high = Read16(address);
  return high << 16 | Read16(address + 2);
}

[[gnu::noinline]] void Cpu::SlowWrite16(uint32_t address, uint32_t value) {
  // Protected low memory refuses a write before user mode's limits do.
  if (address < protected_below) [[unlikely]] {
    // One byte is enough here: SlowWrite8 only records the address and drops the value, and the
    // low byte would record nothing more.
    SlowWrite8(address, static_cast<uint8_t>(value >> 8));
    return;
  }
  // Both bytes are checked before either is written.
  uint8_t kind = pages_[address >> 8];
  // One page kind settles both bytes: the address is even, so address + 1 lies in the same page.
  if (kind == kUnmapped || ((kind == kSupervisorRam || kind == kReadOnly) && !supervisor())) {
    BusFault(address, true, false);
  }
  SlowWrite8(address, static_cast<uint8_t>(value >> 8));
  SlowWrite8(address + 1, static_cast<uint8_t>(value));
}

[[gnu::noinline]] void Cpu::SlowWrite32(uint32_t address, uint32_t value) {
  // The high word goes first, and it stays written if the second word faults.
  Write16(address, value >> 16);
  Write16(address + 2, value & 0xffff);
}

// Fetches share the data path of SlowRead16; the fault is thrown again marked as an instruction
// fetch because TakeException puts that into the frame's code word. A GuardTouch passes through
// unchanged.
[[gnu::noinline]] uint32_t Cpu::SlowFetch16(uint32_t address) {
  try {
    return SlowRead16(address);
  } catch (const Fault& f) {
    throw Fault{f.vector, f.address, false, true};
  }
}

[[gnu::always_inline]] inline uint32_t Cpu::Read8(uint32_t address) {
  address &= kAddressMask;
  // Bit 0 of a page kind means that the page can be read straight from memory_, with no mode
  // check, guard or callback.
  if (pages_[address >> 8] & 1) [[likely]]
    return memory_[address];
  return SlowRead8(address);
}

[[gnu::always_inline]] inline uint32_t Cpu::Read16(uint32_t address) {
  // Checked before anything is read. Past this test the address is even, so both bytes lie in one
  // page and a single look at pages_ is enough.
  if (address & 1) [[unlikely]]
    AddressFault(address, false, false);
  address &= kAddressMask;
  if (pages_[address >> 8] & 1) [[likely]]
    return BigEndian16(memory_.get() + address);
  return SlowRead16(address);
}

[[gnu::always_inline]] inline uint32_t Cpu::Read32(uint32_t address) {
  if (address & 1) [[unlikely]]
    AddressFault(address, false, false);
  uint32_t at = address & kAddressMask;
  // At an even address the one longword that crosses into the next page is at offset 0xfe: 0x12fe
  // covers 0x12fe to 0x1301. That one goes to SlowRead32, which checks both pages.
  if ((pages_[at >> 8] & 1) && (at & 0xff) != 0xfe) [[likely]]
    return BigEndian32(memory_.get() + at);
  return SlowRead32(address);
}

[[gnu::always_inline]] inline void Cpu::Write8(uint32_t address, uint32_t value) {
  address &= kAddressMask;
  // Stricter than the read's test: it asks for kRam itself, so a page of another kind goes to
  // SlowWrite8 even when its bit 0 lets reads through at once.
  if (pages_[address >> 8] == kRam) [[likely]] {
    memory_[address] = static_cast<uint8_t>(value);
    return;
  }
  SlowWrite8(address, static_cast<uint8_t>(value));
}

[[gnu::always_inline]] inline void Cpu::Write16(uint32_t address, uint32_t value) {
  if (address & 1) [[unlikely]]
    AddressFault(address, true, false);
  address &= kAddressMask;
  if (pages_[address >> 8] == kRam) [[likely]] {
    StoreBigEndian16(memory_.get() + address, value);
    return;
  }
  SlowWrite16(address, value);
}

[[gnu::always_inline]] inline void Cpu::Write32(uint32_t address, uint32_t value) {
  if (address & 1) [[unlikely]]
    AddressFault(address, true, false);
  uint32_t at = address & kAddressMask;
  if (pages_[at >> 8] == kRam && (at & 0xff) != 0xfe) [[likely]] {
    StoreBigEndian32(memory_.get() + at, value);
    return;
  }
  SlowWrite32(address, value);
}

[[gnu::always_inline]] inline uint32_t Cpu::Read(uint32_t address, int size) {
  return size == 1 ? Read8(address) : size == 2 ? Read16(address) : Read32(address);
}

[[gnu::always_inline]] inline void Cpu::Write(uint32_t address, int size, uint32_t value) {
  if (size == 1)
    Write8(address, value);
  else if (size == 2)
    Write16(address, value);
  else
    Write32(address, value);
}

// Reads the word at pc and steps over it. Extension words follow the opcode in memory in the order
// the processor takes them, so the order of Fetch16 calls in a handler decides which word means
// what.
[[gnu::always_inline]] inline uint32_t Cpu::Fetch16() {
  uint32_t address = pc;
  if (address & 1) [[unlikely]]
    AddressFault(address, false, true);
  pc += 2;
  address &= kAddressMask;
  if (pages_[address >> 8] & 1) [[likely]]
    return BigEndian16(memory_.get() + address);
  return SlowFetch16(address);
}

[[gnu::always_inline]] inline uint32_t Cpu::Fetch32() {
  // Two statements, because the operands of | may be evaluated in either order and each fetch
  // moves pc.
  uint32_t high = Fetch16();
  return high << 16 | Fetch16();
}

// The stack pointer moves before the write and stays moved if the write faults. The pops below
// read first, so a pop that faults leaves a[7] as it was.
[[gnu::always_inline]] inline void Cpu::Push32(uint32_t value) {
  a[7] -= 4;
  Write32(a[7], value);
}
[[gnu::always_inline]] inline void Cpu::Push16(uint32_t value) {
  a[7] -= 2;
  Write16(a[7], value);
}
[[gnu::always_inline]] inline uint32_t Cpu::Pop32() {
  uint32_t v = Read32(a[7]);
  a[7] += 4;
  return v;
}
[[gnu::always_inline]] inline uint32_t Cpu::Pop16() {
  uint32_t v = Read16(a[7]);
  a[7] += 2;
  return v;
}

// --- addressing modes ---------------------------------------------------

uint32_t Cpu::IndexedAddress(uint32_t base) {
  uint32_t extension = Fetch16();
  uint32_t index = (extension & 0x8000) ? a[(extension >> 12) & 7] : d[(extension >> 12) & 7];
  if (!(extension & 0x800)) index = Extend(index, 2);
  return base + index + Extend(extension & 0xff, 1);
}

// The caller has checked that the mode is one the instruction takes.
[[gnu::always_inline]] inline Cpu::Location Cpu::Resolve(int mode, int reg, int size) {
  // Has side effects: it fetches extension words and steps address registers. Call it once per
  // operand, the source before the destination, and after any immediate or register list that
  // comes first in the instruction.
  switch (mode) {
    case 0:
      return {Location::kDataRegister, static_cast<uint32_t>(reg)};
    case 1:
      return {Location::kAddressRegister, static_cast<uint32_t>(reg)};
    case 2:
      return {Location::kMemory, a[reg]};
    case 3: {
      uint32_t at = a[reg];
      // A byte operand steps a7 by 2, not 1, so that the stack pointer stays even; a later word
      // push at an odd address would raise an address fault.
      a[reg] += (size == 1 && reg == 7) ? 2 : size;
      return {Location::kMemory, at};
    }
    case 4:
      a[reg] -= (size == 1 && reg == 7) ? 2 : size;
      return {Location::kMemory, a[reg]};
    case 5: {
      uint32_t base = a[reg];
      return {Location::kMemory, base + Extend(Fetch16(), 2)};
    }
    case 6:
      return {Location::kMemory, IndexedAddress(a[reg])};
    default:
      switch (reg) {
        case 0:
          // The word is sign-extended, so 0x8000 becomes 0xffff8000 and, masked at the access,
          // address 0xff8000. Short absolute addresses thus reach the lowest and highest 32 KB.
          return {Location::kMemory, Extend(Fetch16(), 2)};
        case 1:
          return {Location::kMemory, Fetch32()};
        case 2: {
          // The base is the address of the extension word itself, so pc is copied before Fetch16
          // moves it. IndexedAddress(pc) in the next case does the same by taking its argument by
          // value.
          uint32_t base = pc;
          return {Location::kMemory, base + Extend(Fetch16(), 2)};
        }
        case 3:
          return {Location::kMemory, IndexedAddress(pc)};
        case 4:
          if (size == 4) return {Location::kImmediate, Fetch32()};
          // A byte immediate still takes up a whole word; its low half is the value.
          return {Location::kImmediate, Fetch16() & Mask(size)};
        default:
          Raise(kIllegal);
      }
  }
}

// The result is zero-extended to 32 bits, which the flag functions and the arithmetic in the
// handlers count on; callers that need the sign use Extend. An immediate was fetched by Resolve
// and is simply the stored value.
[[gnu::always_inline]] inline uint32_t Cpu::Get(const Location& at, int size) {
  switch (at.kind) {
    case Location::kDataRegister:
      return d[at.address] & Mask(size);
    case Location::kAddressRegister:
      return a[at.address] & Mask(size);
    case Location::kMemory:
      return Read(at.address, size);
    default:
      return at.address;
  }
}

[[gnu::always_inline]] inline void Cpu::Put(const Location& at, int size, uint32_t value) {
  switch (at.kind) {
    case Location::kDataRegister: {
      uint32_t mask = Mask(size);
      // A byte or word written to a data register leaves the bits above it alone: a byte 0x12 put
      // into 0xaabbccdd gives 0xaabbcc12.
      d[at.address] = (d[at.address] & ~mask) | (value & mask);
      break;
    }
    case Location::kAddressRegister:
      // An address register is replaced whole whatever the size, so the caller has to extend the
      // value.
      a[at.address] = value;
      break;
    case Location::kMemory:
      Write(at.address, size, value);
      break;
    default:
      break;
  }
}

// For control modes and nothing else. The size passed on matters just to (An)+, -(An) and
// immediates, where it would step a register or return the value itself; callers either check the
// mode first or are reached through a row that did.
uint32_t Cpu::Address(int mode, int reg) { return Resolve(mode, reg, 4).address; }

namespace {

[[gnu::always_inline]] inline bool Holds(uint16_t sr, int cc) {
  // The numbering pairs each condition with its opposite: 2 is "higher" and 3 "lower or same", 12
  // "greater or equal" and 13 "less than". The signed tests compare N with V because after an
  // overflow N alone has the wrong sign.
  bool c = sr & kC, v = sr & kV, z = sr & kZ, n = sr & kN;
  switch (cc) {
    case 0:
      return true;
    case 1:
      return false;
    case 2:
      return !c && !z;
    case 3:
      return c || z;
    case 4:
      return !c;
    case 5:
      return c;
    case 6:
      return !z;
    case 7:
      return z;
    case 8:
      return !v;
    case 9:
      return v;
    case 10:
      return !n;
    case 11:
      return n;
    case 12:
      return n == v;
    case 13:
      return n != v;
    case 14:
      return !z && n == v;
    default:
      return z || n != v;
  }
}

}  // namespace

bool Cpu::Condition(int cc) const { return Holds(sr_, cc); }

void Cpu::RequireSupervisor() {
  if (!supervisor()) Raise(kPrivilege);
}

// --- flags ---------------------------------------------------------------

namespace {

// V and C are cleared and X is kept. r may carry bits above the operand size, since both tests
// mask them.
inline uint16_t LogicFlags(uint16_t sr, uint32_t r, int size) {
  sr &= static_cast<uint16_t>(~(kN | kZ | kV | kC));
  if ((r & Mask(size)) == 0) sr |= kZ;
  if (r & Msb(size)) sr |= kN;
  return sr;
}

// d + s (+ x). `extended`: Z is only ever cleared, as for addx.
inline uint16_t AddFlags(uint16_t sr, uint32_t s, uint32_t d, uint32_t r, int size, bool extended) {
  uint32_t msb = Msb(size);
  // For addx the old Z is remembered before the flags are cleared. Z can then stay set but not
  // become set, so after a chain of addx over several words it tells whether the whole number is
  // zero, given that it was set before the first.
  bool keep_z = extended && (sr & kZ);
  sr &= static_cast<uint16_t>(~(kX | kN | kZ | kV | kC));
  // The carry comes from the top bits of s, d and r, so r may have wrapped at 32 bits. Bytes 0xff
  // + 0x01: r is 0x100, its bit 7 is clear while that of d is set, so C and X are set, and the
  // masked result sets Z.
  if (((s & d) | (~r & (s | d))) & msb) sr |= kC | kX;
  // Overflow means that both operands have the sign the result has not: 0x7f + 0x01 gives 0x80,
  // which sets V and N but no carry.
  if ((s ^ r) & (d ^ r) & msb) sr |= kV;
  if (r & msb) sr |= kN;
  if ((r & Mask(size)) == 0 && (!extended || keep_z)) sr |= kZ;
  return sr;
}

// d - s (- x).
inline uint16_t SubFlags(uint16_t sr, uint32_t s, uint32_t d, uint32_t r, int size, bool extended) {
  uint32_t msb = Msb(size);
  bool keep_z = extended && (sr & kZ);
  sr &= static_cast<uint16_t>(~(kX | kN | kZ | kV | kC));
  // The borrow, again from the top bits: bytes 0 - 1 give r = 0xffffffff with its top bit set
  // where that of d is clear, so C and X are set. An incoming X is already within r, which makes
  // the same formula right for subx.
  if (((s & ~d) | (r & ~d) | (s & r)) & msb) sr |= kC | kX;
  // The operands differ in sign and the result does not have the sign of d: 0x80 - 0x01 gives
  // 0x7f, so V is set.
  if ((s ^ d) & (r ^ d) & msb) sr |= kV;
  if (r & msb) sr |= kN;
  if ((r & Mask(size)) == 0 && (!extended || keep_z)) sr |= kZ;
  return sr;
}

// As a subtraction, but X stays.
inline uint16_t CompareFlags(uint16_t sr, uint32_t s, uint32_t d, int size) {
  uint16_t x = sr & kX;
  uint32_t r = (d - s) & Mask(size);
  // SubFlags writes the borrow into X as well as C; a compare must not, so the X saved above is
  // put back.
  return static_cast<uint16_t>((SubFlags(sr, s, d, r, size, false) & ~kX) | x);
}

}  // namespace

namespace {

// kKind: 0 arithmetic, 1 logical, 2 rotate through X, 3 rotate. Every
// count at once; `sr` gets the flags.
template <int kKind, bool kLeft, int kSize>
[[gnu::always_inline]] inline uint32_t ShiftBy(uint16_t& sr, uint32_t value, unsigned count) {
  constexpr uint32_t mask = Mask(kSize), msb = Msb(kSize);
  constexpr unsigned bits = kSize * 8;
  uint32_t v = value & mask, r;
  bool c = false, overflow = false, x = sr & kX;
  if (count == 0) {
    r = v;
    // A count of 0 clears C, except that the rotates through X copy X into it. The value and X
    // stay, but N and Z are still set from the value below.
    c = kKind == 2 && x;
  } else if (kKind == 2) {
    // X and the operand rotate together as one value of bits + 1 bits.
    uint64_t wide = static_cast<uint64_t>(x) << bits | v;
    // The ring has 9, 17 or 33 bits with X on top, and a right rotate is turned into the left
    // rotate that ends in the same place. A roxr.b by 1 of 0x01 with X clear: n becomes 8, wide
    // becomes 0x100, so the result is 0 and C and X are set.
    unsigned n = count % (bits + 1);
    if (!kLeft && n != 0) n = bits + 1 - n;
    constexpr uint64_t wide_mask = (uint64_t{1} << (bits + 1)) - 1;
    if (n != 0) wide = ((wide << n) | (wide >> (bits + 1 - n))) & wide_mask;
    r = static_cast<uint32_t>(wide) & mask;
    x = c = (wide >> bits) & 1;
  } else if (kKind == 3) {
    unsigned n = count % bits;
    // n == 0 is kept apart because the other half would shift by `bits`, which is undefined in C++
    // for a 32-bit operand.
    r = n == 0 ? v : kLeft ? ((v << n) | (v >> (bits - n))) & mask : ((v >> n) | (v << (bits - n))) & mask;
    // The last bit rotated out is also the one that came in at the other end, so C is read from
    // the result. This holds for a count of 16 or 32 too, where the value is unchanged but C still
    // gets a bit.
    c = kLeft ? (r & 1) != 0 : (r & msb) != 0;
  } else if (kLeft) {
    // Register counts go up to 63. Past the operand's width the result and the carry are both 0;
    // at exactly the width, the bit at position `bits` of wide is the old bit 0.
    if (count > bits) {
      r = 0;
    } else {
      uint64_t wide = static_cast<uint64_t>(v) << count;
      r = static_cast<uint32_t>(wide) & mask;
      c = ((wide >> bits) & 1) != 0;
    }
    if (kKind == 0) {
      // V: the bits that pass through the msb are not all alike.
      if (count >= bits) {
        overflow = v != 0;
      } else {
        // The count + 1 highest bits are those that stand in the msb at some time during the
        // shift. Byte 0x60 by 1: top is 0x60 >> 6 = 1, neither 0 nor 3, so V is set; 0xc0 gives 3
        // and V stays clear.
        uint32_t top = v >> (bits - count - 1);
        overflow = top != 0 && top != (uint64_t{1} << (count + 1)) - 1;
      }
    }
    x = c;
  } else if (kKind == 0) {
    int64_t signed_value = (v & msb) ? static_cast<int64_t>(v) - (static_cast<int64_t>(mask) + 1) : v;
    // Shifting by the full width already leaves nothing but copies of the sign, so larger counts
    // are clamped to it. Byte 0x80 by 20 acts as by 8: the result is 0xff with C set.
    unsigned n = count >= bits ? bits : count;
    c = ((signed_value >> (n - 1)) & 1) != 0;
    r = static_cast<uint32_t>(signed_value >> n) & mask;
    x = c;
  } else {
    // At a count equal to the width C is the old msb, beyond it 0. The result needs its own test,
    // as v >> 32 would be undefined.
    c = count <= bits && ((static_cast<uint64_t>(v) >> (count - 1)) & 1) != 0;
    r = count >= bits ? 0 : v >> count;
    x = c;
  }
  uint16_t flags = static_cast<uint16_t>(sr & ~(kN | kZ | kV | kC | kX));
  if (r == 0) flags |= kZ;
  if (r & msb) flags |= kN;
  if (c) flags |= kC;
  if (overflow) flags |= kV;
  if (x) flags |= kX;  // a plain rotate and a count of 0 leave X as it was
  sr = flags;
  return r;
}

}  // namespace

// --- execution ------------------------------------------------------------

// --- the most frequent forms ------------------------------------------------
// Register-to-register arithmetic, quick arithmetic, moveq and the branches
// make up most of what compiled programs run (the run time's division and
// remainder loops above all); these go straight to a handler of their own,
// every other instruction to the handler of its line.

struct Cpu::Fast {
  // 0 add, 1 sub, 2 cmp, 3 and, 4 or: <ea> to Dx, for the legal modes.
  template <int kKind, int kSize, int kMode>
  static void DataToData(Cpu& c, uint16_t op) {
    uint32_t mask = Mask(kSize);
    // The source is resolved and read before the destination register. The mode is a template
    // argument, so the switch in Resolve folds away in each instance.
    uint32_t s = c.Get(c.Resolve(kMode, op & 7, kSize), kSize);
    uint32_t& to = c.d[(op >> 9) & 7];
    uint32_t v = to & mask, r;
    switch (kKind) {
      case 0:
        r = v + s;
        c.sr_ = AddFlags(c.sr_, s, v, r, kSize, false);
        break;
      case 1:
        r = v - s;
        c.sr_ = SubFlags(c.sr_, s, v, r, kSize, false);
        break;
      case 2:
        c.sr_ = CompareFlags(c.sr_, s, v, kSize);
        // A compare leaves here, before the write-back at the end, and r was never set.
        return;
      case 3:
        r = v & s;
        c.sr_ = LogicFlags(c.sr_, r, kSize);
        break;
      default:
        r = v | s;
        c.sr_ = LogicFlags(c.sr_, r, kSize);
        break;
    }
    to = (to & ~mask) | (r & mask);
  }

  // addx, subx: Dy to Dx.
  template <bool kAdd, int kSize>
  static void Extended(Cpu& c, uint16_t op) {
    uint32_t mask = Mask(kSize);
    uint32_t s = c.d[op & 7] & mask;
    uint32_t& to = c.d[(op >> 9) & 7];
    uint32_t v = to & mask, x = (c.sr_ & kX) ? 1 : 0;
    // For longwords the sum wraps at 32 bits, which loses nothing: the carry is worked out from
    // the top bits of s, v and r. 0xffffffff + 0 with X set gives 0, with C and X set.
    uint32_t r = kAdd ? v + s + x : v - s - x;
    c.sr_ = kAdd ? AddFlags(c.sr_, s, v, r, kSize, true) : SubFlags(c.sr_, s, v, r, kSize, true);
    to = (to & ~mask) | (r & mask);
  }

  // addq, subq to Dn.
  template <bool kAdd, int kSize>
  static void Quick(Cpu& c, uint16_t op) {
    uint32_t mask = Mask(kSize);
    uint32_t s = (op >> 9) & 7;
    // The three-bit field holds 1 to 7 as they are and stands for 8 when it is 0.
    if (s == 0) s = 8;
    uint32_t& to = c.d[op & 7];
    uint32_t v = to & mask;
    uint32_t r = kAdd ? v + s : v - s;
    c.sr_ = kAdd ? AddFlags(c.sr_, s, v, r, kSize, false) : SubFlags(c.sr_, s, v, r, kSize, false);
    to = (to & ~mask) | (r & mask);
  }

  // addq, subq to An: the whole register, no flags.
  template <bool kAdd>
  static void QuickAddress(Cpu& c, uint16_t op) {
    uint32_t s = (op >> 9) & 7;
    if (s == 0) s = 8;
    c.a[op & 7] = kAdd ? c.a[op & 7] + s : c.a[op & 7] - s;
  }

  static void Moveq(Cpu& c, uint16_t op) {
    // The byte is extended to the whole register: 0x70ff puts 0xffffffff in D0.
    uint32_t v = Extend(op & 0xff, 1);
    c.d[(op >> 9) & 7] = v;
    c.sr_ = LogicFlags(c.sr_, v, 4);
  }

  // move Dy to Dx.
  template <int kSize>
  static void MoveData(Cpu& c, uint16_t op) {
    uint32_t mask = Mask(kSize);
    uint32_t v = c.d[op & 7] & mask;
    uint32_t& to = c.d[(op >> 9) & 7];
    to = (to & ~mask) | v;
    c.sr_ = LogicFlags(c.sr_, v, kSize);
  }

  template <int kCondition>
  static void Branch(Cpu& c, uint16_t op) {
    // Displacements count from the word after the opcode, which is where pc stands now, not from
    // the end of the displacement word. A bsr 0x6100 at 0x1000 with the word 0x0010 goes to 0x1012
    // and pushes 0x1004.
    uint32_t base = c.pc;
    uint32_t displacement = Extend(op & 0xff, 1);
    // A byte displacement of 0 says that a word follows. It is fetched whether the branch is taken
    // or not, as pc has to end up behind it.
    if ((op & 0xff) == 0) displacement = Extend(c.Fetch16(), 2);
    if (kCondition == 1) {  // bsr
      c.Push32(c.pc);
      c.pc = base + displacement;
      return;
    }
    // An odd target is not refused here; the next Fetch16 raises the address fault, with
    // instruction_pc already at the target.
    if (Holds(c.sr_, kCondition)) c.pc = base + displacement;
  }

  template <int kCondition>
  static void DecrementAndBranch(Cpu& c, uint16_t op) {
    uint32_t base = c.pc;
    uint32_t displacement = Extend(c.Fetch16(), 2);
    // When the condition holds, the loop ends without touching the counter, and pc is already past
    // the displacement.
    if (Holds(c.sr_, kCondition)) return;
    uint32_t& counter = c.d[op & 7];
    // Only the low word counts, and the loop ends when it passes from 0 to 0xffff, so a counter of
    // 3 runs the body four times. The upper word of the register is preserved.
    uint32_t count = (counter - 1) & 0xffff;
    counter = (counter & 0xffff0000u) | count;
    if (count != 0xffff) c.pc = base + displacement;
  }
  // move and movea with both modes known: the table sends only legal forms
  // here, so nothing is checked; the order of fetches and accesses is
  // Move's.
  template <int kSize, int kFrom, int kTo>
  static void MoveForm(Cpu& c, uint16_t op) {
    uint32_t v = c.Get(c.Resolve(kFrom, op & 7, kSize), kSize);
    int to_reg = (op >> 9) & 7;
    if constexpr (kTo == 1) {
      // movea extends a word to the whole register and leaves the flags alone.
      c.a[to_reg] = Extend(v, kSize);
    } else {
      // The source has been read, and its register stepped, before the destination is resolved,
      // which matters when both use the same address register. The flags follow the store, so a
      // store that faults leaves the old ones for the exception frame.
      c.Put(c.Resolve(kTo, to_reg, kSize), kSize, v);
      c.sr_ = LogicFlags(c.sr_, v, kSize);
    }
  }

  // The table holds plain function pointers, so members of Cpu that serve a whole line are reached
  // through static functions like this one. Line9 and LineD share Line9D and differ in the flag
  // for add.
  static void Line4(Cpu& c, uint16_t op) { c.Line4(op); }
  static void Line0(Cpu& c, uint16_t op) { c.Line0(op); }
  static void Line8(Cpu& c, uint16_t op) { c.Line8(op); }
  static void Line9(Cpu& c, uint16_t op) { c.Line9D(op, false); }
  static void LineB(Cpu& c, uint16_t op) { c.LineB(op); }
  static void LineC(Cpu& c, uint16_t op) { c.LineC(op); }
  static void LineD(Cpu& c, uint16_t op) { c.Line9D(op, true); }

  // mulu, muls from a legal mode.
  template <bool kSigned, int kMode>
  static void Multiply(Cpu& c, uint16_t op) {
    // Both factors are words and the product fills the whole register. It always fits: 0xffff *
    // 0xffff is 0xfffe0001 and -32768 * -32768 is 0x40000000, so V and C are simply cleared.
    uint32_t s = c.Get(c.Resolve(kMode, op & 7, 2), 2);
    uint32_t& to = c.d[(op >> 9) & 7];
    uint32_t r = kSigned
                     ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(s)) * static_cast<int16_t>(to))
                     : s * (to & 0xffff);
    to = r;
    c.sr_ = LogicFlags(c.sr_, r, 4);
  }

  // negx, clr, neg, not, tst of Dn.
  template <int kWhich, int kSize>
  static void Unary(Cpu& c, uint16_t op) {
    constexpr uint32_t mask = Mask(kSize);
    uint32_t& at = c.d[op & 7];
    uint32_t v = at & mask, r;
    switch (kWhich) {
      case 0: {
        uint32_t x = (c.sr_ & kX) ? 1 : 0;
        r = 0 - v - x;
        // negx is 0 - v - X and, like subx, can clear Z but not set it, so it can be chained over
        // several words.
        c.sr_ = SubFlags(c.sr_, v, 0, r, kSize, true);
        break;
      }
      case 1:
        r = 0;
        c.sr_ = static_cast<uint16_t>((c.sr_ & ~(kN | kV | kC)) | kZ);
        break;
      case 2:
        r = 0 - v;
        c.sr_ = SubFlags(c.sr_, v, 0, r, kSize, false);
        break;
      case 3:
        r = ~v;
        c.sr_ = LogicFlags(c.sr_, r, kSize);
        break;
      default:
        c.sr_ = LogicFlags(c.sr_, v, kSize);
        // tst writes nothing back, so it leaves before the store.
        return;
    }
    at = (at & ~mask) | (r & mask);
  }

  static void Swap(Cpu& c, uint16_t op) {
    uint32_t& r = c.d[op & 7];
    r = r << 16 | r >> 16;
    c.sr_ = LogicFlags(c.sr_, r, 4);
  }

  // The calls, returns, frames and address loads of compiled code; the
  // table sends only the legal forms (control modes) here.
  static void Rts(Cpu& c, uint16_t) { c.pc = c.Pop32(); }
  template <bool kCall>
  static void Jump(Cpu& c, uint16_t op) {
    // The target is worked out before the push: the return address has to lie behind the extension
    // words that Address fetches, and a target relative to a7 uses the stack pointer as it was.
    uint32_t to = c.Address((op >> 3) & 7, op & 7);
    if (kCall) c.Push32(c.pc);
    c.pc = to;
  }
  static void Lea(Cpu& c, uint16_t op) { c.a[(op >> 9) & 7] = c.Address((op >> 3) & 7, op & 7); }
  static void Link(Cpu& c, uint16_t op) {
    int reg = op & 7;
    uint32_t v = c.a[reg];
    uint32_t displacement = Extend(c.Fetch16(), 2);
    // Saves the register, points it at the saved value and moves a7 by the displacement, which is
    // negative to make room. With a7 at 0x1000, link a6,#-8 stores the old a6 at 0xffc, sets a6 to
    // 0xffc and a7 to 0xff4.
    c.Push32(v);
    c.a[reg] = c.a[7];
    c.a[7] += displacement;
  }
  static void Unlk(Cpu& c, uint16_t op) {
    int reg = op & 7;
    // Dropping the frame comes first, since the saved value lies where the register points. The
    // pop then leaves a7 where it was before the link.
    c.a[7] = c.a[reg];
    c.a[reg] = c.Pop32();
  }
  static void Movem(Cpu& c, uint16_t op) { c.Movem(op); }
  static void Line5(Cpu& c, uint16_t op) { c.Line5(op); }
  static void LineE(Cpu& c, uint16_t op) { c.LineE(op); }

  // Shifts and rotates of Dn, by an immediate count or by a register.
  template <int kKind, bool kLeft, int kSize, bool kByRegister>
  static void ShiftData(Cpu& c, uint16_t op) {
    unsigned field = (op >> 9) & 7;
    // A count from a register is taken modulo 64; in the opcode 0 stands for 8. ShiftBy returns a
    // value already cut to the size, so it can be merged below without a mask.
    unsigned count = kByRegister ? c.d[field] & 63 : (field == 0 ? 8 : field);
    uint32_t& to = c.d[op & 7];
    uint32_t r = ShiftBy<kKind, kLeft, kSize>(c.sr_, to, count);
    to = (to & ~Mask(kSize)) | r;
  }
  static void Move(Cpu& c, uint16_t op) { c.Move(op); }
  // Line 7 with bit 8, and lines A and F: no instruction of the 68000.
  static void Illegal(Cpu& c, uint16_t) { c.Raise(kIllegal); }
  static void LineA(Cpu& c, uint16_t) { c.Raise(kLineA); }
  static void LineF(Cpu& c, uint16_t) { c.Raise(kLineF); }
};

namespace {

using Handler = void (*)(Cpu&, uint16_t);

// One pointer for each possible first word, so Run dispatches with a single index and no decoding.
struct HandlerTable {
  Handler table[65536];
  HandlerTable();
};

}  // namespace

namespace {

template <int kKind, int kSize>
Handler DataToDataOf(int mode) {
  using F = Cpu::Fast;
  // Turns a mode known only when the table is built into a template argument. Mode 7 is one
  // instance for its five forms, which Resolve tells apart by the register field. Instances exist
  // for illegal pairs too; the tests in kRows keep opcodes from reaching them.
  static const Handler kModes[8] = {F::DataToData<kKind, kSize, 0>, F::DataToData<kKind, kSize, 1>,
                                    F::DataToData<kKind, kSize, 2>, F::DataToData<kKind, kSize, 3>,
                                    F::DataToData<kKind, kSize, 4>, F::DataToData<kKind, kSize, 5>,
                                    F::DataToData<kKind, kSize, 6>, F::DataToData<kKind, kSize, 7>};
  return kModes[mode];
}

template <int kKind>
Handler DataToDataSized(uint32_t size_field, int mode) {
  return size_field == 0   ? DataToDataOf<kKind, 1>(mode)
         : size_field == 1 ? DataToDataOf<kKind, 2>(mode)
                           : DataToDataOf<kKind, 4>(mode);
}

Handler DataToDataHandler(int kind, uint32_t size_field, int mode) {
  switch (kind) {
    case 0:
      return DataToDataSized<0>(size_field, mode);
    case 1:
      return DataToDataSized<1>(size_field, mode);
    case 2:
      return DataToDataSized<2>(size_field, mode);
    case 3:
      return DataToDataSized<3>(size_field, mode);
    default:
      return DataToDataSized<4>(size_field, mode);
  }
}

template <bool kSigned>
Handler MultiplyOf(int mode) {
  using F = Cpu::Fast;
  static const Handler kModes[8] = {F::Multiply<kSigned, 0>, F::Multiply<kSigned, 1>, F::Multiply<kSigned, 2>,
                                    F::Multiply<kSigned, 3>, F::Multiply<kSigned, 4>, F::Multiply<kSigned, 5>,
                                    F::Multiply<kSigned, 6>, F::Multiply<kSigned, 7>};
  return kModes[mode];
}

Handler MultiplyHandler(bool is_signed, int mode) {
  return is_signed ? MultiplyOf<true>(mode) : MultiplyOf<false>(mode);
}

Handler UnaryHandler(int which, uint32_t size_field) {
  using F = Cpu::Fast;
  // Rows follow negx, clr, neg, not and tst, the first four by bits 10 and 9 of the opcode. The
  // size field must be 0 to 2, which both rows that call this check.
  static const Handler kUnary[5][3] = {{F::Unary<0, 1>, F::Unary<0, 2>, F::Unary<0, 4>},
                                       {F::Unary<1, 1>, F::Unary<1, 2>, F::Unary<1, 4>},
                                       {F::Unary<2, 1>, F::Unary<2, 2>, F::Unary<2, 4>},
                                       {F::Unary<3, 1>, F::Unary<3, 2>, F::Unary<3, 4>},
                                       {F::Unary<4, 1>, F::Unary<4, 2>, F::Unary<4, 4>}};
  return kUnary[which][size_field];
}

template <int kKind, bool kLeft, int kSize>
Handler ShiftHandlerOf(uint32_t op) {
  return (op & 0x20) ? Cpu::Fast::ShiftData<kKind, kLeft, kSize, true>
                     : Cpu::Fast::ShiftData<kKind, kLeft, kSize, false>;
}

template <int kKind, bool kLeft>
Handler ShiftHandlerSized(uint32_t op) {
  // A size field of 3 is the memory form; its row stands before that of ShiftHandler in kRows, so
  // the default here is the longword alone.
  switch ((op >> 6) & 3) {
    case 0:
      return ShiftHandlerOf<kKind, kLeft, 1>(op);
    case 1:
      return ShiftHandlerOf<kKind, kLeft, 2>(op);
    default:
      return ShiftHandlerOf<kKind, kLeft, 4>(op);
  }
}

template <int kKind>
Handler ShiftHandlerKind(uint32_t op) {
  return (op & 0x100) ? ShiftHandlerSized<kKind, true>(op) : ShiftHandlerSized<kKind, false>(op);
}

// A register shift or rotate: 1110 ccc d ss i tt rrr.
Handler ShiftHandler(uint32_t op) {
  switch ((op >> 3) & 3) {
    case 0:
      return ShiftHandlerKind<0>(op);
    case 1:
      return ShiftHandlerKind<1>(op);
    case 2:
      return ShiftHandlerKind<2>(op);
    default:
      return ShiftHandlerKind<3>(op);
  }
}

}  // namespace

// MoveFrom fixes the source mode and MoveTo the destination mode, which gives a MoveForm instance
// for each combination of size and modes.
template <int kSize, int kFrom>
Handler MoveTo(uint32_t to) {
  switch (to) {
    case 0:
      return Cpu::Fast::MoveForm<kSize, kFrom, 0>;
    case 1:
      return Cpu::Fast::MoveForm<kSize, kFrom, 1>;
    case 2:
      return Cpu::Fast::MoveForm<kSize, kFrom, 2>;
    case 3:
      return Cpu::Fast::MoveForm<kSize, kFrom, 3>;
    case 4:
      return Cpu::Fast::MoveForm<kSize, kFrom, 4>;
    case 5:
      return Cpu::Fast::MoveForm<kSize, kFrom, 5>;
    case 6:
      return Cpu::Fast::MoveForm<kSize, kFrom, 6>;
    default:
      return Cpu::Fast::MoveForm<kSize, kFrom, 7>;
  }
}

template <int kSize>
Handler MoveFrom(uint32_t from, uint32_t to) {
  switch (from) {
    case 0:
      return MoveTo<kSize, 0>(to);
    case 1:
      return MoveTo<kSize, 1>(to);
    case 2:
      return MoveTo<kSize, 2>(to);
    case 3:
      return MoveTo<kSize, 3>(to);
    case 4:
      return MoveTo<kSize, 4>(to);
    case 5:
      return MoveTo<kSize, 5>(to);
    case 6:
      return MoveTo<kSize, 6>(to);
    default:
      return MoveTo<kSize, 7>(to);
  }
}

// A move whose modes are all legal gets its own handler; the rest go to
// Move, which raises what the processor raises.
Handler MoveHandler(uint32_t op) {
  // The destination has its two fields the other way round from the source: the mode in bits 8 to
  // 6, the register in bits 11 to 9. The lines are also not in order of size: 1 is byte, 3 word
  // and 2 longword.
  uint32_t line = op >> 12, from = (op >> 3) & 7, from_reg = op & 7, to = (op >> 6) & 7, to_reg = (op >> 9) & 7;
  bool byte = line == 1;
  if ((from == 1 && byte) || (from == 7 && from_reg > 4)) return Cpu::Fast::Move;
  // As a destination, mode 7 has just the two absolute forms; the PC-relative ones and immediates
  // cannot be written.
  if ((to == 1 && byte) || (to == 7 && to_reg > 1)) return Cpu::Fast::Move;
  return line == 1 ? MoveFrom<1>(from, to) : line == 3 ? MoveFrom<2>(from, to) : MoveFrom<4>(from, to);
}

namespace {

// One instruction family: the first words of its bit pattern (`mask`,
// `match`), which of them it takes (`takes`: the legal addressing modes
// and fields; none: all of them) and the handler it gives each. The
// decoder gives every first word the handler of the first row that takes
// it, so a row of the forms that run most comes before the row of their
// whole line, and the last row takes what no instruction of the 68000 is.
struct Row {
  uint16_t mask, match;
  bool (*takes)(uint32_t op);
  Handler (*handler)(uint32_t op);
};

uint32_t ModeOf(uint32_t op) { return (op >> 3) & 7; }
uint32_t OpmodeOf(uint32_t op) { return (op >> 6) & 7; }
// The control modes: (An), d16(An), d8(An,Xn), the absolute ones and the (PC) ones.
bool Control(uint32_t op) {
  const uint32_t mode = ModeOf(op);
  return (mode >= 2 && mode != 3 && mode != 4 && mode != 7) || (mode == 7 && (op & 7) <= 3);
}
// 0 add, 1 sub, 2 cmp, 3 and, 4 or, by line; -1 for the others.
int DataKind(uint32_t op) {
  const uint32_t line = op >> 12;
  return line == 0xd ? 0 : line == 9 ? 1 : line == 0xb ? 2 : line == 0xc ? 3 : line == 8 ? 4 : -1;
}

// The order is part of the meaning, because the first row that accepts an opcode wins. A specific
// pattern placed after the row of its whole line would never be reached.
const Row kRows[] = {
    // addq and subq of a data register, and of an address register (words
    // and longwords); dbcc.
    {0xf038, 0x5000, [](uint32_t op) { return OpmodeOf(op) % 4 != 3; },
     [](uint32_t op) -> Handler {
       // Bit 8 set means subq, hence the negation in the index. Size field 3 is not taken by this
       // row: it is scc, which goes to Line5.
       static const Handler kQuick[2][3] = {
           {Cpu::Fast::Quick<false, 1>, Cpu::Fast::Quick<false, 2>, Cpu::Fast::Quick<false, 4>},
           {Cpu::Fast::Quick<true, 1>, Cpu::Fast::Quick<true, 2>, Cpu::Fast::Quick<true, 4>}};
       return kQuick[!(op & 0x100)][(op >> 6) & 3];
     }},
    {0xf038, 0x5008, [](uint32_t op) { return ((op >> 6) & 3) == 1 || ((op >> 6) & 3) == 2; },
     [](uint32_t op) -> Handler {
       // A byte addq or subq on an address register is not taken here and goes to Line5, which
       // raises kIllegal.
       return (op & 0x100) ? Cpu::Fast::QuickAddress<false> : Cpu::Fast::QuickAddress<true>;
     }},
    {0xf0f8, 0x50c8, nullptr,
     [](uint32_t op) -> Handler {
       using F = Cpu::Fast;
       // Bits 11 to 8 are the condition. Number 1 never holds, so that form loops on the counter
       // alone.
       static const Handler kDbcc[16] = {
           F::DecrementAndBranch<0>,  F::DecrementAndBranch<1>,  F::DecrementAndBranch<2>,  F::DecrementAndBranch<3>,
           F::DecrementAndBranch<4>,  F::DecrementAndBranch<5>,  F::DecrementAndBranch<6>,  F::DecrementAndBranch<7>,
           F::DecrementAndBranch<8>,  F::DecrementAndBranch<9>,  F::DecrementAndBranch<10>, F::DecrementAndBranch<11>,
           F::DecrementAndBranch<12>, F::DecrementAndBranch<13>, F::DecrementAndBranch<14>, F::DecrementAndBranch<15>};
       return kDbcc[(op >> 8) & 15];
     }},
    // addx and subx, of registers and of -(An).
    {0xb138, 0x9100, [](uint32_t op) { return OpmodeOf(op) >= 4 && OpmodeOf(op) <= 6; },
     [](uint32_t op) -> Handler {
       using F = Cpu::Fast;
       // Just the register form gets here, since bits 5 to 3 are in the mask and must be 0; the
       // -(An) form goes on to Line9D. Opmode 7 is left out because it is adda or suba with a
       // longword.
       static const Handler kExtended[2][3] = {{F::Extended<false, 1>, F::Extended<false, 2>, F::Extended<false, 4>},
                                               {F::Extended<true, 1>, F::Extended<true, 2>, F::Extended<true, 4>}};
       return kExtended[(op >> 12) == 0xd][OpmodeOf(op) - 4];
     }},
    {0xfff8, 0x4840, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Swap; }},
    // negx, clr, neg, not and tst of a data register.
    {0xf938, 0x4000, [](uint32_t op) { return OpmodeOf(op) < 3; },
     [](uint32_t op) -> Handler { return UnaryHandler(static_cast<int>((op >> 9) & 3), OpmodeOf(op)); }},
    {0xff38, 0x4a00, [](uint32_t op) { return OpmodeOf(op) < 3; },
     [](uint32_t op) -> Handler { return UnaryHandler(4, OpmodeOf(op)); }},
    // mulu and muls, every mode but An and the sixth and later of mode 7.
    {0xf0c0, 0xc0c0, [](uint32_t op) { return ModeOf(op) != 1 && (ModeOf(op) != 7 || (op & 7) <= 4); },
     [](uint32_t op) -> Handler { return MultiplyHandler((op & 0x100) != 0, static_cast<int>(ModeOf(op))); }},
    // add, sub, cmp, and, or of <ea> to Dn: address registers are sources
    // of add, sub and cmp of words and longwords only; mode 7 has five
    // sources.
    {0x8000, 0x8000,
     [](uint32_t op) {
       // Opmodes 0 to 2 are byte, word and longword into Dn; the higher ones write to <ea>, use
       // address registers or are other instructions, and stay with the handlers of their lines.
       const int kind = DataKind(op);
       const uint32_t mode = ModeOf(op), opmode = OpmodeOf(op);
       return kind >= 0 && opmode < 3 && (mode != 1 || (kind <= 2 && opmode != 0)) && (mode != 7 || (op & 7) <= 4);
     },
     [](uint32_t op) -> Handler {
       return DataToDataHandler(DataKind(op), OpmodeOf(op), static_cast<int>(ModeOf(op)));
     }},
    // Lines 0, 8, 9, B, C and D: the handler of the line for the rest.
    {0xf000, 0x0000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Line0; }},
    {0xf000, 0x8000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Line8; }},
    {0xf000, 0x9000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Line9; }},
    {0xf000, 0xb000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::LineB; }},
    {0xf000, 0xc000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::LineC; }},
    {0xf000, 0xd000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::LineD; }},
    // move of a data register to a data register; moveq.
    {0xc1f8, 0x0000, [](uint32_t op) { return (op >> 12) >= 1; },
     [](uint32_t op) -> Handler {
       const uint32_t line = op >> 12;
       return line == 1 ? Cpu::Fast::MoveData<1> : line == 3 ? Cpu::Fast::MoveData<2> : Cpu::Fast::MoveData<4>;
     }},
    {0xf100, 0x7000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Moveq; }},
    // Line 4: movem, unlk, link, lea, jmp, jsr and rts have handlers of
    // their own, the rest the handler of the line.
    {0xfb80, 0x4880, [](uint32_t op) { return ModeOf(op) != 0; }, [](uint32_t) -> Handler { return Cpu::Fast::Movem; }},
    {0xfff8, 0x4e58, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Unlk; }},
    {0xfff8, 0x4e50, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Link; }},
    {0xf1c0, 0x41c0, Control, [](uint32_t) -> Handler { return Cpu::Fast::Lea; }},
    {0xffc0, 0x4ec0, Control, [](uint32_t) -> Handler { return Cpu::Fast::Jump<false>; }},
    {0xffc0, 0x4e80, Control, [](uint32_t) -> Handler { return Cpu::Fast::Jump<true>; }},
    {0xffff, 0x4e75, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Rts; }},
    {0xf000, 0x4000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Line4; }},
    // move, movea; shifts and rotates; line 5; the branches.
    {0xc000, 0x0000, [](uint32_t op) { return (op >> 12) >= 1; }, MoveHandler},
    {0xf0c0, 0xe0c0, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::LineE; }},
    {0xf000, 0xe000, nullptr, ShiftHandler},
    {0xf000, 0x5000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Line5; }},
    {0xf000, 0x6000, nullptr,
     [](uint32_t op) -> Handler {
       using F = Cpu::Fast;
       // Index 1 is bsr, not a branch that is never taken; Branch<1> treats it on its own.
       static const Handler kBranches[16] = {F::Branch<0>,  F::Branch<1>,  F::Branch<2>,  F::Branch<3>,
                                             F::Branch<4>,  F::Branch<5>,  F::Branch<6>,  F::Branch<7>,
                                             F::Branch<8>,  F::Branch<9>,  F::Branch<10>, F::Branch<11>,
                                             F::Branch<12>, F::Branch<13>, F::Branch<14>, F::Branch<15>};
       return kBranches[(op >> 8) & 15];
     }},
    // No instruction of the 68000: line A, line F, line 7 with bit 8.
    {0xf000, 0xa000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::LineA; }},
    {0xf000, 0xf000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::LineF; }},
    {0x0000, 0x0000, nullptr, [](uint32_t) -> Handler { return Cpu::Fast::Illegal; }},
};

}  // namespace

HandlerTable::HandlerTable() {
  for (uint32_t op = 0; op < 65536; op++) {
    for (const Row& row : kRows) {
      // A null `takes` accepts the whole pattern. The last row has mask and match 0 and no test,
      // so the search always ends with a handler and the table has no empty entry.
      if ((op & row.mask) != row.match || (row.takes != nullptr && !row.takes(op))) continue;
      table[op] = row.handler(op);
      break;
    }
  }
}

namespace {
// Filled by its constructor during static initialisation, from kRows above it in the same file.
// Run must not be called before that is done.
const HandlerTable kHandlers;
}  // namespace

// Executes up to `count` instructions and says why it stopped. A processor that is halted or
// stopped returns at once without running anything; Reset clears both states and Interrupt ends
// the stopped one.
Stop Cpu::Run(uint64_t count) {
  if (halted_) return Stop::kHalted;
  if (stopped_) return Stop::kStopped;
  // `done` counts in a register; every way out adds it to `instructions`.
  uint64_t done = 0;
  // The destructor adds up on any way out, so the returns below need not do it. Until then
  // `instructions` lags behind, also for callbacks that run in the middle.
  struct Count {
    uint64_t& total;
    const uint64_t& done;
    ~Count() { total += done; }
  } counted{instructions, done};
  while (done < count) {
    try {
      // The trace bit is tested before the instruction, so one that turns tracing on is not traced
      // itself, while one that turns it off still is.
      if (!(sr_ & 0x8000u)) {
        // Without the trace bit, until an instruction asks for the loop:
        // a service, a stop, or a status register that may trace (the
        // trace then starts with the instruction after).
        while (done < count) {
          // Kept apart from pc, which moves with each word fetched; exception records, frames and
          // guard reports need the address where the instruction began.
          instruction_pc = pc;
          uint32_t op = Fetch16();
          // TakeException pushes this opcode into the longer frame of bus and address faults.
          ir_ = static_cast<uint16_t>(op);
          kHandlers.table[op](*this, static_cast<uint16_t>(op));
          done++;
          if (events_ != 0) [[unlikely]] {
            // The refused write's interrupt comes first, so that its exception is in place before
            // the other events can return to the caller.
            if ((events_ & kProtectEvent) && !TakeProtectionInterrupt()) return Stop::kHalted;
            if (events_ & kEndEvent) {
              events_ = 0;
              return Stop::kCount;
            }
            if (events_ & kServiceEvent) {
              events_ = 0;
              return Stop::kService;
            }
            if (stopped_) return Stop::kStopped;
            events_ = 0;
            // What is left is a changed status register that may trace. Leaving this loop brings
            // the outer one back to its test of the trace bit.
            break;
          }
        }
        continue;
      }
      instruction_pc = pc;
      uint16_t op = static_cast<uint16_t>(Fetch16());
      ir_ = op;
      kHandlers.table[op](*this, op);
      done++;
      if ((events_ & kProtectEvent) && !TakeProtectionInterrupt()) return Stop::kHalted;
      if (events_ & kEndEvent) {
        events_ = 0;
        return Stop::kCount;
      }
      if (events_ & kServiceEvent) {
        events_ = 0;
        return Stop::kService;
      }
      if (stopped_) return Stop::kStopped;
      events_ = 0;
      // The trace exception follows the completed instruction, so the address pushed is that of
      // the next one.
      TakeException(kTrace, pc, nullptr);
    } catch (const Fault& f) {
      // An instruction that faults counts too. Without this a program whose handler faults again
      // and again would keep Run from ever reaching `count`.
      done++;
      bool group0 = f.vector == kBusError || f.vector == kAddressError;
      bool at_instruction = f.vector == kIllegal || f.vector == kPrivilege || f.vector == kLineA || f.vector == kLineF;
      try {
        // The address pushed depends on the kind of exception: illegal, privileged, line A and
        // line F instructions push their own address, so a handler can look at the opcode; trap,
        // chk, trapv and division by zero push that of the next instruction.
        TakeException(f.vector,
                      group0           ? instruction_pc + 2
                      : at_instruction ? instruction_pc
                                       : pc,
                      group0 ? &f : nullptr);
      } catch (const Fault&) {
        // A fault while the frame of another is being pushed, for instance with a bad stack
        // pointer, halts the processor instead of trying again.
        halted_ = true;
      } catch (const GuardTouch&) {
        halted_ = true;
      }
      if (halted_) return Stop::kHalted;
    } catch (const GuardTouch& g) {
      done++;
      // The instruction was cut short by the throw: pc and registers stay as they were at that
      // moment, and the record gives its start and the stack pointer.
      guard_hit = {g.guard, g.address, instruction_pc, a[7]};
      return Stop::kGuard;
    }
  }
  return Stop::kCount;
}

bool Cpu::Interrupt(int level) {
  // Level 7 cannot be masked; the others must be above the mask in bits 10 to 8, so with a mask of
  // 3, level 3 is refused and level 4 taken. False means that nothing happened, not even the end
  // of a stop.
  if (halted_ || level < 1 || level > 7 || (level < 7 && level <= ((sr_ >> 8) & 7))) return false;
  stopped_ = false;
  // The record is of faults: a timer's interrupt in the middle of a fault's
  // handling leaves it as the fault made it.
  const ExceptionRecord fault = last_exception;
  try {
    // Each level has its own vector from 25 to 31; level 6, for example, takes vector 30 and reads
    // its handler's address from 0x78.
    TakeException(24 + level, pc, nullptr);
    // Level 7 keeps its new record, because TakeProtectionInterrupt goes on to fill in the
    // address.
    if (level < 7) last_exception = fault;
  } catch (const Fault&) {
    halted_ = true;
  } catch (const GuardTouch&) {
    halted_ = true;
  }
  // The mask is raised after TakeException has pushed the old status register, so the handler's
  // rte brings the old mask back. Neither the supervisor nor the trace bit changes here, so SetSr
  // is not needed.
  sr_ = static_cast<uint16_t>((sr_ & ~0x0700u) | static_cast<unsigned>(level) << 8);
  return true;
}

bool Cpu::TakeProtectionInterrupt() {
  events_ &= static_cast<uint8_t>(~kProtectEvent);
  Interrupt(7);
  // TakeException recorded address 0, as an interrupt has no fault behind it; the address of the
  // refused write is put in its place.
  last_exception.address = protected_write_;
  return !halted_;
}

void Cpu::TakeException(int vector, uint32_t return_pc, const Fault* fault) {
  uint16_t old = sr_;
  // Recorded before SetSr, so a[7] is the stack pointer of the interrupted code, even if that ran
  // in user mode and the next line switches stacks.
  last_exception = {vector, instruction_pc, fault != nullptr ? fault->address : 0, a[7]};
  // Supervisor on and trace off before the first push, so the frame goes to the supervisor stack
  // and the handler is not traced.
  SetSr(static_cast<uint16_t>((sr_ | 0x2000) & ~0x8000));
  Push32(return_pc);
  Push16(old);
  if (fault != nullptr) {
    Push16(ir_);
    Push32(fault->address);
    // The access type in the low three bits: 1 user data, 2 user program, 5 supervisor data, 6
    // supervisor program. It uses the old status register because the access was made in that
    // mode. A data write in user mode gives 0x08 | 1 = 0x09.
    uint32_t code = (old & 0x2000) ? 4 : 0;
    code |= fault->instruction ? 2 : 1;
    Push16((fault->write ? 0 : 0x10) | (fault->instruction ? 0 : 0x08) | code);
  }
  pc = Read32(static_cast<uint32_t>(vector) * 4);
}

// movep, btst, bchg, bclr, bset.
void Cpu::Line0Bits(uint16_t op, int mode, int reg) {
  if ((op & 0x138) == 0x108) {  // movep
    int dn = (op >> 9) & 7;
    // movep moves the register's bytes to or from every second address, the highest byte first: D0
    // = 0x11223344 as a longword goes to at, at + 2, at + 4 and at + 6. The flags stay as they
    // are.
    uint32_t at = a[reg] + Extend(Fetch16(), 2);
    bool to_memory = op & 0x80, longword = op & 0x40;
    int bytes = longword ? 4 : 2;
    if (to_memory) {
      for (int i = 0; i < bytes; i++) Write8(at + 2 * i, d[dn] >> (8 * (bytes - 1 - i)));
    } else {
      uint32_t v = 0;
      for (int i = 0; i < bytes; i++) v = v << 8 | Read8(at + 2 * i);
      if (longword)
        d[dn] = v;
      else
        d[dn] = (d[dn] & 0xffff0000u) | v;
    }
    return;
  }
  int kind = (op >> 6) & 3;  // btst, bchg, bclr, bset
  bool dynamic = op & 0x100;
  // btst does not write, so it takes PC-relative operands too; an immediate operand, bit 11, is
  // allowed only when the bit number comes from a register.
  uint32_t modes = kind == 0 ? (dynamic ? kDataModes : kDataModes & ~0x800u) : kDataAlterableModes;
  if (!Takes(mode, reg, modes)) Raise(kIllegal);
  // The bit number's word stands before the extension words of the operand, so it has to be
  // fetched before Resolve.
  uint32_t bit = dynamic ? d[(op >> 9) & 7] : Fetch16() & 0xff;
  int size = mode == 0 ? 4 : 1;
  // The number wraps at the operand's width, which is 32 bits in a data register and 8 in memory:
  // 42 means bit 10 in the one and bit 2 in the other.
  bit &= size == 4 ? 31 : 7;
  Location at = Resolve(mode, reg, size);
  uint32_t v = Get(at, size);
  // Z is the inverse of the bit as it was before the change below; the other flags are not
  // touched.
  sr_ = static_cast<uint16_t>((v >> bit) & 1 ? sr_ & ~kZ : sr_ | kZ);
  if (kind == 1)
    Put(at, size, v ^ (1u << bit));
  else if (kind == 2)
    Put(at, size, v & ~(1u << bit));
  else if (kind == 3)
    Put(at, size, v | (1u << bit));
}

void Cpu::Line0(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7;
  if ((op & 0x100) || (op & 0xf00) == 0x800) {
    Line0Bits(op, mode, reg);
    return;
  }
  int which = (op >> 9) & 7;  // ori, andi, subi, addi, -, eori, cmpi
  int size = SizeField((op >> 6) & 3);
  if (size == 0 || which == 7) Raise(kIllegal);
  // An immediate as destination stands for the status register: the byte form changes the flags,
  // the word form all of sr and only in supervisor mode.
  if (mode == 7 && reg == 4 && (which == 0 || which == 1 || which == 5)) {
    if (size == 4) Raise(kIllegal);
    if (size == 2) RequireSupervisor();
    uint32_t v = Fetch16() & (size == 1 ? 0xff : 0xffff);
    uint32_t now = size == 1 ? (sr_ & 0xff) : sr_;
    uint32_t r = which == 0 ? now | v : which == 1 ? now & v : now ^ v;
    // The byte form cannot touch the system half, so it stores directly; the word form may switch
    // modes and has to go through SetSr for the stack pointers and the trace event.
    if (size == 1)
      sr_ = static_cast<uint16_t>((sr_ & 0xff00) | (r & 0x1f));
    else
      SetSr(static_cast<uint16_t>(r));
    return;
  }
  if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);
  // The immediate lies before the destination's extension words, which Resolve fetches next.
  uint32_t s = size == 4 ? Fetch32() : Fetch16() & Mask(size);
  Location at = Resolve(mode, reg, size);
  uint32_t v = Get(at, size), r;
  switch (which) {
    case 0:
      r = v | s;
      sr_ = LogicFlags(sr_, r, size);
      break;
    case 1:
      r = v & s;
      sr_ = LogicFlags(sr_, r, size);
      break;
    case 2:
      r = v - s;
      sr_ = SubFlags(sr_, s, v, r, size, false);
      break;
    case 3:
      r = v + s;
      sr_ = AddFlags(sr_, s, v, r, size, false);
      break;
    case 5:
      r = v ^ s;
      sr_ = LogicFlags(sr_, r, size);
      break;
    case 6:
      sr_ = CompareFlags(sr_, s, v, size);
      return;
    default:
      Raise(kIllegal);
  }
  Put(at, size, r);
}

void Cpu::Move(uint16_t op) {
  int size = (op >> 12) == 1 ? 1 : (op >> 12) == 3 ? 2 : 4;
  int mode = (op >> 3) & 7, reg = op & 7;
  int to_mode = (op >> 6) & 7, to_reg = (op >> 9) & 7;
  // Both modes are checked before the source is read, so an illegal move steps no register and
  // touches no memory.
  if (!Takes(mode, reg, size == 1 ? kDataModes : kAllModes)) Raise(kIllegal);
  if (to_mode == 1) {
    if (size == 1) Raise(kIllegal);
    uint32_t v = Get(Resolve(mode, reg, size), size);
    a[to_reg] = Extend(v, size);
    return;
  }
  if (!Takes(to_mode, to_reg, kDataAlterableModes)) Raise(kIllegal);
  uint32_t v = Get(Resolve(mode, reg, size), size);
  Location to = Resolve(to_mode, to_reg, size);
  Put(to, size, v);
  sr_ = LogicFlags(sr_, v, size);
}

void Cpu::Movem(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7;
  bool to_registers = op & 0x400;
  int size = (op & 0x40) ? 4 : 2;
  // On top of the control modes, loading takes (An)+ (bit 3) and storing takes -(An) (bit 4);
  // neither takes the other.
  uint32_t modes = to_registers ? (kControlModes | 0x8) : (kControlAlterableModes | 0x10);
  if (!Takes(mode, reg, modes)) Raise(kIllegal);
  // The register list comes right after the opcode, before any extension words of the address.
  uint32_t list = Fetch16();
  uint32_t at = mode == 3 || mode == 4 ? a[reg] : Address(mode, reg);
  // A list that lies in RAM at an even address, as register saves on the
  // stack do, goes at once; anything else access by access, for the
  // faults.
  uint32_t bytes = static_cast<uint32_t>(std::popcount(list)) * static_cast<uint32_t>(size);
  uint32_t low = (mode == 4 ? at - bytes : at) & kAddressMask;
  // Sixteen registers make at most 64 bytes, which cannot reach past the page after the first, so
  // looking at the first and last byte's pages covers them all.
  if (bytes != 0 && (low & 1) == 0 && low + bytes <= kAddressSpace && pages_[low >> 8] == kRam &&
      pages_[(low + bytes - 1) >> 8] == kRam) {
    uint8_t* m = memory_.get() + low;
    // From the lowest address up; -(An) takes the list in reverse.
    uint32_t order = mode == 4 ? Reverse16(list) : list;
    for (uint32_t left = order; left != 0; left &= left - 1, m += size) {
      int i = std::countr_zero(left);
      uint32_t& r = i < 8 ? d[i] : a[i - 8];
      if (to_registers) {
        // A word loaded by movem is sign-extended into the whole register, data registers
        // included.
        r = size == 4 ? BigEndian32(m) : Extend(BigEndian16(m), 2);
      } else if (size == 4) {
        StoreBigEndian32(m, r);
      } else {
        StoreBigEndian16(m, r);
      }
    }
    // The address register is set after the transfer. A list that contains it therefore stores the
    // old value with -(An), and with (An)+ the final address replaces whatever was loaded into it.
    if (mode == 4) a[reg] = at - bytes;
    if (mode == 3) a[reg] = at + bytes;
    return;
  }
  if (mode == 4) {
    for (uint32_t left = list; left != 0; left &= left - 1) {
      // For -(An) bit 0 is A7, so the registers go down from A7 to D0 while the address falls, and
      // they end up in memory in the same order as with the other modes.
      int i = 15 - std::countr_zero(left);
      at -= size;
      Write(at, size, i < 8 ? d[i] : a[i - 8]);
    }
    a[reg] = at;
    return;
  }
  for (uint32_t left = list; left != 0; left &= left - 1) {
    int i = std::countr_zero(left);
    if (to_registers) {
      uint32_t v = Extend(Read(at, size), size);
      if (i < 8)
        d[i] = v;
      else
        a[i - 8] = v;
    } else {
      Write(at, size, i < 8 ? d[i] : a[i - 8]);
    }
    at += size;
  }
  if (mode == 3) a[reg] = at;
}

void Cpu::Line4(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7;
  // 0x4afc would otherwise match the pattern of tas with mode 7, register 4.
  if (op == 0x4afc) Raise(kIllegal);
  if (Line4Fixed(op, mode, reg)) return;
  if ((op & 0xfb80) == 0x4880) {
    if (mode == 0) {  // ext
      if (op & 0x400) Raise(kIllegal);
      if (op & 0x40)
        d[reg] = Extend(d[reg] & 0xffff, 2);
      else
        d[reg] = (d[reg] & 0xffff0000u) | (Extend(d[reg] & 0xff, 1) & 0xffff);
      // The size passed here makes N and Z follow the word for ext.w and the whole register for
      // ext.l.
      sr_ = LogicFlags(sr_, d[reg], (op & 0x40) ? 4 : 2);
      return;
    }
    Movem(op);
    return;
  }
  if ((op & 0xf1c0) == 0x41c0) {  // lea
    if (!Takes(mode, reg, kControlModes)) Raise(kIllegal);
    a[(op >> 9) & 7] = Address(mode, reg);
    return;
  }
  if ((op & 0xf1c0) == 0x4180) {  // chk.w
    if (!Takes(mode, reg, kDataModes)) Raise(kIllegal);
    int32_t bound = static_cast<int16_t>(Get(Resolve(mode, reg, 2), 2));
    int32_t v = static_cast<int16_t>(d[(op >> 9) & 7]);
    // N tells the handler which side was left: set when the value is below 0, cleared when it is
    // above the bound. With a bound of 9, a value of 9 passes and 10 traps.
    if (v < 0) {
      sr_ |= kN;
      Raise(kChk);
    }
    if (v > bound) {
      sr_ &= static_cast<uint16_t>(~kN);
      Raise(kChk);
    }
    return;
  }
  int size = SizeField((op >> 6) & 3);
  // Size field 3 in this range belongs to the moves from and to sr and ccr, which Line4Fixed has
  // taken already.
  if ((op & 0xf900) == 0x4000 && size != 0) {
    Line4Unary(op, mode, reg, size);
    return;
  }
  if ((op & 0xff00) == 0x4a00 && size != 0) {  // tst
    if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);
    sr_ = LogicFlags(sr_, Get(Resolve(mode, reg, size), size), size);
    return;
  }
  Line4Control(op, reg);
}

// The line 4 instructions of one fixed pattern each (move from and to sr
// and ccr, nbcd, swap and pea, tas, jsr and jmp); false for the others.
bool Cpu::Line4Fixed(uint16_t op, int mode, int reg) {
  switch (op & 0xffc0) {
    case 0x40c0: {  // move from sr: open to user mode on the 68000
      if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);
      Location at = Resolve(mode, reg, 2);
      Put(at, 2, sr_);
      return true;
    }
    case 0x44c0:
    case 0x46c0: {  // move to ccr, move to sr
      bool whole = (op & 0xffc0) == 0x46c0;
      if (!Takes(mode, reg, kDataModes)) Raise(kIllegal);
      if (whole) RequireSupervisor();
      // The operand is read while the old mode is in force; SetSr below may swap a[7], which the
      // source mode could be using.
      uint32_t v = Get(Resolve(mode, reg, 2), 2);
      if (whole)
        SetSr(static_cast<uint16_t>(v));
      else
        sr_ = static_cast<uint16_t>((sr_ & 0xff00) | (v & 0x1f));
      return true;
    }
    case 0x4800: {  // nbcd
      if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);
      Location at = Resolve(mode, reg, 1);
      Put(at, 1, Bcd(0, Get(at, 1), false));
      return true;
    }
    case 0x4840:                                              // swap (mode 0) has a handler of its own
      if (!Takes(mode, reg, kControlModes)) Raise(kIllegal);  // pea
      {
        // The address is worked out before the push, so one relative to a7 uses the stack pointer
        // from before it.
        uint32_t at = Address(mode, reg);
        Push32(at);
      }
      return true;
    case 0x4ac0: {  // tas
      if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);
      Location at = Resolve(mode, reg, 1);
      uint32_t v = Get(at, 1);
      // The flags describe the byte as it was, before its top bit is set.
      sr_ = LogicFlags(sr_, v, 1);
      Put(at, 1, v | 0x80);
      return true;
    }
    case 0x4e80:
    case 0x4ec0: {  // jsr, jmp
      if (!Takes(mode, reg, kControlModes)) Raise(kIllegal);
      uint32_t to = Address(mode, reg);
      // Bit 6 is set for jmp and clear for jsr. The push comes after Address, so pc is already
      // behind the extension words.
      if (!(op & 0x40)) Push32(pc);
      pc = to;
      return true;
    }
    default:
      return false;
  }
}

// negx, clr, neg, not.
void Cpu::Line4Unary(uint16_t op, int mode, int reg, int size) {
  if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);
  Location at = Resolve(mode, reg, size);
  // clr reads its operand as well, so a guard or an I/O page sees a read before the write.
  uint32_t v = Get(at, size), r;
  switch ((op >> 9) & 3) {
    case 0: {
      uint32_t x = (sr_ & kX) ? 1 : 0;
      r = 0 - v - x;
      sr_ = SubFlags(sr_, v, 0, r, size, true);
      break;
    }
    case 1:
      r = 0;
      sr_ = static_cast<uint16_t>((sr_ & ~(kN | kV | kC)) | kZ);
      break;
    case 2:
      r = 0 - v;
      sr_ = SubFlags(sr_, v, 0, r, size, false);
      break;
    default:
      r = ~v;
      sr_ = LogicFlags(sr_, r, size);
      break;
  }
  Put(at, size, r);
}

// trap, move usp and the instructions of no operand (link, unlk and rts
// have handlers of their own).
void Cpu::Line4Control(uint16_t op, int reg) {
  if ((op & 0xfff0) == 0x4e40) {  // trap
    // trap #0 is not an exception here: Run returns Stop::kService, with pc at the following
    // instruction, and leaves the service to its caller. The other fifteen raise their own
    // vectors.
    if ((op & 15) == 0) {
      events_ |= kServiceEvent;
      return;
    }
    Raise(kTrap0 + (op & 15));
  }
  if ((op & 0xfff0) == 0x4e60) {  // move usp
    RequireSupervisor();
    // This runs in supervisor mode, where other_sp_ is the user's stack pointer.
    if (op & 8)
      a[reg] = other_sp_;
    else
      other_sp_ = a[reg];
    return;
  }
  switch (op) {
    case 0x4e70:  // reset
      RequireSupervisor();
      return;
    case 0x4e71:
      return;
    case 0x4e72: {  // stop
      RequireSupervisor();
      // The new status register is fetched and put in force before the stop, because its interrupt
      // mask decides which interrupt can end the stop. Run then returns kStopped.
      uint32_t v = Fetch16();
      SetSr(static_cast<uint16_t>(v));
      stopped_ = true;
      events_ |= kStopEvent;
      return;
    }
    case 0x4e73: {  // rte
      RequireSupervisor();
      // Both values are popped before SetSr, which may switch to user mode and swap a[7]; popping
      // afterwards would read the wrong stack.
      uint32_t sr = Pop16();
      uint32_t to = Pop32();
      SetSr(static_cast<uint16_t>(sr));
      pc = to;
      return;
    }
    case 0x4e76:
      if (sr_ & kV) Raise(kTrapv);
      return;
    case 0x4e77: {  // rtr
      uint32_t ccr = Pop16();
      uint32_t to = Pop32();
      // Unlike rte this needs no privilege, so just the flags are taken from the stacked word.
      sr_ = static_cast<uint16_t>((sr_ & 0xff00) | (ccr & 0x1f));
      pc = to;
      return;
    }
    default:
      Raise(kIllegal);
  }
}

void Cpu::Line5(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7;
  int size = SizeField((op >> 6) & 3);
  if (size == 0) {
    int cc = (op >> 8) & 15;
    if (mode == 1) {  // dbcc
      uint32_t base = pc;
      uint32_t displacement = Extend(Fetch16(), 2);
      if (Condition(cc)) return;
      uint32_t count = (d[reg] - 1) & 0xffff;
      d[reg] = (d[reg] & 0xffff0000u) | count;
      if (count != 0xffff) pc = base + displacement;
      return;
    }
    if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);  // scc
    Location at = Resolve(mode, reg, 1);
    // The byte becomes 0xff or 0 without being read first.
    Put(at, 1, Condition(cc) ? 0xff : 0);
    return;
  }
  // An address register takes words and longwords, not bytes.
  if (!Takes(mode, reg, kAlterableModes) || (mode == 1 && size == 1)) Raise(kIllegal);
  uint32_t s = (op >> 9) & 7;
  if (s == 0) s = 8;
  bool subtract = op & 0x100;
  if (mode == 1) {
    a[reg] = subtract ? a[reg] - s : a[reg] + s;
    return;
  }
  Location at = Resolve(mode, reg, size);
  uint32_t v = Get(at, size);
  uint32_t r = subtract ? v - s : v + s;
  sr_ = subtract ? SubFlags(sr_, s, v, r, size, false) : AddFlags(sr_, s, v, r, size, false);
  Put(at, size, r);
}

uint32_t Cpu::Bcd(uint32_t x, uint32_t y, bool add) {
  int extend = (sr_ & kX) ? 1 : 0;
  int r;
  bool carry;
  if (add) {
    // Decimal addition in binary with corrections: 6 is added when the low digit passes 9 and 0x60
    // when the sum passes 0x99. 0x19 + 0x28 gives 0x41 with a low digit sum of 17, then 0x47. 0x99
    // + 0x01 gives 0x9a, 0xa0, then 0x100, so the result is 0x00 with C and X set.
    int low = static_cast<int>(x & 15) + static_cast<int>(y & 15) + extend;
    r = static_cast<int>(x & 0xf0) + static_cast<int>(y & 0xf0) + low;
    if (low > 9) r += 6;
    carry = r > 0x99;
    if (carry) r += 0x60;
  } else {
    // The same with borrows: 0x42 - 0x15 gives 0x2d with a low digit of -3, then 0x27. 0x00 - 0x01
    // goes below zero twice over and ends as 0x99 with C and X set.
    int low = static_cast<int>(x & 15) - static_cast<int>(y & 15) - extend;
    r = static_cast<int>(x & 0xf0) - static_cast<int>(y & 0xf0) + low;
    if (low < 0) r -= 6;
    carry = r < 0;
    if (carry) r -= 0x60;
  }
  uint32_t result = static_cast<uint32_t>(r) & 0xff;
  uint16_t sr = static_cast<uint16_t>(sr_ & ~(kX | kN | kC | kV));
  if (carry) sr |= kX | kC;
  if (result & 0x80) sr |= kN;
  // Z is cleared but not set, so a number of several bytes is zero only if each of its bytes was.
  if (result != 0) sr &= static_cast<uint16_t>(~kZ);
  sr_ = sr;
  return result;
}

void Cpu::Line8(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7, dn = (op >> 9) & 7;
  if ((op & 0xc0) == 0xc0) {  // divu, divs
    if (!Takes(mode, reg, kDataModes)) Raise(kIllegal);
    uint32_t divisor = Get(Resolve(mode, reg, 2), 2);
    // The operand has been read and its register stepped by now; the dividend is untouched.
    if (divisor == 0) {
      sr_ &= static_cast<uint16_t>(~kC);
      Raise(kZeroDivide);
    }
    if (!(op & 0x100)) {
      uint32_t quotient = d[dn] / divisor, remainder = d[dn] % divisor;
      // The quotient has only 16 bits of room. If it does not fit, V is set and the register keeps
      // the dividend, so a program can test V and divide another way.
      if (quotient > 0xffff) {
        sr_ = static_cast<uint16_t>((sr_ & ~kC) | kV);
        return;
      }
      // Remainder above, quotient below: 100000 / 7 is 14285 remainder 5 and gives 0x000537cd.
      d[dn] = remainder << 16 | quotient;
      sr_ = LogicFlags(sr_, quotient, 2);
    } else {
      // 64 bits because -2147483648 / -1 does not fit in 32, where the division would be
      // undefined; here it gives a quotient that the range test catches.
      int64_t dividend = static_cast<int32_t>(d[dn]);
      int64_t by = static_cast<int16_t>(divisor);
      // C++ rounds toward zero and gives the remainder the sign of the dividend, as divs does: -7
      // / 2 is -3 remainder -1, stored as 0xfffffffd.
      int64_t quotient = dividend / by, remainder = dividend % by;
      if (quotient < -32768 || quotient > 32767) {
        sr_ = static_cast<uint16_t>((sr_ & ~kC) | kV);
        return;
      }
      d[dn] = (static_cast<uint32_t>(remainder) & 0xffff) << 16 | (static_cast<uint32_t>(quotient) & 0xffff);
      sr_ = LogicFlags(sr_, static_cast<uint32_t>(quotient), 2);
    }
    return;
  }
  if ((op & 0x1f0) == 0x100) {  // sbcd
    if (op & 8) {
      // The source steps down and is read before the destination does. Bytes run from high to low
      // addresses this way, the order in which a decimal carry passes on; a7 steps by 2 to stay
      // even.
      a[reg] -= reg == 7 ? 2 : 1;
      uint32_t s = Read8(a[reg]);
      a[dn] -= dn == 7 ? 2 : 1;
      uint32_t v = Read8(a[dn]);
      Write8(a[dn], Bcd(v, s, false));
    } else {
      d[dn] = (d[dn] & ~0xffu) | Bcd(d[dn] & 0xff, d[reg] & 0xff, false);
    }
    return;
  }
  int size = SizeField((op >> 6) & 3);
  if (op & 0x100) {
    if (!Takes(mode, reg, kMemoryAlterableModes)) Raise(kIllegal);
    Location at = Resolve(mode, reg, size);
    uint32_t r = Get(at, size) | d[dn];
    sr_ = LogicFlags(sr_, r, size);
    Put(at, size, r);
    return;
  }
  if (!Takes(mode, reg, kDataModes)) Raise(kIllegal);
  uint32_t r = Get(Resolve(mode, reg, size), size) | d[dn];
  sr_ = LogicFlags(sr_, r, size);
  Put({Location::kDataRegister, static_cast<uint32_t>(dn)}, size, r);
}

void Cpu::Line9D(uint16_t op, bool add) {
  int mode = (op >> 3) & 7, reg = op & 7, dn = (op >> 9) & 7;
  int opmode = (op >> 6) & 7;
  if (opmode == 3 || opmode == 7) {  // adda, suba
    int size = opmode == 3 ? 2 : 4;
    if (!Takes(mode, reg, kAllModes)) Raise(kIllegal);
    uint32_t s = Extend(Get(Resolve(mode, reg, size), size), size);
    // The source is finished before a[dn] is read, so with adda.l (a0)+,a0 the sum starts from the
    // stepped a0. The flags are left alone.
    a[dn] = add ? a[dn] + s : a[dn] - s;
    return;
  }
  int size = SizeField(opmode & 3);
  // Tested before the <ea> forms: the same opmodes with modes 0 and 1, which no memory operand
  // uses, are addx and subx.
  if ((op & 0x130) == 0x100) {  // addx, subx
    uint32_t s, v;
    Location at{Location::kDataRegister, static_cast<uint32_t>(dn)};
    if (op & 8) {
      // The source's predecrement and read come first, then the destination's; with the same
      // register for both they take two neighbouring operands.
      s = Get(Resolve(4, reg, size), size);
      at = Resolve(4, dn, size);
      v = Get(at, size);
    } else {
      s = d[reg] & Mask(size);
      v = d[dn] & Mask(size);
    }
    uint32_t x = (sr_ & kX) ? 1 : 0;
    uint32_t r = add ? v + s + x : v - s - x;
    sr_ = add ? AddFlags(sr_, s, v, r, size, true) : SubFlags(sr_, s, v, r, size, true);
    Put(at, size, r);
    return;
  }
  if (opmode & 4) {
    if (!Takes(mode, reg, kMemoryAlterableModes)) Raise(kIllegal);
    Location at = Resolve(mode, reg, size);
    uint32_t v = Get(at, size), s = d[dn] & Mask(size);
    uint32_t r = add ? v + s : v - s;
    sr_ = add ? AddFlags(sr_, s, v, r, size, false) : SubFlags(sr_, s, v, r, size, false);
    Put(at, size, r);
    return;
  }
  if (!Takes(mode, reg, size == 1 ? kDataModes : kAllModes)) Raise(kIllegal);
  uint32_t s = Get(Resolve(mode, reg, size), size), v = d[dn] & Mask(size);
  uint32_t r = add ? v + s : v - s;
  sr_ = add ? AddFlags(sr_, s, v, r, size, false) : SubFlags(sr_, s, v, r, size, false);
  Put({Location::kDataRegister, static_cast<uint32_t>(dn)}, size, r);
}

void Cpu::LineB(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7, dn = (op >> 9) & 7;
  int opmode = (op >> 6) & 7;
  if (opmode == 3 || opmode == 7) {  // cmpa
    int size = opmode == 3 ? 2 : 4;
    if (!Takes(mode, reg, kAllModes)) Raise(kIllegal);
    uint32_t s = Extend(Get(Resolve(mode, reg, size), size), size);
    // A word source is extended and compared with all 32 bits of the address register.
    sr_ = CompareFlags(sr_, s, a[dn], 4);
    return;
  }
  int size = SizeField(opmode & 3);
  if (opmode < 3) {  // cmp
    if (!Takes(mode, reg, size == 1 ? kDataModes : kAllModes)) Raise(kIllegal);
    uint32_t s = Get(Resolve(mode, reg, size), size);
    sr_ = CompareFlags(sr_, s, d[dn] & Mask(size), size);
    return;
  }
  if (mode == 1) {  // cmpm
    // Mode 3 for both operands, whatever the opcode's mode field says: cmpm compares (Ay)+ with
    // (Ax)+ and steps the source first.
    uint32_t s = Get(Resolve(3, reg, size), size);
    uint32_t v = Get(Resolve(3, dn, size), size);
    sr_ = CompareFlags(sr_, s, v, size);
    return;
  }
  if (!Takes(mode, reg, kDataAlterableModes)) Raise(kIllegal);  // eor
  Location at = Resolve(mode, reg, size);
  // d[dn] is not cut to the size here; LogicFlags masks the bits above it, and Put and the memory
  // writes drop them.
  uint32_t r = Get(at, size) ^ d[dn];
  sr_ = LogicFlags(sr_, r, size);
  Put(at, size, r);
}

void Cpu::LineC(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7, dn = (op >> 9) & 7;
  if ((op & 0xc0) == 0xc0) {  // mulu, muls
    if (!Takes(mode, reg, kDataModes)) Raise(kIllegal);
    uint32_t s = Get(Resolve(mode, reg, 2), 2);
    uint32_t r =
        (op & 0x100)
            ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(s)) * static_cast<int16_t>(d[dn]))
            : s * (d[dn] & 0xffff);
    d[dn] = r;
    sr_ = LogicFlags(sr_, r, 4);
    return;
  }
  // abcd and the exchanges below use the register modes that `and` to memory cannot take, so they
  // must be sorted out before it.
  if ((op & 0x1f0) == 0x100) {  // abcd
    if (op & 8) {
      a[reg] -= reg == 7 ? 2 : 1;
      uint32_t s = Read8(a[reg]);
      a[dn] -= dn == 7 ? 2 : 1;
      uint32_t v = Read8(a[dn]);
      Write8(a[dn], Bcd(v, s, true));
    } else {
      d[dn] = (d[dn] & ~0xffu) | Bcd(d[dn] & 0xff, d[reg] & 0xff, true);
    }
    return;
  }
  // The exchanges swap whole registers, data with data, address with address or one of each, and
  // leave the flags alone.
  switch (op & 0x1f8) {  // exg
    case 0x140:
      std::swap(d[dn], d[reg]);
      return;
    case 0x148:
      std::swap(a[dn], a[reg]);
      return;
    case 0x188:
      std::swap(d[dn], a[reg]);
      return;
    default:
      break;
  }
  int size = SizeField((op >> 6) & 3);
  if (op & 0x100) {
    if (!Takes(mode, reg, kMemoryAlterableModes)) Raise(kIllegal);
    Location at = Resolve(mode, reg, size);
    uint32_t r = Get(at, size) & d[dn];
    sr_ = LogicFlags(sr_, r, size);
    Put(at, size, r);
    return;
  }
  if (!Takes(mode, reg, kDataModes)) Raise(kIllegal);
  uint32_t r = Get(Resolve(mode, reg, size), size) & d[dn];
  sr_ = LogicFlags(sr_, r, size);
  Put({Location::kDataRegister, static_cast<uint32_t>(dn)}, size, r);
}

void Cpu::LineE(uint16_t op) {
  int mode = (op >> 3) & 7, reg = op & 7;
  bool left = op & 0x100;
  if (((op >> 6) & 3) == 3) {  // memory, by one
    // In memory it is always a word shifted by one place. The kind is in bits 10 and 9 here, not
    // in 4 and 3 as in the register form, and bit 11 must be clear.
    if ((op & 0x800) || !Takes(mode, reg, kMemoryAlterableModes)) Raise(kIllegal);
    Location at = Resolve(mode, reg, 2);
    uint32_t v = Get(at, 2), r;
    switch ((op >> 9) & 3) {
      case 0:
        r = left ? ShiftBy<0, true, 2>(sr_, v, 1) : ShiftBy<0, false, 2>(sr_, v, 1);
        break;
      case 1:
        r = left ? ShiftBy<1, true, 2>(sr_, v, 1) : ShiftBy<1, false, 2>(sr_, v, 1);
        break;
      case 2:
        r = left ? ShiftBy<2, true, 2>(sr_, v, 1) : ShiftBy<2, false, 2>(sr_, v, 1);
        break;
      default:
        r = left ? ShiftBy<3, true, 2>(sr_, v, 1) : ShiftBy<3, false, 2>(sr_, v, 1);
        break;
    }
    Put(at, 2, r);
    return;
  }
  // The register forms all have handlers of their own (Fast::ShiftData).
  Raise(kIllegal);
}

}  // namespace vexelrun::m68k
