// The 68000 against an independent one: random instructions of every kind,
// each run from random registers, flags and memory on this interpreter and
// on qemu-m68k -cpu m68000, then the registers, the condition codes and
// the memory compared. Only what qemu does faithfully is drawn: addresses
// stay even, nothing raises an exception, and the flags that the 68000
// leaves undefined are not compared.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "vexelrun/elf.h"
#include "vexelrun/m68k/cpu.h"

namespace {

namespace fs = std::filesystem;
using vexelrun::m68k::Cpu;
using vexelrun::m68k::Stop;

constexpr int kBufferSize = 384;
constexpr int kDumpSize = 15 * 4 + 2 + kBufferSize;

struct Form {
  const char* text;       // with the fields below
  const char* sizes;      // the sizes {s} takes, "" when it has none
  uint16_t flags = 0x1f;  // the condition codes that the 68000 defines for it
};

// {s} size, {D} {E} data registers d0-d6, {A} {B} address registers a0-a5,
// {M} a memory operand, {X} a data register or memory operand, {S} any
// source, {T} a source without address registers, {N} a source that is not
// 0 (a divisor), {C} a control operand, {I} an immediate of the size, {Q} 1
// to 8, {c} a condition, {k} a branch's condition, {b} a bit number, {L} a register list, {d} an
// even displacement, {P} and {R} memory operands of movem to memory and to
// registers, {V} two decimal digits; {1} to {4} repeat the latest {A},
// {B}, {D} and {E}.
const Form kForms[] = {
    {"move.{s} {S},{X}", "bwl"},
    {"movea.{s} {S},{A}", "wl"},
    {"moveq #{I},{D}", "b"},
    {"add.{s} {S},{D}", "bwl"},
    {"add.{s} {D},{M}", "bwl"},
    {"sub.{s} {S},{D}", "bwl"},
    {"sub.{s} {D},{M}", "bwl"},
    {"and.{s} {T},{D}", "bwl"},
    {"and.{s} {D},{M}", "bwl"},
    {"or.{s} {T},{D}", "bwl"},
    {"or.{s} {D},{M}", "bwl"},
    {"eor.{s} {D},{X}", "bwl"},
    {"cmp.{s} {S},{D}", "bwl"},
    {"cmpa.{s} {S},{A}", "wl"},
    {"cmpm.{s} ({A})+,({B})+", "bwl"},
    {"adda.{s} {S},{A}", "wl"},
    {"suba.{s} {S},{A}", "wl"},
    {"addi.{s} #{I},{X}", "bwl"},
    {"subi.{s} #{I},{X}", "bwl"},
    {"andi.{s} #{I},{X}", "bwl"},
    {"ori.{s} #{I},{X}", "bwl"},
    {"eori.{s} #{I},{X}", "bwl"},
    {"cmpi.{s} #{I},{X}", "bwl"},
    {"addq.{s} #{Q},{X}", "bwl"},
    {"subq.{s} #{Q},{X}", "bwl"},
    {"addq.{s} #{Q},{A}", "wl"},
    {"subq.{s} #{Q},{A}", "wl"},
    {"addx.{s} {D},{E}", "bwl"},
    {"subx.{s} {D},{E}", "bwl"},
    {"addx.{s} -({A}),-({B})", "bwl"},
    {"subx.{s} -({A}),-({B})", "bwl"},
    {"negx.{s} {X}", "bwl"},
    {"neg.{s} {X}", "bwl"},
    {"not.{s} {X}", "bwl"},
    {"clr.{s} {X}", "bwl"},
    {"tst.{s} {X}", "bwl"},
    {"ext.{s} {D}", "wl"},
    {"swap {D}", ""},
    {"exg {D},{E}", ""},
    {"exg {A},{B}", ""},
    {"exg {D},{A}", ""},
    {"mulu.w {T},{D}", ""},
    {"muls.w {T},{D}", ""},
    // N and Z are undefined after an overflow.
    {"divu.w {N},{D}", "", 0x13},
    {"divs.w {N},{D}", "", 0x13},
    {"lsl.{s} {D},{E}", "bwl"},
    {"lsr.{s} {D},{E}", "bwl"},
    {"asl.{s} {D},{E}", "bwl"},
    {"asr.{s} {D},{E}", "bwl"},
    {"rol.{s} {D},{E}", "bwl"},
    {"ror.{s} {D},{E}", "bwl"},
    {"roxl.{s} {D},{E}", "bwl"},
    {"roxr.{s} {D},{E}", "bwl"},
    {"lsl.{s} #{Q},{D}", "bwl"},
    {"asr.{s} #{Q},{D}", "bwl"},
    {"asl.{s} #{Q},{D}", "bwl"},
    {"roxr.{s} #{Q},{D}", "bwl"},
    {"rol.{s} #{Q},{D}", "bwl"},
    // qemu shifts the sign in, as asr does, where the operand is in (An).
    {"andi.w #0x7fff,2({A})\n\tlsr.w 2({1})", ""},
    // qemu leaves V clear here, where the msb changes.
    {"asl.w {M}", "", 0x1d},
    {"roxl.w {M}", ""},
    {"ror.w {M}", ""},
    {"btst {D},{X}", ""},
    {"bchg {D},{X}", ""},
    {"bclr {D},{X}", ""},
    {"bset {D},{X}", ""},
    {"btst #{b},{X}", ""},
    {"bchg #{b},{X}", ""},
    {"bclr #{b},{X}", ""},
    {"bset #{b},{X}", ""},
    // N and V are undefined for decimal arithmetic.
    // The operands are valid decimal digits: what a 68000 makes of others is
    // not documented.
    {"move.b #{V},{D}\n\tmove.b #{V},{E}\n\tabcd {3},{4}", "", 0x15},
    {"move.b #{V},{D}\n\tmove.b #{V},{E}\n\tsbcd {3},{4}", "", 0x15},
    {"move.b #{V},-1({A})\n\tmove.b #{V},-1({B})\n\tmove.b #{V},-2({1})\n\tabcd -({1}),-({2})", "", 0x15},
    {"move.b #{V},-1({A})\n\tmove.b #{V},-1({B})\n\tmove.b #{V},-2({1})\n\tsbcd -({1}),-({2})", "", 0x15},
    {"move.b #{V},{D}\n\tnbcd {3}", "", 0x15},
    {"move.b #{V},({A})\n\tnbcd ({1})", "", 0x15},
    {"s{c} {X}", ""},
    {"tas {X}", ""},
    {"lea {C},{A}", ""},
    {"pea {C}\n\tmove.l (%sp)+,{D}", ""},
    {"movem.{s} {L},{P}", "wl"},
    {"movem.{s} {R},{L}", "wl"},
    {"movep.{s} {D},{d}({A})", "wl"},
    {"movep.{s} {d}({A}),{D}", "wl"},
    {"move.w {T},%ccr", ""},
    {"move.w %sr,{X}", ""},
    {"b{k} 1f\n\tmoveq #1,{D}\n1:", ""},
    // The stack lies elsewhere under qemu: only distances from it are kept.
    {"move.l %sp,%d6\n\tlink {A},#{d}\n\tmove.l %sp,%d5\n\tsub.l %d6,%d5\n\tmove.l {1},%d4\n\tsub.l %d6,%d4\n"
     "\tunlk {1}\n\tmoveq #0,%d6",
     ""},
    {"pea 1f\n\tmove.w #{I},-(%sp)\n\trtr\n\tmoveq #1,%d0\n1:", ""},
    {"lea 1f,{A}\n\tjsr ({1})\n\tmoveq #1,%d0\n1:\taddq.l #4,%sp", ""},
    {"jsr 1f(%pc)\n\tmoveq #1,%d0\n1:\tmove.l (%sp)+,%d1\n\tsub.l #1b,%d1", ""},
    {"db{c} {D},1f\n\tmoveq #1,{E}\n1:", ""},
};

const char* const kConditions[] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                   "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};

class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  uint32_t Next() { return static_cast<uint32_t>(random_()); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

