#include "vexelrun/devices.h"

#include <gtest/gtest.h>

#include <vector>

#include "vexelrun/machine.h"

namespace vexelrun {
namespace {

TEST(Devices, ScriptedKeysRunOutAndEndTheRun) {
  Machine m;
  m.deadline_ms = 1e9;
  Devices d(KeySource::kScript, {'a', 13});
  EXPECT_EQ(d.ReadKey(m, false), 'a');
  EXPECT_EQ(d.ReadKey(m, true), 13);
  EXPECT_EQ(d.ReadKey(m, false), -1);  // asking is no wait
  EXPECT_EQ(m.end, MachineEnd::kRunning);
  EXPECT_EQ(d.ReadKey(m, true), -1);
  EXPECT_EQ(m.end, MachineEnd::kOutOfKeys);

  Machine without;
  Devices none(KeySource::kNone);
  EXPECT_EQ(none.ReadKey(without, false), -1);
  EXPECT_EQ(without.end, MachineEnd::kRunning);
  EXPECT_EQ(none.ReadKey(without, true), -1);
  EXPECT_EQ(without.end, MachineEnd::kOutOfKeys);
}

// The calculator's timers: auto-interrupt 1 every 4 counts of the
// programmable timer, auto-interrupt 5 every n counts after 257 - n went to
// $600017; a stop waits for the next interrupt, unless the mask keeps them
// all off.
TEST(Machine, TimersRaiseAutoInterrupts1And5) {
  Machine m;
  m.deadline_ms = 1e9;
  m.cpu.Map(0, 0x10000, m68k::kRam);
  m.cpu.Map(Devices::kPortBase, 0x100, m68k::kIo);
  Devices d(KeySource::kNone);
  m.devices = &d;
  m.cpu.io_read = [&](uint32_t address) { return d.ReadPort(m, address); };
  m.cpu.io_write = [&](uint32_t address, uint8_t value) { d.WritePort(m, address, value); };
  auto put = [&m](uint32_t at, std::vector<uint16_t> words) {
    for (uint16_t w : words) {
      m.ram()[at++] = static_cast<uint8_t>(w >> 8);
      m.ram()[at++] = static_cast<uint8_t>(w);
    }
  };
  auto word = [&m](uint32_t at) { return m.ram()[at] << 8 | m.ram()[at + 1]; };
  put(25 * 4, {0, 0x3000});
  put(29 * 4, {0, 0x3100});
  put(0x3000, {0x5279, 0, 0x2000, 0x4e73});     // addq.w #1,$2000; rte
  put(0x3100, {0x5279, 0, 0x2002, 0x4e73});     // addq.w #1,$2002; rte
  put(0x1000, {0x13fc, 0x00ff, 0x0060, 0x0017,  // move.b #$ff,$600017: every 2 counts
               0x0c79, 0x0008, 0x0000, 0x2000,  // cmpi.w #8,$2000
               0x66f6,                          // bne back to the cmpi
               0x4e72, 0x2000,                  // stop #$2000
               0x5279, 0, 0x2004,               // addq.w #1,$2004
               0x4e72, 0x2700});                // stop #$2700: for ever
  m.cpu.SetSr(0x2000);
  m.cpu.a[7] = 0x8000;
  m.cpu.pc = 0x1000;
  EXPECT_EQ(m.Run(1e9), MachineEnd::kStopped);
  // 32 counts gave 8 of auto-interrupt 1 and 16 of 5; the 33rd, of 5, ended
  // the first stop.
  EXPECT_EQ(word(0x2000), 8);
  EXPECT_EQ(word(0x2002), 17);
  EXPECT_EQ(word(0x2004), 1) << "the first stop ended";
  EXPECT_EQ(m.cpu.last_exception.vector, 0) << "interrupts are no faults";
}

// A terminal that the test types on and looks at.
struct FakeTerminal {
  std::vector<std::string> typed;  // one read each
  std::string shown;
  int columns = 120, rows = 33;
  void Attach(Devices& d) {
    d.terminal_size = [this](int* c, int* r) {
      *c = columns;
      *r = rows;
      return true;
    };
    d.terminal_input = [this](int) {
      if (typed.empty()) return std::string();
      std::string next = typed.front();
      typed.erase(typed.begin());
      return next;
    };
    d.terminal_output = [this](const std::string& bytes) {
      shown += bytes;
      return true;
    };
  }
};

TEST(Devices, TypedKeysAreDecodedAndF12EndsTheRun) {
  Machine m;
  m.deadline_ms = 1e9;
  Devices d(KeySource::kTerminal);
  FakeTerminal t;
  t.Attach(d);
  // Left arrow, then an Esc that waits for its sequence to end, then "x".
  t.typed = {"\x1b[D", "\x1b", "", "x", "\x1b[24~"};
  EXPECT_EQ(d.ReadKey(m, true), 337);
  EXPECT_EQ(d.ReadKey(m, true), 264);
  EXPECT_EQ(d.ReadKey(m, true), 'x');
  EXPECT_EQ(d.ReadKey(m, true), -1);
  EXPECT_EQ(m.end, MachineEnd::kUserStopped);
  EXPECT_NE(t.shown.find("F12 ends the run"), std::string::npos);
}

TEST(Devices, WaitingForATypedKeyMeetsTheTimeLimit) {
  Machine m;
  m.deadline_ms = m.Milliseconds() + 30;
  Devices d(KeySource::kTerminal);
  FakeTerminal t;
  t.Attach(d);
  EXPECT_EQ(d.ReadKey(m, true), -1);
  EXPECT_EQ(m.end, MachineEnd::kTimeLimit);
}

// The view comes up only once the program uses the screen or its keys;
// until then the output goes to the terminal as it comes. Once it is up
// the output waits under the picture and is written whole at the end, and
// the run's limit becomes the one for a user at the keyboard.
TEST(Devices, TheViewComesUpWithTheScreenAndHoldsTheOutput) {
  Machine m;
  m.keep_output = true;
  m.deadline_ms = 10000;
  Devices d(KeySource::kTerminal);
  d.view_deadline_ms = 1e9;
  FakeTerminal t;
  t.Attach(d);
  d.Refresh(m);
  EXPECT_EQ(t.shown, "") << "no view for a program that has not used the screen";
  EXPECT_FALSE(d.view_up());

  m.ram()[kScreenAddress] = 0x80;
  d.Refresh(m);
  EXPECT_TRUE(d.view_up());
  EXPECT_NE(t.shown.find("F12 ends the run"), std::string::npos);
  EXPECT_EQ(m.deadline_ms, 1e9);
  EXPECT_TRUE(m.hold_output);

  t.rows = 40;  // rows for the output under the picture
  const std::string text = "held line\n";
  m.WriteConsole(1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  t.shown.clear();
  d.Refresh(m);
  EXPECT_NE(t.shown.find("held line"), std::string::npos) << "shown in the rows under the picture";
  EXPECT_EQ(m.kept_output(), text);
}

TEST(Devices, ReadingAKeyBringsTheViewUp) {
  Machine m;
  m.deadline_ms = 1e9;
  Devices d(KeySource::kTerminal);
  FakeTerminal t;
  t.Attach(d);
  EXPECT_EQ(d.ReadKey(m, false), -1);
  EXPECT_TRUE(d.view_up());
  EXPECT_NE(t.shown.find("keys go to the calculator"), std::string::npos);
}

TEST(Devices, ScreenIsThePlainPlaneOrTheGreyPlanes) {
  Machine m;
  Devices d(KeySource::kNone);
  m.ram()[kScreenAddress] = 0x80;
  m.ram()[0x20000] = 0x40;
  EXPECT_EQ(d.Image(m)[0], 3);
  EXPECT_EQ(d.Image(m)[1], 0);
  EXPECT_EQ(d.SetGreyPlanes(m, kScreenAddress, 0x20000), 0);
  EXPECT_EQ(d.Image(m)[0], 1);
  EXPECT_EQ(d.Image(m)[1], 2);
  // A plane that does not fit in the address space, or one plane alone,
  // is refused and the planes stay.
  EXPECT_EQ(d.SetGreyPlanes(m, 0xfffff0, 0x20000), -1);
  EXPECT_EQ(d.SetGreyPlanes(m, 0, 0x20000), -1);
  EXPECT_EQ(d.Image(m)[1], 2);
  EXPECT_EQ(d.SetGreyPlanes(m, 0, 0), 0);
  EXPECT_EQ(d.Image(m)[0], 3);
}

}  // namespace
}  // namespace vexelrun
