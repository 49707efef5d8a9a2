/*
 * Translates between key codes and two outside forms, text with names in braces and keys typed in
 * a terminal. One table of names serves both ways: ParseKeyText looks names up in it through
 * NamedCode, and KeyName searches it by code. CalculatorKey does not use the table and maps
 * terminal keys by character or scan code. None of the functions keeps state between calls.
 */
#include "vexelrun/key_notation.h"

#include <cctype>

#include "vexelrun/runtime/calculator.h"

namespace vexelrun {

namespace {

struct NamedKey {
  const char* name;
  std::uint16_t code;
};

// The names must be in lower case, because NamedCode lowers only the text it is given. F2 to F8
// rely on the codes following F1 without a gap.
constexpr NamedKey kNamedKeys[] = {
    {"enter", TIOS_KEY_ENTER}, {"esc", TIOS_KEY_ESC},   {"backspace", TIOS_KEY_BACKSPACE},
    {"clear", TIOS_KEY_CLEAR}, {"left", TIOS_KEY_LEFT}, {"up", TIOS_KEY_UP},
    {"right", TIOS_KEY_RIGHT}, {"down", TIOS_KEY_DOWN}, {"space", ' '},
    {"f1", TIOS_KEY_F1},       {"f2", TIOS_KEY_F1 + 1}, {"f3", TIOS_KEY_F1 + 2},
    {"f4", TIOS_KEY_F1 + 3},   {"f5", TIOS_KEY_F1 + 4}, {"f6", TIOS_KEY_F1 + 5},
    {"f7", TIOS_KEY_F1 + 6},   {"f8", TIOS_KEY_F1 + 7},
};

std::optional<std::uint16_t> NamedCode(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedKey& k : kNamedKeys) {
    if (lower == k.name) return k.code;
  }
  // Five digits are enough for 65535, and the limit keeps std::stoul from throwing on a huge
  // number. Leading zeros count towards it: "00013" is 13, but "000013" is refused.
  if (!lower.empty() && lower.size() <= 5 && lower.find_first_not_of("0123456789") == std::string::npos) {
    unsigned long code = std::stoul(lower);
    if (code >= 1 && code <= 65535) return static_cast<std::uint16_t>(code);
  }
  return std::nullopt;
}

}  // namespace

// Stops at the first error with `ok` still false; the keys read up to there stay in the result.
// Positions in the messages count bytes from 1.
KeyText ParseKeyText(std::string_view text) {
  KeyText result;
  for (size_t i = 0; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '{') {
      // Tested before the search for "}", so "{{x}" gives "{", "x" and "}". A "}" outside a name
      // is an ordinary character.
      if (i + 1 < text.size() && text[i + 1] == '{') {
        result.keys.push_back('{');
        i++;
        continue;
      }
      size_t close = text.find('}', i);
      if (close == std::string_view::npos) {
        result.error = "\"{\" without \"}\" at character " + std::to_string(i + 1) + " (a \"{\" itself is \"{{\")";
        return result;
      }
      std::string_view name = text.substr(i + 1, close - i - 1);
      std::optional<std::uint16_t> code = NamedCode(name);
      if (!code) {
        result.error = "unknown key name {" + std::string(name) +
                       "} (known: enter, esc, backspace, clear, left, up, right, down, f1 to f8, space, "
                       "or a key code 1 to 65535)";
        return result;
      }
      result.keys.push_back(*code);
      // Leaves `i` on the "}", and the loop's own step moves past it.
      i = close;
    } else if (c == '\n' || c == '\r') {
      // CR LF from a file is one Enter.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
      result.keys.push_back(TIOS_KEY_ENTER);
    } else if (c >= 32 && c < 127) {
      result.keys.push_back(c);
    } else {
      // Bytes are judged singly, so a UTF-8 letter is refused at its first byte; being unsigned,
      // 0xC3 is reported as 195.
      result.error = "character " + std::to_string(c) + " at " + std::to_string(i + 1) +
                     " is no key; write special keys as {name}";
      return result;
    }
  }
  result.ok = true;
  return result;
}

std::optional<std::uint16_t> CalculatorKey(const keys::Key& key) {
  if (!key.extended()) {
    switch (key.ch) {
      case keys::kEnter:
      case '\n':
        return TIOS_KEY_ENTER;
      case keys::kBackspace:
      // Many terminals send 127 for the Backspace key.
      case 127:
        return TIOS_KEY_BACKSPACE;
      case keys::kEsc:
        return TIOS_KEY_ESC;
      default:
        if (key.ch >= 32 && key.ch < 127) return key.ch;
        return std::nullopt;
    }
  }
  // Shift with an arrow is the arrow: a program here reads no Shift of its
  // own.
  const std::uint8_t unshifted = keys::UnshiftedScan(key.scan);
  // A zero from UnshiftedScan means there is no unshifted form to use, and the scan code is taken
  // as it came.
  switch (unshifted != 0 ? unshifted : key.scan) {
    case keys::kLeft:
      return TIOS_KEY_LEFT;
    case keys::kRight:
      return TIOS_KEY_RIGHT;
    case keys::kUp:
      return TIOS_KEY_UP;
    case keys::kDown:
      return TIOS_KEY_DOWN;
    case keys::kDel:
      return TIOS_KEY_CLEAR;
    default:
      // Eight keys only: F4 is kF1 + 3 and gives TIOS_KEY_F1 + 3, while F9 falls through to no
      // key.
      if (key.scan >= keys::kF1 && key.scan < keys::kF1 + 8) {
        return static_cast<std::uint16_t>(TIOS_KEY_F1 + (key.scan - keys::kF1));
      }
      return std::nullopt;
  }
}

// A space is left out of the plain characters so that it shows as {space}. The arrows are caught
// before the table, and a code without a name appears as its number, such as {300}.
std::string KeyName(std::uint16_t code, bool utf8) {
  if (code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
  switch (code) {
    case TIOS_KEY_LEFT:
      return utf8 ? "\u2190" : "{left}";
    case TIOS_KEY_UP:
      return utf8 ? "\u2191" : "{up}";
    case TIOS_KEY_RIGHT:
      return utf8 ? "\u2192" : "{right}";
    case TIOS_KEY_DOWN:
      return utf8 ? "\u2193" : "{down}";
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.code == code) return std::string("{") + k.name + "}";
  }
  return "{" + std::to_string(code) + "}";
}

}  // namespace vexelrun
