// Keys as the PC keyboard BIOS delivers them, and the decoder that turns a
// terminal's input bytes into such keys.
//
// A key is either a character (`ch` non-zero) or an extended key: `ch` 0
// and the BIOS scan code in `scan`. A program that reads keys one byte at a
// time (crt::TextScreen::ReadKey) gets 0 and then the scan code.
#ifndef VEXEL_PLATFORM_KEYS_H
#define VEXEL_PLATFORM_KEYS_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace keys {

struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

constexpr Key Char(std::uint8_t c) { return Key{c, 0}; }
constexpr Key Extended(std::uint8_t scan) { return Key{0, scan}; }

// Characters.
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;

// Scan codes of extended keys.
constexpr std::uint8_t kShiftTab = 0x0F;
constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr std::uint8_t kF10 = 0x44;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPgUp = 0x49;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPgDn = 0x51;
constexpr std::uint8_t kIns = 0x52;
constexpr std::uint8_t kDel = 0x53;
constexpr std::uint8_t kShiftF1 = 0x54;  // Shift+F1..F10: 54h..5Dh
constexpr std::uint8_t kCtrlF1 = 0x5E;   // Ctrl+F1..F10: 5Eh..67h
constexpr std::uint8_t kAltF1 = 0x68;    // Alt+F1..F10: 68h..71h
constexpr std::uint8_t kCtrlLeft = 0x73;
constexpr std::uint8_t kCtrlRight = 0x74;
constexpr std::uint8_t kCtrlEnd = 0x75;
constexpr std::uint8_t kCtrlPgDn = 0x76;
constexpr std::uint8_t kCtrlHome = 0x77;
constexpr std::uint8_t kCtrlPgUp = 0x84;
constexpr std::uint8_t kF11 = 0x85;
constexpr std::uint8_t kF12 = 0x86;

// The BIOS gives the cursor keys with Shift their plain codes and keeps
// Shift in its flags; a key here carries no flags, so Shift with Home, Up,
// PgUp, Left, Right, End, Down and PgDn gets a code of its own: the plain
// one plus 70h (B7h to C1h, which no BIOS key uses).
constexpr std::uint8_t kShiftOffset = 0x70;
constexpr std::uint8_t kShiftHome = kHome + kShiftOffset;
constexpr std::uint8_t kShiftUp = kUp + kShiftOffset;
constexpr std::uint8_t kShiftPgUp = kPgUp + kShiftOffset;
constexpr std::uint8_t kShiftLeft = kLeft + kShiftOffset;
constexpr std::uint8_t kShiftRight = kRight + kShiftOffset;
constexpr std::uint8_t kShiftEnd = kEnd + kShiftOffset;
constexpr std::uint8_t kShiftDown = kDown + kShiftOffset;
constexpr std::uint8_t kShiftPgDn = kPgDn + kShiftOffset;
// The plain code of a Shift code above, or 0 for any other.
std::uint8_t UnshiftedScan(std::uint8_t scan);

// A terminal's bracketed paste: the text between these two is pasted, not
// typed (no BIOS key uses the codes).
constexpr std::uint8_t kPasteStart = 0xF0;
constexpr std::uint8_t kPasteEnd = 0xF1;

// Scan code of Alt with a letter, digit or other key; 0 when the BIOS has no
// Alt code for it.
std::uint8_t AltScan(std::uint8_t ch);

// Decoder of terminal input. Sequences are looked up in one table, built
// once: CSI and SS3 forms of the cursor and function keys, with xterm
// modifier parameters (";2" Shift to ";8" Ctrl+Alt+Shift).
class Decoder {
 public:
  enum class Status {
    kKey,       // *key holds a key; *used bytes are consumed
    kNeedMore,  // input is the start of a longer sequence; wait for more
    kSkip,      // *used bytes form a sequence that means no key (ignore)
  };

  // Decodes the front of `input` (not empty). `final` says no more bytes
  // will arrive soon (the terminal's short wait after ESC has passed): a
  // lone ESC is then Esc, a cut sequence is taken apart as it stands.
  static Status Decode(std::string_view input, bool final, Key* key, std::size_t* used);

  // Decodes the front of `input` inside a bracketed paste: every byte is a
  // character as it stands (CR 13, LF 10, DEL 127, ESC 27), only the end
  // of the paste is a key (kPasteEnd).
  static Status DecodePasted(std::string_view input, bool final, Key* key, std::size_t* used);

  // All of `input` decoded as if typed at once and then waited for (a
  // paste inside it as DecodePasted takes it); for scripted input in tests
  // and headless runs.
  static std::vector<Key> DecodeAll(std::string_view input);
};

}  // namespace keys

#endif
