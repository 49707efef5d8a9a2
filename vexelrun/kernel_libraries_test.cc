// The kit's library files for the TI-92 run on the 68000 with the
// calculator's ports around them: loaded and relocated from LIBS/ as the
// kernel loads them, their imports bound to one another and to the
// kernel's tios::globals, and each routine called as a program calls it.
// What runs is the very bytes that go to the calculator.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "toolchain/kernel_file.h"
#include "toolchain/libraries.h"
#include "vexelrun/kernel_run.h"
#include "vexelrun/m68k/cpu.h"
#include "vexelrun/runtime/key_matrix.h"

namespace vexelrun {
namespace {

constexpr uint32_t kLcd = 0x4440;         // what the kernel gives for tios::globals on ROM 1.x
constexpr uint32_t kRte = 0x1000;         // an rte: the system's trap #1 and its auto-interrupt 1
constexpr uint32_t kStop = 0x1002;        // stop #$2700: where each call returns to
constexpr uint32_t kStackTop = 0x4000;    // the supervisor stack
constexpr uint32_t kLibraries = 0x20000;  // the first library file

// The calculator as far as the libraries reach it: RAM, its ports, and
// the kit's library files loaded one after another.
class Calculator {
 public:
  Calculator() {
    cpu_.Map(0, 0x100000, m68k::kRam);
    cpu_.Map(0x600000, 0x100, m68k::kIo);
    cpu_.io_read = [this](uint32_t address) { return ReadPort(address); };
    cpu_.io_write = [this](uint32_t address, uint8_t value) { WritePort(address, value); };
    PutWord(kRte, 0x4e73);
    PutWord(kStop, 0x4e72);
    PutWord(kStop + 2, 0x2700);
    PutLong(33 * 4, kRte);  // trap #1: the mask is not needed where no interrupt comes unasked
    PutLong(25 * 4, kRte);  // the system's own handler of auto-interrupt 1
    ports_[1] = 0x04;       // low memory protected, as the system leaves it
  }

  bool Load(const std::string& library, std::string& error) {
    toolchain::SingleVariable file;
    toolchain::KernelFile k;
    const std::string path = vexel_test::KitDir() + "/LIBS/" + library + ".92p";
    if (!toolchain::ReadSingleVariableFile(vexel_test::ReadText(path), file, error) ||
        !toolchain::ReadKernelVariable(file.variable, k, error)) {
      return false;
    }
    KernelImage image;
    const ImportResolver resolve = [this](const std::string& from, uint32_t number, uint32_t& address,
                                          std::string& why) {
      if (from == "tios" && toolchain::KernelTiosEntries()[number] == "globals") {
        address = kLcd;
        return true;
      }
      auto found = exports_.find(from);
      if (found == exports_.end() || number >= found->second.size()) {
        why = from + "@" + std::to_string(number) + " is not loaded";
        return false;
      }
      address = found->second[number];
      return true;
    };
    if (!PlaceKernelFile(file.variable, k, next_, resolve, image, error)) return false;
    std::memcpy(cpu_.memory() + next_, image.bytes.data(), image.bytes.size());
    for (uint32_t offset : k.exports) exports_[library].push_back(next_ + offset);
    next_ = (next_ + static_cast<uint32_t>(image.bytes.size()) + 15) & ~15u;
    return true;
  }

  uint32_t Export(const std::string& library, const std::string& routine) const {
    for (const toolchain::LibraryInfo& l : toolchain::KitLibraries()) {
      if (library != l.name) continue;
      for (size_t i = 0; i < l.exports.size(); i++) {
        if (l.exports[i] == routine) return exports_.at(library).at(i);
      }
    }
    ADD_FAILURE() << library << "::" << routine << " is no routine of the kit";
    return 0;
  }

  // Calls `library`::`routine` with word arguments, pushed last first as a
  // program pushes them; its result in d0.
  uint32_t Call(const std::string& library, const std::string& routine, std::vector<uint16_t> words = {}) {
    return Enter(Export(library, routine), words);
  }