  // One instruction (or a short snippet) from `form`.
  std::string Instruction(const Form& form) {
    size_ = form.sizes[0] == 0 ? 'w' : form.sizes[Below(static_cast<int>(std::strlen(form.sizes)))];
    if (std::string(form.text).rfind("moveq", 0) == 0) size_ = 'b';
    std::string out;
    for (const char* p = form.text; *p; p++) {
      if (*p != '{') {
        out += *p;
        continue;
      }
      char field = p[1];
      p += 2;
      out += Field(field);
    }
    return out;
  }

 private:
  std::string D() { return "%d" + std::to_string(Below(7)); }
  std::string A() { return "%a" + std::to_string(Below(6)); }
  std::string Decimal() { return std::to_string(Below(10) * 16 + Below(10)); }
  std::string Immediate() {
    uint32_t v = Next();
    if (size_ == 'b') v = static_cast<uint32_t>(static_cast<int8_t>(v));
    if (size_ == 'w') v = static_cast<uint32_t>(static_cast<int16_t>(v));
    return std::to_string(static_cast<int32_t>(v));
  }
  std::string Displacement() { return std::to_string(2 * (Below(64) - 32)); }
  // `allowed`: bit 1 for (An)+, bit 2 for -(An).
  std::string Memory(int allowed = 6) {
    int kind = Below(7);
    while (((kind == 1 || kind == 2) && !(allowed & (1 << kind)))) kind = Below(7);
    switch (kind) {
      case 0:
        return "(" + A() + ")";
      case 1:
        return "(" + A() + ")+";
      case 2:
        return "-(" + A() + ")";
      case 3:
        return Displacement() + "(" + A() + ")";
      case 4:
        return Displacement() + "(" + A() + ",%d7.w)";
      case 5:
        return Displacement() + "(" + A() + ",%d7.l)";
      default:
        return "buffer+" + std::to_string(64 + 2 * Below(64));
    }
  }
  std::string Control() {
    switch (Below(4)) {
      case 0:
        return "(" + A() + ")";
      case 1:
        return Displacement() + "(" + A() + ")";
      case 2:
        return Displacement() + "(" + A() + ",%d7.w)";
      default:
        return "buffer+" + std::to_string(2 * Below(64));
    }
  }
  std::string Source(bool address_registers) {
    switch (Below(address_registers && size_ != 'b' ? 5 : 4)) {
      case 0:
        return D();
      case 1:
        return Memory();
      case 2:
        return "#" + Immediate();
      case 3:
        return "8b+" + std::to_string(2 * Below(8)) + "(%pc)";
      default:
        return A();
    }
  }
  std::string List() {
    std::string list;
    for (int i = 0; i < 13; i++) {
      if (Below(3) != 0) continue;
      list += (list.empty() ? "" : "/") + std::string(i < 7 ? "%d" : "%a") + std::to_string(i < 7 ? i : i - 7);
    }
    return list.empty() ? "%d0" : list;
  }
  std::string Field(char field) {
    switch (field) {
      case 's':
        return std::string(1, size_);
      case 'D':
        return last_[2] = D();
      case 'E':
        return last_[3] = D();
      case 'A':
        return last_[0] = A();
      case 'B':
        return last_[1] = A();
      case '1':
      case '2':
      case '3':
      case '4':
        return last_[field - '1'];
      case 'V':
        return Decimal();
      case 'M':
        return Memory();
      case 'P':
        return Memory(4);
      case 'R':
        return Memory(2);
      case 'X':
        return Below(2) ? D() : Memory();
      case 'S':
        return Source(true);
      case 'T':
        return Source(false);
      case 'N':
        return "#" + std::to_string(1 + Below(Below(2) ? 0x7fff : 300));
      case 'C':
        return Control();
      case 'I':
        return Immediate();
      case 'Q':
        return std::to_string(1 + Below(8));
      case 'c':
        return kConditions[Below(16)];
      case 'k':
        return Below(15) == 0 ? "ra" : kConditions[2 + Below(14)];
      case 'b':
        return std::to_string(Below(40));
      case 'L':
        return List();
      case 'd':
        return Displacement();
      default:
        return "?";
    }
  }

