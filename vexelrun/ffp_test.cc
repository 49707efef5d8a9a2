// The fast floating-point routines against the PC's own arithmetic.
//
// The reference takes the exact result in long double (64-bit mantissa:
// sums of two 24-bit mantissas up to 40 places apart, all products and the
// integers are exact; a quotient is never so close to a halfway point that
// its 64-bit rounding could move it across) and rounds it to the format by
// the documented rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "vexelrun/ffp.h"
#include "vexelrun/realtext.h"

namespace {

long double Value(uint32_t f) {
  uint32_t m = f >> 8;
  if (m == 0) return 0;
  long double v = std::ldexp(static_cast<long double>(m), static_cast<int>(f & 0x7f) - 64 - 24);
  return (f & 0x80) ? -v : v;
}

// Rounds to 24 bits, halfway away from zero; 0 below 2^-65, the largest
// magnitude from 2^63 on.
uint32_t Reference(long double exact) {
  if (exact == 0) return 0;
  uint32_t sign = exact < 0 ? 0x80 : 0;
  int e;
  long double m = std::frexp(std::fabs(exact), &e);  // 0.5 <= m < 1
  long double scaled = std::ldexp(m, 24);
  uint32_t mantissa = static_cast<uint32_t>(std::floor(scaled + 0.5L));
  if (mantissa == (1u << 24)) {
    mantissa >>= 1;
    e++;
  }
  if (e < -64) return 0;
  if (e > 63) return 0xffffff7fu | sign;
  return mantissa << 8 | sign | static_cast<uint32_t>(e + 64);
}

struct Pair {
  const char* name;
  uint32_t left, right;
};

// Hand-picked operands: zero, signs, the ends of the exponent range and
// operands whose results fall on or next to a halfway point.
const Pair kPairs[] = {
    {"zero and zero", 0x00000000, 0x00000000},
    {"zero and one", 0x00000000, 0x80000041},
    {"one and zero", 0x80000041, 0x00000000},
    {"one and one", 0x80000041, 0x80000041},
    {"1.5 and -2.5", 0xc0000041, 0xa00000c2},
    {"-1 and 1", 0x800000c1, 0x80000041},
    {"0.1 and 10", 0xcccccc3d, 0xa0000044},
    {"largest and largest", 0xffffff7f, 0xffffff7f},
    {"smallest and smallest", 0x80000000, 0x80000000},
    {"largest and smallest", 0xffffff7f, 0x80000000},
    {"smallest and largest", 0x80000000, 0xffffff7f},
    {"-largest and -largest", 0xffffffff, 0xffffffff},
    // 1 + 2^-24: exactly half a unit of 1's last place, rounds away.
    {"halfway up", 0x80000041, 0x80000029},
    // 1 + 2^-24 + 2^-47: just above half.
    {"above halfway", 0x80000041, 0x80000129},
    // (1 + 2^-23) - 2^-25: exactly halfway below.
    {"halfway after borrow", 0x80000141, 0x800000a8},
    {"cancel to one bit", 0x80000141, 0x800000c1},
    {"far apart", 0x80000041, 0x80000001},
    {"just not equal", 0xffffff41, 0xfffffe41},
    {"odd mantissas", 0xabcdef45, 0x9876543b},
    {"3 and 7", 0xc0000042, 0xe0000043},
    {"1/3 shaped", 0xaaaaab3f, 0xc0000042},
    {"negative product halfway", 0x800001c1, 0xffffff41},
};

TEST(Ffp, OperationsMatchHostArithmetic) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.name);
    long double a = Value(p.left), b = Value(p.right);
    EXPECT_EQ(Reference(a + b), FfpAdd(p.left, p.right));
    EXPECT_EQ(Reference(a - b), FfpSub(p.left, p.right));
    EXPECT_EQ(Reference(a * b), FfpMul(p.left, p.right));
    if (b != 0) {
      EXPECT_EQ(Reference(a / b), FfpDiv(p.left, p.right));
    }
    EXPECT_EQ(a < b ? -1 : a > b ? 1 : 0, FfpCompare(p.left, p.right));
  }
}

