/*
 * Checks which texts count as numbers, and how they become real patterns and 68000 immediates.
 * Tables of texts run through FfpHex, IsNumberText and LoadLiteral, with a TestCompilation as the
 * compiler state whose emitted lines and console text are then compared.
 */
#include "compiler/literals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "compiler/test_util.h"

namespace vexelpas {
namespace {

TEST(Literals, FfpPatterns) {
  const struct {
    const char* text;
    // The high 24 bits hold a mantissa from 0.5 up to 1, the low byte the sign in bit 7 and the
    // exponent plus 64. So -2.5 is 0.625 * 2^2: mantissa $a00000, low byte $80 + $42 = $c2.
    // Surplus bits are cut, not rounded: 0.1 ends in $cc, not $cd.
    const char* hex;
  } kCases[] = {
      {"1.0", "$80000041"},
      {"1.5", "$c0000041"},
      {"6.0", "$c0000043"},
      {"10.0", "$a0000044"},
      {"100.0", "$c8000047"},
      {"0.5", "$80000040"},
      {"0.1", "$cccccc3d"},
      {"-1.0", "$800000c1"},
      {"-2.5", "$a00000c2"},
      {"0.0", "$00000000"},
      {"2.0e3", "$fa00004b"},
      {" 6.00000000000000E+0000", "$c0000043"},
      // Integer texts are stored as the equal real; other text counts as 0.
      {"6", "$c0000043"},
      {"$10", "$80000045"},
      {"abc", "$00000000"},
  };
  TestCompilation t;
  for (const auto& k : kCases) EXPECT_EQ(k.hex, FfpHex(t.c, k.text)) << k.text;
}

TEST(Literals, FfpRange) {
  // The format holds magnitudes from 2^-65 up to, not including, 2^63.
  EXPECT_EQ("80000000", RealToFfp(std::ldexp(1.0L, -65)));
  // Rounding up here would carry to 2^63, which has no pattern.
  EXPECT_EQ("ffffff7f", RealToFfp(std::nextafter(std::ldexp(1.0L, 63), 0.0L)));
  // 2^63 is 0.5 * 2^64, and 64 + 64 overflows the seven exponent bits.
  EXPECT_FALSE(RealToFfp(std::ldexp(1.0L, 63)).has_value());
  EXPECT_FALSE(RealToFfp(std::ldexp(1.0L, -66)).has_value());
  TestCompilation t;
  EXPECT_EQ(46, ErrorNumberOf([&] { FfpHex(t.c, "1.0e30"); }));
  EXPECT_EQ(46, ErrorNumberOf([&] { FfpHex(t.c, "-1.0e-30"); }));
}

TEST(Literals, IsNumber) {
  const struct {
    const char* text;
    bool number;
  } kCases[] = {
      {"5", true},          {"-5", true},  {"+5", true},         {"70000", true},       {"$1F", true},
      {"$ff00", true},      {"$", true},   {"1.5", true},        {"0.25", true},        {"2.0e3", true},
      {"-3.5E-0001", true}, {"~5", false}, {"r.5", false},       {".5", false},         {"x", false},
      {"5a", false},        {"", false},   {"2147483647", true}, {"-2147483648", true}, {"2147483648", false},
  };
  TestCompilation t;
  for (const auto& k : kCases) EXPECT_EQ(k.number, IsNumberText(t.c, k.text)) << k.text;
  // IsNumber trims its argument in place, so it gets a variable.
  std::string padded = "  12  ";
  EXPECT_TRUE(IsNumber(t.c, padded));
  EXPECT_EQ("12", padded);
  // After a "$" a bad digit is an error, not a plain false as for "5a".
  EXPECT_EQ(37, ErrorNumberOf([&] { IsNumberText(t.c, "$1G"); }));
}

TEST(Literals, LoadLiteralSizes) {
  const struct {
    const char* literal;
    bool float_flag;
    // Also the suffix of the expected move; -32768 takes a longword although it would fit a word.
    char size;
    const char* line;
  } kCases[] = {
      {"$FFFF", false, 'w', "  move.w #$FFFF,d0"},
      {"$10000", false, 'l', "  move.l #$10000,d0"},
      {"32767", false, 'w', "  move.w #32767,d0"},
      {"32768", false, 'l', "  move.l #32768,d0"},
      {"-32768", false, 'l', "  move.l #-32768,d0"},
      {"-5", false, 'w', "  move.w #-5,d0"},
      {"1.5", true, 'l', "  move.l #$c0000041,d0"},
      // No assembler takes "#1.5": outside a float calculation the integer
      // part is moved, after warning 3.
      {"1.5", false, 'w', "  move.w #1,d0"},
      {"-70000.9", false, 'l', "  move.l #-70000,d0"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.literal);
    // Fresh for each case, since Lines() is compared whole.
    TestCompilation t;
    t.c.calc.float_flag = k.float_flag;
    EXPECT_EQ(k.size, LoadLiteral(t.c, k.literal, "d0"));
    EXPECT_EQ((std::vector<std::string>{"", k.line}), t.Lines());
  }
  TestCompilation t;
  LoadLiteral(t.c, "2.5", "d0");
  EXPECT_NE(std::string::npos, t.ConsoleText().find("Using of a float will be converted to a non-float"));
}

}  // namespace
}  // namespace vexelpas
