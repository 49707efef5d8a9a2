// A reader of the kernel's program and library files for the tests,
// written from the description of the format (every offset from the
// variable's size word, big-endian words), not from the kit's writer: what
// the kernel would find in a file the kit wrote.
#ifndef VEXEL_TOOLCHAIN_KERNEL_DECODER_TEST_H
#define VEXEL_TOOLCHAIN_KERNEL_DECODER_TEST_H

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace decoder {

inline uint32_t Byte(std::string_view v, size_t at) {
  if (at >= v.size()) throw std::out_of_range("read past the variable at " + std::to_string(at));
  return static_cast<unsigned char>(v[at]);
}
inline uint32_t Word(std::string_view v, size_t at) { return Byte(v, at) << 8 | Byte(v, at + 1); }

// A compressed list of references from `at`; `at` ends past its 00h.
inline std::vector<uint32_t> References(std::string_view v, size_t& at) {
  std::vector<uint32_t> found;
  uint32_t position = 20;
  for (;;) {
    const uint32_t b = Byte(v, at);
    if (b == 0) {
      at++;
      return found;
    }
    if (b < 0x80) {  // one reference, 2(b+1) on
      position += 2 * (b + 1);
      found.push_back(position);
      at++;
    } else if (b < 0xc0) {  // nibbles: the byte's low one, then (bits 5-4) + 1 bytes of two
      const uint32_t bytes = ((b >> 4) & 3) + 1;
      std::vector<uint32_t> nibbles{b & 15};
      for (uint32_t i = 1; i <= bytes; i++) {
        nibbles.push_back(Byte(v, at + i) >> 4);
        nibbles.push_back(Byte(v, at + i) & 15);
      }
      for (uint32_t n : nibbles) {
        position += 2 * (n + 2);
        found.push_back(position);
      }
      at += 1 + bytes;
    } else {
      const uint32_t w = Word(v, at);
      at += 2;
      if (w == 0xffff) {
        position += 0x80fc;
      } else {
        position += 2 * (w - (0xc000 - 0x81));
        found.push_back(position);
      }
    }
  }
}

using ImportMap = std::map<std::string, std::map<uint32_t, std::set<uint32_t>>>;

struct Tables {
  uint32_t size = 0;
  std::string signature;
  std::string code;  // from 26 up to the export table
  std::vector<uint32_t> exports;
  uint32_t name_offset = 0;
  uint32_t bss_size = 0;
  std::set<uint32_t> bss, relocations;
  ImportMap imports;
  bool ends_with_empty_program = false;
};

inline Tables Read(std::string_view v) {
  Tables t;
  t.size = Word(v, 0);
  if (t.size + 2 != v.size()) throw std::runtime_error("size word does not match");
  if (Word(v, 2) != 0x32) throw std::runtime_error("no kernel signature");
  t.signature = std::string(v.substr(4, 8));
  const uint32_t relocations = Word(v, 14), bss = Word(v, 16), imports = Word(v, 18), exports = Word(v, 20);
  t.name_offset = Word(v, 22);
  if (Word(v, 24) != 1) throw std::runtime_error("flags are not 1");
  t.code = std::string(v.substr(26, exports - 26));  // with the byte that makes an odd length even
  for (uint32_t i = 0, n = Word(v, exports); i < n; i++) t.exports.push_back(Word(v, exports + 2 + 2 * i));
  t.bss_size = Word(v, bss);
  size_t at = bss + 2;
  if (t.bss_size != 0) {
    for (uint32_t r : References(v, at)) t.bss.insert(r);
  }
  at = relocations;
  for (uint32_t r : References(v, at)) t.relocations.insert(r);
  const uint32_t libraries = Word(v, imports);
  size_t end = imports + 2;
  if (libraries != 0) {
    size_t names = Word(v, imports + 2);
    at = imports + 4;
    for (uint32_t l = 0; l < libraries; l++) {
      std::string name;
      while (Byte(v, names) != 0) name += static_cast<char>(Byte(v, names++));
      names++;
      int64_t number = -1;
      for (;;) {
        const uint32_t b = Byte(v, at);
        if (b == 0) {
          at++;
          break;
        }
        if (b < 0x80) {
          number += b;
          at++;
        } else {
          number += Word(v, at) - 0x8000;
          at += 2;
        }
        for (uint32_t r : References(v, at)) t.imports[name][static_cast<uint32_t>(number)].insert(r);
      }
    }
    end = names;
  }
  static const unsigned char kEmpty[12] = {0xE9, 0x12, 0xE4, 0x00, 0xE8, 0x19, 0xE4, 0xE5, 0x00, 0x00, 0x40, 0xDC};
  t.ends_with_empty_program =
      v.size() == end + 12 && v.substr(end) == std::string_view(reinterpret_cast<const char*>(kEmpty), 12);
  return t;
}

}  // namespace decoder

#endif