  std::mt19937 random_;
  char size_ = 'w';
  std::string last_[4];  // the latest {A}, {B}, {D} and {E}
};

struct Case {
  std::string instruction;
  uint16_t flags;
};

// The program: for each case, fresh memory and registers, the instruction,
// then the registers, the status register and the memory written out.
std::string Program(Generator& g, const std::vector<Case>& cases) {
  std::ostringstream s, data;
  s << "\t.text\n\t.globl _start\n_start:\n";
  for (size_t i = 0; i < cases.size(); i++) {
    s << "\tlea init,%a0\n\tlea buffer,%a1\n\tmove.w #" << kBufferSize / 4 - 1
      << ",%d0\n0:\tmove.l (%a0)+,(%a1)+\n\tdbra %d0,0b\n";
    s << "\tmovem.l regs" << i << ",%d0-%d7/%a0-%a6\n";
    s << "\tbra.s 9f\n8:\t.long 0x12345678,0x80000000,0x0000ffff,0x7fff8000\n9:\n";
    s << "\tmove.w #" << g.Below(32) << ",%ccr\n";
    s << "\t" << cases[i].instruction << "\n";
    s << "\tmove.w %sr,saved_sr\n\tmovem.l %d0-%d7/%a0-%a6,saved\n\tjsr dump\n";
    data << "regs" << i << ":";
    for (int r = 0; r < 15; r++) {
      uint32_t v = g.Next();
      if (r == 7) v = static_cast<uint32_t>(2 * g.Below(16));  // d7, the index
      if (r == 3 && g.Below(3) == 0) v &= 0x3f;                // small shift counts too
      std::string value = std::to_string(v);
      if (r >= 8) value = "buffer+" + std::to_string(128 + 2 * g.Below(32));
      data << (r ? "," : " .long ") << value;
    }
    data << "\n";
  }
  s << "\tmove.l #1,%d0\n\tmoveq #0,%d1\n\ttrap #0\n";
  s << "dump:\n\tmove.l #4,%d0\n\tmove.l #1,%d1\n\tmove.l #saved,%d2\n\tmove.l #" << kDumpSize
    << ",%d3\n\ttrap #0\n\trts\n";
  s << "\t.data\n\t.even\n" << data.str() << "init:";
  for (int i = 0; i < kBufferSize / 4; i++) s << (i ? "," : " .long ") << g.Next();
  s << "\nsaved: .space 60\nsaved_sr: .space 2\nbuffer: .space " << kBufferSize << "\n";
  return s.str();
}

std::string Output(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// This interpreter on the program, in user mode as under qemu, with write
// and exit taken as the Linux calls they are there.
std::string Interpret(const std::string& elf) {
  Cpu cpu;
  vexelrun::LoadedImage image;
  std::string error, out;
  if (!vexelrun::LoadElf(elf, 0x10000, 0x600000, cpu, image, error)) return "load: " + error;
  cpu.Map(0x700000, 0x10000, vexelrun::m68k::kRam);
  cpu.SetSr(0);
  cpu.a[7] = 0x710000;
  cpu.pc = image.entry;
  for (;;) {
    Stop stop = cpu.Run(1u << 30);
    if (stop != Stop::kService) return out + "stopped";
    if (cpu.d[0] == 1) return out;
    if (cpu.d[0] != 4) return out + "service";
    out.append(reinterpret_cast<const char*>(cpu.memory() + cpu.d[2]), cpu.d[3]);
  }
}

std::string Hex(const std::string& bytes, size_t at, size_t size) {
  std::string out;
  char text[4];
  for (size_t i = at; i < at + size && i < bytes.size(); i++) {
    std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(bytes[i]));
    out += text;
  }
  return out;
}

// Runs `cases` here and under qemu and reports each that differs.
void CompareWithTheReference(Generator& g, const std::vector<Case>& cases) {
  const vexel_test::ScratchFolder folder;
  const fs::path& dir = folder.path();
  std::ofstream(dir / "cases.s") << Program(g, cases);
  std::string built = Output("cd " + dir.string() +
                             " && m68k-linux-gnu-as -m68000 -o cases.o cases.s 2>&1 && m68k-linux-gnu-ld -static "
                             "--no-warn-rwx-segments -Ttext-segment=0x10000 -e _start -o cases cases.o 2>&1");
  ASSERT_TRUE(fs::exists(dir / "cases")) << built;
  std::string reference = Output("qemu-m68k -cpu m68000 " + (dir / "cases").string());
  std::string ours = Interpret(ReadAll(dir / "cases"));
  ASSERT_EQ(cases.size() * kDumpSize, reference.size());
  ASSERT_EQ(reference.size(), ours.size()) << ours.substr(ours.size() - std::min<size_t>(ours.size(), 20));
  int failures = 0;
  for (size_t i = 0; i < cases.size() && failures < 10; i++) {
    size_t at = i * kDumpSize;
    std::string why;
    for (int r = 0; r < 15; r++) {
      if (reference.compare(at + 4 * r, 4, ours, at + 4 * r, 4) != 0) {
        why += std::string(r < 8 ? " d" : " a") + std::to_string(r % 8) + " " + Hex(reference, at + 4 * r, 4) + " vs " +
               Hex(ours, at + 4 * r, 4);
      }
    }
    uint16_t mask = cases[i].flags;
    if ((reference[at + 61] & mask) != (ours[at + 61] & mask)) {
      why += " ccr " + Hex(reference, at + 61, 1) + " vs " + Hex(ours, at + 61, 1);
    }
    for (int b = 0; b < kBufferSize; b++) {
      if (reference[at + 62 + b] != ours[at + 62 + b]) {
        why += " memory at buffer+" + std::to_string(b);
        break;
      }
    }
    if (!why.empty()) {
      ADD_FAILURE() << cases[i].instruction << ":" << why;
      failures++;
    }
  }
}

bool HaveReference() { return system("command -v qemu-m68k >/dev/null 2>&1") == 0; }

TEST(Cpu, AgreesWithAnIndependent68000OnRandomInstructions) {
  if (!HaveReference()) GTEST_SKIP() << "qemu-m68k is not installed";
  Generator g(20261231);
  std::vector<Case> cases;
  for (int round = 0; round < 40; round++) {
    for (const Form& form : kForms) cases.push_back({g.Instruction(form), form.flags});
  }
  CompareWithTheReference(g, cases);
}

// Every count a register can give (0 to 63) on the values where a shift's
// carry and overflow go wrong first: all bits, none, the sign alone and
// all but the sign. A host shift by the operand's width or more is where
// an interpreter can slip.
TEST(Cpu, ShiftsAndRotatesAgreeWithTheReferenceOnEdgeValues) {
  if (!HaveReference()) GTEST_SKIP() << "qemu-m68k is not installed";
  Generator g(20270103);
  std::vector<Case> cases;
  for (const char* op : {"asl", "asr", "lsl", "lsr", "rol", "ror", "roxl", "roxr"}) {
    for (char size : {'b', 'w', 'l'}) {
      for (uint32_t value : {0u, 1u, 0xffffffffu, 0x80000000u, 0x7fffffffu, 0x80u, 0x8000u}) {
        for (int count = 0; count < 64; count++) {
          cases.push_back({"move.l #" + std::to_string(value) + ",%d1\n\tmoveq #" + std::to_string(count) + ",%d2\n\t" +
                               op + "." + size + " %d2,%d1",
                           0x1f});
        }
      }
    }
  }
  CompareWithTheReference(g, cases);
}

}  // namespace

