// Pascal as people write it, proven by running: each program is compiled
// with vexelpas and run with vexelrun, and must print what the same program
// prints compiled with Free Pascal (`fpc -Mtp`, the uses line left out),
// whose output the cases hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/compile_and_run.h"
#include "tests/test_support.h"

namespace {

// Feeds tables of small Pascal programs to a single parameterised test, which compiles and runs
// each one and compares its text with the expected output in the same row. The tables are constant
// arrays, grouped by language area, and each is bound to the test body by its own instantiation,
// with the row's name becoming the last part of the test's name. A row passes through in a fixed
// order: compilation must succeed, then the run, then the printed text is compared, and last the
// compiler's messages are searched if the row asks for a warning. Cases share nothing but these
// read-only tables, so a new feature usually needs only a new row.
struct FeatureCase {
  // Becomes part of the googletest name, so it may hold only letters, digits and underscores and
  // must be unique within its table.
  const char* name;
  const char* source;
  // Free Pascal's output, whole.
  const char* printed;
  // A warning the compilation must show (empty: none looked for).
  const char* warning;
};

// Found by googletest through argument-dependent lookup, so it must stay in the namespace of
// FeatureCase. Without it, a failure would describe the parameter by its raw bytes instead of the
// case's name.
void PrintTo(const FeatureCase& k, std::ostream* out) { *out << k.name; }

// Holds no state of its own. It exists to give the test body and the instantiations below a common
// suite name and to carry the row as the parameter.
class FeatureRun : public ::testing::TestWithParam<FeatureCase> {};

// The order of the checks matters: the two ASSERT lines end the test early, because the output of
// a program that did not compile or did not finish says nothing about the feature. The later
// checks use EXPECT, so one run can report both a wrong text and a wrong warning.
TEST_P(FeatureRun, PrintsWhatFreePascalPrints) {
  const FeatureCase& k = GetParam();
  // A named local rather than a temporary, so that it lives until the test ends, past the run that
  // works in its path. Every case compiles under the same base name, prog, so only the folder
  // keeps the files of different cases apart.
  const vexel_test::ScratchFolder folder;
  const vexel_test::PascalRun o = vexel_test::CompileAndRunPascal(folder.path(), "prog", k.source);
  // On failure the compiler's own messages are shown, which name the error and the source line.
  ASSERT_EQ(0, o.compile_code) << o.compile_output;
  // A program that stops with a nonzero code fails here, even if it had already printed the right
  // text. Both output streams are shown, as either may hold the reason.
  ASSERT_EQ(0, o.run_code) << o.out << o.err;
  // The whole text must match, blanks and the final line break included: "hello" without its line
  // break would fail PlainProgramName. The statement tests only look for their expected text
  // somewhere within the output.
  EXPECT_EQ(k.printed, o.Printed());
  // Reads the first character, so a row without a warning must give an empty string and not a null
  // pointer. PlainProgramName gives "" and skips this block.
  if (k.warning[0] != 0) {
    // The position is kept because the search for a second occurrence starts from it.
    const std::size_t at = o.compile_output.find(k.warning);
    // Does not end the test when the warning is missing, which is why the position is tested again
    // below: npos + 1 wraps round to 0, and the second search would then scan the whole text and
    // pass without meaning anything.
    EXPECT_NE(std::string::npos, at) << o.compile_output;
    // Said once, however often the program meets it.
    if (at != std::string::npos) {
      // Starts one character past the first match; starting at the match itself would find it
      // again and fail every time.
      EXPECT_EQ(std::string::npos, o.compile_output.find(k.warning, at + 1));
    }
  }
}

// Replaces googletest's default suffix, the row's index, so a test reads
// Headings/FeatureRun.PrintsWhatFreePascalPrints/PlainProgramName and keeps its name when rows are
// added or moved.
std::string CaseName(const ::testing::TestParamInfo<FeatureCase>& info) { return info.param.name; }

// Worked values of the first row: v[3] is 3 * 1.5 = 4.5 and its half 2.25; clamp leaves through
// exit with 10 for 42 and 7 for -7, and reaches its last assignment only for 5. show adds 0.25 to
// v[2] = 3.0 through a var parameter, so the caller's element prints as 3.25 afterwards.
const FeatureCase kHeadings[] = {
    // Pascal's own heading, packed types, directives of other compilers,
    // inline, exit with a value, and the real types of other names.
    {"PlainHeadingAndSmallForms",
     "{$mode fpc}{$R-}\nprogram Headings(input, output);\nuses vexcon;\n{$H-}\n"
     "type\n  float = double;\n  pt = packed record x: single; n: integer; end;\n"
     "  vec = packed array[1..4] of extended;\n"
     "var\n  v: vec;\n  p: pt;\n  c: comp;\n  i: integer;\n  w: packed array[1..3] of char;\n"
     "function half(x: float): double;\nbegin\n  half := x / 2;\nend;\n"
     "function clamp(n: integer): integer; inline;\nbegin\n  if n > 10 then exit(10);\n"
     "  if n < 0 then exit(-n);\n  clamp := n;\nend;\n"
     "procedure show(var d: extended; e: double);\nbegin\n  d := d + e;\n  writeln(d:0:3);\nend;\n"
     "begin\n  for i := 1 to 4 do v[i] := i * 1.5;\n  p.n := 3;\n  c := 1000;\n"
     "  writeln(half(v[3]):0:2, ' ', c:0:0);\n  writeln(clamp(42), ' ', clamp(-7), ' ', clamp(5));\n"
     "  show(v[2], 0.25);\n  writeln(v[2]:0:2);\n  w[1] := 'o'; w[2] := 'k';\n  writeln(w[1], w[2], p.n);\nend.\n",
     "2.25 1000\n10 7 5\n3.250\n3.25\nok3\n",
     "5: [Line 6 ]: single, double, extended and comp are the calculator's real"},
    {"PlainProgramName", "program hello;\nuses vexcon;\nbegin\n  writeln('hello');\nend.\n", "hello\n", ""},
};

// A table runs only if a line like this binds it to the suite. The prefix must differ from those
// of the suite's other instantiations; the row count comes from the array itself.
INSTANTIATE_TEST_SUITE_P(Headings, FeatureRun, ::testing::ValuesIn(kHeadings), CaseName);

// Functions returning strings, joins written, var and const string
// parameters, chars by their codes, a text into a char array.
const FeatureCase kStrings[] = {
    {"StringFunctionsAndJoins",
     "program p;\n"
     "uses vexcon;\n"
     "var t, u: string;\n"
     "    n: integer;\n"
     "function rot13(s: string): string;\n"
     "var i: integer;\n"
     "    r: string;\n"
     "    ch: char;\n"
     "begin\n"
     "  r := '';\n"
     "  for i := 1 to length(s) do\n"
     "  begin\n"
     "    ch := s[i];\n"
     "    if (ch >= 'a') and (ch <= 'z') then ch := chr((ord(ch) - 97 + 13) mod 26 + 97);\n"
     "    r := r + ch;\n"
     "  end;\n"
     "  rot13 := r;\n"
     "end;\n"
     "function stars(n: integer): string;\n"
     "begin\n"
     "  if n <= 0 then stars := ''\n"
     "  else stars := '*' + stars(n - 1);\n"
     "end;\n"
     "type str20 = string[20];\n"
     "function greet(name: string): str20;\n"
     "begin\n"
     "  greet := 'hi ' + name;\n"
     "  if name = 'bob' then exit('go away');\n"
     "end;\n"
     "begin\n"
     "  t := 'hello';\n"
     "  u := 'x: ' + t;\n"
     "  writeln(u);\n"
     "  writeln('x: ' + t, '|', t + t:12, '|');\n"
     "  u := rot13(t);\n"
     "  writeln(u, ' ', rot13(u));\n"
     "  writeln(stars(5), '.', stars(0), '.');\n"
     "  u := '<' + stars(3) + rot13('abc') + '>';\n"
     "  writeln(u);\n"
     "  writeln(greet('ann'), greet('bob'), greet('averyveryverylongname'));\n"
     "end.\n",
     "x: hello\n"
     "x: hello|  hellohello|\n"
     "uryyb hello\n"
     "*****..\n"
     "<***nop>\n"
     "hi anngo awayhi averyveryverylong\n",
     ""},
    {"StringParametersOfAnyCapacity",
     "program p;\n"
     "uses vexcon;\n"
     "type string10 = string[10];\n"
     "var t: string; u: string10;\n"
     "procedure fill(var s: string; n: integer);\n"
     "var i: integer;\n"
     "begin\n"
     "  s := '';\n"
     "  for i := 1 to n do s := s + chr(64 + i);\n"
     "end;\n"
     "procedure swapcase(var s: string10);\n"
     "var i: integer;\n"
     "begin\n"
     "  for i := 1 to length(s) do\n"
     "    if s[i] = 'a' then s[i] := 'A' else if s[i] = 'B' then s[i] := 'b';\n"
     "end;\n"
     "function shout(s: string): string;\n"
     "begin\n"
     "  shout := s + '!';\n"
     "end;\n"
     "procedure show(const s: string; k: integer);\n"
     "begin\n"
     "  writeln(k, ': ', s, ' (', length(s), ')');\n"
     "end;\n"
     "begin\n"
     "  fill(t, 5);\n"
     "  show(t, 1);\n"
     "  u := 'aBcaB';\n"
     "  swapcase(u);\n"
     "  show(u, 2);\n"
     "  show(shout(t), 3);\n"
     "  t := shout('x');\n"
     "  show(shout(t), 4);\n"
     "end.\n",
     "1: ABCDE (5)\n"
     "2: AbcAb (5)\n"
     "3: ABCDE! (6)\n"
     "4: x!! (3)\n",
     ""},
    {"CharCodesAndCharArrays",
     "program p;\n"
     "uses vexcon;\n"
     "var s: string; c: char;\n"
     "    a: packed array[1..5] of char;\n"
     "    i: integer;\n"
     "begin\n"
     "  s := 'A'#66'C';\n"
     "  c := #68;\n"
     "  writeln(s, c, #69);\n"
     "  s := #72#105;\n"
     "  writeln(s, ord(^M));\n"
     "  a := 'abcde';\n"
     "  for i := 1 to 5 do write(a[i]);\n"
     "  writeln;\n"
     "end.\n",
     "ABCDE\n"
     "Hi13\n"
     "abcde\n",
     ""},
    {"StringProcessingWithValueParameters",
     "program p;\n"
     "uses vexcon;\n"
     "var t, u: string;\n"
     "    n: integer;\n"
     "function rot13(s: string): string;\n"
     "var i: integer;\n"
     "begin\n"
     "  for i := 1 to length(s) do\n"
     "    if (s[i] >= 'a') and (s[i] <= 'z') then\n"
     "      s[i] := chr((ord(s[i]) - 97 + 13) mod 26 + 97)\n"
     "    else if (s[i] >= 'A') and (s[i] <= 'Z') then\n"
     "      s[i] := chr((ord(s[i]) - 65 + 13) mod 26 + 65);\n"
     "  rot13 := s;\n"
     "end;\n"
     "function trim(s: string): string;\n"
     "begin\n"
     "  while (length(s) > 0) and (s[1] = ' ') do s := copy(s, 2, 255);\n"
     "  while (length(s) > 0) and (s[length(s)] = ' ') do s := copy(s, 1, length(s) - 1);\n"
     "  trim := s;\n"
     "end;\n"
     "procedure count(s: string; c: char);\n"
     "var i, k: integer;\n"
     "begin\n"
     "  k := 0;\n"
     "  s := s + c;\n"
     "  for i := 1 to length(s) do if s[i] = c then k := k + 1;\n"
     "  writeln(s, ' ', k);\n"
     "end;\n"
     "function reverse(s: string): string;\n"
     "var i: integer; r: string;\n"
     "begin\n"
     "  r := '';\n"
     "  for i := length(s) downto 1 do r := r + s[i];\n"
     "  reverse := r;\n"
     "end;\n"
     "begin\n"
     "  t := 'Hello, World';\n"
     "  u := rot13(t);\n"
     "  writeln(t, ' -> ', u, ' -> ', rot13(u));\n"
     "  writeln('[', trim('   padded  '), ']');\n"
     "  count(t, 'l');\n"
     "  writeln(t);\n"
     "  writeln(reverse(rot13('abc')), ' ', rot13(reverse('nop')));\n"
     "  u := trim(reverse('  xy '));\n"
     "  writeln('[' + u + ']', length(u));\n"
     "end.\n",
     "Hello, World -> Uryyb, Jbeyq -> Hello, World\n"
     "[padded]\n"
     "Hello, Worldl 4\n"
     "Hello, World\n"
     "pon cba\n"
     "[yx]2\n",
     ""},
    // An empty literal shared the storage of the text a write had joined.
    {"EmptyTextsAndJoinsAsArguments",
     "program p;\n"
     "uses vexcon;\n"
     "var s, t: string;\n"
     "function dot(s: string): string;\n"
     "begin\n"
     "  if length(s) > 0 then s[1] := '*';\n"
     "  dot := s + '.';\n"
     "end;\n"
     "begin\n"
     "  s := 'abc';\n"
     "  writeln('s: ' + s + '|');\n"
     "  t := '';\n"
     "  writeln('[', t, '][', dot(''), '][', dot(s + s):8, '][', dot(t + 'x' + s), ']');\n"
     "end.\n",
     "s: abc|\n"
     "[][.][ *bcabc.][*abc.]\n",
     ""},
    {"RecursiveStringFunctions",
     "program p;\n"
     "uses vexcon;\n"
     "type s5 = string[5];\n"
     "var s: string; t: s5; n: integer;\n"
     "function getname: string;\n"
     "begin\n"
     "  getname := 'vexel';\n"
     "end;\n"
     "function short(k: integer): s5;\n"
     "begin\n"
     "  short := 'abcdefghij';\n"
     "  if k > 2 then exit('zz');\n"
     "end;\n"
     "function rev(s: string): string;\n"
     "begin\n"
     "  if length(s) <= 1 then rev := s\n"
     "  else rev := rev(copy(s, 2, 255)) + s[1];\n"
     "end;\n"
     "function pad(s: string; n: integer): string;\n"
     "begin\n"
     "  while length(s) < n do s := s + '-';\n"
     "  pad := s;\n"
     "end;\n"
     "begin\n"
     "  s := getname;\n"
     "  writeln(s, ' ', getname, ' ', length(getname));\n"
     "  t := short(1);\n"
     "  writeln(t, ' ', short(1), ' ', short(5));\n"
     "  writeln(rev('abcdef'), ' ', rev(getname));\n"
     "  writeln(pad('ab', 5), pad(getname, 3), '|', pad('', 2));\n"
     "  s := pad(s, 8) + rev(s);\n"
     "  writeln(s);\n"
     "  n := pos('x', rev(getname));\n"
     "  writeln(n);\n"
     "end.\n",
     "vexel vexel 5\n"
     "abcde abcde zz\n"
     "fedcba lexev\n"
     "ab---vexel|--\n"
     "vexel---lexev\n"
     "3\n",
     ""},
    {"TextsPassedToRoutinesThatCallThemselves",
     "program p;\n"
     "uses vexcon;\n"
     "var s: string;\n"
     "function f(t: string): string;\n"
     "begin\n"
     "  f := '<';\n"
     "  f := '<' + t + '>';\n"
     "end;\n"
     "procedure tree(prefix: string; n: integer);\n"
     "begin\n"
     "  writeln(prefix, n);\n"
     "  if n > 0 then\n"
     "  begin\n"
     "    tree(prefix + '  ', n - 1);\n"
     "    tree(prefix + '| ', n - 2);\n"
     "  end;\n"
     "end;\n"
     "function count(s: string): integer;\n"
     "begin\n"
     "  if s = '' then count := 0\n"
     "  else count := 1 + count(copy(s, 2, 255));\n"
     "end;\n"
     "begin\n"
     "  s := f(f('a'));\n"
     "  writeln(s, f(f(f(''))));\n"
     "  tree('', 2);\n"
     "  writeln(count('hello'), count(f(s)));\n"
     "end.\n",
     "<<a>><<<>>>\n"
     "2\n"
     "  1\n"
     "    0\n"
     "  | -1\n"
     "| 0\n"
     "57\n",
     ""},
};

// Some results in these rows come from capacities and widths: 'hi averyveryverylongname' has 24
// characters and is cut to the 20 of str20, while dot(s + s):8 pads the 7 characters of '*bcabc.'
// with one blank. In the last row s is '<<a>>', so count(f(s)) is 5 + 2 = 7, printed straight
// after the 5 of 'hello' as 57.
INSTANTIATE_TEST_SUITE_P(Strings, FeatureRun, ::testing::ValuesIn(kStrings), CaseName);

// Constant expressions in constants, bounds and case labels: the standard
// functions of constants, high, low and sizeof.
const FeatureCase kConstantExpressions[] = {
    {"ConstantFunctionsAndBounds",
     "program p;\n"
     "uses vexcon;\n"
     "const n = 5;\n"
     "  m = n * 2 + 1;\n"
     "  first = chr(65);\n"
     "  code = ord('a');\n"
     "  top = high(integer);\n"
     "  bot = low(byte);\n"
     "  sz = sizeof(longint);\n"
     "type idx = 1..n;\n"
     "var a: array[0..n-1] of integer;\n"
     "    b: array[1..m] of char;\n"
     "    i: integer;\n"
     "begin\n"
     "  for i := 0 to n - 1 do a[i] := i * m;\n"
     "  writeln(a[n-1], ' ', m, ' ', first, ' ', code, ' ', top, ' ', bot, ' ', sz);\n"
     "  writeln(high(idx), ' ', low(idx), ' ', sizeof(a), ' ', high(a));\n"
     "end.\n",
     "44 11 A 97 32767 0 4\n"
     "5 1 10 4\n",
     ""},
    {"ConstantsOfEveryKind",
     "program p;\n"
     "uses vexcon;\n"
     "type color = (red, green, blue);\n"
     "const n = 4;\n"
     "  last = pred(n * 3);\n"
     "  big = sqr(n) * 1000 + abs(-7);\n"
     "  letter = succ('a');\n"
     "  lastc = chr(ord('a') + n);\n"
     "  msg = 'ab' + 'c';\n"
     "  half = n div 2;\n"
     "  ncol = ord(high(color)) + 1;\n"
     "  isodd = odd(n + 1);\n"
     "var a: array[1..n * 2] of integer;\n"
     "    h: array['a'..lastc] of integer;\n"
     "    cnt: array[red..blue] of integer;\n"
     "    i: integer;\n"
     "    c: char;\n"
     "begin\n"
     "  for i := 1 to n * 2 do a[i] := i;\n"
     "  for c := 'a' to lastc do h[c] := ord(c) - ord('a');\n"
     "  writeln(last, ' ', big, ' ', letter, ' ', lastc, ' ', msg, ' ', half, ' ', ncol, ' ', ord(isodd));\n"
     "  writeln(a[high(a)], ' ', h[lastc], ' ', ord(low(h)), ' ', ord(high(cnt)), ' ', length(msg), ' ', sizeof(a));\n"
     "  i := 8;\n"
     "  case i of\n"
     "    n * 2: writeln('eight');\n"
     "    half: writeln('two');\n"
     "  end;\n"
     "end.\n",
     "11 16007 b e abc 2 3 1\n"
     "8 4 97 2 3 16\n"
     "eight\n",
     ""},
};

// The expected numbers rest on integers of 2 bytes: high(integer) is 32767, and sizeof(a) is 10
// for five elements and 16 for eight. With n = 5, m is 11 and a[4] is 4 * 11 = 44; with n = 4, the
// case label n * 2 is 8 and meets i.
INSTANTIATE_TEST_SUITE_P(ConstantExpressions, FeatureRun, ::testing::ValuesIn(kConstantExpressions), CaseName);

// In the mixed line, 7 / 2 is a real division, so y is int(3.5) * 2 + 0.25 * 4 = 6 + 1 = 7. The
// square root is taken of 0.25 + 1 = 1.25, giving 1.1180, and the sine of 3 - 3 = 0.
const FeatureCase kMaths[] = {
    // int and frac toward zero, of either sign, beyond 32 bits, and mixed
    // with the other functions of reals.
    {"WholeAndFractionalParts",
     "program p;\n"
     "uses vexcon;\n"
     "var y, big: real;\n"
     "procedure show(x: real);\n"
     "begin\n"
     "  writeln(int(x):0:2, ' ', frac(x):0:2, ' ', int(x) + frac(x):0:2);\n"
     "end;\n"
     "begin\n"
     "  show(2.75); show(-2.75); show(0.5); show(123456.5); show(7);\n"
     "  big := 3e12;\n"
     "  writeln(int(big) / 1e12:0:3, ' ', frac(big):0:1, ' ', frac(-0.25):0:2);\n"
     "  y := int(7 / 2) * 2 + frac(1.25) * 4;\n"
     "  writeln(y:0:3, ' ', trunc(int(-9.5)), ' ', round(frac(0.75) * 4), ' ', int(5):0:1);\n"
     "  writeln(sqrt(frac(2.25) + int(1.75)):0:4, ' ', sin(int(3.5) - 3):0:4);\n"
     "end.\n",
     "2.00 0.75 2.75\n"
     "-2.00 -0.75 -2.75\n"
     "0.00 0.50 0.50\n"
     "123456.00 0.50 123456.50\n"
     "7.00 0.00 7.00\n"
     "3.000 0.0 -0.25\n"
     "7.000 -9 3 5.0\n"
     "1.1180 0.0000\n",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Maths, FeatureRun, ::testing::ValuesIn(kMaths), CaseName);

}  // namespace