TEST(Ffp, RandomOperandsMatchHostArithmetic) {
  std::mt19937 random(1234);
  for (int i = 0; i < 20000; i++) {
    // Mantissas with the top bit set; exponents near each other most of the
    // time, so that sums really mix their bits.
    uint32_t left = (random() | 0x80000000u) & 0xffffff80u;
    uint32_t right = (random() | 0x80000000u) & 0xffffff80u;
    int e = static_cast<int>(random() % 128);
    int d = static_cast<int>(random() % 61) - 30;
    int e2 = std::clamp(e + d, 0, 127);
    left |= static_cast<uint32_t>(e) | (random() & 0x80u);
    right |= static_cast<uint32_t>(e2) | (random() & 0x80u);
    long double a = Value(left), b = Value(right);
    ASSERT_EQ(Reference(a + b), FfpAdd(left, right)) << std::hex << left << " + " << right;
    ASSERT_EQ(Reference(a - b), FfpSub(left, right)) << std::hex << left << " - " << right;
    ASSERT_EQ(Reference(a * b), FfpMul(left, right)) << std::hex << left << " * " << right;
    ASSERT_EQ(Reference(a / b), FfpDiv(left, right)) << std::hex << left << " / " << right;
    ASSERT_EQ(a < b ? -1 : a > b ? 1 : 0, FfpCompare(left, right)) << std::hex << left << " ? " << right;
  }
}

TEST(Ffp, FixedResults) {
  struct Case {
    const char* name;
    uint32_t got, want;
  };
  const Case kCases[] = {
      // Worked out by hand from the format.
      {"1 + 1 = 2", FfpAdd(0x80000041, 0x80000041), 0x80000042},
      {"1.5 - 2.5 = -1", FfpSub(0xc0000041, 0xa0000042), 0x800000c1},
      {"6 / 10 = 0.6 rounded", FfpDiv(0xc0000043, 0xa0000044), 0x99999a40},
      {"0.1 * 10 truncated 0.1", FfpMul(0xcccccc3d, 0xa0000044), 0xffffff40},
      {"x - x is plain zero", FfpSub(0xc00000c1, 0xc00000c1), 0x00000000},
      {"overflow keeps the sign", FfpMul(0xffffffff, 0x80000042), 0xffffffff},
      {"underflow is zero", FfpMul(0x80000000, 0x80000000), 0x00000000},
      {"division by zero gives zero", FfpDiv(0x80000041, 0), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, c.got) << std::hex << c.got;
  }
}

TEST(Ffp, IntegersConvertToTheNearestReal) {
  const int32_t kValues[] = {0,        1,         -1,       2,          3,         10,           100,
                             -32768,   32767,     70000,    16777215,   16777216,  16777217,     16777218,
                             16777219, -16777219, 33554435, 0x7fffffff, INT32_MIN, INT32_MIN + 1};
  for (int32_t v : kValues) {
    SCOPED_TRACE(v);
    EXPECT_EQ(Reference(static_cast<long double>(v)), FfpFromInt(v));
  }
  EXPECT_EQ(0x80000041u, FfpFromInt(1));
  EXPECT_EQ(0xa0000044u, FfpFromInt(10));
  EXPECT_EQ(0x800000d0u, FfpFromInt(-32768));
  // 2^24 + 1 lies halfway between two reals and goes away from zero.
  EXPECT_EQ(0x80000159u, FfpFromInt(16777217));
}

TEST(RealText, PrintsLikeSevenDigitG) {
  std::mt19937 random(99);
  std::vector<uint32_t> values = {0x80000041, 0xc0000041, 0xcccccc3d, 0x800000c1, 0xa00000c2,
                                  0xffffff7f, 0x80000000, 0xffffffff, 0x80000001,
                                  0xbc614e58,   // 12345678: rounds in the 8th digit
                                  0xbc614d58,   // 12345677
                                  0xf4240054,   // 1e6
                                  0x98968058,   // 1e7
                                  0xd1b7173b};  // about 1e-4
  for (int i = 0; i < 5000; i++) values.push_back((random() | 0x80000000u) & 0xffffffffu);
  for (uint32_t v : values) {
    char want[64], got[REAL_TEXT_SIZE];
    std::snprintf(want, sizeof want, "%.7g", static_cast<double>(Value(v)));
    FormatReal(v, got);
    ASSERT_STREQ(want, got) << std::hex << v;
  }
  char text[REAL_TEXT_SIZE];
  FormatReal(0, text);
  EXPECT_STREQ("0", text);
  FormatReal(0xcccccd3d, text);  // 0.1 rounded
  EXPECT_STREQ("0.1", text);
  FormatReal(0xcccccc3d, text);  // 0.1 truncated, as the compiler writes it
  EXPECT_STREQ("0.09999999", text);
}

