#include "platform/keys.h"

#include <string>

namespace keys {

namespace {

constexpr char kEscChar = '\x1b';

struct Sequence {
  std::string bytes;
  Key key;
};

// A key with its BIOS codes under Shift, Ctrl and Alt (0: as unmodified).
struct ModifiedKey {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ModifiedKey kHomeKeys = {kHome, kShiftHome, kCtrlHome, 0x97};
constexpr ModifiedKey kUpKeys = {kUp, kShiftUp, 0x8D, 0x98};
constexpr ModifiedKey kPgUpKeys = {kPgUp, kShiftPgUp, kCtrlPgUp, 0x99};
constexpr ModifiedKey kLeftKeys = {kLeft, kShiftLeft, kCtrlLeft, 0x9B};
constexpr ModifiedKey kRightKeys = {kRight, kShiftRight, kCtrlRight, 0x9D};
constexpr ModifiedKey kEndKeys = {kEnd, kShiftEnd, kCtrlEnd, 0x9F};
constexpr ModifiedKey kDownKeys = {kDown, kShiftDown, 0x91, 0xA0};
constexpr ModifiedKey kPgDnKeys = {kPgDn, kShiftPgDn, kCtrlPgDn, 0xA1};
constexpr ModifiedKey kInsKeys = {kIns, 0, 0x92, 0xA2};
constexpr ModifiedKey kDelKeys = {kDel, 0, 0x93, 0xA3};
constexpr ModifiedKey kF11Keys = {kF11, 0x87, 0x89, 0x8B};
constexpr ModifiedKey kF12Keys = {kF12, 0x88, 0x8A, 0x8C};

constexpr ModifiedKey FunctionKey(int n) {  // n from 1 to 10
  return {static_cast<std::uint8_t>(kF1 + n - 1), static_cast<std::uint8_t>(kShiftF1 + n - 1),
          static_cast<std::uint8_t>(kCtrlF1 + n - 1), static_cast<std::uint8_t>(kAltF1 + n - 1)};
}

// xterm's modifier parameter m: m - 1 has bit 0 Shift, bit 1 Alt, bit 2
// Ctrl. The BIOS knows one modifier per key; Ctrl wins over Alt over Shift.
std::uint8_t WithModifier(const ModifiedKey& k, int m) {
  const int bits = m - 1;
  std::uint8_t scan = 0;
  if (bits & 4)
    scan = k.ctrl;
  else if (bits & 2)
    scan = k.alt;
  else if (bits & 1)
    scan = k.shift;
  return scan ? scan : k.plain;
}

std::vector<Sequence> BuildTable() {
  std::vector<Sequence> table;
  const std::string csi = "\x1b[";
  const std::string ss3 = "\x1bO";
  auto add = [&](std::string bytes, std::uint8_t scan) { table.push_back({std::move(bytes), Extended(scan)}); };

  // ESC [ n ~ and ESC [ n ; m ~
  const struct {
    int n;
    ModifiedKey key;
  } tilde[] = {
      {1, kHomeKeys},       {2, kInsKeys},        {3, kDelKeys},         {4, kEndKeys},        {5, kPgUpKeys},
      {6, kPgDnKeys},       {7, kHomeKeys},       {8, kEndKeys},         {11, FunctionKey(1)}, {12, FunctionKey(2)},
      {13, FunctionKey(3)}, {14, FunctionKey(4)}, {15, FunctionKey(5)},  {17, FunctionKey(6)}, {18, FunctionKey(7)},
      {19, FunctionKey(8)}, {20, FunctionKey(9)}, {21, FunctionKey(10)}, {23, kF11Keys},       {24, kF12Keys},
  };
  for (const auto& t : tilde) {
    add(csi + std::to_string(t.n) + "~", t.key.plain);
    for (int m = 2; m <= 8; ++m) add(csi + std::to_string(t.n) + ";" + std::to_string(m) + "~", WithModifier(t.key, m));
  }

  // ESC [ X, ESC O X and ESC [ 1 ; m X
  const struct {
    char final;
    ModifiedKey key;
    bool plain_csi;  // also sent as ESC [ X without parameters
  } letters[] = {
      {'A', kUpKeys, true},         {'B', kDownKeys, true},       {'C', kRightKeys, true},
      {'D', kLeftKeys, true},       {'H', kHomeKeys, true},       {'F', kEndKeys, true},
      {'P', FunctionKey(1), false}, {'Q', FunctionKey(2), false}, {'R', FunctionKey(3), false},
      {'S', FunctionKey(4), false},
  };
  for (const auto& l : letters) {
    if (l.plain_csi) add(csi + l.final, l.key.plain);
    add(ss3 + l.final, l.key.plain);
    for (int m = 2; m <= 8; ++m) add(csi + "1;" + std::to_string(m) + l.final, WithModifier(l.key, m));
  }

  add(csi + "Z", kShiftTab);
  add(csi + "200~", kPasteStart);
  add(csi + "201~", kPasteEnd);
  // Shift with a cursor key as rxvt sends it.
  const struct {
    char final;
    std::uint8_t scan;
  } rxvt[] = {{'a', kShiftUp}, {'b', kShiftDown}, {'c', kShiftRight}, {'d', kShiftLeft}};
  for (const auto& r : rxvt) add(csi + r.final, r.scan);
  // The Linux console's F1 to F5.
  for (int n = 1; n <= 5; ++n) add(csi + "[" + static_cast<char>('A' + n - 1), FunctionKey(n).plain);
  return table;
}

const std::vector<Sequence>& Table() {
  static const std::vector<Sequence> table = BuildTable();
  return table;
}

// Length of a complete control sequence at the front of `input` (ESC [
// parameters, intermediates, final byte; or ESC O and one byte), or 0 when
// it is not complete yet.
std::size_t ControlSequenceLength(std::string_view input) {
  if (input[1] == 'O') return input.size() >= 3 ? 3 : 0;
  std::size_t i = 2;
  while (i < input.size() && static_cast<unsigned char>(input[i]) >= 0x20 &&
         static_cast<unsigned char>(input[i]) <= 0x3F)
    ++i;
  if (i < input.size() && static_cast<unsigned char>(input[i]) >= 0x40 && static_cast<unsigned char>(input[i]) <= 0x7E)
    return i + 1;
  return 0;
}

}  // namespace

std::uint8_t UnshiftedScan(std::uint8_t scan) {
  switch (scan) {
    case kShiftHome:
    case kShiftUp:
    case kShiftPgUp:
    case kShiftLeft:
    case kShiftRight:
    case kShiftEnd:
    case kShiftDown:
    case kShiftPgDn:
      return static_cast<std::uint8_t>(scan - kShiftOffset);
  }
  return 0;
}

std::uint8_t AltScan(std::uint8_t ch) {
  // Scan codes of the letter keys, a to z.
  static constexpr std::uint8_t kLetters[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
  };
  if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(0x78 + (ch - '1'));
  switch (ch) {
    case '0':
      return 0x81;
    case '-':
      return 0x82;
    case '=':
      return 0x83;
    case kBackspace:
    case 0x7F:
      return 0x0E;
    case kEnter:
      return 0x1C;
    case kTab:
      return 0xA5;
    default:
      return 0;
  }
}

Decoder::Status Decoder::Decode(std::string_view input, bool final, Key* key, std::size_t* used) {
  const auto first = static_cast<std::uint8_t>(input[0]);
  if (first != kEscChar) {
    *used = 1;
    if (first == 0) return Status::kSkip;  // Ctrl+Space: no BIOS character
    if (first == 0x7F)
      *key = Char(kBackspace);
    else if (first == '\n')
      *key = Char(kEnter);
    else
      *key = Char(first);
    return Status::kKey;
  }
  if (input.size() == 1) {
    if (!final) return Status::kNeedMore;
    *key = Char(kEsc);
    *used = 1;
    return Status::kKey;
  }

  bool prefix_of_longer = false;
  for (const auto& s : Table()) {
    if (input.starts_with(s.bytes)) {
      *key = s.key;
      *used = s.bytes.size();
      return Status::kKey;
    }
    if (std::string_view(s.bytes).starts_with(input)) prefix_of_longer = true;
  }
  if (prefix_of_longer && !final) return Status::kNeedMore;

  const char second = input[1];
  if (second == '[' || second == 'O') {
    if (const std::size_t n = ControlSequenceLength(input)) {
      *used = n;  // a sequence of no key we know: drop it whole
      return Status::kSkip;
    }
    if (!final) return Status::kNeedMore;
  }
  if (second == kEscChar) {  // Esc pressed twice
    *key = Char(kEsc);
    *used = 1;
    return Status::kKey;
  }
  // ESC with a key at once is that key with Alt.
  if (const std::uint8_t scan = AltScan(static_cast<std::uint8_t>(second))) {
    *key = Extended(scan);
    *used = 2;
    return Status::kKey;
  }
  *key = Char(kEsc);
  *used = 1;
  return Status::kKey;
}

Decoder::Status Decoder::DecodePasted(std::string_view input, bool final, Key* key, std::size_t* used) {
  static constexpr std::string_view kEnd = "\x1b[201~";
  if (input.starts_with(kEnd)) {
    *key = Extended(kPasteEnd);
    *used = kEnd.size();
    return Status::kKey;
  }
  if (input[0] == kEscChar && kEnd.starts_with(input) && !final) return Status::kNeedMore;
  *key = Char(static_cast<std::uint8_t>(input[0]));
  *used = 1;
  return input[0] == 0 ? Status::kSkip : Status::kKey;
}

std::vector<Key> Decoder::DecodeAll(std::string_view input) {
  std::vector<Key> out;
  bool pasting = false;
  while (!input.empty()) {
    Key key;
    std::size_t used = 1;
    const Status status =
        pasting ? DecodePasted(input, /*final=*/true, &key, &used) : Decode(input, /*final=*/true, &key, &used);
    if (status == Status::kKey) {
      out.push_back(key);
      if (key == Extended(kPasteStart)) pasting = true;
      if (key == Extended(kPasteEnd)) pasting = false;
    }
    input.remove_prefix(used);
  }
  return out;
}

}  // namespace keys
