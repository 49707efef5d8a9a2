#include "vexelrun/devices.h"

#include <gtest/gtest.h>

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