  // Auto-interrupt 1 as the processor takes it: the status register and the
  // program counter on the supervisor stack, then the handler in its vector.
  void Tick() {
    Start();
    Push32(kStop);
    Push16(0x2000);
    cpu_.pc = Long(25 * 4);
    ASSERT_EQ(cpu_.Run(100000), m68k::Stop::kStopped) << "the handler did not return";
  }

  uint32_t Long(uint32_t at) const {
    const uint8_t* m = cpu_.memory() + at;
    return static_cast<uint32_t>(m[0]) << 24 | m[1] << 16 | m[2] << 8 | m[3];
  }
  bool Pixel(uint32_t plane, int x, int y) const { return (cpu_.memory()[plane + y * 30 + x / 8] >> (7 - x % 8)) & 1; }

  // The LCD addresses written to $600010, the vector of auto-interrupt 1
  // each time the protection of low memory went off and on again.
  std::vector<uint16_t> lcd_addresses;
  std::vector<uint32_t> vector_when_unprotected, vector_when_protected;
  // The key held down on the matrix: its row and column, or -1.
  int key_row = -1, key_column = -1;

 private:
  void Start() {
    cpu_.SetSr(0x2700);
    cpu_.a[7] = kStackTop;
    cpu_.Reset();  // out of a stop; the vectors 0 and 1 are set below
  }

  uint32_t Enter(uint32_t entry, const std::vector<uint16_t>& words) {
    PutLong(0, kStackTop);
    PutLong(4, entry);
    cpu_.Reset();
    for (size_t i = words.size(); i > 0; i--) Push16(words[i - 1]);
    Push32(kStop);
    const m68k::Stop stop = cpu_.Run(5000000);
    EXPECT_EQ(stop, m68k::Stop::kStopped) << "the routine did not return";
    return cpu_.d[0];
  }

  uint8_t ReadPort(uint32_t address) {
    const uint32_t port = address & 0x1f;
    if (port != (KEY_COLUMNS_PORT & 0x1f)) return ports_[port];
    const uint16_t rows = static_cast<uint16_t>(ports_[0x18] << 8 | ports_[0x19]);
    const bool selected = key_row >= 0 && (rows & (1u << key_row)) == 0;
    return static_cast<uint8_t>(selected ? ~(1u << key_column) : 0xff);
  }

  void WritePort(uint32_t address, uint8_t value) {
    const uint32_t port = address & 0x1f;
    if (port == 1 && ((ports_[1] ^ value) & 0x04)) {
      (value & 0x04 ? vector_when_protected : vector_when_unprotected).push_back(Long(25 * 4));
    }
    ports_[port] = value;
    if (port == 0x11) lcd_addresses.push_back(static_cast<uint16_t>(ports_[0x10] << 8 | value));
  }

  void PutWord(uint32_t at, uint16_t value) {
    cpu_.memory()[at] = static_cast<uint8_t>(value >> 8);
    cpu_.memory()[at + 1] = static_cast<uint8_t>(value);
  }
  void PutLong(uint32_t at, uint32_t value) {
    PutWord(at, static_cast<uint16_t>(value >> 16));
    PutWord(at + 2, static_cast<uint16_t>(value));
  }
  void Push16(uint16_t value) {
    cpu_.a[7] -= 2;
    PutWord(cpu_.a[7], value);
  }
  void Push32(uint32_t value) {
    cpu_.a[7] -= 4;
    PutLong(cpu_.a[7], value);
  }

