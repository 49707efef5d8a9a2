// Expressions compiled by vexelpas and run by vexelrun on a 68000: every
// variable must hold what Pascal gives. The expected values are computed
// here on the host, with 16-bit integers wrapping as a 16-bit Pascal's do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/compile_and_run.h"
#include "tests/test_support.h"

namespace {

// Inputs every program starts from.
constexpr int16_t a = 7, b = -3, c = 5, d = 1000, e = 12;
// As a signed 16-bit value 40000 would read as -25536, so the word cases fail if the compiler
// forgets that a word has no sign.
constexpr uint16_t w = 40000;
// 70000 is 65536 + 4464, so code that looks at the low word alone takes l for 4464. n and p5 fit
// in 16 bits but are declared longint, which gives 32-bit operands of small value.
constexpr int32_t l = 70000, m = -123456, n = 7, p5 = 5000;
// Both values are exact in binary, which lets a case such as x*2.0 = 5.0 test for equality.
constexpr double x = 2.5, y = -0.75;

// The text must end inside the var section, because Program appends the result variables straight
// after it. A group's procedures follow those, so they can use t, ra, la and the other names
// declared here.
const char kDeclarations[] =
    "var a, b, c, d, e: integer;\n"
    "  w: word;\n"
    "  l, m, n, p5: longint;\n"
    "  x, y: real;\n"
    "  arr: array[1..5] of integer;\n"
    "  mat: array[1..3,1..4] of integer;\n"
    "  la: array[0..3] of longint;\n"
    "  neg: array[-2..2] of integer;\n"
    "  ra: array[1..3] of real;\n"
    "  ca: array[1..4] of char;\n"
    "  ptr: pointer;\n"
    "  t: integer;\n"
    "  rec: record\n    f: integer;\n    g: longint;\n  end;\n";

// These assignments repeat the host constants above. The expected values are computed from the
// constants and the actual ones from this text, so a value changed in one place must be changed in
// the other.
const char kInputs[] =
    "a := 7;\nb := -3;\nc := 5;\nd := 1000;\ne := 12;\nw := 40000;\n"
    "l := 70000;\nm := -123456;\nn := 7;\np5 := 5000;\nx := 2.5;\ny := -0.75;\n";

// Keeps the low 16 bits and reads them as signed: d*d is 1000000, which leaves 16960. The host
// multiplies in int, so the product itself does not overflow before it is cut.
double I16(long v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// The argument has 64 bits so that a product can be formed in full before it is cut, provided the
// caller widens an operand first. m*l is -8641920000, which wraps to -51985408.
double I32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// One assignment to check. The cases of a group run in order in a single program, so a case sees
// the variables as the statements of earlier cases left them.
struct Case {
  std::string statements;  // run before the result is assigned (may be empty)
  std::string expression;
  // Chooses the type of the result variable, the second letter of its name, and whether the value
  // is compared as text or within a tolerance.
  char kind;  // 'i' integer, 'l' longint, 'r' real
  // A double holds a 16-bit or 32-bit integer exactly, so one field serves the three kinds.
  double expected;
};

// One generated program. The name becomes both the program heading and the source file's name, and
// it goes into shell commands unquoted, so keep it a single plain word.
struct Group {
  const char* name;
  std::vector<Case> cases;
  // Placed between the variables and the main begin, so it may also hold further type and var
  // sections, as the group "deep" does.
  std::string procedures = {};  // declared before the main program
};

using vexel_test::KitDir;

// The number is the case's index in the whole group, not within its kind, so names do not collide:
// an integer case followed by a real one gives ri0 and rr1.
std::string ResultName(const Case& k, std::size_t i) { return std::string("r") + k.kind + std::to_string(i); }

// Builds the source in the order Pascal needs: variables, procedures, main block. A first integer
// case "b+c*2" yields the declaration "ri0: integer;" and, after the inputs, the statement "ri0 :=
// b+c*2;".
std::string Program(const Group& g) {
  std::string source = "program '" + std::string(g.name) + "';\nuses vexcon;\n" + kDeclarations;
  for (std::size_t i = 0; i < g.cases.size(); ++i) {
    const Case& k = g.cases[i];
    const char* type = k.kind == 'i' ? "integer" : k.kind == 'l' ? "longint" : "real";
    source += "  " + ResultName(k, i) + ": " + type + ";\n";
  }
  source += g.procedures + "begin\n" + std::string(kInputs);
  // Each result is stored in its own variable right after its statements, so a later case may
  // change t or an array element without disturbing a result already taken.
  for (std::size_t i = 0; i < g.cases.size(); ++i) {
    const Case& k = g.cases[i];
    source += k.statements + ResultName(k, i) + " := " + k.expression + ";\n";
  }
  return source + "end.\n";
}

// Compiles and runs the program; the variables as vexelrun shows them.
std::map<std::string, std::string> Run(const std::string& name, const std::string& source, std::string* log) {
  const vexel_test::ScratchFolder folder;
  // The timeout is an option of vexelrun and plays no part in compiling. If the compile fails, the
  // run is left out and run_code stays -1.
  const vexel_test::PascalRun run = vexel_test::CompileAndRunPascal(
      folder.path(), name, source, {.root = KitDir() + "/", .arguments = "--timeout 5"});
  *log = run.compile_output + run.out + run.err;
  // This one test covers a failed compile (-1) as well as a program that ended with an error. The
  // empty map tells Check that there is nothing to compare, and the log says why.
  if (run.run_code != 0) return {};
  // Only the report: no line the program printed is taken for a value.
  return vexel_test::ReportValues(run.Report());
}

// A missing result variable ends the check of the group, since the ASSERT returns from this
// function. A wrong value is only recorded, and the remaining cases are still compared.
void Check(const Group& g) {
  std::string log;
  std::map<std::string, std::string> values = Run(g.name, Program(g), &log);
  ASSERT_FALSE(values.empty()) << log;
  for (std::size_t i = 0; i < g.cases.size(); ++i) {
    const Case& k = g.cases[i];
    SCOPED_TRACE(k.statements + k.expression);
    auto found = values.find(ResultName(k, i));
    ASSERT_NE(found, values.end()) << log;
    if (k.kind == 'r') {
      double got = std::strtod(found->second.c_str(), nullptr);
      // The tolerance is relative above 1 and absolute below it: 0.07 for an expected 70000, but
      // 0.000001 for 0.1.
      EXPECT_NEAR(k.expected, got, 1e-6 * std::max(1.0, std::fabs(k.expected))) << found->second;
    } else {
      // Integers are compared as decimal text. The cast to long matters, because to_string of a
      // double would give "7.000000" where the report shows "7".
      EXPECT_EQ(std::to_string(static_cast<long>(k.expected)), found->second);
    }
  }
}

// Several operands are picked so that another grouping gives another result: 100 div 7 mod 4 is 14
// mod 4 = 2, while 100 div (7 mod 4) would be 33. Quotients are cut toward zero and remainders
// take the dividend's sign, so b div 2 and b mod 2 are both -1. The rotations work on the 16-bit
// pattern: b is $FFFD, and rol 4 makes it $FFDF, which is -33.
TEST(ExpressionRun, IntegerArithmeticLeftToRight) {
  Check({"integers",
         {
             {"", "b+c*2", 'i', I16(b + c * 2)},
             {"", "a-b-c", 'i', I16((a - b) - c)},
             // One priority, left to right.
             {"", "a*b div c", 'i', I16((a * b) / c)},
             {"", "a*b/c", 'i', I16((a * b) / c)},
             {"", "e*c mod 7", 'i', I16((e * c) % 7)},
             {"", "100 div 7 mod 4", 'i', I16((100 / 7) % 4)},
             {"", "a+b or c", 'i', I16((a + b) | c)},
             {"", "a-c xor b", 'i', I16((a - c) ^ b)},
             {"", "a div c*b", 'i', I16((a / c) * b)},
             // Division of negative values: the dividend's sign reaches
             // the high word.
             {"", "d div b", 'i', I16(d / b)},
             {"", "b div 2", 'i', I16(b / 2)},
             {"", "b*c div a", 'i', I16((b * c) / a)},
             {"", "b mod 2", 'i', I16(b % 2)},
             {"", "d mod b", 'i', I16(d % b)},
             {"", "(a+c)*(e-b)", 'i', I16((a + c) * (e - b))},
             {"", "a shl 3", 'i', I16(a << 3)},
             {"", "d shr 2", 'i', I16(d >> 2)},
             {"", "a and 3", 'i', I16(a & 3)},
             {"", "$ff and b", 'i', I16(0xff & b)},
             {"", "d*d", 'i', I16(d * d)},  // wraps at 16 bits
             {"", "((a))", 'i', a},
             // Names and operators inside brackets keep their case in the
             // statement; they are found all the same.
             {"", "(A + C) * 2 - (E DIV C)", 'i', I16((a + c) * 2 - e / c)},
             {"", "($FF AND B)", 'i', I16(0xff & b)},
             {"", "(a)+(c)", 'i', a + c},
             {"", "(a)-(c)*(e)", 'i', I16(a - c * e)},
             {"", "a ror 1", 'i', I16(static_cast<uint16_t>((a >> 1) | (a << 15)))},
             {"", "b rol 4", 'i',
              I16(static_cast<uint16_t>((static_cast<uint16_t>(b) << 4) | (static_cast<uint16_t>(b) >> 12)))},
             {"", "b shr 1", 'i', I16(static_cast<uint16_t>(b) >> 1)},
         }});
}

// A relation gives 1 or 0 and can be added like a number: (a > b) + (c > d) is 1 + 0. The longint
// cases catch a compare of low words alone: l would then be 4464, below p5 and equal to the
// literal 4464, and m would be 7616, above p5.
TEST(ExpressionRun, RelationsInsideExpressions) {
  Check({"relations",
         {
             {"", "a+1 > b", 'i', (a + 1 > b) ? 1 : 0},
             {"", "a < (b+3)", 'i', (a < b + 3) ? 1 : 0},
             {"", "c mod 2 = 1", 'i', (c % 2 == 1) ? 1 : 0},
             {"", "a <> b", 'i', 1},
             {"", "a >= 7", 'i', 1},
             {"", "a <= 6", 'i', 0},
             {"", "b*2 < a-20", 'i', (b * 2 < a - 20) ? 1 : 0},
             // Longints that differ only in the high word.
             {"", "l > p5", 'i', (l > p5) ? 1 : 0},
             {"", "m < p5", 'i', (m < p5) ? 1 : 0},
             {"", "l = 4464", 'i', 0},
             {"", "(a > b) + (c > d)", 'i', 1},
         }});
}

// The character ~ is expected to act as a minus sign, so ~5 is -5 and not the bit complement -6.
// Constant parts are mixed with variables on either side, as in (2-5)*a and a*(2-5), both -21. A
// real literal loses its fraction before the sum: a + 1.9 is 7 + 1 = 8.
TEST(ExpressionRun, SignsAndFolding) {
  Check({"signs",
         {
             {"", "-b", 'i', -b},
             {"", "-b*c", 'i', I16(-(b * c))},
             {"", "-a+c", 'i', I16(-a + c)},
             {"", "+a", 'i', a},
             {"", "-(a+c)", 'i', I16(-(a + c))},
             {"", "a*-b", 'i', I16(a * -b)},
             {"", "a < -b", 'i', (a < -b) ? 1 : 0},
             {"", "a - -3", 'i', I16(a + 3)},
             {"", "~5", 'i', -5},
             {"", "|5", 'i', 5},
             {"", "a * -2", 'i', I16(a * -2)},
             {"", "a div -2 - -1", 'i', I16(a / -2 + 1)},
             {"", "-5", 'i', -5},
             {"", "2-5", 'i', -3},
             {"", "(2-5)*a", 'i', I16(-3 * a)},
             {"", "a*(2-5)", 'i', I16(a * -3)},
             {"", "$10 shl 2", 'i', 64},
             {"", "7 rol 1", 'i', 14},
             {"", "1<2", 'i', 1},
             {"", "-7 div 2", 'i', -3},
             {"", "-7 mod 2", 'i', -1},
             // A real literal outside a float calculation is its integer
             // part.
             {"", "2.7", 'i', 2},
             {"", "a + 1.9", 'i', a + 1},
         }});
}

// Mixed operands must be widened by their own type: l + w is 110000, but 44464 if w were extended
// with a sign. shr fills with zeros even for a negative longint, so m shr 4 is the positive
// 268427740. The int64_t casts keep the host's own products from overflowing before I32 wraps
// them.
TEST(ExpressionRun, LongintsAndWords) {
  Check({"longints",
         {
             {"", "l*3 div 7", 'l', I32(int64_t{l} * 3 / 7)},
             {"", "l*n", 'l', I32(int64_t{l} * n)},
             {"", "m*l", 'l', I32(int64_t{m} * l)},
             {"", "m*b", 'l', I32(int64_t{m} * b)},
             {"", "m div n", 'l', m / n},
             {"", "m div p5", 'l', m / p5},
             {"", "l div b", 'l', l / b},
             {"", "m mod n", 'l', m % n},
             {"", "l + a", 'l', l + a},
             {"", "m + b", 'l', m + b},
             {"", "l + w", 'l', l + w},
             // Words count without sign.
             {"", "w > 30000", 'i', (w > 30000) ? 1 : 0},
             {"", "w div 3", 'i', I16(w / 3)},
             {"", "w mod 7", 'i', I16(w % 7)},
             {"", "w shr 1", 'i', I16(w >> 1)},
             {"", "w + 1", 'i', I16(w + 1)},
             {"", "b", 'l', b},
             {"", "l shl 3", 'l', l << 3},
             {"", "m shr 4", 'l', I32(static_cast<uint32_t>(m) >> 4)},
             {"", "(l+m)*2", 'l', I32((int64_t{l} + m) * 2)},
             {"", "l - m*2 + n", 'l', I32(l - int64_t{m} * 2 + n)},
             {"", "100000", 'l', 100000},
             {"", "$12345", 'l', 0x12345},
             // An integer destination takes the longint's low word.
             {"", "l div 256", 'i', I16(l / 256)},
             {"", "l", 'i', I16(l)},
         }});
}

// The operator decides how integers divide here: a/2 into a real is 3.5, while a div 2 + x is 3 +
// 2.5 = 5.5. Relations between reals still give an integer 1 or 0.
TEST(ExpressionRun, Reals) {
  Check({"reals",
         {
             {"", "x*2.0 + y*4.0", 'r', x * 2.0 + y * 4.0},
             {"", "a", 'r', a},
             {"", "b", 'r', b},
             {"", "l", 'r', l},
             {"", "a*x", 'r', a * x},
             {"", "x/2", 'r', x / 2},
             {"", "(x+1.5)*(y-0.25)", 'r', (x + 1.5) * (y - 0.25)},
             {"", "2.0*3.0", 'r', 6.0},
             {"", "(2.0*3.0)+x", 'r', 6.0 + x},
             {"", "7/2", 'r', 3.5},
             {"", "a/2", 'r', a / 2.0},
             {"", "a div 2 + x", 'r', a / 2 + x},
             {"", "x - y - 1.0", 'r', (x - y) - 1.0},
             {"", "x / y * 2.0", 'r', (x / y) * 2.0},
             {"", "0.1", 'r', 0.1},
             {"", "2.0e3", 'r', 2000.0},
             {"", "-x", 'r', -x},
             {"", "5", 'r', 5.0},
             {"", "x > y", 'i', 1},
             {"", "x < 1.5", 'i', 0},
             {"", "x*2.0 = 5.0", 'i', 1},
             {"", "a < x", 'i', 0},
         }});
}

// These relations steer an if or a while instead of being stored. t is set to 0 first because the
// cases share it, so a 1 left by an earlier case cannot pass for a taken branch. The loop stops at
// 32, the first t whose square reaches 1000 (31*31 is 961).
TEST(ExpressionRun, Conditions) {
  Check({"conditions",
         {
             {"t := 0;\nif l > p5 then t := 1;\n", "t", 'i', (l > p5) ? 1 : 0},
             {"t := 0;\nif m > p5 then t := 1;\n", "t", 'i', (m > p5) ? 1 : 0},
             {"t := 0;\nif x > y then t := 1;\n", "t", 'i', (x > y) ? 1 : 0},
             {"t := 0;\nif x*2.0 < 5.0 then t := 1;\n", "t", 'i', (x * 2.0 < 5.0) ? 1 : 0},
             {"t := 0;\nif a+1 > b*2 then t := 1;\n", "t", 'i', (a + 1 > b * 2) ? 1 : 0},
             {"t := 0;\nwhile t*t < d do t := t + 1;\n", "t", 'i', 32},
             {"t := 0;\nif (a > b) and (c > d) then t := 1;\n", "t", 'i', ((a > b) && (c > d)) ? 1 : 0},
             {"t := 0;\nif a mod 2 = 1 then t := 1;\n", "t", 'i', (a % 2 == 1) ? 1 : 0},
             // A library variable: the word that the run-time library keeps.
             {"", "paslib::exception_code + 1", 'i', 1},
         }});
}

// Arguments of the program's own procedures are computed on the
// procedure stack and read back as parameters.
TEST(ExpressionRun, ProcedureArguments) {
  // The order of the cases matters: keep leaves its three arguments in t, ra[1] and la[0], and the
  // cases without statements read what the latest call stored. The middle call passes 3, -2.5 and
  // -70000, and the last one 36, 4.25 and 70007, so stale values show up. Inside keep, w is the
  // real parameter and not the global word.
  Check({"arguments",
         {
             {"keep(a*c+1, x*2.0+y, l+a);\n", "t", 'i', a * c + 1},
             {"keep(-b, -x, -l);\n", "t", 'i', -b},
             {"", "ra[1]", 'r', -x},
             {"", "la[0]", 'l', -l},
             {"keep(a*c+1, x*2.0+y, l+a);\n", "t", 'i', a * c + 1},
             {"", "ra[1]", 'r', x * 2.0 + y},
             {"", "la[0]", 'l', l + a},
         },
         "procedure keep(v: integer; w: real; q: longint);\nbegin\n  t := v;\n  ra[1] := w * 1.0;\n"
         "  la[0] := q + 0;\nend;\n"});
}

// Later cases build on earlier ones: arr[1] = 4 and arr[a-5], which is arr[2], = 15 serve the sums
// that follow. Elements that are not assigned, such as mat[1,1] and arr[5], are expected to read
// as 0. The write through ptr changes e to 9, so a case added after it could no longer use the
// host's e, which stays 12.
TEST(ExpressionRun, ArraysRecordsAndPointers) {
  Check({"operands",
         {
             {"arr[1] := 4;\narr[a-5] := c*3;\n", "arr[2]", 'i', c * 3},
             {"", "arr[2] + arr[c-4]", 'i', c * 3 + 4},
             {"mat[2,a-4] := 9;\n", "mat[2,3]*2", 'i', 18},
             {"neg[~1] := 5;\nneg[b+1] := 6;\n", "neg[-1]*10 + neg[-2]", 'i', 56},
             {"", "mat[a-5,3] + mat[1,1]", 'i', 9},
             // The registers of each index are free again after it.
             {"t := 2;\n", "arr[t]+arr[c]+arr[t]+arr[1]+arr[t]+arr[c]+arr[t]", 'i', 15 + 0 + 15 + 4 + 15 + 0 + 15},
             {"la[a-4] := l*2;\n", "la[3] + 1", 'l', int64_t{l} * 2 + 1},
             {"ra[a-5] := x*2.0;\n", "ra[2] + 1.0", 'r', x * 2.0 + 1.0},
             {"ra[3] := a;\n", "ra[3]", 'r', a},
             // The index of a char array is computed in words.
             {"ca[a*20-138] := 66;\n", "ca[2] + 1", 'i', 67},
             {"rec.f := a*2;\n", "rec.f + 1", 'i', a * 2 + 1},
             {"rec.g := l + 1;\n", "rec.g - l", 'l', 1},
             {"", "rec.g > p5", 'i', 1},
             {"ptr := @e;\n", "ptr^ + 1", 'i', e + 1},
             {"ptr^ := 9;\n", "e", 'i', 9},
         }});
}

// Expressions that need more registers than the 68000 has: the values of
// their unfinished parts wait on the system stack meanwhile.
TEST(ExpressionRun, DeeperThanTheRegisters) {
  // arr = (4, -1, 6, 2, 9), ra = (x, y, 1.25), la = (l, m, n, p5).
  const int16_t v[6] = {0, 4, -1, 6, 2, 9};
  // Slot 0 is a filler so that the indexes match ra[1..3]. The array v above does the same for
  // arr[1..5].
  const double r[4] = {0, x, y, 1.25};
  // Indexed from 0 like la, so no filler is needed.
  const int32_t q[4] = {l, m, n, p5};
  // The n fields of rs[0..3]. Some serve as indexes: rs[t+1].n - 2 is 5 - 2 = 3 and selects la[3].
  const int16_t rn[4] = {3, -8, 5, 11};
  // The first case fills the arrays and sets t to 1, and the others rely on that. The if case
  // leaves t at 0, since 15 > 32 is false, so the last case sets it to 1 again. That case also
  // overwrites arr[1] with 32, after which v[1] no longer matches, so new cases belong before it.
  // The nested calls of keep come while outer products are unfinished: 12 * (9 - 6*6) is -324.
  Check(
      {"deep",
       {
           {"arr[1] := 4;\narr[2] := -1;\narr[3] := 6;\narr[4] := 2;\narr[5] := 9;\n"
            "ra[1] := x;\nra[2] := y;\nra[3] := 1.25;\nla[0] := l;\nla[1] := m;\nla[2] := n;\nla[3] := p5;\n"
            "rs[0].n := 3;\nrs[1].n := -8;\nrs[2].n := 5;\nrs[3].n := 11;\nt := 1;\n",
            "(ra[t] + ra[t+1]) * (ra[t] - ra[t+1])", 'r', (r[1] + r[2]) * (r[1] - r[2])},
           {"", "((ra[t] + ra[t+1]) * (ra[t] - ra[t+1])) / ((ra[t+2] + ra[t+1]) * (ra[t+2] - ra[t]))", 'r',
            ((r[1] + r[2]) * (r[1] - r[2])) / ((r[3] + r[2]) * (r[3] - r[1]))},
           {"", "-arr[2] + rs[-t+3].n", 'i', I16(-v[2] + rn[2])},
           {"", "(arr[t] + arr[t+1]) * (arr[t] - arr[t+1]) + (arr[t+2] * arr[t+3] - arr[t+1]) * (arr[t+4] + arr[t])",
            'i', I16((v[1] + v[2]) * (v[1] - v[2]) + (v[3] * v[4] - v[2]) * (v[5] + v[1]))},
           {"",
            "((((arr[1] + arr[2]) * (arr[3] + arr[4])) + ((arr[5] + arr[1]) * (arr[1] - arr[2]))) * "
            "(((arr[3] - arr[4]) + (arr[5] * arr[t])) - ((arr[t] + arr[t+2]) * (arr[t+1] - arr[t+3])))) mod 1000",
            'i',
            I16((((v[1] + v[2]) * (v[3] + v[4]) + (v[5] + v[1]) * (v[1] - v[2])) *
                 ((v[3] - v[4] + v[5] * v[1]) - (v[1] + v[3]) * (v[2] - v[4]))) %
                1000)},
           {"",
            "(la[t] + la[t+1]) * (arr[t] - arr[t+1]) + (la[t+2] - la[t+1] - la[t-1]) * (arr[t+2] + arr[t+3]) + "
            "la[rs[t+1].n - 2] * (rs[t+1].n + rs[t-1].n)",
            'l',
            I32((int64_t{q[1]} + q[2]) * (v[1] - v[2]) + (int64_t{q[3]} - q[2] - q[0]) * (v[3] + v[4]) +
                int64_t{q[rn[2] - 2]} * (rn[2] + rn[0]))},
           {"", "keep((arr[t] + arr[t+1]) * (arr[t+2] - arr[t+3])) * (arr[t+4] - keep(arr[t+3] + arr[t]) * arr[t+2])",
            'i', I16((v[1] + v[2]) * (v[3] - v[4]) * (v[5] - (v[4] + v[1]) * v[3]))},
           {"t := 0;\nif (arr[1] + arr[2]) * (arr[1] - arr[2]) > (arr[3] + arr[4]) * (arr[3] - arr[4]) then t := 1;\n",
            "t", 'i', I16((v[1] + v[2]) * (v[1] - v[2]) > (v[3] + v[4]) * (v[3] - v[4]))},
           {"t := 1;\narr[(arr[t] + arr[t+1]) * (arr[t] - arr[t+1]) mod 3 + 1] := (arr[t+2] + arr[t+3]) * (arr[t+2] - arr[t+3]);\n",
            // (4 + -1) * (4 - -1) mod 3 + 1 is 1.
            "arr[1]", 'i', I16((v[3] + v[4]) * (v[3] - v[4]))},
       },
       "type cell = record n: integer; end;\nvar rs: array[0..3] of cell;\n"
       "function keep(k: integer): integer;\nbegin\n  keep := k;\nend;\n"});
}

// Bad input ends the compiler with the error's number as exit code and its
// message on the console.
TEST(ExpressionRun, BadExpressionsStopWithTheirError) {
  // The messages are compared letter for letter with what the compiler prints, so their spelling
  // here may change only together with the compiler's. The constant 2-2 has to be folded to 0
  // before the division can be refused at compile time.
  const struct {
    const char* statement;
    int code;
    const char* message;
  } kCases[] = {
      {"a := arr[b;", 30, "Wrong racket"},
      {"a := b+c]*2;", 30, "Wrong racket"},
      {"a := zz+1;", 16, "Unknown variable"},
      {"a := (b+1)+(b+2)+(b+3)+(b+4)+(b+5)+(b+6)+(b+7)+(b+8)+(b+9);", 40, "No registers availabel"},
      {"a := 5 div (2-2);", 64, "Division by zero in a constant expression"},
      {"x := 1.0e40;", 46, "Illegal definition of a real number"},
  };
  // Each statement gets a program of its own, because the exit code can carry only one error
  // number.
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    const vexel_test::ScratchFolder folder;
    // Compiling is enough here. When the compiler reports an error, CompilePascal skips the
    // assembly check as well, so only the exit code and the console text count.
    const vexel_test::PascalRun run = vexel_test::CompilePascal(
        folder.path(), "bad",
        "program 'bad';\nuses vexcon;\n" + std::string(kDeclarations) + "begin\n" + k.statement + "\nend.\n",
        {.root = KitDir() + "/", .arguments = ""});
    const std::string& console = run.compile_output;
    // -1 means that the compiler did not end by itself, a crash for example. No error number can
    // be judged then, so the test stops here.
    ASSERT_NE(-1, run.compile_code);
    EXPECT_EQ(k.code, run.compile_code) << console;
    // The number must stand directly before its message, as in "16: Unknown variable", but the
    // pair may appear anywhere in the output.
    EXPECT_NE(std::string::npos, console.find(std::to_string(k.code) + ": " + k.message)) << console;
  }
}

}  // namespace
