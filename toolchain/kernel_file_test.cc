// The kernel's tables as the calculator reads them: a decoder written from
// the format alone (kernel_decoder_test.h) reads back what the writer
// encodes, for random lists of references and for whole variables.
#include "toolchain/kernel_file.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "toolchain/kernel_decoder_test.h"

namespace toolchain {
namespace {

// References of a random list: gaps of every kind the encoding has (the
// nibble runs, the byte, the word, and past FFFEh the continuation).
std::vector<uint32_t> RandomReferences(std::mt19937& random, uint32_t limit) {
  std::vector<uint32_t> list;
  // The first gap is counted from kListStart, so an entry is that start plus the gaps so far. The
  // gaps drawn below are all even and at least 4.
  uint32_t at = kListStart;
  std::uniform_int_distribution<int> kind(0, 9), count(0, 40);
  const int n = count(random);
  for (int i = 0; i < n; i++) {
    uint32_t gap = 0;
    switch (kind(random)) {
      case 0:
      case 1:
      case 2:
      case 3:
        // Gaps 4 to 34, the sixteen even values that a nibble holds as (gap - 4) / 2.
        gap = 4 + 2 * std::uniform_int_distribution<uint32_t>(0, 15)(random);  // nibbles
        break;
      case 4:
      case 5:
        // Gaps 4 to 256, so short ones that would also fit a nibble turn up here.
        gap = 4 + 2 * std::uniform_int_distribution<uint32_t>(0, 126)(random);  // a byte
        break;
      case 6:
        // Gaps at the limits of the forms and beside them, where a wrong choice of form by one
        // step would show.
        gap = std::vector<uint32_t>{4, 34, 36, 256, 258, 0x80fc, 0x80fe, 0x8100, 0x80fc + 4}[random() % 9];
        break;
      case 7:
        gap = 258 + 2 * std::uniform_int_distribution<uint32_t>(0, 0x3f7e)(random);  // a word
        break;
      default:
        gap = 0x8100 + 2 * std::uniform_int_distribution<uint32_t>(0, 0x4000)(random);  // past a word
        break;
    }
    // The list may end before n entries, since none may lie past the limit.
    if (at + gap > limit) break;
    at += gap;
    list.push_back(at);
  }
  return list;
}

TEST(KernelReferences, RandomListsComeBackAsTheyWent) {
  // The fixed seed makes a failing round repeat on the next run.
  std::mt19937 random(26);
  for (int round = 0; round < 3000; round++) {
    const std::vector<uint32_t> list = RandomReferences(random, 0x30000);
    const std::string encoded = EncodeReferences(list);
    size_t at = 0;
    // The decoder moves `at` past the bytes it read, so the length of the encoding is checked as
    // well as its values.
    const std::vector<uint32_t> decoded = decoder::References(encoded, at);
    ASSERT_EQ(decoded, list) << "round " << round;
    ASSERT_EQ(at, encoded.size()) << "round " << round << ": the list ends at its 00h";
  }
}

// Entries are counted from 20: 24 is a gap of 4 and gives 01h, 276 is a gap of 256 and gives (256
// - 4) / 2 + 1 = 7fh. A word holds c000h + (gap - 258) / 2, so a gap of 80feh gives fffeh and
// leaves ffffh for the continuation.
TEST(KernelReferences, EdgesOfEachForm) {
  struct Case {
    std::vector<uint32_t> list;
    std::string bytes;
  };
  const Case cases[] = {
      {{}, std::string(1, '\0')},
      {{24}, std::string("\x01\x00", 2)},
      {{276}, std::string("\x7f\x00", 2)},                  // 256: the longest byte
      {{278}, std::string("\xc0\x00\x00", 3)},              // 258: the shortest word
      {{20 + 0x80fe}, std::string("\xff\xfe\x00", 3)},      // the longest word
      {{20 + 0x8100}, std::string("\xff\xff\x01\x00", 4)},  // continuation, then 4
      {{24, 28, 32}, std::string("\x80\x00\x00", 3)},       // three nibbles of 4
      {{54, 88, 122, 156, 190}, std::string("\x9f\xff\xff\x00", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeReferences(c.list), c.bytes);
    size_t at = 0;
    EXPECT_EQ(decoder::References(c.bytes, at), c.list);
  }
  // 25 is refused as odd, {40, 42} for a gap of 2 where the smallest is 4.
  EXPECT_THROW(EncodeReferences({25}), std::invalid_argument);
  EXPECT_THROW(EncodeReferences({40, 42}), std::invalid_argument);
}

TEST(KernelVariable, TablesReadBackByTheDecoder) {
  KernelFile k;
  // Long enough to hold the references at 40000 and 60000, whose gaps of 39900 and 59996 need the
  // continuation.
  k.code = std::string(62000, '\x4e');
  k.exports = {kCodeOffset + 4};
  k.name_offset = kCodeOffset + 10;
  k.bss_size = 1000;
  k.bss_references = {kCodeOffset + 100, kCodeOffset + 40000};
  k.relocations = {kCodeOffset, kCodeOffset + 4, kCodeOffset + 60000};
  k.libraries = {{"paslib", {{0, {kCodeOffset + 8}}, {5, {kCodeOffset + 12, kCodeOffset + 300}}}},
                 {"tios", {{0x10, {kCodeOffset + 16}}, {0x300, {kCodeOffset + 20}}}}};
  const std::string v = WriteKernelVariable(k);
  const decoder::Tables t = decoder::Read(v);
  EXPECT_EQ(t.signature, "EXE APPL");
  // The size word does not count its own two bytes.
  EXPECT_EQ(t.size, v.size() - 2);
  EXPECT_EQ(t.exports, k.exports);
  EXPECT_EQ(t.name_offset, k.name_offset);
  EXPECT_EQ(t.bss_size, 1000u);
  EXPECT_EQ(t.bss, (std::set<uint32_t>(k.bss_references.begin(), k.bss_references.end())));
  EXPECT_EQ(t.relocations, (std::set<uint32_t>(k.relocations.begin(), k.relocations.end())));
  const decoder::ImportMap want = {{"paslib", {{0, {kCodeOffset + 8}}, {5, {kCodeOffset + 12, kCodeOffset + 300}}}},
                                   {"tios", {{0x10, {kCodeOffset + 16}}, {0x300, {kCodeOffset + 20}}}}};
  EXPECT_EQ(t.imports, want);
  EXPECT_TRUE(t.ends_with_empty_program);
  EXPECT_EQ(t.code, k.code);
}

// The fields not set here keep their defaults, so this checks that empty tables can still be read.
TEST(KernelVariable, ALibraryAndAnEmptyProgram) {
  KernelFile k;
  k.library = true;
  k.code = "ab";
  const decoder::Tables t = decoder::Read(WriteKernelVariable(k));
  EXPECT_EQ(t.signature, "EXE DLL ");
  EXPECT_TRUE(t.exports.empty());
  EXPECT_TRUE(t.imports.empty());
  EXPECT_EQ(t.bss_size, 0u);
  EXPECT_TRUE(t.ends_with_empty_program);
}

}  // namespace
}  // namespace toolchain
