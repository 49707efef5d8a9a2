#include "vexelrun/devices.h"

#include "platform/keys.h"
#include "vexelrun/key_notation.h"
#include "vexelrun/machine.h"

namespace vexelrun {

namespace {

// How long a waiting read sleeps between looks at the terminal: one frame.
constexpr int kWaitSliceMs = 16;

// Reads of the key matrix with no key to come, after which the program is
// taken to wait for one that cannot come.
constexpr std::uint64_t kIdleMatrixReads = 2000000;

// ON, outside the matrix.
constexpr std::int32_t kOnKey = 267;

struct MatrixPlace {
  int row, bit;
};

// The places of a key code's keys on the matrix: its key and the modifiers
// its code holds. None for ON (outside the matrix) or a code of no key.
std::vector<MatrixPlace> MatrixPlaces(std::uint16_t code) {
  static const char* const kRows[10][8] = {
      // bit 0 first
      {"2nd", "diamond", "shift", "hand", "left", "up", "right", "down"},
      {"", "z", "s", "w", "f8", "1", "2", "3"},
      {"", "x", "d", "e", "f3", "4", "5", "6"},
      {"sto", "c", "f", "r", "f7", "7", "8", "9"},
      {" ", "v", "g", "t", "f2", "(", ")", ","},
      {"/", "b", "h", "y", "f6", "sin", "cos", "tan"},
      {"^", "n", "j", "u", "f1", "ln", "enter2", "p"},
      {"=", "m", "k", "i", "f5", "clear", "apps", "*"},
      {"backspace", "theta", "l", "o", "+", "mode", "esc", ""},
      {"-", "enter", "a", "q", "f4", "0", ".", "(-)"},
  };
  std::vector<MatrixPlace> places;
  std::uint16_t base = code & 0x0fff;
  if (code & 0x1000) places.push_back({0, 0});
  if (code & 0x2000) places.push_back({0, 1});
  if (code & 0x4000) places.push_back({0, 2});
  if (code & 0x8000) places.push_back({0, 3});
  if (base >= 'A' && base <= 'Z') {
    places.push_back({0, 2});
    base = static_cast<std::uint16_t>(base - 'A' + 'a');
  }
  std::string name;
  switch (base) {
    case 13:
      name = "enter";
      break;
    case 257:
      name = "backspace";
      break;
    case 258:
      name = "sto";
      break;
    case 263:
      name = "clear";
      break;
    case 264:
      name = "esc";
      break;
    case 265:
      name = "apps";
      break;
    case 266:
      name = "mode";
      break;
    case 173:
      name = "(-)";
      break;
    case 337:
      name = "left";
      break;
    case 338:
      name = "up";
      break;
    case 340:
      name = "right";
      break;
    case 344:
      name = "down";
      break;
    default:
      if (base >= 268 && base <= 275) {
        name = "f" + std::to_string(base - 267);
      } else if (base < 128) {
        name = std::string(1, static_cast<char>(base));
      }
  }
  for (int row = 0; row < 10 && !name.empty(); row++) {
    for (int bit = 0; bit < 8; bit++) {
      if (name == kRows[row][bit]) places.push_back({row, bit});
    }
  }
  return places;
}

}  // namespace

Devices::Devices(KeySource source, std::vector<std::uint16_t> script, ViewStyle style)
    : source_(source), keys_(script.begin(), script.end()), view_(style) {}

void Devices::TakeTypedKeys(Machine& m, int wait_ms) {
  if (source_ != KeySource::kTerminal || !terminal_input) return;
  std::string bytes = terminal_input(wait_ms);
  // An ESC with nothing after it in one read is the Esc key itself, not the
  // start of a sequence still on its way.
  const bool final = bytes.empty();
  typed_ += bytes;
  while (!typed_.empty()) {
    keys::Key key;
    size_t used = 0;
    keys::Decoder::Status status = keys::Decoder::Decode(typed_, final, &key, &used);
    if (status == keys::Decoder::Status::kNeedMore) break;
    typed_.erase(0, used);
    if (status != keys::Decoder::Status::kKey) continue;
    // Ctrl+C too, as the terminal's raw mode takes it from the signals.
    if (key == kStopKey || key == keys::Char(3)) {
      m.End(MachineEnd::kUserStopped);
      return;
    }
    if (std::optional<std::uint16_t> code = CalculatorKey(key)) keys_.push_back(*code);
  }
}

std::int32_t Devices::ReadKey(Machine& m, bool wait) {
  if (source_ == KeySource::kTerminal && !screen_used_) {
    screen_used_ = true;
    Refresh(m);
  }
  TakeTypedKeys(m, 0);
  while (keys_.empty()) {
    if (!wait || m.end != MachineEnd::kRunning) return -1;
    if (source_ != KeySource::kTerminal) {
      m.End(MachineEnd::kOutOfKeys);
      return -1;
    }
    if (m.Milliseconds() >= m.deadline_ms) {
      m.End(MachineEnd::kTimeLimit);
      return -1;
    }
    Refresh(m);
    TakeTypedKeys(m, kWaitSliceMs);
  }
  std::uint16_t key = keys_.front();
  keys_.pop_front();
  if (source_ == KeySource::kTerminal) view_.KeyTaken(key);
  return key;
}

std::int32_t Devices::SetGreyPlanes(Machine& m, std::uint32_t light, std::uint32_t dark) {
  light &= 0xffffff;
  dark &= 0xffffff;
  if (light == 0 && dark == 0) {
    light_ = dark_ = 0;
    return 0;
  }
  const std::uint8_t* bytes = nullptr;
  if (light == 0 || dark == 0 || !m.GuestBytes(light, kPlaneBytes, &bytes) ||
      !m.GuestBytes(dark, kPlaneBytes, &bytes)) {
    return -1;
  }
  light_ = light;
  dark_ = dark;
  screen_used_ = true;
  return 0;
}

ScreenImage Devices::Image(const Machine& m) const {
  if (light_ != 0) return GreyImage(m.ram() + light_, m.ram() + dark_);
  return PlainImage(m.ram() + (lcd_address_ != 0 ? lcd_address_ : kScreenAddress));
}

bool Devices::MatrixKey(Machine& m) {
  if (matrix_key_ >= 0) return true;
  if (keys_.empty()) {
    // Keys typed come with the refresh; script keys are all there.
    if (source_ != KeySource::kTerminal && ++idle_reads_ >= kIdleMatrixReads) m.End(MachineEnd::kOutOfKeys);
    return false;
  }
  idle_reads_ = 0;
  matrix_key_ = keys_.front();
  keys_.pop_front();
  if (source_ == KeySource::kTerminal) view_.KeyTaken(static_cast<std::uint16_t>(matrix_key_));
  matrix_released_ = false;
  matrix_reads_ = 0;
  return true;
}

// One read of the key on the matrix, which counts towards its hold as a
// moment of a hand on the keys: a key the program does not look at is let
// go of as well.
std::uint8_t Devices::MatrixColumns(Machine& m) {
  // The hand that started the program lets go first: its first look at
  // the keys finds them all up (a program may take the keys down then for
  // the one that started it).
  if (hand_away_reads_ < kMatrixHeld) {
    hand_away_reads_++;
    return 0xff;
  }
  if (!MatrixKey(m)) return 0xff;
  const unsigned rows = ~(static_cast<unsigned>(ports_[0x18]) << 8 | ports_[0x19]) & 0x3ff;
  std::uint8_t columns = 0xff;
  if (!matrix_released_) {
    for (const MatrixPlace& p : MatrixPlaces(static_cast<std::uint16_t>(matrix_key_))) {
      if (rows & (1u << p.row)) columns = static_cast<std::uint8_t>(columns & ~(1u << p.bit));
    }
  }
  if (++matrix_reads_ >= kMatrixHeld) {
    matrix_reads_ = 0;
    if (matrix_released_) matrix_key_ = -1;
    matrix_released_ = !matrix_released_;
  }
  return columns;
}

bool Devices::OnDown(Machine& m) {
  const bool down = MatrixKey(m) && matrix_key_ == kOnKey && !matrix_released_;
  MatrixColumns(m);  // a read of the keys as any other
  return down;
}

std::uint8_t Devices::ReadPort(Machine& m, std::uint32_t address) {
  screen_used_ = true;
  const std::uint32_t port = address & 0x1f;
  if (port == 0x1b) return MatrixColumns(m);
  if (port == 0x1a) return static_cast<std::uint8_t>(OnDown(m) ? 0xfd : 0xff);
  return ports_[port];
}

void Devices::WritePort(Machine& m, std::uint32_t address, std::uint8_t value) {
  const std::uint32_t port = address & 0x1f;
  ports_[port] = value;
  if (port == kProtectionPort) m.cpu.protected_below = (value & kProtectionBit) ? kProtectedBelow : 0;
  if (port == kTimerPort) m.SetTimer(value);
  if (port != 0x11) return;
  // The LCD takes its address as the low byte completes it; memory it
  // could not show leaves the screen where it was.
  const std::uint32_t lcd = (static_cast<std::uint32_t>(ports_[0x10]) << 8 | value) * 8;
  const std::uint8_t* bytes = nullptr;
  if (m.GuestBytes(lcd, kPlaneBytes, &bytes)) lcd_address_ = lcd == kScreenAddress ? 0 : lcd;
  screen_used_ = true;
}

void Devices::StartView(Machine& m) {
  view_up_ = true;
  if (view_deadline_ms > m.deadline_ms) m.deadline_ms = view_deadline_ms;
  // The terminal is the view's now: the output waits under the picture.
  m.hold_output = true;
  m.FlushConsole();
}

void Devices::Refresh(Machine& m) {
  if (source_ != KeySource::kTerminal) return;
  m.keep_output = true;
  const ScreenImage image = Image(m);
  if (!view_up_ && (screen_used_ || ScreenDrawn(image))) StartView(m);
  int columns = 0, rows = 0;
  if (view_up_ && terminal_size && terminal_size(&columns, &rows) && terminal_output) {
    m.FlushConsole();
    std::string bytes = view_.Update(image, columns, rows, m.kept_output());
    if (!bytes.empty()) terminal_output(bytes);
  }
  TakeTypedKeys(m, 0);
}

bool Devices::FinishView(Machine& m) {
  if (!view_up_) return m.FlushConsole();
  if (terminal_output) terminal_output(view_.Finish());
  return m.ReleaseOutput(true);
}

}  // namespace vexelrun