  m68k::Cpu cpu_;
  uint8_t ports_[32] = {};
  uint32_t next_ = kLibraries;
  std::map<std::string, std::vector<uint32_t>> exports_;
};

// Loads the libraries that grey-scale and the console need, in the order in
// which they import from one another.
void LoadAll(Calculator& c) {
  for (const char* library : {"vexio", "grey", "vexcon", "paslib"}) {
    std::string error;
    ASSERT_TRUE(c.Load(library, error)) << library << ": " << error;
  }
}

TEST(KernelLibraries, DrawOnTheLcdWhereTiosGlobalsPointsAndTheConsoleWritesThere) {
  Calculator c;
  LoadAll(c);
  c.Call("vexio", "PixelOn", {10, 20});
  EXPECT_TRUE(c.Pixel(kLcd, 10, 20));
  EXPECT_EQ(c.Call("vexio", "PixelTest", {10, 20}), 1u);
  c.Call("vexio", "Line", {0, 100, 239, 100, 1});
  for (int x : {0, 120, 239}) EXPECT_TRUE(c.Pixel(kLcd, x, 100)) << x;
  c.Call("vexio", "ClrScr");
  EXPECT_FALSE(c.Pixel(kLcd, 10, 20));
  // vexcon goes on at vexio's console: an 'I' (a bar of three) in the
  // first cell of the screen.
  c.Call("vexcon", "WriteChar", {'I'});
  for (int x : {0, 1, 2}) EXPECT_TRUE(c.Pixel(kLcd, x, 0)) << x;
  EXPECT_TRUE(c.Pixel(kLcd, 1, 2));
  EXPECT_FALSE(c.Pixel(kLcd, 0, 2));
}

TEST(KernelLibraries, GreyScaleChainsItsHandlerAndShowsBothPlanes) {
  Calculator c;
  LoadAll(c);
  EXPECT_EQ(c.Call("grey", "On") & 0xffff, 1u);
  const uint32_t light = c.Long(c.Export("grey", "Light"));
  const uint32_t dark = c.Long(c.Export("grey", "Dark"));
  EXPECT_EQ(light, kLcd);
  EXPECT_EQ(dark % 8, 0u) << "the LCD's address port takes only 8-byte aligned planes";
  EXPECT_GT(dark, kLibraries);
  const uint32_t handler = c.Long(25 * 4);
  EXPECT_NE(handler, kRte);
  // The vector changed only while the protection was off, and the
  // protection is back on.
  EXPECT_EQ(c.vector_when_unprotected, std::vector<uint32_t>{kRte});
  EXPECT_EQ(c.vector_when_protected, std::vector<uint32_t>{handler});

  c.Call("grey", "Pixel", {5, 6, 1});
  c.Call("grey", "Pixel", {7, 6, 2});
  c.Call("grey", "Pixel", {9, 6, 3});
  EXPECT_TRUE(c.Pixel(light, 5, 6) && !c.Pixel(dark, 5, 6));
  EXPECT_TRUE(!c.Pixel(light, 7, 6) && c.Pixel(dark, 7, 6));
  EXPECT_TRUE(c.Pixel(light, 9, 6) && c.Pixel(dark, 9, 6));

  // Every 4th tick the next plane: light once, dark twice, and again.
  c.lcd_addresses.clear();
  for (int tick = 0; tick < 24; tick++) c.Tick();
  const uint16_t l = static_cast<uint16_t>(light / 8), d = static_cast<uint16_t>(dark / 8);
  EXPECT_EQ(c.lcd_addresses, (std::vector<uint16_t>{d, d, l, d, d, l}));

  c.Call("grey", "Off");
  EXPECT_EQ(c.Long(25 * 4), kRte) << "the old handler back";
  EXPECT_EQ(c.lcd_addresses.back(), kLcd / 8);
  EXPECT_EQ(c.vector_when_protected.back(), kRte);
}

TEST(KernelLibraries, KeysComeFromTheKeyMatrix) {
  Calculator c;
  LoadAll(c);
  EXPECT_EQ(c.Call("vexio", "KeyWaiting") & 0xffff, 0u);
  struct Case {
    int row, column;
    uint16_t code;
  };
  for (const Case& k : {Case{9, 1, 13}, Case{0, 5, 338}, Case{9, 2, 'a'}}) {
    c.key_row = k.row;
    c.key_column = k.column;
    EXPECT_EQ(c.Call("vexio", "ReadKey") & 0xffff, k.code) << k.row << "," << k.column;
    c.key_row = -1;
    EXPECT_EQ(c.Call("vexio", "KeyWaiting") & 0xffff, 0u);
  }
}

}  // namespace
}  // namespace vexelrun
