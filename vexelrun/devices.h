// The simulated calculator's keyboard and display, as the kit services
// "read key" and "grey planes" and the machine's refresh hook use them.
// Keys come from the text of --keys, or from the terminal of the live view,
// or from nowhere; the display is read from the program's memory.
#ifndef VEXEL_VEXELRUN_DEVICES_H
#define VEXEL_VEXELRUN_DEVICES_H

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "vexelrun/calculator_screen.h"
#include "vexelrun/live_view.h"

namespace vexelrun {

class Machine;

// Where the keys come from, and why a waiting program got none.
enum class KeySource { kNone, kScript, kTerminal };

class Devices {
 public:
  explicit Devices(KeySource source, std::vector<std::uint16_t> script = {}, ViewStyle style = {});

  // Service 0x100: the next key, or -1 when none is waiting. A program that
  // waits when no key can come any more ends the run (MachineEnd::kOutOfKeys).
  std::int32_t ReadKey(Machine& m, bool wait);

  // Service 0x103: two grey planes, or 0, 0 for the plain screen. Planes
  // outside the program's memory are refused (result -1).
  std::int32_t SetGreyPlanes(Machine& m, std::uint32_t light, std::uint32_t dark);

  // The calculator's I/O ports from kPortBase on, as programs written for
  // the calculator's hardware use them: the key matrix ($600018 and
  // $600019 the row mask, a 0 bit selecting a row; $60001B the columns of
  // the selected rows, a 0 bit a key down), ON ($60001A bit 1, 0 while
  // down) and the LCD's address ($600010, the address / 8, shown from then
  // on). The keys of --keys or the terminal go onto the matrix one at a
  // time: held down for kMatrixHeld reads of the keys (about twenty scans
  // of the ten rows), then all keys up for as many reads, then the next;
  // the first kMatrixHeld reads of a run find all keys up.
  // Bit 2 of $600001 protects low memory: while it is set, a write below
  // $120 changes nothing and raises auto-interrupt 7, which ends the run
  // as a fault (the calculator's own handler resets it). The bit is clear
  // when a run begins, so that the run time can fill the vector table.
  // Other ports keep what was written.
  static constexpr std::uint32_t kPortBase = 0x600000;
  static constexpr std::uint32_t kProtectionPort = 0x01, kProtectionBit = 0x04, kProtectedBelow = 0x120;
  static constexpr std::uint32_t kTimerPort = 0x17;  // the programmable timer: see Machine
  static constexpr int kMatrixHeld = 200;
  std::uint8_t ReadPort(Machine& m, std::uint32_t address);
  void WritePort(Machine& m, std::uint32_t address, std::uint8_t value);

  // What the screen shows now.
  ScreenImage Image(const Machine& m) const;

  // The refresh hook: with the live view, draws what changed and takes the
  // keys typed meanwhile (F12 ends the run: MachineEnd::kUserStopped). The
  // view comes up only once the program uses the calculator's screen or
  // keys: until then its output goes to the terminal as it comes, and from
  // then on the view shows it under the picture.
  void Refresh(Machine& m);

  // Ends the view: the terminal usable again, and the program's output
  // written whole under the picture. False when that write failed.
  bool FinishView(Machine& m);

  // Whether the view came up.
  bool view_up() const { return view_up_; }

  KeySource source() const { return source_; }

  // For the live view: the terminal's size and its typed bytes. Set to the
  // real terminal by the runner; tests give their own.
  std::function<bool(int* columns, int* rows)> terminal_size;
  std::function<std::string(int wait_ms)> terminal_input;
  std::function<bool(const std::string&)> terminal_output;

  // The run's time limit once the view is up, in milliseconds of run time;
  // 0 keeps the limit the run began with.
  double view_deadline_ms = 0;

 private:
  void TakeTypedKeys(Machine& m, int wait_ms);
  void StartView(Machine& m);
  // The key now on the matrix, taken from the keys when none is; false
  // when no key waits.
  bool MatrixKey(Machine& m);
  std::uint8_t MatrixColumns(Machine& m);
  bool OnDown(Machine& m);

  KeySource source_;
  std::deque<std::uint16_t> keys_;
  std::string typed_;  // terminal bytes not yet decoded
  std::uint32_t light_ = 0, dark_ = 0;
  LiveView view_;
  bool view_up_ = false;
  bool screen_used_ = false;  // keys read or grey planes set: the view comes up
  std::uint8_t ports_[32] = {};
  std::uint32_t lcd_address_ = 0;  // 0: the screen at kScreenAddress
  std::int32_t matrix_key_ = -1;   // the key on the matrix, -1 none
  bool matrix_released_ = false;   // it is let go of: all keys up
  int matrix_reads_ = 0;           // reads in its present state
  std::uint64_t idle_reads_ = 0;   // reads with no key to come
  int hand_away_reads_ = 0;        // reads at the start, all keys up
};

}  // namespace vexelrun

#endif