// Pascal's field forms against the C library's "%.*f" and "% .*E" on the
// same value, which round halfway cases to even: on an exact halfway case
// the value is first moved a double's last place away from zero, which
// gives the rounding away from zero that Pascal's forms want. That place
// lies some 16 digits after the first, so a halfway case further down is
// not checked here (empty text).
std::string Printed(const char* format, int decimals, uint32_t v) {
  double x = static_cast<double>(Value(v));
  char exact[256];
  std::snprintf(exact, sizeof exact, "%.120f", std::fabs(x));
  const std::string digits = exact;
  const std::size_t first = digits.find_first_not_of("0."), point = digits.find('.');
  std::size_t at = point + 1 + static_cast<std::size_t>(decimals);
  if (format[1] == ' ') {  // the exponent form counts from the first digit
    at = first + 1 + static_cast<std::size_t>(decimals);
    if (point > first && point <= at) at++;
  }
  if (at < digits.size() && digits[at] == '5' && digits.find_first_not_of("0.", at + 1) == std::string::npos) {
    if (at > first + 15) return "";
    x = std::nextafter(x, x < 0 ? -INFINITY : INFINITY);
  }
  char text[256];
  std::snprintf(text, sizeof text, format, decimals, x);
  return text;
}

TEST(RealText, FieldFormsAgreeWithTheCLibrary) {
  std::mt19937 random(7);
  std::vector<uint32_t> values = {0,          0xcccccc3d, 0x8000003e, 0x800000be, 0xc0000042, 0xc00000c2, 0xffffff7f,
                                  0xffffffff, 0x80000001, 0x9fffff44, 0xf4240054, 0x83126eb7, 0x9502f962};
  for (int i = 0; i < 3000; i++) values.push_back(static_cast<uint32_t>(random()) | 0x80000000u);
  for (uint32_t v : values) {
    for (int decimals : {0, 1, 2, 3, 4, 5, 6, 9, 30, 100}) {
      char text[REAL_FIXED_SIZE];
      int zeros = -1;
      const int length = FormatRealFixed(v, decimals, text, &zeros);
      ASSERT_EQ(static_cast<int>(std::strlen(text)), length);
      const std::string want = Printed("%.*f", decimals, v);
      if (want.empty()) continue;
      ASSERT_EQ(want, text + std::string(static_cast<std::size_t>(zeros), '0'))
          << std::hex << v << std::dec << " with " << decimals;
    }
    for (int decimals = 1; decimals <= 6; decimals++) {
      char text[REAL_EXPONENT_SIZE];
      ASSERT_EQ(static_cast<int>(std::strlen(text)), FormatRealExponent(v, decimals, text));
      const std::string want = Printed("% .*E", decimals, v);
      if (!want.empty()) {
        ASSERT_EQ(want, text) << std::hex << v << std::dec << " with " << decimals;
      }
    }
  }
}

