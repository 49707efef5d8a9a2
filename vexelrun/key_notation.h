// The calculator's keys on the PC: the text of `--keys` and the keys typed
// in the live terminal view, both turned into the key codes a program reads
// with tios::ReadKey.
#ifndef VEXEL_VEXELRUN_KEY_NOTATION_H
#define VEXEL_VEXELRUN_KEY_NOTATION_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace vexelrun {

// `--keys` text: characters stand for themselves (a line break is Enter),
// `{name}` for a special key, `{123}` for any key code, `{{` for "{".
// Names, in any case: enter, esc, backspace, clear, left, up, right, down,
// f1 to f8, space.
struct KeyText {
  bool ok = false;
  std::vector<std::uint16_t> keys;
  std::string error;  // why the text was refused
};
KeyText ParseKeyText(std::string_view text);

// A key typed in the terminal as the calculator's key, or nothing for a
// key the calculator lacks.
std::optional<std::uint16_t> CalculatorKey(const keys::Key& key);

// A key code as the status line of the live view shows it: a character as
// itself, an arrow as one (with `utf8`), any other key as its --keys name.
std::string KeyName(std::uint16_t code, bool utf8);

// The key that ends a run in the live view (and in the environment's run).
constexpr keys::Key kStopKey = keys::Extended(keys::kF12);

}  // namespace vexelrun

#endif
