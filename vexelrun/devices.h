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
#include "vexelrun/m68k/cpu.h"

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

  // Where the plain screen lies in the calculator's memory.
  std::uint32_t screen_address = kScreenAddress;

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

  KeySource source_;
  std::deque<std::uint16_t> keys_;
  std::string typed_;  // terminal bytes not yet decoded
  std::uint32_t light_ = 0, dark_ = 0;
  LiveView view_;
  bool view_up_ = false;
  bool screen_used_ = false;  // keys read or grey planes set: the view comes up
};

// The key matrix of the TI-92 Plus and the Voyage 200 (ports $600018,
// the row mask, and $60001B, the columns) for the stand-alone programs
// that scan it: each key of the devices is held down for a few reads of
// the columns and let go for as many, so that a scan sees it go down
// once. A program that keeps scanning when no key can come any more ends
// the run as a program waiting for a key does.
// Reads of the columns that a key stays down, and then up.
constexpr int kHeldKeyReads = 40;

class KeyMatrix : public m68k::IoPorts {
 public:
  KeyMatrix(Machine& machine, Devices& devices) : machine_(machine), devices_(devices) {}

  std::uint8_t Read(std::uint32_t address) override;
  void Write(std::uint32_t address, std::uint8_t value) override;

  // The matrix places of a key code: its key's row and column, and the
  // modifiers' columns in row 0 (a bit each); false for a code no key gives.
  static bool Place(std::uint16_t code, int& row, int& column, std::uint8_t& modifiers);

 private:
  std::uint8_t Columns();

  Machine& machine_;
  Devices& devices_;
  std::uint16_t mask_ = 0x3ff;
  int row_ = -1, column_ = 0;  // the key held down, or row -1
  std::uint8_t modifiers_ = 0;
  int reads_left_ = kHeldKeyReads;  // of the key held, or of the pause after it (the first scan sees none)
  std::uint64_t idle_reads_ = 0;
};

}  // namespace vexelrun

#endif