// Random operands, most near the angles that programs use, some over the
// whole range: square roots are exactly rounded (a root is never halfway
// between two reals), sines and cosines within 0.6 of the last place of
// the correctly rounded result, also next to multiples of pi/2.
TEST(FfpFunctions, RootsSinesAndCosinesAgainstThePc) {
  std::mt19937 random(2027);
  auto place = [](long double exact) {
    const uint32_t r = Reference(exact);
    return std::ldexp(1.0L, static_cast<int>(r & 0x7f) - 64 - 24);
  };
  std::vector<uint32_t> values = {0x80000041,   // 1
                                  0xc90fdb42,   // pi
                                  0xc90fdb41,   // pi/2
                                  0xc90fdb43,   // 2 pi
                                  0xc90fdb40,   // pi/4
                                  0xc90fdbc0,   // -pi/4
                                  0xf4240054,   // 1e6
                                  0xffffff7f};  // the largest
  for (int i = 0; i < 200000; i++) {
    const int e = i % 10 < 8 ? static_cast<int>(random() % 12) - 4 : static_cast<int>(random() % 127) - 63;
    values.push_back(((random() & 0xffffffu) | 0x800000u) << 8 | (random() & 0x80u) | static_cast<uint32_t>(e + 64));
  }
  for (uint32_t v : values) {
    const long double x = Value(v);
    if (x > 0) {
      ASSERT_EQ(Reference(std::sqrt(x)), FfpSqrt(v)) << std::hex << v;
    }
    const long double s = std::sin(x), c = std::cos(x);
    ASSERT_LE(std::fabs(Value(FfpSin(v)) - s), 0.6L * place(s)) << std::hex << v;
    ASSERT_LE(std::fabs(Value(FfpCos(v)) - c), 0.6L * place(c)) << std::hex << v;
  }
  EXPECT_EQ(0u, FfpSqrt(0));
  EXPECT_EQ(0u, FfpSqrt(0x800000c1));  // the root of -1 is no real
  EXPECT_EQ(0u, FfpSin(0));
  EXPECT_EQ(0x80000041u, FfpCos(0));
}

struct Whole {
  uint32_t value;
  int fits;
  int32_t trunc, round;
};

// Truncation toward zero and rounding half away from zero, as Pascal's
// trunc and round; values beyond 32 bits do not fit.
const Whole kWholes[] = {
    {0x00000000, 1, 0, 0},
    {0xcccccd3f, 1, 0, 0},  // 0.4
    {0x80000040, 1, 0, 1},
    {0x800000c0, 1, 0, -1},  // 0.5, -0.5
    {0xc0000041, 1, 1, 2},
    {0xa0000042, 1, 2, 3},  // 1.5, 2.5
    {0xa00000c2, 1, -2, -3},
    {0xf7800047, 1, 123, 124},  // -2.5, 123.75
    {0xf78000c7, 1, -123, -124},
    {0xee6b285e, 1, 1000000000, 1000000000},
    {0xffffff5f, 1, 2147483520, 2147483520},
    {0x80000060, 0, 0, 0},  // 2^31
    {0xb2d05e60, 0, 0, 0},  // 3e9
};

TEST(FfpFunctions, TruncAndRound) {
  for (const Whole& w : kWholes) {
    int32_t t = -7, r = -7;
    EXPECT_EQ(w.fits, FfpTrunc(w.value, &t)) << std::hex << w.value;
    EXPECT_EQ(w.fits, FfpRound(w.value, &r)) << std::hex << w.value;
    if (!w.fits) continue;
    EXPECT_EQ(w.trunc, t) << std::hex << w.value;
    EXPECT_EQ(w.round, r) << std::hex << w.value;
  }
}

struct Parts {
  uint32_t value, whole, left;
};

// int and frac: toward zero, the sign kept on both parts, and every real
// from 2^24 on whole (no fixed-width integer stands between).
const Parts kParts[] = {
    {0x00000000, 0x00000000, 0x00000000},  // 0
    {0xb0000042, 0x80000042, 0xc0000040},  // 2.75 = 2 + 0.75
    {0xb00000c2, 0x800000c2, 0xc00000c0},  // -2.75
    {0x800000c0, 0x00000000, 0x800000c0},  // -0.5
    {0xffffff58, 0xffffff58, 0x00000000},  // 2^24 - 1
    {0xfffffe57, 0xfffffe57, 0x00000000},  // 2^23 - 1
    {0xffffff57, 0xfffffe57, 0x80000040},  // 2^23 - 0.5
    {0x80000159, 0x80000159, 0x00000000},  // 2^24 + 2
    {0xae9f7c6a, 0xae9f7c6a, 0x00000000},  // 3e12
    {0xffffff7f, 0xffffff7f, 0x00000000},  // the largest
    {0x800000ff, 0x800000ff, 0x00000000},  // the most negative
    {0x80000001, 0x00000000, 0x80000001},  // the smallest
};

TEST(FfpFunctions, IntAndFrac) {
  for (const Parts& p : kParts) {
    EXPECT_EQ(p.whole, FfpInt(p.value)) << std::hex << p.value;
    EXPECT_EQ(p.left, FfpFrac(p.value)) << std::hex << p.value;
  }
}

}  // namespace
