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

// The key matrix of the TI-92 Plus as a program scans it: each key of the
// script goes down at its row and column (with its modifiers in row 0)
// for some reads and comes up again; rows not selected read nothing.
TEST(Devices, KeyMatrixHoldsEachKeyDownOnce) {
  struct Case {
    std::uint16_t code;
    int row, column;
    std::uint8_t modifiers;
  };
  const Case cases[] = {{'a', 9, 2, 0}, {'A', 9, 2, 4}, {13, 6, 6, 0},         {264, 8, 6, 0},
                        {340, 0, 6, 0}, {'7', 3, 5, 0}, {4096 + 338, 0, 5, 1}, {8192 + 13, 6, 6, 2},
                        {268, 6, 4, 0}, {' ', 4, 0, 0}, {16384 + 264, 8, 6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    int row = -1, column = -1;
    std::uint8_t modifiers = 0xff;
    ASSERT_TRUE(KeyMatrix::Place(c.code, row, column, modifiers));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(modifiers, c.modifiers);
  }
  int row, column;
  std::uint8_t modifiers;
  EXPECT_FALSE(KeyMatrix::Place(1000, row, column, modifiers));

  Machine m;
  m.deadline_ms = 1e9;
  Devices d(KeySource::kScript, {'A'});
  KeyMatrix matrix(m, d);
  auto scan = [&](int r) {
    matrix.Write(0x600018, static_cast<std::uint8_t>(~(1u << r) >> 8 & 3));
    matrix.Write(0x600019, static_cast<std::uint8_t>(~(1u << r)));
    return static_cast<std::uint8_t>(~matrix.Read(0x60001B));
  };
  int down = 0, up_after = 0;
  for (int read = 0; read < 4 * kHeldKeyReads; read++) {
    const std::uint8_t row9 = scan(9);
    if (row9 == 4) {
      // (Each read counts: the key may come up at the next.)
      if (down++ == 0) {
        EXPECT_EQ(scan(0), 4) << "Shift with it";
      } else if (down == 2) {
        EXPECT_EQ(scan(5), 0);
      }
    } else if (down > 0) {
      up_after++;
    }
  }
  EXPECT_GT(down, 0);
  EXPECT_GT(up_after, 0);
  EXPECT_EQ(m.end, MachineEnd::kRunning);
  // No key can come: a program that goes on scanning waits for one in vain.
  for (int read = 0; read < 200000 && m.end == MachineEnd::kRunning; read++) scan(9);
  EXPECT_EQ(m.end, MachineEnd::kOutOfKeys);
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