namespace {

// What qemu cannot show: exceptions through the vector table, with the
// frame the 68000 pushes, from a program in user mode.
struct ExceptionCase {
  const char* name;
  std::vector<uint16_t> code;  // at kCode; registers as set in Prepare
  int vector;
  int pushed_pc;         // the program counter in the frame, counted from kCode
  uint32_t address = 0;  // of a bus or address error
  uint16_t access = 0;   // its first frame word
};

constexpr uint32_t kCode = 0x10000, kHandler = 0x8000, kStack = 0x4000;

void Prepare(Cpu& cpu, const std::vector<uint16_t>& code) {
  cpu.Map(0, 0x20000, vexelrun::m68k::kRam);
  uint8_t* m = cpu.memory();
  for (int v = 2; v < 64; v++) {
    uint32_t at = static_cast<uint32_t>(v) * 4;
    m[at + 1] = 0;
    m[at + 2] = kHandler >> 8;
    m[at + 3] = 0;
  }
  m[kHandler] = 0x4e;  // trap #0: the test sees the handler reached
  m[kHandler + 1] = 0x40;
  for (size_t i = 0; i < code.size(); i++) {
    m[kCode + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
    m[kCode + 2 * i + 1] = static_cast<uint8_t>(code[i]);
  }
  cpu.set_ssp(kStack);
  cpu.SetSr(0);
  cpu.a[7] = 0x1f000;
  cpu.pc = kCode;
  cpu.a[0] = 0x12000;   // even
  cpu.a[1] = 0x12001;   // odd
  cpu.a[3] = 0x300000;  // unmapped
  cpu.d[0] = 0xffff8000;
  cpu.d[1] = 0;
}

uint32_t Long(const uint8_t* m, uint32_t at) {
  return static_cast<uint32_t>(m[at]) << 24 | m[at + 1] << 16 | m[at + 2] << 8 | m[at + 3];
}
uint16_t Word(const uint8_t* m, uint32_t at) { return static_cast<uint16_t>(m[at] << 8 | m[at + 1]); }

TEST(Cpu, ExceptionsGoThroughTheVectorTable) {
  const ExceptionCase kCases[] = {
      {"word read at an odd address", {0x3028, 0x0001}, 3, 2, 0x12001, 0x19},
      {"longword write at an odd address", {0x2280}, 3, 2, 0x12001, 0x09},
      // The fetch at the odd address faults, as the instruction there.
      {"jump to an odd address", {0x4ed1}, 3, 0x2003, 0x12001, 0x12},
      {"read of unmapped memory", {0x3013}, 2, 2, 0x300000, 0x19},
      {"illegal", {0x4afc}, 4, 0},
      {"divu by zero", {0x80c1}, 5, 2},
      {"chk below zero", {0x4181}, 6, 2},
      {"trapv with V set", {0x44fc, 0x0002, 0x4e76}, 7, 6},
      {"trap #5", {0x4e45}, 37, 2},
      {"line A", {0xa000}, 10, 0},
      {"line F", {0xf000}, 11, 0},
      {"stop in user mode", {0x4e72, 0x2000}, 8, 0},
      {"reset in user mode", {0x4e70}, 8, 0},
      {"rte in user mode", {0x4e73}, 8, 0},
      {"move to sr in user mode", {0x46c0}, 8, 0},
      {"andi to sr in user mode", {0x027c, 0x2000}, 8, 0},
      {"move usp in user mode", {0x4e68}, 8, 0},
      // Instructions of later processors.
      {"extb.l", {0x49c0}, 4, 0},
      {"muls.l", {0x4c00, 0x0800}, 4, 0},
      {"bkpt", {0x4848}, 4, 0},
      {"move from ccr", {0x42c0}, 4, 0},
      {"rtd", {0x4e74, 0x0000}, 4, 0},
      {"chk.l", {0x4100}, 4, 0},
      {"link.l", {0x4808, 0, 0}, 4, 0},
      {"bit field", {0xe9c0, 0}, 4, 0},
      {"cas", {0x0ad0, 0}, 4, 0},
      {"cmpi with (PC)", {0x0c3a, 0, 0}, 4, 0},
      {"tst of an address register", {0x4a48}, 4, 0},
      {"move.b from an address register", {0x1008}, 4, 0},
      {"moveq with bit 8", {0x7100}, 4, 0},
  };
  for (const ExceptionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Cpu cpu;
    Prepare(cpu, c.code);
    ASSERT_EQ(Stop::kService, cpu.Run(10));
    EXPECT_EQ(kHandler + 2, cpu.pc);
    EXPECT_TRUE(cpu.supervisor());
    EXPECT_EQ(c.vector, cpu.last_exception.vector);
    const uint8_t* m = cpu.memory();
    uint32_t frame = cpu.a[7];
    if (c.vector == 2 || c.vector == 3) {
      EXPECT_EQ(kStack - 14, frame);
      EXPECT_EQ(c.access, Word(m, frame));
      EXPECT_EQ(c.address, Long(m, frame + 2));
      EXPECT_EQ(c.address, cpu.last_exception.address);
      EXPECT_EQ(c.code[0], Word(m, frame + 6));
      frame += 8;
    } else {
      EXPECT_EQ(kStack - 6, frame);
    }
    EXPECT_EQ(0, Word(m, frame) & 0x2000) << "the status register of user mode";
    EXPECT_EQ(kCode + static_cast<uint32_t>(c.pushed_pc), Long(m, frame + 2));
  }
}

TEST(Cpu, StopHaltsAndFaultsWhileTakingAFaultHalt) {
  Cpu stopped;
  Prepare(stopped, {0x4e72, 0x2700});
  stopped.SetSr(0x2700);
  EXPECT_EQ(Stop::kStopped, stopped.Run(10));
  // The supervisor stack lies in unmapped memory: the bus error cannot be
  // taken.
  Cpu halted;
  Prepare(halted, {0x3013});
  halted.set_ssp(0x400000);
  EXPECT_EQ(Stop::kHalted, halted.Run(10));
}

// An interrupt comes between instructions, above the mask only (level 7
// always), through its autovector, with the mask raised to its level; it
// wakes a stopped processor.
TEST(Cpu, InterruptsTakeTheirAutovectorAboveTheMask) {
  struct InterruptCase {
    uint16_t sr;
    int level;
    bool taken;
  };
  const InterruptCase kCases[] = {{0x0000, 1, true},  {0x0300, 3, false}, {0x0300, 4, true},
                                  {0x2700, 6, false}, {0x2700, 7, true},  {0x0000, 0, false}};
  for (const InterruptCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "sr " << c.sr << ", level " << c.level);
    Cpu cpu;
    Prepare(cpu, {0x4e71});
    cpu.SetSr(c.sr);
    const uint32_t sp = cpu.a[7];
    ASSERT_EQ(c.taken, cpu.Interrupt(c.level));
    if (!c.taken) {
      EXPECT_EQ(kCode, cpu.pc);
      EXPECT_EQ(c.sr, cpu.sr());
      continue;
    }
    // Only the protection's level 7 is recorded as a fault is.
    EXPECT_EQ(c.level == 7 ? 31 : 0, cpu.last_exception.vector);
    EXPECT_EQ(kHandler, cpu.pc);
    EXPECT_EQ(0x2000 | c.level << 8, cpu.sr());
    const uint32_t frame = cpu.a[7];
    EXPECT_EQ((c.sr & 0x2000) ? sp - 6 : kStack - 6, frame);
    EXPECT_EQ(c.sr, Word(cpu.memory(), frame));
    EXPECT_EQ(kCode, Long(cpu.memory(), frame + 2));
  }
  Cpu stopped;
  Prepare(stopped, {0x4e72, 0x2000});
  stopped.SetSr(0x2700);
  ASSERT_EQ(Stop::kStopped, stopped.Run(10));
  ASSERT_TRUE(stopped.Interrupt(1));
  EXPECT_EQ(Stop::kService, stopped.Run(10)) << "the handler runs";
  EXPECT_EQ(kCode + 4, Long(stopped.memory(), kStack - 4)) << "it returns past the stop";
}

// While low memory is protected a write below the bound changes nothing and
// auto-interrupt 7 follows the instruction, in user mode as in supervisor
// mode; a write at the bound is an ordinary one.
TEST(Cpu, AWriteIntoProtectedLowMemoryRaisesAutoInterrupt7) {
  for (const uint16_t sr : {0x0000, 0x2000}) {
    SCOPED_TRACE(sr);
    Cpu cpu;
    Prepare(cpu, {0x21c0, 0x0100, 0x21c0, 0x0120});  // move.l d0,$100.w; move.l d0,$120.w
    cpu.Map(0, 0x400, vexelrun::m68k::kSupervisorRam);
    cpu.protected_below = 0x120;
    cpu.SetSr(sr);
    ASSERT_EQ(Stop::kService, cpu.Run(10));
    EXPECT_EQ(31, cpu.last_exception.vector);
    EXPECT_EQ(0x100u, cpu.last_exception.address);
    EXPECT_EQ(0u, Long(cpu.memory(), 0x100)) << "the memory is untouched";
    EXPECT_EQ(kCode + 4, Long(cpu.memory(), cpu.a[7] + 2)) << "taken after the instruction";
    EXPECT_EQ(0x2700, cpu.sr() & 0x2700);
  }
  Cpu unprotected;
  Prepare(unprotected, {0x21c0, 0x0120, 0x4e40});
  unprotected.Map(0, 0x400, vexelrun::m68k::kSupervisorRam);
  unprotected.protected_below = 0x120;
  unprotected.SetSr(0x2000);
  ASSERT_EQ(Stop::kService, unprotected.Run(10));
  EXPECT_EQ(0xffff8000u, Long(unprotected.memory(), 0x120));
  EXPECT_EQ(0, unprotected.last_exception.vector);
}

// The trace bit makes an exception after each instruction that began with
// it set: not after the one that sets it.
TEST(Cpu, TraceFollowsTheInstructionThatBeganWithTheBit) {
  struct TraceCase {
    const char* name;
    std::vector<uint16_t> code;  // moveq #1,d0 then moveq #2,d0 at the end
    uint16_t sr_before;
    int pushed_pc;
  };
  const TraceCase kCases[] = {
      {"set by move to sr", {0x46fc, 0xa000, 0x7001, 0x7002}, 0x2000, 6},
      {"set before the run", {0x7001, 0x7002}, 0xa000, 2},
  };
  for (const TraceCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Cpu cpu;
    Prepare(cpu, c.code);
    cpu.SetSr(c.sr_before);
    ASSERT_EQ(Stop::kService, cpu.Run(10));
    EXPECT_EQ(9, cpu.last_exception.vector);
    EXPECT_EQ(1u, cpu.d[0]);
    EXPECT_EQ(kStack - 6, cpu.a[7]);
    EXPECT_EQ(0xa000, Word(cpu.memory(), kStack - 6));
    EXPECT_EQ(kCode + static_cast<uint32_t>(c.pushed_pc), Long(cpu.memory(), kStack - 4));
  }
}

// A longword is read and written at once where it lies in one page of
// RAM; one that straddles two pages is two words, and where the second
// word is not mapped the first is written and the second faults.
TEST(Cpu, LongwordsAcrossPages) {
  Cpu cpu;
  Prepare(cpu, {0x2880, 0x2214, 0x4e40});  // move.l d0,(a4); move.l (a4),d1; trap #0
  cpu.a[4] = 0x120fe;
  cpu.d[0] = 0x11223344;
  ASSERT_EQ(Stop::kService, cpu.Run(10));
  EXPECT_EQ(0x11223344u, Long(cpu.memory(), 0x120fe));
  EXPECT_EQ(0x11223344u, cpu.d[1]);
  for (uint16_t op : {uint16_t{0x2880}, uint16_t{0x2214}}) {
    SCOPED_TRACE(op);
    Cpu end;
    Prepare(end, {op});
    end.a[4] = 0x1fffe;  // the last word of RAM
    end.d[0] = 0x55667788;
    ASSERT_EQ(Stop::kService, end.Run(10));
    EXPECT_EQ(2, end.last_exception.vector);
    EXPECT_EQ(0x20000u, end.last_exception.address);
    EXPECT_EQ(op == 0x2880 ? 0x5566 : 0, Word(end.memory(), 0x1fffe));
  }
}

TEST(Cpu, GuardsStopTheRunAtTheAccess) {
  Cpu cpu;
  Prepare(cpu, {0x2f00, 0x2f00, 0x2f00});  // move.l d0,-(a7) three times
  cpu.a[7] = 0x1f008;
  int guard = cpu.AddGuard(0x1f000, 4);
  EXPECT_EQ(Stop::kGuard, cpu.Run(10));
  EXPECT_EQ(guard, cpu.guard_hit.guard);
  EXPECT_EQ(0x1f000u, cpu.guard_hit.address & ~3u);
  EXPECT_EQ(kCode + 2, cpu.guard_hit.pc);  // the second push
}

}  // namespace
