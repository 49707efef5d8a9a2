#include "vexelrun/devices.h"

#include "platform/keys.h"
#include "vexelrun/key_notation.h"
#include "vexelrun/machine.h"
#include "vexelrun/runtime/key_matrix.h"

namespace vexelrun {

namespace {

// How long a waiting read sleeps between looks at the terminal: one frame.
constexpr int kWaitSliceMs = 16;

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
  return PlainImage(m.ram() + screen_address);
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

// --- the key matrix -----------------------------------------------------

namespace {

// Reads with no key to come before the program counts as waiting for one.
constexpr std::uint64_t kIdleReads = 100000;

}  // namespace

bool KeyMatrix::Place(std::uint16_t code, int& row, int& column, std::uint8_t& modifiers) {
  modifiers = 0;
  if (code >= 'A' && code <= 'Z') {
    code = static_cast<std::uint16_t>(code - 'A' + 'a');
    modifiers |= 1u << KEY_COLUMN_SHIFT;
  }
  // Every key's own code lies below the smallest of the modifiers' sums.
  for (const auto& [add, column_bit] :
       {std::pair{KEY_ADD_SHIFT, KEY_COLUMN_SHIFT}, std::pair{KEY_ADD_DIAMOND, KEY_COLUMN_DIAMOND},
        std::pair{KEY_ADD_2ND, KEY_COLUMN_2ND}}) {
    if (code >= add) {
      code = static_cast<std::uint16_t>(code - add);
      modifiers |= static_cast<std::uint8_t>(1u << column_bit);
    }
  }
  for (int r = 0; r < KEY_MATRIX_ROWS; r++) {
    for (int c = 0; c < 8; c++) {
      if (kKeyMatrix[r][c] == code) {
        row = r;
        column = c;
        return true;
      }
    }
  }
  return false;
}

std::uint8_t KeyMatrix::Columns() {
  if (reads_left_ > 0) {
    reads_left_--;
    if (reads_left_ == 0 && row_ >= 0) {
      row_ = -1;
      reads_left_ = kHeldKeyReads;  // let go for as long
    }
  } else if (machine_.end == MachineEnd::kRunning && idle_reads_++ % 64 == 0) {
    std::int32_t key = devices_.ReadKey(machine_, false);
    while (key >= 0 && !Place(static_cast<std::uint16_t>(key), row_, column_, modifiers_)) {
      key = devices_.ReadKey(machine_, false);
    }
    if (key >= 0) {
      idle_reads_ = 0;
      reads_left_ = kHeldKeyReads;
    } else if (devices_.source() != KeySource::kTerminal && idle_reads_ > kIdleReads) {
      devices_.ReadKey(machine_, true);  // ends the run: no key can come
    }
  }
  std::uint8_t down = 0;
  for (int r = 0; r < KEY_MATRIX_ROWS; r++) {
    if (mask_ & (1u << r)) continue;  // not selected
    if (r == row_) down |= static_cast<std::uint8_t>(1u << column_);
    if (r == 0 && row_ >= 0) down |= modifiers_;
  }
  return static_cast<std::uint8_t>(~down);
}

std::uint8_t KeyMatrix::Read(std::uint32_t address) {
  switch (address) {
    case KEY_COLUMNS_PORT:
      return Columns();
    case KEY_MATRIX_PORT:
      return static_cast<std::uint8_t>(mask_ >> 8);
    case KEY_MATRIX_PORT + 1:
      return static_cast<std::uint8_t>(mask_);
    default:
      return 0xff;
  }
}

void KeyMatrix::Write(std::uint32_t address, std::uint8_t value) {
  if (address == KEY_MATRIX_PORT) mask_ = static_cast<std::uint16_t>((mask_ & 0xff) | (value & 3) << 8);
  if (address == KEY_MATRIX_PORT + 1) mask_ = static_cast<std::uint16_t>((mask_ & 0x300) | value);
}

}  // namespace vexelrun
