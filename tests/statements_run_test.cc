// Statements proven by running: each program is compiled with vexelpas, run
// with vexelrun, and its variables must end with the values worked out by
// hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/compile_and_run.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using vexel_test::KitDir;
using vexel_test::ReadText;
using vexel_test::SourceDir;

// Where a program runs from: the kit itself, or a root of its own whose
// include folder describes the console's routines as taking variable
// argument lists.
enum class Root { kKit, kVariableLists };

const char kVariableListConsole[] =
    "vexcon with variable argument lists, for the tests.\n"
    "WriteInt\nitems: stack, whitespaces\n_END\n"
    "WriteLong\nfirst: stack, longint\nmore: stack, whitespaces\n_END\n"
    "WriteLn\n_END\n"
    "WriteHex\nitems: stack, whitespaces\n_END\n"
    // Writes its first argument and gives back its second, which it finds
    // in d0 and keeps there.
    "WriteWord\nvalue: stack, word\npassed: d0, word\nresult: d0, word\n_END\n";

struct RunCase {
  const char* name;
  Root root;
  const char* source;
  // Variables and the values they must end with, as vexelrun shows them.
  std::vector<std::pair<std::string, std::string>> values;
  // Text that the program must print (empty: not checked).
  const char* printed;
};

// Test names say enough; the default would dump the case's bytes.
void PrintTo(const RunCase& k, std::ostream* out) { *out << k.name; }

struct Outcome {
  int compile_status = -1;
  int run_status = -1;
  std::string compile_output;
  std::string run_output;
  std::map<std::string, std::string> values;
};

Outcome CompileAndRun(const RunCase& k) {
  const vexel_test::ScratchFolder folder;
  vexel_test::PascalOptions options;
  if (k.root == Root::kVariableLists) {
    options.root = folder / "root";
    fs::create_directories(folder.path() / "root" / "include");
    vexel_test::WriteText(folder.path() / "root" / "include" / "vexcon.FPS", kVariableListConsole);
  }
  const vexel_test::PascalRun run = vexel_test::CompileAndRunPascal(folder.path(), "prog", k.source, options);
  // Only the report: no line the program printed is taken for a value.
  return Outcome{run.compile_code, run.run_code, run.compile_output, run.out + run.err,
                 vexel_test::ReportValues(run.Report())};
}

// What vexelpas says of `source`, compiled as prog.pas; its exit code in
// `status`.
std::string CompileOnly(const std::string& source, int* status) {
  const vexel_test::ScratchFolder folder;
  const vexel_test::PascalRun run = vexel_test::CompilePascal(folder.path(), "prog", source);
  *status = run.compile_code;
  return run.compile_output;
}

class StatementRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(StatementRun, VariablesEndWithTheirValues) {
  const RunCase& k = GetParam();
  const Outcome o = CompileAndRun(k);
  ASSERT_EQ(0, o.compile_status) << o.compile_output;
  ASSERT_EQ(0, o.run_status) << o.run_output;
  for (const auto& [name, value] : k.values) {
    const auto found = o.values.find(name);
    ASSERT_NE(found, o.values.end()) << name << " not shown:\n" << o.run_output;
    EXPECT_EQ(value, found->second) << name << "\n" << o.run_output;
  }
  if (k.printed[0] != 0) {
    EXPECT_NE(std::string::npos, o.run_output.find(k.printed)) << o.run_output;
  }
}

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; }

// More block-bodied constructs, one after another, than the action stack
// holds at once.
std::string ManyConstructs() {
  std::string body;
  for (int k = 0; k < 30; ++k) body += "  if i >= 0 then begin inc(n); end;\n  while i < 0 do begin inc(i); end;\n";
  return "program 'p';\nuses vexcon;\nvar i, n: integer;\nbegin\n  i := 0;\n  n := 0;\n" + body + "end.\n";
}
const std::string kManyConstructs = ManyConstructs();

const RunCase kLoops[] = {
    // An else chain inside two loops inside an if held more than ten jump
    // targets open at once, which stopped the compilation with error 19.
    {"ElseChainInsideTwoLoops",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j, n: integer; big: longint;\nbegin\n  if n = 0 then begin\n"
     "    while i < 3 do begin\n      i := i + 1;\n      j := 0;\n      while j < 4 do begin\n        j := j + 1;\n"
     "        if j = 1 then n := n + 1\n        else if j = 2 then n := n + 10\n"
     "        else if i = 2 then begin\n          if big > 100 then begin\n            n := n + 1000\n"
     "          end\n          else begin\n            if big < 10 then break;\n          end\n        end\n"
     "        else n := n + 100;\n      end;\n    end\n  end;\nend.\n",
     {{"i", "3"}, {"j", "4"}, {"n", "433"}},
     ""},
    {"WhileZeroOnceMany",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, zero, once, many: integer;\nbegin\n"
     "  i := 5; zero := 0; once := 0; many := 0;\n"
     "  while i < 5 do begin inc(i); inc(zero); end;\n"
     "  while i < 6 do begin inc(i); inc(once); end;\n"
     "  i := 0;\n  while i < 100 do begin inc(i); inc(many); end;\nend.\n",
     {{"zero", "0"}, {"once", "1"}, {"many", "100"}, {"i", "100"}},
     ""},
    {"RepeatUntilTheConditionHolds",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, once, many: integer;\nbegin\n"
     "  once := 0;\n  repeat\n    inc(once);\n  until once > 0;\n"
     "  i := 0; many := 0;\n  repeat\n    inc(i);\n    many := many + 2;\n  until i = 5;\n"
     "  if many = 10 then\n    repeat begin\n      inc(once);\n    end;\n    until once = 3;\nend.\n",
     {{"once", "3"}, {"i", "5"}, {"many", "10"}},
     ""},
    {"ForUpAndDown",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, up, down, sum: integer;\nbegin\n"
     "  up := 0; down := 0; sum := 0;\n"
     "  for i := 1 to 10 do begin inc(up); sum := sum + i; end;\n"
     "  for i := 10 downto 1 do inc(down);\nend.\n",
     {{"up", "10"}, {"sum", "55"}, {"down", "10"}, {"i", "0"}},
     ""},
    {"ForBelowZero",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, n, last: integer;\nbegin\n"
     "  n := 0;\n  for i := -5 to -1 do begin inc(n); last := i; end;\nend.\n",
     {{"n", "5"}, {"last", "-1"}, {"i", "0"}},
     ""},
    {"ForAtTheBoundsOfInteger",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, top, bottom, last: integer;\nbegin\n"
     "  top := 0; bottom := 0;\n"
     "  for i := 32760 to 32767 do begin inc(top); last := i; end;\n"
     "  for i := -32767 downto -32768 do inc(bottom);\nend.\n",
     {{"top", "8"}, {"last", "32767"}, {"bottom", "2"}},
     ""},
    // An empty range runs the body not at all, for every counter size and
    // both directions, and leaves the counter at its start value.
    {"ForOverAnEmptyRange",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, n, k, f: integer; w: word; l: longint;\nbegin\n  n := 0; k := 0;\n"
     "  for i := 5 to 1 do inc(n);\n  for i := 5 downto 6 do inc(n);\n  for w := 1 to 0 do inc(n);\n"
     "  for w := 65534 downto 65535 do inc(n);\n  for l := 100000 to 99999 do inc(n);\n"
     "  for l := -1 downto 0 do inc(n);\n  for i := k + 1 to k do inc(n);\n"
     // The factorial of 0 is the empty product.
     "  f := 1;\n  for k := 1 to 0 do f := f * k;\nend.\n",
     {{"n", "0"}, {"i", "1"}, {"w", "65534"}, {"l", "-1"}, {"f", "1"}, {"k", "1"}},
     ""},
    {"ForLongintWordAndExpressionLimits",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar l, nl: longint; w: word; j, nw, ne, my_i, nu: integer;\nbegin\n"
     "  nl := 0; nw := 0; ne := 0; nu := 0; j := 3;\n"
     "  for l := 1 to 40000 do nl := nl + 1;\n"
     "  for w := 65530 to 65535 do inc(nw);\n"
     "  for my_i := j to j * 2 + 1 do inc(ne);\n"
     "  for my_i := 1 to 3 do inc(nu);\nend.\n",
     {{"nl", "40000"}, {"l", "40001"}, {"nw", "6"}, {"ne", "5"}, {"nu", "3"}},
     ""},
    {"NestedLoopsAndIfs",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j, even, odd, pairs: integer;\nbegin\n"
     "  even := 0; odd := 0; pairs := 0;\n"
     "  for i := 1 to 4 do\n  begin\n    j := 0;\n    while j < i do\n    begin\n      inc(j);\n"
     "      if (i + j) mod 2 = 0 then begin inc(even); end\n      else begin inc(odd); end;\n"
     "      if j = i then\n        inc(pairs);\n    end;\n  end;\nend.\n",
     {{"even", "6"}, {"odd", "4"}, {"pairs", "4"}},
     ""},
    {"IfInASingleStatementLoopBody",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, hits: integer;\nbegin\n  hits := 0;\n"
     "  for i := 1 to 6 do\n    if i mod 3 = 0 then\n      inc(hits);\nend.\n",
     {{"hits", "2"}, {"i", "7"}},
     ""},
    {"ElseInASingleStatementLoopBody",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, a, b, c: integer;\nbegin\n  i := 0; a := 0; b := 0; c := 0;\n"
     "  while i < 4 do\n    if i < 2 then\n      inc(i);\n    else\n      begin inc(i); inc(b); end;\n"
     "  for i := 1 to 5 do\n    if i = 3 then\n      inc(a);\n    else\n      inc(c);\nend.\n",
     {{"b", "2"}, {"a", "1"}, {"c", "4"}},
     ""},
    {"TryInsideALoopAndAsASingleStatement",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, a, b, c: integer;\nbegin\n  i := 0; a := 0; b := 0; c := 0;\n"
     "  if b = 0 then\n    while i < 3 do\n    begin\n      inc(i);\n      try\n        a := a + 1;\n"
     "      else\n        b := 1;\n      end;\n      inc(a);\n    end;\n"
     "  if i = 3 then\n    try\n      c := 100 div b;\n    else\n      c := paslib::exception_code;\n    end;\n"
     "  inc(c);\nend.\n",
     // paslib's variable exception_code: 5 for a division by zero.
     {{"i", "3"}, {"a", "6"}, {"b", "0"}, {"c", "6"}},
     ""},
    {"ElseIfChains",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, small, middle, large: integer;\nbegin\n"
     "  small := 0; middle := 0; large := 0;\n"
     "  for i := 1 to 9 do\n    if i < 3 then\n      inc(small);\n    else if i < 6 then\n      inc(middle);\n"
     "    else\n      inc(large);\nend.\n",
     {{"small", "2"}, {"middle", "3"}, {"large", "4"}},
     ""},
    {"ElseInsideRepeatAndOuterIf",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, a, b, c, d: integer;\nbegin\n"
     "  i := 0; a := 0; b := 0; c := 0; d := 0;\n"
     "  repeat\n    inc(i);\n    if i < 3 then begin inc(a); end\n    else begin inc(b); end;\n  until i = 4;\n"
     "  if i = 4 then\n  begin\n    if a = 0 then begin c := 1; end\n    else begin c := 2; end;\n"
     "    d := 7;\n  end;\nend.\n",
     {{"a", "2"}, {"b", "2"}, {"c", "2"}, {"d", "7"}},
     ""},
    {"ManyBlockConstructs", Root::kKit, kManyConstructs.c_str(), {{"n", "30"}}, ""},
};

const RunCase kProcedures[] = {
    {"ParametersOfEveryType",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "var gi, gw, gb, k, gn: integer; gl, gsmall, gexpr, gwide, gneg, gcount: longint; gp: pointer; gr, gx: real; w: word;\n"
     "procedure take(i: integer; w2: word; b: byte; l: longint; small: longint; e: longint; p: pointer; r: real;"
     " s: string);\n"
     "begin\n  gi := i; gw := w2; gb := b; gl := l; gsmall := small; gexpr := e; gp := p; gr := r;\n"
     "  vexcon::WriteStr(s);\n  vexcon::WriteLn();\nend;\n"
     "procedure narrow(n: integer);\nbegin\n  gn := n;\nend;\n"
     "procedure widen(n, m: longint; x: real);\nbegin\n  gwide := n;\n  gneg := m;\n  gx := x;\n"
     "  for n := m to m + 70000 do\n    gcount := gcount + 1;\nend;\n"
     "begin\n  k := 6; w := 40000; gcount := 0;\n"
     "  take(k * 7, w, 3, 100000, 5, k * 1000, $12345, 1.5, 'got a string');\n"
     "  gneg := 65541;\n  narrow(gneg);\n  widen(w, -k, k);\nend.\n",
     // A longint passed for an integer gives its low word; a word or integer
     // passed for a longint or real keeps its value.
     {{"gi", "42"},
      {"gw", "-25536"},
      {"gb", "3"},
      {"gl", "100000"},
      {"gsmall", "5"},
      {"gexpr", "6000"},
      {"gp", "$00012345"},
      {"gr", "1.5"},
      {"gn", "5"},
      {"gwide", "40000"},
      {"gneg", "-6"},
      {"gx", "6"},
      {"gcount", "70001"}},
     "got a string"},
    {"CallsBetweenProceduresAndRecursion",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar result, depth, twice: integer;\n"
     "procedure double(n: integer);\nbegin\n  twice := n + n;\nend;\n"
     "procedure fact(n: integer);\nbegin\n  inc(depth);\n"
     "  if n > 1 then\n  begin\n    fact(n - 1);\n    result := result * n;\n  end\n  else\n    result := 1;\nend;\n"
     "procedure both(n: integer);\nbegin\n  fact(n);\n  double(result);\nend;\n"
     "begin\n  depth := 0;\n  both(7);\nend.\n",
     {{"result", "5040"}, {"depth", "7"}, {"twice", "10080"}},
     ""},
    {"AParameterHidesAGlobal",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar x, seen: integer;\n"
     "procedure show(x: integer);\nbegin\n  seen := x;\n  x := 0;\nend;\n"
     "begin\n  x := 1;\n  show(9);\nend.\n",
     {{"x", "1"}, {"seen", "9"}},
     ""},
    {"ArgumentsWithCommasInside",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a: array[1..2,1..3] of integer; got: integer;\n"
     "procedure two(n: integer; s: string);\nbegin\n  got := n;\n  vexcon::WriteStr(s);\n  vexcon::WriteLn();\nend;\n"
     "begin\n  a[2,3] := 23;\n  two(a[2,3], 'x, y');\nend.\n",
     {{"got", "23"}},
     "x, y"},
    {"BuiltinsInLine",
     Root::kKit,
     "program 'p';\nuses tios;\nvar x, y, i: integer; p, q: pointer; d, l: longint;\nbegin\n"
     "  outport(@x, 7);\n  inport(@x, y);\n  q := tios::Heap;\n  i := 3;\n  deref(i, p);\n  d := p - q;\n"
     "  l := 5;\n  inc(l, 70000);\n  dec(i, 2);\n  inc(x);\nend.\n",
     // deref finds handle 3's entry twice 3 bytes into the handle table.
     {{"x", "8"}, {"y", "7"}, {"d", "6"}, {"l", "70005"}, {"i", "1"}},
     ""},
    {"HaltInsideAForLoop",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, n: integer;\nbegin\n  n := 0;\n"
     "  for i := 1 to 10 do\n  begin\n    inc(n);\n    if i = 3 then\n      halt();\n  end;\n  n := 100;\nend.\n",
     {{"n", "3"}, {"i", "3"}},
     ""},
    {"HaltInsideAProcedure",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar n: integer;\n"
     "procedure stop(code: longint);\nbegin\n  n := 5;\n  halt();\nend;\n"
     "begin\n  n := 0;\n  stop(1);\n  n := 100;\nend.\n",
     {{"n", "5"}},
     ""},
};

const RunCase kLibraries[] = {
    {"StackArguments",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i: integer; l: longint;\nbegin\n  i := 41; l := 70000;\n"
     "  vexcon::WriteInt(i + 1);\n  vexcon::WriteStr(' and ');\n  vexcon::WriteLong(l);\n  vexcon::WriteStr(' and ');\n"
     "  vexcon::WriteLong(i);\n  vexcon::WriteStr(' and ');\n  vexcon::WriteInt(-i);\n  vexcon::WriteLn();\nend.\n",
     // An integer for a longint argument is widened, not read with the
     // bytes after it.
     {{"i", "41"}},
     "42 and 70000 and 41 and -41\n"},
    {"RegisterArgumentsAndResults",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar n: longint; x, y, z, w, half, two: real;\nbegin\n  n := 3;\n  half := 0.5;\n"
     "  two := 2.0;\n  x := ffp68343::ffpifp(n);\n  y := ffp68343::ffpadd(x, half);\n"
     "  w := ffp68343::ffpsub(y, 0.25) + 1.0;\n"
     "  z := ffp68343::ffpifp(1) + 2.5;\n"
     "  vexcon::WriteStr('twice y is ');\n  vexcon::WriteReal(ffp68343::ffpmul2(y, two));\n  vexcon::WriteLn();\nend.\n",
     {{"x", "3"}, {"y", "3.5"}, {"z", "3.5"}, {"w", "4.25"}},
     "twice y is 7\n"},
    {"VariableArgumentLists",
     Root::kVariableLists,
     "program 'p';\nuses vexcon;\nvar i, after: integer; l: longint;\nbegin\n  i := 12; l := 123456;\n"
     "  vexcon::WriteInt(i);\n  vexcon::WriteLn();\n"
     "  vexcon::WriteLong(l, i, 7, 'more');\n  vexcon::WriteLn();\n"
     // Computed arguments in the size of what they compute.
     "  vexcon::WriteInt(i + 1, l * 2);\n  vexcon::WriteLn();\n  vexcon::WriteHex(l * 2, i + 1);\n  vexcon::WriteLn();\n"
     "  after := i + 1;\nend.\n",
     {{"after", "13"}},
     "12\n123456\n13\n$0003c480\n"},
    {"StackAndRegisterArgumentsWithAResult",
     Root::kVariableLists,
     "program 'p';\nuses vexcon;\nvar j, k: integer;\nbegin\n  j := 100;\n"
     "  k := j * 2 + vexcon::WriteWord(5, j - 91);\n  vexcon::WriteLn();\nend.\n",
     {{"j", "100"}, {"k", "209"}},
     "5\n"},
    {"ImportedMacroProcedures",
     Root::kKit,
     "program 'p';\nuses vexcon;\nimport vxtools;\nvar a, g, pw, c, sg, dg: integer;\nbegin\n  a := 84;\n"
     "  gcd(a, 36);\n  g := gcd_result;\n  power(2, 10);\n  pw := power_result;\n  clamp(500, 0, 255);\n"
     "  c := clamp_result;\n  sign(-4);\n  sg := sign_result;\n  digits(-12345);\n  dg := digits_result;\n"
     "  writenumber('gcd: ', gcd_result);\nend.\n",
     {{"g", "12"}, {"pw", "1024"}, {"c", "255"}, {"sg", "-1"}, {"dg", "5"}},
     "gcd: 12"},
};

// Values worked out by hand and checked with Free Pascal (-Mobjfpc, for
// Result) on the same programs.
const RunCase kFunctions[] = {
    // A function without parameters, by its name alone, as a routine's or
    // write's argument stopped with error 26 or 4.
    {"FunctionWithoutParametersAsAnArgument",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar n: integer; l: longint;\n"
     "function five: integer;\nvar t: integer;\nbegin\n  t := 2; five := 3 + t;\nend;\n"
     "function big: longint;\nbegin\n  big := 70000;\nend;\n"
     "procedure take(i: integer; b: boolean; k: longint);\nbegin\n  n := i; l := k;\nend;\n"
     "begin\n  take(five, true, big);\n  writeln(five, ' ', big:7, '|');\nend.\n",
     {{"n", "5"}, {"l", "70000"}},
     "5   70000|\n"},
    {"FunctionsInExpressionsAndRecursion",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar x, y, z, w: integer; l: longint; r: real;\n"
     "function sq(a: integer): integer;\nbegin\n  sq := a * a;\nend;\n"
     "function fact(n: integer): longint;\nbegin\n  if n <= 1 then\n    fact := 1;\n  else\n"
     "    fact := n * fact(n - 1);\nend;\n"
     "function fib(n: integer): integer;\nbegin\n  if n < 2 then result := n;\n"
     "  else result := fib(n - 1) + fib(n - 2);\nend;\n"
     "function half(x: real): real;\nbegin\n  half := x / 2;\nend;\n"
     "function seven: integer;\nbegin\n  seven := 7;\nend;\n"
     "procedure setw;\nbegin\n  w := 11;\nend;\n"
     "begin\n  x := sq(5) + 1;\n  y := sq(sq(2)) * seven;\n  l := fact(10);\n  z := fib(10);\n"
     "  r := half(3.0) + sq(2);\n  setw;\n  sq(3);\nend.\n",
     {{"x", "26"}, {"y", "112"}, {"l", "3628800"}, {"z", "55"}, {"r", "5.5"}, {"w", "11"}},
     ""},
    {"FunctionsAsArgumentsConditionsAndIndexes",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a, b, c, n, i, cnt: integer; l: longint; arr: array[1..5] of integer;\n"
     "function max(x, y: integer): integer;\nbegin\n  if x > y then\n    result := x;\n  else\n"
     "    result := y;\nend;\n"
     "function big(x: integer): longint;\nbegin\n  big := x * 100000;\nend;\n"
     // Called twice in one expression: each call runs, in order.
     "function calls: integer;\nbegin\n  inc(cnt);\n  calls := cnt * 10;\nend;\n"
     "procedure store(v: integer);\nbegin\n  b := v;\nend;\n"
     "function gcd(x, y: integer): integer;\nbegin\n  if y = 0 then\n    gcd := x;\n  else\n"
     "    gcd := gcd(y, x mod y);\nend;\n"
     "begin\n  cnt := 0;\n  for i := 1 to 5 do arr[i] := i * i;\n"
     "  a := max(arr[2], arr[3] - 1) + max(3, 2) * 2;\n  store(max(a, 100));\n"
     "  if max(a, 2) > 10 then c := 1;\n  n := 0;\n  for i := 1 to max(2, 4) do inc(n);\n"
     "  l := big(3) + 1;\n  i := calls + calls;\n  vexcon::WriteInt(gcd(84, 36));\n  vexcon::WriteLn();\n"
     "  arr[max(1, 2)] := gcd(10, 4) * 7;\nend.\n",
     {{"a", "14"},
      {"b", "100"},
      {"c", "1"},
      {"n", "4"},
      {"l", "300001"},
      {"i", "30"},
      {"cnt", "2"},
      {"arr", "(1, 14, 9, 16, 25)"}},
     "12\n"},
};

// Directives decide what is compiled; an unknown one is warned about and
// the compilation goes on.
const RunCase kDirectives[] = {
    {"ConditionsAndDefines",
     Root::kKit,
     "program 'p';\n{$R+}\nuses vexcon;\nvar a, b, c, d, e: integer;\nbegin\n  a := 0; b := 0; c := 0; d := 0; e := 0;\n"
     "{$ifdef debug}\n  a := 1;\n{$else}\n  a := 2;\n{$endif}\n"
     "{$define Debug}\n{$IFDEF DEBUG} b := 3; {$ENDIF}\n"
     "{$ifndef debug}\n  c := 4;\n  {$ifdef vexelpas} c := 5; {$endif}\n{$else}\n"
     "  {$ifdef nothing} d := 6; {$else} d := 7; {$endif}\n{$endif}\n"
     "{$undef debug}{$ifndef debug} e := 8; {$endif}\n  { an ordinary comment {$ifdef x} nested }\nend.\n",
     {{"a", "2"}, {"b", "3"}, {"c", "0"}, {"d", "7"}, {"e", "8"}},
     ""},
};

// m = 11, twice = 11 div 2 - (-3) = 8, mask = 255 and not 15 = 240.
const RunCase kConstants[] = {
    {"ConstantsAndConstantExpressions",
     Root::kKit,
     "program 'p';\nuses vexcon;\nconst\n  n = 5;\n  m = n * 2 + 1;\n  neg = -3;\n  big = 100000;\n"
     "  half = 1.5;\n  quarter = 1 / 4;\n  greet = 'Hello, end begin';\n  mask = $ff and not 15;\n"
     "  twice = m div 2 - neg;\n"
     "var\n  a: array[1..n] of integer;\n  i, x, y, z, k, last: integer; l: longint; r: real;\n"
     "const top = m - 1;\n"
     "procedure show(t: string);\nbegin\n  vexcon::WriteStr(t);\n  vexcon::WriteLn();\nend;\n"
     "begin\n  for i := 1 to n do a[i] := i * m;\n  last := a[n];\n  x := m - neg;\n  y := -neg + twice;\n"
     "  l := big * 3;\n  r := half * 2 + quarter;\n  z := mask;\n  k := top;\n  show(greet);\nend.\n",
     {{"last", "55"}, {"x", "14"}, {"y", "11"}, {"l", "300000"}, {"r", "3.25"}, {"z", "240"}, {"k", "10"}},
     "Hello, end begin\n"},
    // A routine's parameter or local of a constant's name (names match in
    // any case) hides the constant there, and only there. Free Pascal -Mtp
    // gives 21 8 21.
    {"ParametersAndLocalsHideConstants",
     Root::kKit,
     "program 'p';\nuses vexcon;\nconst N = 10; K = 3;\nvar r, s, t: integer;\n"
     "function F(n: integer): integer;\nbegin\n  F := n * 2 + K\nend;\n"
     "procedure P(var k: integer);\nvar n: integer;\nbegin\n  n := 4; k := n + N\nend;\n"
     "procedure Q;\nvar\n  x, n: integer;\nbegin\n  n := 7; x := 1; t := n + x\nend;\n"
     "begin\n  r := F(4) + N; P(s); Q; t := t + N + K;\nend.\n",
     {{"r", "21"}, {"s", "8"}, {"t", "21"}},
     ""},
};

// Booleans are 1 and 0: "not" of a boolean is the logical one, of an
// integer the complement of its bits (not 5 = -6, not 70000 = -70001).
const RunCase kBooleans[] = {
    // true, false and a relation of two char literals as a boolean
    // argument stopped with error 26.
    {"BooleanLiteralsAsArguments",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a, b, c: boolean; n: integer;\n"
     "procedure take(x, y: boolean; k: integer);\nbegin\n  a := x; b := y; n := k;\nend;\n"
     "procedure flag(z: boolean);\nbegin\n  c := z;\nend;\n"
     "begin\n  take(true, 'v' <> 't', 3);\n  flag(false);\n  if b then flag('a' > 'b');\nend.\n",
     {{"a", "true"}, {"b", "true"}, {"c", "false"}, {"n", "3"}},
     ""},
    // Brackets around a boolean keep it one: not of "(b)" or "((i = 1))" is
    // the logical not (it was the complement of the bits, so always true),
    // and write shows it as TRUE or FALSE. Values from Free Pascal.
    {"BracketedBooleans",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, n: integer; b, e, f, g: boolean;\nbegin\n  i := 1; b := true;\n"
     "  e := not (b);\n  f := not ((i = 1));\n  g := not (((i = 2) or (i = 3)));\n  if not (b) then n := 1;\n"
     "  if not ((i = 1)) then n := n + 10;\n  writeln((b), ' ', ((i = 2)));\nend.\n",
     {{"e", "false"}, {"f", "false"}, {"g", "true"}, {"n", "0"}},
     "TRUE FALSE\n"},
    // A set of constants where it is tested: x in [...] is the comparisons
    // it stands for, of chars, integers and elements, ranges and lists, the
    // empty set false; inside not and and.
    {"SetTests",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar c: char; i, n, v, m: integer; b, e, f: boolean; s: string[20];\n"
     "  a: array[1..5] of integer;\nbegin\n  s := 'Hello, World 42!';\n  for i := 1 to length(s) do\n  begin\n"
     "    c := s[i];\n    if c in ['a'..'z', 'A'..'Z'] then inc(n);\n"
     "    if s[i] in ['0'..'9'] then v := v * 10 + ord(s[i]) - 48\n  end;\n  i := 6;\n  b := i in [1, 3, 5..7];\n"
     "  e := i in [];\n  f := not (i in [2, 4]);\n  for i := 1 to 5 do a[i] := i * i;\n"
     "  for i := 1 to 5 do if a[i] in [4, 9, 16] then inc(m);\n  if (m > 1) and (c in ['!', '?']) then m := m + 10\n"
     "end.\n",
     {{"n", "10"}, {"v", "42"}, {"b", "true"}, {"e", "false"}, {"f", "true"}, {"m", "13"}},
     ""},
    {"BooleanVariablesOperatorsAndFunctions",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar b, c, d, e, f, g, h: boolean; i, j, k, n, m: integer; l: longint;\n"
     "  flags: array[1..5] of boolean;\n"
     "function even(x: integer): boolean;\nbegin\n  even := x mod 2 = 0;\nend;\n"
     "function bigger(x, y: integer): boolean;\nbegin\n  result := x > y;\nend;\n"
     "begin\n  b := true;\n  c := not b;\n  d := (3 > 2) and not c;\n  e := b xor d;\n"
     "  f := not (1 = 2) or false;\n  i := not 0;\n  j := not 5;\n  l := not 70000;\n"
     "  for k := 1 to 5 do flags[k] := even(k);\n  n := 0;\n"
     "  for k := 1 to 5 do if not flags[k] then inc(n);\n"
     "  g := not even(3) and bigger(5, 2);\n  h := not not true;\n  m := 0;\n"
     "  while not bigger(m, 3) do inc(m);\n  if b and not c then m := m + 100;\nend.\n",
     {{"b", "true"},
      {"c", "false"},
      {"d", "true"},
      {"e", "false"},
      {"f", "true"},
      {"g", "true"},
      {"h", "true"},
      {"i", "-1"},
      {"j", "-6"},
      {"l", "-70001"},
      {"n", "3"},
      {"m", "104"},
      {"flags", "(false, true, false, true, false)"}},
     ""},
    {"BooleanParametersAndFields",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar r: record\n  on: boolean;\n  n: integer;\nend;\n"
     "var got, flipped: boolean; count: integer;\n"
     "procedure take(v: boolean; w: integer);\nbegin\n  got := v;\n  flipped := not v;\n  count := w;\nend;\n"
     "begin\n  r.on := false;\n  r.n := 4;\n  take(not r.on, r.n + 1);\n"
     "  if got = true then count := count * 10;\n  repeat\n    dec(count);\n  until not (count > 45);\nend.\n",
     {{"got", "true"}, {"flipped", "false"}, {"count", "45"}},
     ""},
    // A call in a record array's index kept the field from being taken as
    // a boolean: its not was the complement of its bits, -1, and true.
    {"NotOfAFieldWhoseIndexHoldsACall",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype rec = record n: longint; on: boolean; end;\n"
     "var rs: array[0..3] of rec; i: integer; b, c: boolean;\n"
     "begin\n  i := 1;\n  rs[2].on := true;\n  b := (i <> 5) xor not rs[abs(i)].on;\n"
     "  c := not rs[abs(i) + 1].on or false;\nend.\n",
     {{"b", "false"}, {"c", "false"}},
     ""},
};

// Checked with Free Pascal -Mtp but for round, which rounds halves away from
// zero as ISO Pascal does (round(-2.5) = -3, round(-0.5) = -1) where Free
// Pascal rounds them to even.
const RunCase kStandardFunctions[] = {
    // An index inside abs or sqr computed before the call's own
    // calculation, which then took the index's register for its first
    // operation: the element read lay anywhere.
    {"AbsAndSqrOfAnElementWithAComputedIndex",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar g, i, j, k, n: integer; a: array[3..7] of integer;\n"
     "begin\n  a[4] := -9; a[5] := 20; i := 1; g := 6;\n  j := abs(a[3 + i] + g and 3);\n"
     "  k := sqr(a[i + 4] - g and 7) + abs(a[3 + i * 2] + g);\n  n := abs(a[3 + abs(i mod 5)] + g and g);\nend.\n",
     {{"j", "7"}, {"k", "222"}, {"n", "3"}},
     ""},
    // random(n) gives 0 to n - 1, every value about as often as the others;
    // randomize starts the generator from the clock.
    {"RandomNumbers",
     Root::kKit,
     "program 'p';\nuses vexcon, tios;\nvar i, k, lo, hi, s, r: integer; counts: array[0..5] of integer;\n"
     "  ok: boolean;\nbegin\n  lo := 100; hi := -1;\n  for i := 1 to 600 do\n  begin\n    k := random(6);\n"
     "    if k < lo then lo := k;\n    if k > hi then hi := k;\n    inc(counts[k])\n  end;\n"
     "  for i := 0 to 5 do if (counts[i] > 60) and (counts[i] < 140) then inc(s);\n  randomize;\n"
     "  r := random(10) + random(1);\n  ok := (r >= 0) and (r < 10)\nend.\n",
     {{"lo", "0"}, {"hi", "5"}, {"s", "6"}, {"ok", "true"}},
     ""},
    // Casts as Pascal takes them: longint(x) widens before the product,
    // integer(x) the low word with sign, word(x) without, byte(x) the low
    // byte; char(x) is chr(x). Values from Free Pascal.
    {"Casts",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a, b, i, j, k, n: integer; l, m, p2: longint; w: word; c: char; bo: boolean;\n"
     "begin\n  a := 300; b := 200;\n  l := longint(a) * b;\n  m := 70000;\n  i := integer(m);\n  m := 40000;\n"
     "  if integer(m) < 0 then n := 1;\n  p2 := integer(m) * 2;\n  w := word(-1);\n  j := byte(300) + byte(a);\n"
     "  c := char(65 + 1);\n  bo := true;\n  k := integer(bo) + integer('C');\nend.\n",
     {{"l", "60000"},
      {"i", "4464"},
      {"n", "1"},
      {"p2", "-51072"},
      {"w", "65535"},
      {"j", "88"},
      {"c", "'B'"},
      {"k", "68"}},
     ""},
    {"IntegerAndOrdinalFunctions",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j, k, ab1, ab2, s1, s2: integer; o1, o2, su, pr, lo, hi, n: integer;\n"
     "  l, l2: longint; b1, b2: boolean;\n  arr: array[-2..7] of integer; m: array[1..3, 0..4] of real;\n"
     "function twice(v: integer): integer;\nbegin\n  twice := v * 2;\nend;\n"
     "begin\n  i := -7; l := -100000;\n  ab1 := abs(i); ab2 := abs(twice(i) + 1);\n  l2 := abs(l) + 1;\n"
     "  s1 := sqr(i); s2 := sqr(twice(3));\n  l := sqr(l2 div 1000);\n"
     "  b1 := odd(i); b2 := not odd(twice(i));\n  o1 := ord('A'); o2 := ord(b1);\n"
     "  su := succ(i); pr := pred(pred(i));\n  lo := low(arr); hi := high(arr);\n  n := 0;\n"
     "  for k := low(arr) to high(arr) do inc(n);\n  k := high(m) + low(integer);\n  j := chr(66) - 1;\nend.\n",
     {{"ab1", "7"},
      {"ab2", "13"},
      {"l2", "100001"},
      {"s1", "49"},
      {"s2", "36"},
      {"l", "10000"},
      {"b1", "true"},
      {"b2", "true"},
      {"o1", "65"},
      {"o2", "1"},
      {"su", "-6"},
      {"pr", "-9"},
      {"lo", "-2"},
      {"hi", "7"},
      {"n", "10"},
      {"k", "-32765"},
      {"j", "65"}},
     ""},
    {"RealFunctions",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j, code: integer; t1, t2, r1, r2, r3: longint;\n"
     "  x, y, z, q, sn, cs, ax, big: real;\n"
     "begin\n  i := -7; x := -2.5;\n  ax := abs(x);\n  y := sqr(x);\n"
     "  t1 := trunc(x); t2 := trunc(1000000.75);\n  r1 := round(x); r2 := round(2.4999); r3 := round(-0.5);\n"
     "  z := sqrt(2.0); q := sqrt(i * i);\n  sn := sin(3.14159265 / 6);\n  cs := cos(0.0) + sin(x) * 0;\n"
     "  j := trunc(sqrt(50)) + round(cos(0) * 10);\n  big := 3000000000.0;\n  code := 0;\n"
     "  try\n    t2 := trunc(big);\n  else\n    code := paslib::exception_code;\n  end;\nend.\n",
     // sqrt(2) and sin(pi/6) are the reals nearest to them; a trunc beyond
     // 32 bits is the overflow trap, 7.
     {{"ax", "2.5"},
      {"y", "6.25"},
      {"t1", "-2"},
      {"t2", "1000000"},
      {"r1", "-3"},
      {"r2", "2"},
      {"r3", "-1"},
      {"z", "1.414214"},
      {"q", "7"},
      {"sn", "0.5"},
      {"cs", "1"},
      {"j", "17"},
      {"code", "7"}},
     ""},
};

// Checked with Free Pascal -Mtp on the same programs.
const RunCase kParameters[] = {
    {"VarConstAndOpenArrayParameters",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar x, y, z, total, n, hi1, hi2, cnt: integer; l: longint; r: real; b: boolean;\n"
     "  arr: array[1..5] of integer; big: array[0..9] of longint;\n"
     "procedure swap(var a, b: integer);\nvar t: integer;\nbegin\n  t := a;\n  a := b;\n  b := t;\nend;\n"
     "procedure bump(var v: longint; const by: integer);\nbegin\n  v := v + by;\n  inc(v);\nend;\n"
     "procedure scale(var q: real);\nbegin\n  q := q * 2;\nend;\n"
     "function sum(const a: array of integer): integer;\nvar i, s: integer;\nbegin\n  s := 0;\n"
     "  for i := 0 to high(a) do s := s + a[i];\n  sum := s;\nend;\n"
     "procedure fill(var a: array of longint; v: longint);\nvar j: integer;\nbegin\n"
     "  for j := low(a) to high(a) do a[j] := v + j;\n  hi2 := high(a);\nend;\n"
     // A var parameter passed on as a var argument: the same variable.
     "procedure twice(var k: integer);\nbegin\n  k := k * 2;\n  swap(k, y);\nend;\n"
     "procedure setb(var f: boolean);\nbegin\n  f := not f;\nend;\n"
     "function count(a: array of integer): integer;\nbegin\n  count := high(a) + 1;\nend;\n"
     "function total2(const a: array of integer): integer;\nbegin\n  total2 := sum(a) * 2;\nend;\n"
     "begin\n  x := 1; y := 2;\n  swap(x, y);\n  l := 10;\n  bump(l, 5);\n  r := 1.25;\n  scale(r);\n"
     "  for n := 1 to 5 do arr[n] := n * n;\n  total := sum(arr) + total2(arr);\n  fill(big, 100);\n  z := 7;\n"
     "  twice(z);\n  swap(arr[1], arr[5]);\n  b := false;\n  setb(b);\n  cnt := count(arr);\n"
     "  hi1 := high(big);\nend.\n",
     {{"x", "2"},
      {"y", "14"},
      {"z", "1"},
      {"total", "165"},
      {"hi1", "9"},
      {"hi2", "9"},
      {"cnt", "5"},
      {"l", "16"},
      {"r", "2.5"},
      {"b", "true"},
      {"arr", "(25, 4, 9, 16, 1)"},
      {"big", "(100, 101, 102, 103, 104, 105, 106, 107, 108, 109)"}},
     ""},
    // A function's var parameters, also in a function that calls itself and
    // passed on; the heading was taken for a var section (error 8).
    {"FunctionsWithVarParameters",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar calls, x, y, z, w: integer; big, got: longint; r: real; ok: boolean;\n"
     "function countdown(n: integer; var steps: integer): integer;\nvar here: integer;\nbegin\n"
     "  here := n * 2;\n  steps := steps + 1;\n  if n <= 0 then countdown := 0\n"
     "  else countdown := here + countdown(n - 1, steps)\nend;\n"
     "function bump(var v: longint; by: longint): longint;\nbegin\n  v := v + by;\n  bump := v * 2\nend;\n"
     "function scale(var q: real; f: integer): boolean;\nbegin\n  q := q * f;\n  scale := q > 10\nend;\n"
     "function outer(var v: integer): integer;\nbegin\n  outer := countdown(3, v) + v\nend;\n"
     "begin\n  x := countdown(5, calls);\n  big := 70000;\n  got := bump(big, 5);\n  r := 2.5;\n"
     "  ok := scale(r, 3);\n  z := outer(y);\n  w := y\nend.\n",
     {{"x", "30"},
      {"calls", "6"},
      {"big", "70005"},
      {"got", "140010"},
      {"r", "7.5"},
      {"ok", "false"},
      {"z", "16"},
      {"w", "4"}},
     ""},
    // A record's field as a var argument was refused with error 26.
    {"FieldsAsVarArguments",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "type rec = record n: integer; marks: array[1..3] of integer; on: boolean; c: char; l: longint; end;\n"
     "var r: rec; rs: array[0..2] of rec; i: integer;\n"
     "procedure bump(var v: integer);\nbegin v := v + 1 end;\n"
     "procedure put(var v: char; const w: char);\nbegin v := w end;\n"
     "procedure flip(var v: boolean);\nbegin v := not v end;\n"
     "procedure big(var v: longint);\nbegin v := v + 70000 end;\n"
     "begin\n  bump(r.n); bump(rs[1].n); bump(rs[1].n);\n  i := 2;\n  bump(r.marks[2]); bump(rs[i].marks[i + 1]);\n"
     "  put(r.c, 'x'); flip(rs[1].on); big(r.l); big(rs[2].l);\nend.\n",
     {{"r", "(n: 1, marks: (0, 1, 0), on: false, c: 'x', l: 70000)"},
      {"rs",
       "((n: 0, marks: (0, 0, 0), on: false, c: #0, l: 0), (n: 2, marks: (0, 0, 0), on: true, c: #0, l: 0), "
       "(n: 0, marks: (0, 0, 1), on: false, c: #0, l: 70000))"}},
     ""},
};

// Each routine's locals are its own; recursion keeps them per call (r(3)
// adds 3 + 2 + 1 + 0; sumto(4) adds 6 n for n = 4 down to 1). Checked with
// Free Pascal -Mtp.
const RunCase kLocals[] = {
    {"LocalsOfTheirOwnAndPerCall",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar total, i, fres, hits, s, depth: integer;\n"
     "procedure r(n: integer);\nvar k: integer;\nbegin\n  k := n;\n  if n > 0 then r(n - 1);\n"
     "  total := total + k;\nend;\n"
     "procedure a;\nvar i: integer;\nbegin\n  i := 5;\n  hits := hits + i;\nend;\n"
     "procedure b;\nvar i, j: integer;\nbegin\n  i := 7;\n  j := i * 2;\n  a;\n  hits := hits + j + i;\nend;\n"
     "function sumto(n: integer): integer;\nvar acc, m: integer; part: array[1..3] of integer;\nbegin\n"
     "  acc := 0;\n  for m := 1 to 3 do part[m] := n * m;\n  if n > 1 then acc := sumto(n - 1);\n"
     "  sumto := acc + part[1] + part[2] + part[3];\nend;\n"
     "function deepest(n: integer): integer;\nvar here: longint;\nbegin\n  here := n * 100000;\n"
     "  if n < 3 then deepest := deepest(n + 1) + here div 100000;\n  else deepest := n;\nend;\n"
     "begin\n  total := 0; hits := 0;\n  r(3);\n  i := 100;\n  b;\n  fres := sumto(4);\n  s := i;\n"
     "  depth := deepest(0);\nend.\n",
     {{"total", "6"}, {"i", "100"}, {"fres", "60"}, {"hits", "26"}, {"s", "100"}, {"depth", "6"}},
     ""},
};

// Type sections, typed constants and initialised variables. Checked with
// Free Pascal -Mtp (initialised variables with -Mobjfpc): a local's first
// value is given at every call.
const RunCase kTypes[] = {
    // A field read inside a record array's or a field array's index took
    // a1, where the element's address was being built: rs[r.n].n read and
    // wrote rs[0], or far beyond it.
    {"FieldInsideARecordIndex",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype rec = record n: integer; m: array[1..3] of integer; end;\n"
     "var r: rec; rs: array[0..3] of rec; a: array[3..7] of integer; i, j, k: integer;\n"
     "begin\n  rs[0].n := 4; rs[1].n := 5; a[3] := 1;\n  i := rs[r.n].n;\n  j := rs[(a[3] + r.n)].n;\n"
     "  r.n := 2; rs[r.n].n := 9;\n  rs[1].m[r.n] := 7; r.m[rs[1].m[2] - 6] := 3;\n"
     "  k := r.m[rs[0].n - 3] + rs[r.m[1] - 2].m[r.n];\nend.\n",
     {{"i", "4"}, {"j", "5"}, {"k", "10"}, {"r", "(n: 2, m: (3, 0, 0))"}},
     ""},
    // Once a record type was known, every array declared from a bound below
    // 0 was taken for a record array and stopped with error 29.
    {"ArrayBelowZeroBesideARecordType",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record x: integer; end;\n"
     "var a: array[-2..1] of integer;\n  m: array[-1..0, -3..-2] of longint;\n  ps: array[0..1] of pt;\n"
     "  i, j: integer;\n"
     "begin\n  for i := -2 to 1 do a[i] := i * 10;\n"
     "  for i := -1 to 0 do for j := -3 to -2 do m[i, j] := i * 100000 + j;\n  ps[1].x := a[-2];\nend.\n",
     {{"a", "(-20, -10, 0, 10)"}, {"m", "((-100003, -100002), (-3, -2))"}, {"ps", "((x: 0), (x: -20))"}},
     ""},
    // with: inside its body the fields of its records are names, hiding
    // variables of theirs; several records, elements of record arrays, a
    // single statement or a block, and the fields written in full outside.
    {"WithStatements",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record x, y: integer; end;\n"
     "  rect = record a, b: integer; name: char; end;\nvar p, q: pt;\n  ps: array[0..3] of pt;\n  r: rect;\n"
     "  i, x, n, m: integer;\nbegin\n  x := 100;\n  with p do\n  begin\n    x := 1;\n    y := x + 10\n  end;\n"
     "  with q do x := 5;\n  for i := 0 to 3 do\n    with ps[i] do\n    begin\n      x := i * 2;\n      y := x * x\n"
     "    end;\n  for i := 0 to 3 do with ps[i] do n := n + x + y;\n  with p, r do\n  begin\n    a := x + y;\n"
     "    b := 7;\n    name := 'z';\n    if a > 5 then y := 0 else y := 1\n  end;\n"
     "  with p do if x = 1 then m := 1 else m := 2;\n  m := m * 1000 + x\nend.\n",
     {{"x", "100"}, {"n", "68"}, {"m", "1100"}},
     ""},
    // A var declaration's own subrange or enumeration, as a type section's;
    // a subrange of chars is a char, which chars take and write shows.
    {"AnonymousTypesAndCharSubranges",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype letter = 'a'..'z';\nvar x, y: 1..10;\n  c: (red, green, blue);\n"
     "  big: 0..100000;\n  ch: 'a'..'z';\n  cnt: array[letter] of integer;\n  l: letter;\n  e: char;\n"
     "  k, n: integer;\nbegin\n  x := 3; y := x * 2;\n  c := blue;\n  if c = blue then n := ord(c) + ord(green);\n"
     "  big := 99999 + 1;\n  for l := 'a' to 'e' do cnt[l] := ord(l) - 96;\n  l := 'c';\n  e := l;\n  ch := succ(e);\n"
     "  k := cnt[l] + cnt['e'];\n  writeln(l, ch, ' ', x + y);\nend.\n",
     {{"x", "3"}, {"y", "6"}, {"n", "3"}, {"big", "100000"}, {"e", "'c'"}, {"ch", "'d'"}, {"k", "8"}},
     "cd 9\n"},
    // A field whose record index holds a field of its own: both are
    // addressed in a1, the outer one kept while the inner is read (it read
    // rs[rs[1].n].v as 0).
    {"FieldIndexedByAField",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record n: integer; v: integer; end;\n"
     "  ob = record w: array[1..5] of integer; end;\nvar rs: array[0..5] of pt; o: ob; a, b, c, d, k: integer;\n"
     "begin\n  for k := 0 to 5 do begin rs[k].n := k + 1; rs[k].v := k * 11 end;\n"
     "  for k := 1 to 5 do o.w[k] := k * 10 + 5;\n  a := rs[rs[1].n].v;\n  b := o.w[rs[1].n];\n"
     "  rs[rs[0].n].v := 99;\n  c := rs[1].v;\n  o.w[rs[2].n] := rs[rs[3].n].v + 1;\n  d := o.w[3];\nend.\n",
     {{"a", "22"}, {"b", "25"}, {"c", "99"}, {"d", "45"}},
     ""},
    // An element stored from another element: the index of the one stored
    // to is computed after the value is read, and must not take the value's
    // register (a[k] := a[7 - k] stored 1, r[k].y := r[7 - k].x stored 2).
    {"ElementFromAnElement",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record x: integer; y: integer; end;\n"
     "var k, n, i, c, l, w, y, y2, g: integer;\n  a: array[1..6] of integer;\n  b: array[1..6] of char;\n"
     "  la: array[1..6] of longint;\n  r: array[0..6] of pt;\n  m: array[1..3, 1..3] of integer;\n"
     "  big: longint;\nbegin\n"
     "  for k := 1 to 6 do begin a[k] := k * 10; la[k] := k * 100000; r[k].x := k * 10 end;\n"
     "  b[5] := 'x';\n  k := 2;\n  a[k] := a[7 - k];\n  i := a[2];\n  b[k] := b[7 - k];\n  c := ord(b[2]);\n"
     "  la[k] := la[7 - k];\n  big := la[2];\n  r[k].y := r[7 - k].x;\n  y := r[2].y;\n"
     "  r[k + 1].y := r[k * 3].x;\n  y2 := r[3].y;\n"
     "  for n := 1 to 3 do for l := 1 to 3 do m[n, l] := n * 10 + l;\n  k := 1;\n"
     "  m[k, k + 1] := m[4 - k, 3 - k];\n  g := m[1, 2];\nend.\n",
     {{"i", "50"}, {"c", "120"}, {"big", "500000"}, {"y", "50"}, {"y2", "60"}, {"g", "32"}},
     ""},
    {"TypeSectionsAndFirstValues",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype\n  int = integer;\n  vec = array[1..3] of int;\n"
     "  color = (red, green, blue);\n  digit = 0..9;\n  grid = array[1..2] of array[1..3] of longint;\n"
     "  point = record\n    x: integer;\n    y: integer;\n  end;\n  counts = array[color] of integer;\n"
     "  spot = point;\n"
     "const\n  start: integer = 42;\n  scale: real = 1.5;\n"
     "var\n  v: vec;\n  c: color;\n  d: digit;\n  g: grid;\n  pt: spot;\n  pts: array[0..4] of point;\n"
     "  cn: counts;\n  i, j, k, sum, lo, hi, px, n, m: integer;\n  gl: longint;\n  l: longint = 70000;\n"
     "  r: real = 2.25;\n  flag: boolean = true;\n  primes: array[1..5] of integer = (2, 3, 5, 7, 11);\n"
     "  tab: array[0..1, 0..1] of integer = ((1, 2), (3, 4));\n"
     "procedure count(times: integer);\nvar t: integer = 3;\nbegin\n  t := t + times;\n  n := n + t;\nend;\n"
     "begin\n  for i := 1 to 3 do v[i] := i * 10;\n  c := blue;\n  d := 7;\n"
     "  for i := 1 to 2 do for j := 1 to 3 do g[i, j] := i * 100000 + j;\n  gl := g[2, 3];\n"
     "  pt.x := 3; pt.y := 4;\n  pts[2].x := 9;\n  px := pt.x * pt.y + pts[2].x;\n  cn[green] := 5;\n"
     "  lo := low(color); hi := high(digit);\n  sum := v[1] + v[3] + ord(c) + d + cn[1];\n"
     "  k := start + trunc(scale * 2);\n  n := 0;\n  count(1);\n  count(1);\n  m := primes[5] + tab[1, 0];\nend.\n",
     {{"sum", "54"},
      {"gl", "200003"},
      {"px", "21"},
      {"lo", "0"},
      {"hi", "9"},
      {"k", "45"},
      {"n", "8"},
      {"m", "14"},
      {"l", "70000"},
      {"r", "2.25"},
      {"flag", "true"},
      {"primes", "(2, 3, 5, 7, 11)"}},
     ""},
    // A field inside an index addresses an element of the outer array, also
    // as a destination, an inc's variable and in a condition; the index's
    // "." was taken for the outer operand's field (error 42).
    {"RecordFieldsInsideIndexes",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype item = record\n  next: integer;\n  val: longint;\nend;\n"
     "var it: array[0..3] of item;\n  seen: array[0..3] of boolean;\n  cnt: array[0..3] of longint;\n"
     "  hist: array[0..4] of integer;\n  i, k, n: integer;\n  total: longint;\n"
     "function band(s: integer): integer;\nbegin\n  band := s div 2\nend;\n"
     "begin\n  for i := 0 to 3 do\n  begin\n    it[i].next := (i + 1) mod 4;\n"
     "    it[i].val := 100000 * (i + 1);\n    seen[i] := false\n  end;\n  k := 0; total := 0; n := 0;\n"
     "  while not seen[it[k].next] do\n  begin\n    seen[it[k].next] := true;\n"
     "    total := total + it[it[k].next].val;\n    cnt[it[k].next] := cnt[it[k].next] + it[k].val;\n"
     "    inc(hist[band(it[k].next)]);\n    k := it[k].next;\n    n := n + 1\n  end;\n"
     "  if seen[it[2].next] then writeln('seen')\nend.\n",
     {{"n", "4"},
      {"total", "1000000"},
      {"k", "0"},
      {"cnt", "(400000, 100000, 200000, 300000)"},
      {"hist", "(2, 2, 0, 0, 0)"}},
     "seen\n"},
    // An array field counts from its own bounds, in elements of its type,
    // also with two dimensions; the index was taken as a byte offset (an
    // address error for c.w[1]) and c.g[i, j] stopped with error 16.
    {"ArrayFieldsCountFromTheirBounds",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype cell = record\n  tag: char;\n  w: array[0..2] of integer;\n"
     "  l: array[-1..1] of longint;\n  g: array[1..2, 1..3] of integer;\n  after: integer;\nend;\n"
     "var c: cell;\n  cs: array[0..2] of cell;\n  i, j, s, g23, g11, cs10: integer;\n  t, lm, lp: longint;\n"
     "begin\n  c.after := 77;\n  for i := 0 to 2 do c.w[i] := i * 11;\n"
     "  for i := -1 to 1 do c.l[i] := i * 100000;\n"
     "  for i := 1 to 2 do for j := 1 to 3 do c.g[i, j] := i * 10 + j;\n  s := c.w[0] + c.w[1] + c.w[2];\n"
     "  lm := c.l[-1]; lp := c.l[1];\n  g23 := c.g[2, 3]; g11 := c.g[1, 1];\n  for i := 0 to 2 do\n  begin\n"
     "    cs[i].after := -i;\n    for j := -1 to 1 do cs[i].l[j] := i * 1000 + j;\n"
     "    cs[i].g[2, 1] := i + 5\n  end;\n  t := 0;\n"
     "  for i := 0 to 2 do t := t + cs[i].l[-1] + cs[i].l[1] + cs[i].g[2, 1] + cs[i].after;\n"
     "  cs10 := cs[1].l[0];\n  writeln(c.after)\nend.\n",
     {{"s", "33"}, {"lm", "-100000"}, {"lp", "100000"}, {"g23", "23"}, {"g11", "11"}, {"t", "6015"}, {"cs10", "1000"}},
     "77\n"},
    // A record takes a whole record of its type (an alias names the same
    // type, names declared together share theirs): a variable, an element
    // whose index holds an element, a call or a parameter, or both at once.
    // It stopped with error 16. Checked with Free Pascal -Mtp.
    {"WholeRecordsCopied",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "type pt = record x: integer; c: char; l: longint; end;\n  spot = pt;\nvar p, q, u, tmp: pt;\n"
     "  w: spot;\n  pts: array[0..5] of pt;\n  k: array[1..3] of integer;\n"
     "  a, b: record n: integer; tag: char; end;\n  i, best, s, qx, ux, wc, bn: integer;\n  t: longint;\n"
     "function pick(n: integer): integer;\nbegin\n  pick := n - 1\nend;\nprocedure swap(i, j: integer);\n"
     "begin\n  tmp := pts[i];\n  pts[i] := pts[j];\n  pts[j] := tmp\nend;\nbegin\n"
     "  p.x := 3; p.c := 'z'; p.l := 100000;\n  q := p;\n  p.x := 4;\n  for i := 1 to 5 do\n  begin\n"
     "    pts[i].x := i * 7 mod 5; pts[i].c := chr(64 + i); pts[i].l := i * 70000\n  end;\n  best := 2;\n"
     "  u := pts[best];\n  k[1] := 3; k[2] := 1;\n  pts[k[2]] := pts[k[1] + 2];\n  pts[pick(4)] := q;\n"
     "  w := pts[3];\n  swap(2, 4);\n  a.n := -7; a.tag := 'q';\n  b := a;\n  a.n := 1;\n  s := 0;\n"
     "  for i := 1 to 5 do s := s + pts[i].x * i + ord(pts[i].c);\n  t := 0;\n"
     "  for i := 1 to 5 do t := t + pts[i].l;\n"
     "  qx := q.x; ux := u.x * 100 + ord(u.c); wc := ord(w.c); bn := b.n * 1000 + ord(b.tag);\nend.\n",
     {{"s", "425"},
      {"t", "1220000"},
      {"qx", "3"},
      {"ux", "466"},
      {"wc", "122"},
      {"bn", "-6887"},
      {"tmp", "(x: 4, c: 'B', l: 140000)"},
      {"b", "(n: -7, tag: 'q')"}},
     ""},
    // The elements of an inline array of records, a char before an integer
    // (a byte of padding between), copied whole; worked out by hand.
    {"InlineRecordElementsCopied",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar rs: array[3] of record a: char; b: integer; end;\n  s: integer;\n"
     "begin\n  rs[1].a := 'q'; rs[1].b := -7;\n  rs[3] := rs[1];\n  rs[1].b := 5;\n  rs[0] := rs[3 - 2];\n"
     "  s := rs[3].b + ord(rs[3].a) + rs[0].b\nend.\n",
     {{"s", "111"}, {"rs", "((a: 'q', b: 5), (a: 'q', b: 5), (a: #0, b: 0), (a: 'q', b: -7))"}},
     ""},
    // A value wholly in brackets ends in a register of its own, which an
    // element's or a field's index then overwrote: a[i] := (50 + i - 1)
    // stored 1 for every i.
    {"BracketedValuesIntoElementsAndFields",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype p = record\n  n: integer;\n  c: char;\nend;\n"
     "var a: array[0..3] of integer;\n  ps: array[0..3] of p;\n  ns: array[0..3] of integer;\n  i, s: integer;\n"
     "begin\n  for i := 0 to 3 do\n  begin\n    a[i] := (50 + i - 1);\n    ps[i].n := (20 - 2 * i - 3);\n"
     "    ps[i].c := chr(ord('a') + i - 1)\n  end;\n  s := 0;\n  for i := 0 to 3 do\n  begin\n"
     "    s := s + ord(ps[i].c);\n    ns[i] := ps[i].n\n  end\nend.\n",
     {{"a", "(49, 50, 51, 52)"}, {"ns", "(17, 15, 13, 11)"}, {"s", "390"}},
     ""},
};

// case, exit, break and continue, checked with Free Pascal -Mobjfpc (for
// Result). An else after a branch's if and a ";" is the case's; without
// the ";" it is the if's.
const RunCase kJumps[] = {
    {"CaseExitBreakAndContinue",
     Root::kKit,
     "program 'p';\nuses vexcon;\nconst big = 100;\nvar i, a, b, c, d, e: integer; f, g, h, n, s, t, u: integer;\n"
     "  l: longint;\n"
     "function classify(x: integer): integer;\nbegin\n  case x of\n    0: result := 100;\n"
     "    1, 2, 3: result := 200;\n    4..9: begin\n      result := 300;\n      if x = 9 then exit;\n"
     "      result := result + x;\n    end;\n    -5..-1: result := -1;\n  else\n    result := 999;\n  end;\nend;\n"
     "procedure stopat(k: integer);\nvar j: integer;\nbegin\n  for j := 1 to 10 do\n  begin\n"
     "    if j = k then exit;\n    inc(n);\n  end;\n  n := 1000;\nend;\n"
     "begin\n  a := classify(0) + classify(2);\n  b := classify(5);\n  c := classify(9);\n  d := classify(-3);\n"
     "  e := classify(50);\n  f := 0;\n  for i := 1 to 10 do\n  begin\n    if i mod 2 = 0 then continue;\n"
     "    if i > 7 then break;\n    f := f + i;\n  end;\n  g := 0; i := 0;\n  while true do\n  begin\n"
     "    inc(i);\n    if i > 100 then break;\n    if i mod 10 <> 0 then continue;\n    g := g + i;\n  end;\n"
     "  h := 0; i := 0;\n  repeat\n    inc(i);\n    if i = 3 then continue;\n    if i = 6 then break;\n"
     "    h := h + i;\n  until i >= 10;\n  n := 0;\n  stopat(4);\n  l := 70000;\n"
     "  case l of\n    70000: s := 1;\n  else\n    s := 2;\n  end;\n"
     "  for i := 1 to 2 do\n    case i of\n      1: if a < 0 then s := s + 10;\n    else\n      s := s + 20;\n"
     "    end;\n"
     "  case big of\n    100: if a < 0 then t := 1 else t := 2;\n    2: t := 3\n  end;\n"
     "  case 'b' of\n    'a': u := 1;\n    'b'..'d': u := 2;\n  end;\nend.\n",
     {{"a", "300"},
      {"b", "305"},
      {"c", "300"},
      {"d", "-1"},
      {"e", "999"},
      {"f", "16"},
      {"g", "550"},
      {"h", "12"},
      {"n", "3"},
      {"s", "21"},
      {"t", "2"},
      {"u", "2"}},
     ""},
};

// write and writeln through the console library: integers, words,
// longints, reals (as vexcon's WriteReal writes them), strings, chars and
// booleans (as TRUE and FALSE, as Free Pascal writes them), also with field
// widths.
const RunCase kWrite[] = {
    // A value with a sign before a char's code stopped with error 5.
    {"SignBeforeACharsCode",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar g: integer; c: char;\nbegin\n  g := 5; c := 'a';\n"
     "  writeln(-g + ord(c), ' ', -(g + ord(c)), ' ', -ord(c), ' ', +ord(c), ' ', -(ord(c)));\nend.\n",
     {},
     "92 -102 -97 97 -97\n"},
    {"WriteAndWriteln",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, k: integer; w: word; l: longint; r: real; b: boolean; s: string = 'text';\n"
     "begin\n  i := -42; w := 50000; l := 123456; r := 2.5; b := i < 0;\n"
     "  writeln('i=', i, ' w=', w, ' l=', l);\n  write('r=', r, ' b=', b, ' ');\n  writeln(s);\n  writeln;\n"
     "  writeln(i * 2 + 1, ' ', l * 2, ' ', r / 2, ' ', not b, ' ', i > 0);\n"
     "  if i < 0 then writeln('negative') else writeln('positive');\n  k := not (i * 2 + 1);\n"
     // A real literal is a real also without a width.
     "  writeln(2.5, ' ', 1.0E3);\n"
     // A value may begin with a sign.
     "  writeln(-5, ' ', -i, ' ', -r, ' ', -r:0:2, ' ', -l, ' ', +i, ' ', -i < 3, ' ', -(i*2):5);\nend.\n",
     {{"k", "82"}},
     "i=-42 w=50000 l=123456\nr=2.5 b=TRUE text\n\n-83 246912 1.25 FALSE FALSE\nnegative\n2.5 1000\n"
     "-5 42 -2.5 -2.50 -123456 -42 FALSE    84\n"},
    // Without vexcon, on the calculator's screen: 21 lines of 6 pixels,
    // then it scrolls. After 26 lines the top row holds line 6 ("l": its
    // first pixel row is the cell's two left pixels, where "I" has three),
    // the 20th row line 25, and the last row is empty for the next text.
    {"WritelnOnTheCalculatorsScreen",
     Root::kKit,
     "program 'p';\nuses tios;\nvar i, first, left, third, last, empty: integer; r: real;\nbegin\n"
     "  tios::ClrScr();\n  writeln('I');\n  first := tios::PixelTest(2, 0);\n  r := 1.5;\n"
     "  for i := 1 to 25 do writeln('line ', i, ' ', r, ' ', i > 0);\n"
     "  left := tios::PixelTest(0, 0);\n  third := tios::PixelTest(2, 0);\n  last := tios::PixelTest(0, 114);\n"
     "  empty := 0;\n  for i := 0 to 239 do empty := empty + tios::PixelTest(i, 120);\nend.\n",
     {{"first", "1"}, {"left", "1"}, {"third", "0"}, {"last", "1"}, {"empty", "0"}},
     ""},
    // Field widths right-align in the width and never cut: the texts as
    // Free Pascal (-Mtp) writes the same program.
    {"FieldWidthsOfIntegersLongintsAndText",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "var i, w, k: integer; u: word; l, big: longint; b: boolean; s: string = 'text';\nbegin\n"
     "  i := -42; w := 7; u := 50000; l := -1234567; big := 2147483647; b := true; k := 3;\n"
     "  writeln('[', i:5, '][', i:2, '][', i:0, '][', i:-5, '][', i:w, '][', i:w*2-k, '][', k:1, ']');\n"
     "  writeln('[', u:7, '][', u:3, '][', l:10, '][', l:3, '][', big:12, '][', 0-big-1:12, '][', l*2:k, ']');\n"
     "  writeln('[', b:6, '][', i > 0:6, '][', s:6, '][', s:2, '][', 'ab':4, '][', i*2:6, ']');\nend.\n",
     {},
     "[  -42][-42][-42][-42][    -42][        -42][3]\n"
     "[  50000][50000][  -1234567][-1234567][  2147483647][ -2147483648][-2469134]\n"
     "[  TRUE][ FALSE][  text][text][  ab][   -84]\n"},
    // r:w:d and r:w, worked out from each real's bits by exact decimal
    // arithmetic: 0.1 is held as 0.0999999940395..., 123.456 as
    // 123.4559936523..., 9.9999999 as 9.9999990463..., 3e18 as
    // 2999999884200771584; 0.125 and 0.625 are halfway cases, rounded away
    // from zero. A real literal with a width is the real it reads.
    {"FieldWidthsOfReals",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a, b, c, d, e, f, g, h, k: real; m: real;\nbegin\n"
     "  a := 0.1; b := 123.456; c := 0.125; d := 0 - c; e := 0 - 0.001; f := 1.0E10; g := 9.9999999;\n"
     "  h := 0.00001234; k := 0 - 45678.9; m := 3.0E18;\n"
     "  writeln(a:0:0, ' ', a:0:1, ' ', a:0:2, ' ', a:0:3, ' ', a:0:4, ' ', a:0:5, ' ', a:0:6, ' ', a:0:10);\n"
     "  writeln(b:0:0, ' ', b:0:1, ' ', b:0:2, ' ', b:0:3, ' ', b:0:4, ' ', b:0:5, ' ', b:0:6, ' ', b:12:2);\n"
     "  writeln(g:0:5, ' ', g:9, ' ', g:0, ' ', m:0:0, ' ', m:0:1);\n"
     "  writeln(c:0:2, ' ', d:0:2, ' ', e:0:2, ' ', e:8:3, ' ', f:0:2, ' ', f:0, ' ', g:13, ' ', g:0:6);\n"
     "  writeln(h:13, ' ', h:10, ' ', h:0:8, ' ', k:13, ' ', k:0:1, ' ', k:9:0, ' ', k:3:2);\n"
     "  writeln(2.5:0:0, ' ', 0.625:0:2, ' ', 1.5:10);\nend.\n",
     {},
     "0 0.1 0.10 0.100 0.1000 0.10000 0.100000 0.0999999940\n"
     "123 123.5 123.46 123.456 123.4560 123.45599 123.455994       123.46\n"
     "10.00000  1.00E+01  1.0E+01 2999999884200771584 2999999884200771584.0\n"
     "0.13 -0.13 -0.00   -0.001 10000000000.00  1.0E+10  9.999999E+00 9.999999\n"
     " 1.234000E-05  1.234E-05 0.00001234 -4.567890E+04 -45678.9    -45679 -45678.90\n"
     "3 0.63  1.500E+00\n"},
    // "  7" and " 1.5" on the calculator's screen: the first two cells of
    // the first line and the first of the second stay white, the 7's top
    // row fills the third cell, the point and the 5 stand in the third and
    // fourth cells of the second line.
    {"FieldWidthsOnTheCalculatorsScreen",
     Root::kKit,
     "program 'p';\nuses tios;\nvar x, y, blank, seven, dot, five: integer; r: real;\nbegin\n"
     "  tios::ClrScr();\n  r := 1.5;\n  writeln(7:3);\n  writeln(r:4:1);\n  blank := 0;\n"
     "  for y := 0 to 10 do for x := 0 to 7 do blank := blank + tios::PixelTest(x div (1 + y div 6), y);\n"
     "  seven := tios::PixelTest(8, 0) + tios::PixelTest(9, 0) + tios::PixelTest(10, 0);\n"
     "  dot := tios::PixelTest(9, 10);\n"
     "  five := tios::PixelTest(12, 6) + tios::PixelTest(13, 6) + tios::PixelTest(14, 6);\nend.\n",
     {{"blank", "0"}, {"seven", "3"}, {"dot", "1"}, {"five", "3"}},
     ""},
};

// Chars: one byte each, a char's code where a number is wanted.
const RunCase kChars[] = {
    // Fields after chars lie at even addresses, as a 68000 needs them: the
    // integer after a char and the longint after three chars are read and
    // written whole, in every element of a record array too.
    {"FieldsAfterCharsLieEven",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype person = record initial: char; age: integer; tag: array[1..3] of char;\n"
     "  id: longint; end;\nvar r: record a: char; i: integer; end; ps: array[1..2] of person; k: integer; m: longint;\n"
     "begin\n  r.a := 'z'; r.i := 300; ps[2].initial := 'k'; ps[2].age := 41; ps[2].id := 70000;\n"
     "  ps[1].age := r.i + 1; k := ps[2].age + ps[1].age; m := ps[2].id + 1;\nend.\n",
     {{"k", "342"}, {"m", "70001"}, {"r", "(a: 'z', i: 300)"}},
     ""},
    {"CharAssignmentsFromEveryKindOfChar",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record n: integer; c: char; end;\n"
     "var r: pt; c, g, h, q, f, v: char; i, j: integer; s: array[1..3] of char;\n"
     "procedure up(var x: char);\nbegin\n  x := chr(ord(x) - 32);\nend;\n"
     "procedure copy(var x, y: char);\nbegin\n  y := x;\nend;\n"
     "function after(n: integer): char;\nbegin\n  after := chr(n + 1);\nend;\n"
     "begin\n  i := 2;\n  g := 'b';\n  h := chr(ord(g) + i);\n  q := '''';\n  c := h;\n"
     "  s[1] := 'x';\n  s[i] := g;\n  s[3] := q;\n  r.c := s[1];\n  f := r.c;\n  up(f);\n"
     "  copy(f, v);\n  up(s[2]);\n  g := after(ord(v));\n  j := ord(s[3]) + ord(c);\nend.\n",
     {{"g", "'Y'"},
      {"h", "'d'"},
      {"q", "''''"},
      {"c", "'d'"},
      {"f", "'X'"},
      {"v", "'X'"},
      {"s", "('x', 'B', '''')"},
      {"j", "139"}},
     ""},
    {"CharsInConditionsCaseAndForLoops",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar c, d: char; i, k, n, m, e, l: integer; s: array[1..5] of char;\n"
     "begin\n  s[1] := 'a'; s[2] := 'b'; s[3] := ' '; s[4] := 'z'; s[5] := chr(200);\n"
     "  i := 1;\n  while s[i] <> ' ' do i := i + 1;\n  k := 0;\n  c := s[4];\n"
     "  if c = 'z' then k := k + 1;\n  if c >= 'a' then k := k + 2;\n  if s[1] < c then k := k + 4;\n"
     "  if s[5] > c then k := k + 8;\n  if succ(s[1]) = s[2] then k := k + 16;\n"
     "  n := 0; m := 0; e := 0; l := 0;\n"
     "  for c := 'a' to 'e' do n := n + 1;\n  for d := 'z' downto 'x' do m := m * 10 + ord(d) - 119;\n"
     "  for c := 'b' to 'a' do e := e + 1;\n  for c := chr(0) to chr(255) do l := l + 1;\n"
     "  for d := 'a' to 'd' do\n    case d of\n      'a', 'c': k := k + 100;\n      'b'..'b': k := k + 1000;\n"
     "    else k := k + 10000;\n    end;\nend.\n",
     {{"i", "3"}, {"k", "11231"}, {"n", "5"}, {"m", "321"}, {"e", "0"}, {"l", "256"}},
     ""},
    {"CharsWrittenAsText",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar c: char;\nfunction after(n: integer): char;\nbegin\n  after := chr(n + 1);\n"
     "end;\nbegin\n  c := 'R';\n  writeln(c, succ(c), pred(c), chr(ord(c) + 2), after(ord(c)), '!');\nend.\n",
     {{"c", "'R'"}},
     "RSQTS!\n"},
    {"CharCodesInLongintsAndIndexes",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar c: char; l: longint; a: array[1..26] of integer; i: integer;\n"
     "begin\n  c := 'c';\n  l := ord(c) + 100000;\n  a[ord(c) - 96] := 7;\n  c := chr(255);\n"
     "  l := l + ord(c);\n  i := a[3] + ord(c);\nend.\n",
     {{"l", "100354"}, {"i", "262"}},
     ""},
    {"CharRelationsStoredAndCharsStepped",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar b, d: boolean; c, e: char;\nbegin\n  c := 'x';\n  b := c = 'x';\n"
     "  d := c <> 'x';\n  repeat c := succ(c); until c = 'z';\n  inc(c);\n  e := 'd';\n  dec(e, 3);\nend.\n",
     {{"b", "true"}, {"d", "false"}, {"c", "'{'"}, {"e", "'a'"}},
     ""},
    {"ArrayIndexedByChars",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j: integer; c: char; a: array['a'..'e'] of integer;\nbegin\n"
     "  for c := 'a' to 'e' do a[c] := ord(c) - 96;\n  i := a['b'];\n  c := 'd';\n  j := a[c] + a[succ(c)];\nend.\n",
     {{"i", "2"}, {"j", "9"}},
     ""},
    // A string variable takes a literal or another string's text, cut to
    // its capacity; a string[0] takes nothing.
    {"TextAssignmentsCutToTheCapacity",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s: string[5]; t: string[3]; u: string = 'hello'; e: string[0]; v: string[4];\n"
     "procedure take(x: string);\nbegin\n  t := x;\nend;\n"
     "begin\n  s := 'ab';\n  write('[', s, ']');\n  s := 'abcdefgh';\n  write('[', s, ']');\n  t := s;\n"
     "  write('[', t, ']');\n  u := 'X';\n  write('[', u, ']');\n  u := '';\n  write('[', u, ']');\n"
     "  v := 'It''s';\n  s := 'x';\n  s := s;\n  e := 'abc';\n  take('Hi');\n  writeln('[', t, ']');\nend.\n",
     {{"s", "'x'"}, {"t", "'Hi'"}, {"u", "''"}, {"e", "''"}, {"v", "'It''s'"}},
     "[ab][abcde][abc][X][][Hi]\n"},
    // A quote written twice in a first value is one quote, as in a literal.
    {"FirstValueWithAQuote",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar g: string = 'It''s ok'; h: string[4] = 'a''''b';\n"
     "begin\n  writeln(g, '|', h);\nend.\n",
     {{"g", "'It''s ok'"}, {"h", "'a''''b'"}},
     "It's ok|a''b\n"},
    // A string's characters count from 1 and are chars: read, compared,
    // stored, stepped and written as characters; length counts those before
    // the closing zero, of variables, parameters, locals and literals.
    {"StringCharactersAndLength",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s: string[12]; c: char; i, n, v, k: integer;\n"
     "function count(t: string): integer;\nvar j, r: integer;\nbegin\n  r := 0;\n"
     "  for j := 1 to length(t) do if t[j] = 'x' then inc(r);\n  count := r\nend;\n"
     "procedure mirror;\nvar u: string[6]; d: char;\nbegin\n  u := 'abcdef';\n"
     "  for k := 1 to length(u) div 2 do begin d := u[k]; u[k] := u[7 - k]; u[7 - k] := d end;\n"
     "  writeln(u)\nend;\nbegin\n  s := 'Hello World';\n  c := s[length(s)];\n"
     "  for i := 1 to length(s) do case s[i] of 'a', 'e', 'i', 'o', 'u': inc(v) end;\n"
     "  s[1] := 'J';\n  inc(s[2]);\n  for i := 1 to length(s) do\n"
     "    if (s[i] >= 'a') and (s[i] <= 'z') then s[i] := chr(ord(s[i]) - 32);\n"
     "  i := 1;\n  while s[i] <> ' ' do inc(i);\n  n := count('xaxbxx') * 10 + length('');\n"
     "  writeln(s, ' ', s[i + 1], s[length(s) - 1], ord(s[3]));\n  mirror\nend.\n",
     {{"s", "'JFLLO WORLD'"}, {"c", "'d'"}, {"i", "6"}, {"v", "3"}, {"n", "40"}},
     "JFLLO WORLD WL76\nfedcba\n"},
    // A string's character counts 0 to 255 wherever it is read.
    {"StringCharactersWithoutSign",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s: string[5]; i: integer; l: longint; b: boolean;\nbegin\n  s := 'abc';\n"
     "  s[1] := chr(233);\n  i := ord(s[1]);\n  l := ord(s[1]) * 1000;\n  b := s[1] > 'z'\nend.\n",
     {{"i", "233"}, {"l", "233000"}, {"b", "true"}},
     ""},
    // Texts compared as Pascal compares strings, character by character
    // (codes without sign), the shorter first where one begins the other:
    // variables, parameters and literals on either side, stored, in
    // conditions, in write and inside and/or/not.
    {"TextsCompared",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, t: string[10]; b, e, g, h, k: boolean; n: integer;\n"
     "function same(x, y: string): boolean;\nbegin\n  same := x = y\nend;\nbegin\n"
     "  s := 'apple'; t := 'apricot';\n  b := s = t;\n  e := s < t;\n  writeln(s > t, ' ', s <> t);\n"
     "  if (s <= 'apple') and (t >= 'apple') then inc(n);\n  if not (s = t) then inc(n);\n  t := 'app';\n"
     "  g := t < s;\n  h := 'app' = t;\n  k := same(s, 'apple') and not same(s, t);\n  s := '';\n"
     "  writeln(s = '', ' ', s < 'a', ' ', 'b' > t);\n  t := '~';\n  while t <> 'apple' do t := 'apple'\nend.\n",
     {{"b", "false"}, {"e", "true"}, {"g", "true"}, {"h", "true"}, {"k", "true"}, {"n", "2"}, {"t", "'apple'"}},
     "FALSE TRUE\nTRUE TRUE TRUE\n"},
    // Texts joined with "+": texts and char variables in any order, the
    // destination among them read whole first, the result cut to the
    // capacity; locals and parameters too.
    {"TextsJoined",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, t, r: string[12]; u: string[3]; c: char; k: integer;\n"
     "procedure tag(x: string; n: integer);\nvar l: string[8]; d: char;\nbegin\n  d := chr(48 + n);\n"
     "  l := x + '.' + d;\n  r := r + l\nend;\nbegin\n  s := 'abc';\n  t := s + 'def';\n  t := t + t;\n"
     "  s := 'x' + s + 'y';\n  c := 'Q';\n  u := c;\n  u := u + c + c + c;\n  r := '';\n"
     "  for k := 1 to 3 do tag('ab', k)\nend.\n",
     {{"s", "'xabcy'"}, {"t", "'abcdefabcdef'"}, {"u", "'QQQ'"}, {"r", "'ab.1ab.2ab.3'"}},
     ""},
    // A char by value: a word on the procedure stack with the char in its
    // low byte, from literals, variables, string characters, chr and char
    // functions; the parameter is the routine's own copy.
    {"CharsByValue",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar n, k, m: integer; s: string[10]; g, h, u: char;\n"
     "function isvowel(c: char): boolean;\nbegin\n"
     "  isvowel := (c = 'a') or (c = 'e') or (c = 'i') or (c = 'o') or (c = 'u')\nend;\n"
     "procedure show(c: char; times: integer; d: char);\nvar i: integer;\nbegin\n"
     "  for i := 1 to times do write(c);\n  writeln(d)\nend;\n"
     "function upper(c: char): char;\nbegin\n"
     "  if (c >= 'a') and (c <= 'z') then upper := chr(ord(c) - 32) else upper := c\nend;\n"
     "procedure step(c: char);\nbegin\n  c := succ(c);\n  h := c\nend;\nbegin\n  s := 'education';\n"
     "  for k := 1 to length(s) do if isvowel(s[k]) then inc(n);\n  show('*', 3, '!');\n  g := 'z';\n"
     "  show(g, 2, chr(65));\n  u := upper(s[1]);\n  step(g);\n  m := ord(upper(''''));\nend.\n",
     {{"n", "5"}, {"g", "'z'"}, {"h", "'{'"}, {"u", "'E'"}, {"m", "39"}},
     "***!\nzzA\n"},
    // copy, concat, pos and upcase as Pascal has them: copy from an index
    // below 1 counts from 1, past the end gives nothing; pos of an empty
    // part is 0; literals keep their blanks.
    {"TextFunctions",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, t, w, v: string[12]; i, n, p1, p2, p3, p4: integer; c: char;\nbegin\n"
     "  s := 'hello world';\n  t := copy(s, 7, 100) + '|' + copy(s, 20, 3) + '|' + copy(s, 0, 2) + copy(s, 3, 0);\n"
     "  n := 2;\n  w := concat(copy(s, n * 2, n + 1), '-', copy(s, length(s), 1));\n"
     "  p1 := pos('lo w', s);\n  p2 := pos('', s) + pos('xyz', s) * 10;\n  p3 := pos('ll', 'all');\n"
     "  i := pos(' ', s);\n  v := copy(s, 1, i - 1);\n  for i := 1 to length(v) do v[i] := upcase(v[i]);\n"
     "  c := upcase('q');\n  p4 := ord(upcase('5')) + length(' a b');\nend.\n",
     {{"t", "'world||he'"},
      {"w", "'lo -d'"},
      {"p1", "4"},
      {"p2", "0"},
      {"p3", "2"},
      {"v", "'HELLO'"},
      {"c", "'Q'"},
      {"p4", "57"}},
     ""},
    // A join takes chars that calculations give (s[i], upcase, chr), and a
    // join that runs out of room still takes every copy's and char's value
    // off the procedure stack: the for loop around it kept its limit there
    // (it ended after 2 passes of 3000).
    {"JoinsOfCharsAndFullJoins",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, w, back, t: string[12]; i, k, n: integer;\nbegin\n  w := 'stressed';\n"
     "  back := '';\n  for i := length(w) downto 1 do back := back + w[i];\n  s := upcase(w[1]) + copy(w, 2, 3) + chr(33);\n"
     "  for k := 1 to 3000 do\n  begin\n    t := 'abcdefghijklmn' + copy('xyz', 1, 2) + w[1] + upcase('q');\n"
     "    inc(n)\n  end\nend.\n",
     {{"back", "'desserts'"}, {"s", "'Stre!'"}, {"t", "'abcdefghijkl'"}, {"n", "3000"}},
     ""},
    // str writes an integer, word or longint as its decimal text, cut to
    // the capacity; the text functions' words count whole in longint and
    // real calculations.
    {"NumbersAsText",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, t, v, x: string[12]; u: string[3]; i: integer; l, m: longint; w: word;\n"
     "  r: real;\nbegin\n  i := -5;\n  str(i, s);\n  l := -2147483647 - 1;\n  str(l, t);\n  w := 65535;\n"
     "  str(w, v);\n  str(12345, u);\n  str(i * 100 + 7, x);\n  m := length(t) * 100000 + pos('8', t);\n"
     "  r := length(s) / 4;\n  str(length(v) + 1, v);\nend.\n",
     {{"s", "'-5'"},
      {"t", "'-2147483648'"},
      {"u", "'123'"},
      {"x", "'-493'"},
      {"m", "1100007"},
      {"r", "0.5"},
      {"v", "'6'"}},
     ""},
    // One declaration of several strings gives each its own storage.
    {"StringsDeclaredTogether",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, T , u: string [4];\n    n: integer;\nbegin\n  s := 'ab';\n"
     "  t := 'cdefgh';\n  U := s;\n  s := 'x';\n  n := 7\nend.\n",
     {{"s", "'x'"}, {"t", "'cdef'"}, {"u", "'ab'"}, {"n", "7"}},
     ""},
    // A char element whose index holds a call was no char: error 17.
    {"CharElementsWhoseIndexHoldsACall",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype rec = record c: char; end;\n"
     "var i: integer; d, e: char; cs: array[0..3] of char; rs: array[0..2] of rec;\n"
     "begin\n  i := -1;\n  cs[1] := 'q';\n  rs[1].c := 'r';\n  d := cs[abs(i)];\n  e := rs[abs(i * 3) - 2].c;\nend.\n",
     {{"d", "'q'"}, {"e", "'r'"}},
     ""},
    // chr, succ and pred as a function's char argument inside a
    // calculation were turned into numbers first: error 26.
    {"CharArgumentsOfFunctionsInACalculation",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar n, m: integer; c: char;\n"
     "function code(x: char; y: integer): integer;\nbegin\n  code := ord(x) + y;\nend;\n"
     "begin\n  c := 'b';\n  n := code(chr(97 + 3), 1) * 2;\n  m := code(succ(c), 2) + code(pred(c), 0);\nend.\n",
     {{"n", "202"}, {"m", "198"}},
     ""},
    // A literal quote is one member of a set test, as any other char.
    {"QuoteLiteralTestedInASet",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar b, d: boolean; c: char;\nbegin\n  c := '''';\n"
     "  b := c in ['''', 'a'];\n  d := '''' in ['a', ''''];\nend.\n",
     {{"b", "true"}, {"d", "true"}},
     ""},
    // Brackets, quotes and operators inside a literal are its text: no
    // stage counts them as the statement's own (the values are Free
    // Pascal's).
    {"BracketsAndOperatorsInsideLiterals",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, t: string[40]; i, k, o, p, l, q: integer; c: char; b, e: boolean;\n"
     "  n: array['('..'z'] of integer;\nbegin\n  s := 'f(x) = [a+b]';\n  o := ord('(');\n  p := pos('(', s);\n"
     "  l := length('((');\n  t := '(';\n  b := t = '(';\n  e := (s <> ')') and (length('((') = 2);\n"
     "  writeln('a(', s, ')');\n  t := concat('[', s, ']');\n  writeln(t);\n  t := copy(s, pos('(', s), 3);\n"
     "  c := ')';\n  case c of\n    '(': k := 1;\n    ')': k := 2;\n  end;\n"
     "  for i := 1 to length(s) do\n    if s[i] in ['(', ')', '[', ']'] then k := k + 10;\n"
     "  n['('] := ord(')');\n  q := n['('] * 2 + length('it''s (') - pos('x) =', s) + ord('''');\nend.\n",
     {{"o", "40"}, {"p", "2"}, {"l", "2"}, {"b", "true"}, {"e", "true"}, {"t", "'(x)'"}, {"k", "42"}, {"q", "124"}},
     "a(f(x) = [a+b])\n[f(x) = [a+b]]\n"},
};

// Pascal as people write it, each value as Free Pascal computes it for the
// same program: no ";" before end, else or until, names in any case, tabs,
// every kind of comment, blanks where Pascal allows them.
const RunCase kPascalAsWritten[] = {
    // a[i][j] is a[i, j]: as a destination, in an expression, a for limit, a
    // condition, inc and write, for arrays of arrays and array fields, with
    // indexes that hold elements; quoted brackets stay text. It stopped with
    // error 5.
    {"IndexesOneAfterAnother",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "type row = array[1..3] of longint;\n"
     "  cell = record tag: char; g: array[1..2, 1..3] of integer; end;\n"
     "var m: array[1..3, 1..3] of integer;\n  g: array[1..2] of array[1..3] of longint;\n"
     "  h: array[1..2] of row;\n  k: array[1..3] of integer;\n  c: cell;\n  i, j, s, d, n, e: integer;\n"
     "  t: longint;\nfunction at(a, b: integer): integer;\nbegin\n  at := m[a][b]\nend;\nbegin\n"
     "  for i := 1 to 3 do for j := 1 to 3 do m[i][j] := i * 10 + j;\n"
     "  for i := 1 to 2 do for j := 1 to 3 do g[i] [j] := i * 100000 + j;\n  h[2][3] := 77;\n"
     "  k[1] := 2; k[2] := 3;\n  s := m[2][3] + m[k[1]][k[2]] + m[3, 1];\n  d := 0;\n"
     "  for i := 1 to m[1][2] - 10 do d := d + m[i][i];\n  t := g[2][3] - g[1][1] + h[2][3];\n  n := 0;\n"
     "  if m[3][3] > m[1][1] then n := 1;\n  while m[1][n + 1] < 13 do inc(n);\n  inc(m[1][1]);\n"
     "  c.g[2][3] := 5;\n  e := c.g[2, 3] * 100 + at(3, 2);\n"
     "  writeln(m[2][1], ' ', g[1][2], ' [', '][', ']');\nend.\n",
     {{"s", "77"},
      {"d", "33"},
      {"n", "2"},
      {"t", "100079"},
      {"e", "532"},
      {"m", "((12, 12, 13), (21, 22, 23), (31, 32, 33))"},
      {"h", "((0, 0, 0), (0, 0, 77))"}},
     "21 100002 [][]\n"},
    {"NoSemicolonBeforeEndElseOrUntil",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a, b, n, m, c, d, e, f: integer;\nbegin\n"
     "  if a = 0 then begin inc(a) end else inc(b);\n  if n = 0 then inc(n) else inc(m);\n"
     "  begin\n    inc(c); inc(d)\n  end;\n  if c = 1 then begin e := 1 end else e := 2;\n"
     "  if c = 5 then e := e + 10 else begin f := 3 end;\n  repeat inc(f) until f = 6;\n"
     "  if c = 0 then\n    m := 100\n  else if d = 0 then\n    m := 200\n  else\n    m := 300\nend.\n",
     {{"a", "1"}, {"b", "0"}, {"n", "1"}, {"m", "300"}, {"c", "1"}, {"d", "1"}, {"e", "1"}, {"f", "6"}},
     ""},
    // The empty statement: between two ";", as a then-part, a loop's body,
    // an else, a block's only statement and a case arm.
    // Brackets, braces and ";" inside a literal are its text.
    {"LiteralsHoldBracketsAndSemicolons",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s: string[9];\nbegin\n  s := 'a;b(';\n  write(s, '|');\n"
     "  writeln(':-) } x;y', '|', 'c{d}e');\nend.\n",
     {{"s", "'a;b('"}},
     "a;b(|:-) } x;y|c{d}e\n"},
    {"EmptyStatements",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j, k, n: integer;;\nprocedure q;\nbegin\n  inc(n);\nend;;\nbegin\n"
     "  i := 1;;\n  if i = 2 then ;\n  j := 2;\n  for k := 1 to 3 do ;\n  if i = 1 then ; else j := 5;\n"
     "  begin ; end;\n  if i = 7 then n := 1 else ;\n  q; q;;\n  repeat ; inc(i); until i = 3;\n"
     "  case i of 3: ; 4: i := 0; end;\n  while j < 4 do begin inc(j); ; end;\n  ;\nend.\n",
     {{"i", "3"}, {"j", "4"}, {"n", "2"}},
     ""},
    {"NamesInAnyCase",
     Root::kKit,
     "PROGRAM 'p';\nUses VexCon;\nVAR Total, N: Integer; Big: LongInt;\n"
     "Procedure AddTo(Amount: Integer; Times: INTEGER);\nVar K: integer;\nBEGIN\n"
     "  For K := 1 To Times Do\n    Total := Total + Amount;\nEND;\n"
     "Begin\n  N := 3;\n  ADDTO(N, 4);\n  addto(N * 2, TOTAL div 6);\n  Big := (TOTAL Mod 7) * 100000;\n"
     "  VexCon::WriteInt(TOTAL);\n  VexCon::WriteLn()\nEnd.\n",
     {{"total", "24"}, {"big", "300000"}},
     "24\n"},
    {"TabsAndComments",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar\ti, s: integer; (* the sum *)\n\tt: integer; // and twice it\n"
     "begin\n\ts := 0; { braces }\n\tfor i := 1 to 4 do\n\t\ts := s + i; (* a (* b *)\n"
     "\tt := s * 2; // t := 0;\n\t(* s := 0;\n\t   t := 0; *)\n"
     "\tvexcon::WriteStr('(* kept *) // too');\n\tvexcon::WriteLn()\nend.\n",
     {{"s", "10"}, {"t", "20"}},
     "(* kept *) // too\n"},
    {"BlanksBeforeBracketsAndSemicolons",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "var x: array [1..3] of integer; m: array [0..1, 1..2] of longint; i, sum: integer; l: longint;\n"
     "procedure put(k, v: integer) ;\nbegin\n  x [k] := v ;\nend ;\n"
     "begin\n  put(1, 10) ;\n  put(2, 20) ;\n  put(3, 30) ;\n  m[1, 2] := 70000 ;\n  l := m[1, 2] ;\n"
     "  sum := 0 ;\n  for i := 1 to 3 do sum := sum + x[i] ;\nend .\n",
     {{"x", "(10, 20, 30)"}, {"sum", "60"}, {"l", "70000"}},
     ""},
    {"RecursionWithCapitalisedParameters",
     Root::kKit,
     "program 'Hanoi';\nuses vexcon;\nvar Moves: integer;\n"
     "procedure Hanoi(N: Integer; From, Onto, Via: Integer);\nbegin\n\tif N > 0 then\n\tbegin\n"
     "\t\tHanoi(N - 1, From, Via, Onto);\n\t\tMoves := Moves + 1;\n\t\tHanoi(N - 1, Via, Onto, From)\n\tend\nend;\n"
     "begin\n\tMoves := 0;\n\tHanoi(6, 1, 3, 2)\nend.\n",
     {{"moves", "63"}},
     ""},
    {"ClassicTasksIndentedWithTabs",
     Root::kKit,
     "program 'Classic';\nuses vexcon;\nvar\n\tSieve: array [2..50] of integer;\n\tI, J, Primes: integer;\n"
     "\tFib, A, B, T: longint;\n\tSteps, X: integer;\n\tGrade: integer;\n"
     "procedure Classify(Score: Integer);\nbegin\n\tif Score >= 90 then\n\t\tGrade := 1\n"
     "\telse if Score >= 75 then\n\t\tGrade := 2\n\telse if Score >= 50 then\n\t\tGrade := 3\n\telse\n"
     "\t\tGrade := 4\nend;\n"
     "begin\n\t{ the sieve of Eratosthenes }\n\tfor I := 2 to 50 do Sieve[I] := 1;\n\tfor I := 2 to 7 do\n"
     "\t\tif Sieve[I] = 1 then\n\t\tbegin\n\t\t\tJ := I * I;\n\t\t\twhile J <= 50 do\n\t\t\tbegin\n"
     "\t\t\t\tSieve[J] := 0;\n\t\t\t\tJ := J + I\n\t\t\tend\n\t\tend;\n\tPrimes := 0;\n"
     "\tfor I := 2 to 50 do\n\t\tif Sieve[I] = 1 then Primes := Primes + 1;\n"
     "\t(* Fibonacci by iteration *)\n\tA := 0; B := 1;\n\tfor I := 1 to 30 do\n\tbegin\n"
     "\t\tT := A + B;\n\t\tA := B;\n\t\tB := T\n\tend;\n\tFib := A;\n"
     "\t// Collatz steps from 27\n\tX := 27; Steps := 0;\n\twhile X <> 1 do\n\tbegin\n"
     "\t\tif X mod 2 = 0 then X := X div 2\n\t\telse X := 3 * X + 1;\n\t\tSteps := Steps + 1\n\tend;\n"
     "\tClassify(80)\nend.\n",
     {{"primes", "15"}, {"fib", "832040"}, {"steps", "111"}, {"grade", "2"}},
     ""},
    // paslib named in the uses clause and included once more by an assembly
    // part: its routine for mod must be there once.
    {"PaslibInUsesAndIncludedAgain",
     Root::kKit,
     "program 'p';\nuses paslib, vexcon;\nvar a, b: integer;\nbegin\n  a := 17 mod 5;\n"
     "  asm\n  include \"paslib.h\"\n  end;\n  b := -17 mod 5\nend.\n",
     {{"a", "2"}, {"b", "-2"}},
     ""},
    // A 68000 has no clr or tst on an address register: these lines must
    // reach the assembler as written.
    {"ZeroIntoAnAddressRegister",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar z: integer;\nbegin\n  asm\n  move.l #5,a0\n  move.l #0,a0\n"
     "  cmp.l #0,a0\n  bne skip\n  move.w #1,z\nskip:\n  end;\nend.\n",
     {{"z", "1"}},
     ""},
};

// Reduced from random programs compared with Free Pascal: each compiled
// "without any errors" and then printed another value, or did not
// assemble. The printed texts are Free Pascal's.
const RunCase kRandomProgramFaults[] = {
    // The else part of a case holds statements up to the case's end, an if
    // with its else and another case among them (Free Pascal's output).
    {"CaseElseOfSeveralStatements",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, j, k: integer;\nbegin\n  k := 0;\n  for i := 1 to 5 do\n  begin\n"
     "    case i of\n      1: j := 10;\n      2, 3: j := 20;\n    else\n      j := i * 100;\n"
     "      if i = 4 then k := k + 1 else k := k + 10;\n"
     "      case j of 400: k := k + 1000; otherwise k := k - 1; k := k * 2 end;\n"
     "      writeln('else ', i, ' ', k)\n    end;\n    writeln(j);\n  end;\n"
     "  if k > 0 then case k of 1: k := 0 else k := k + 1; k := k + 1 end else k := -1;\n  writeln(k);\n"
     "end.\n",
     {},
     "10\n20\n20\nelse 4 1001\n400\nelse 5 2020\n500\n2022\n"},
    // A procedure's strings may take the names of global integers.
    {"LocalStringsNamedLikeGlobals",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s, n: integer;\n  t: string[10];\nprocedure p(k: integer);\n"
     "var s: string[20];\n  n: string;\nbegin\n  s := 'hello';\n  n := s + ' world';\n  s[1] := 'J';\n"
     "  writeln(s, ' ', length(n), ' ', n, ' ', k);\n  if s = 'Jello' then writeln('same');\nend;\n"
     "begin\n  s := 3; n := 4; t := 'ten';\n  p(s + n);\n  writeln(s, ' ', n, ' ', t);\nend.\n",
     {},
     "Jello 11 hello world 7\nsame\n3 4 ten\n"},
    // high of an array of records is its declared high bound.
    {"HighOfRecordArray",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record x: integer; c: char; y: longint; end;\n"
     "var ps: array[1..6] of pt;\n  i, s: integer;\nbegin\n  s := 0;\n"
     "  for i := 1 to high(ps) do begin ps[i].x := i; ps[i].y := i * 100000; end;\n"
     "  for i := 1 to high(ps) do s := s + ps[i].x;\n  writeln(high(ps), ' ', s, ' ', ps[high(ps)].y);\nend.\n",
     {},
     "6 21 600000\n"},
    // -32768 is an integer argument like any other, and a longint's first
    // value may take all 32 bits (Free Pascal's values).
    {"WordAndLongintEnds",
     Root::kKit,
     "program 'p';\nuses vexcon;\nconst low: longint = -2147483647;\n  high: longint = 2147483647;\n"
     "var big: longint = 1000000000;\n  k: longint = -32768;\n"
     "procedure show(x: integer);\nbegin\n  writeln(x);\nend;\n"
     "function twice(x: longint): longint;\nbegin\n  twice := x * 2;\nend;\n"
     "begin\n  show(-32768);\n  show(32767);\n  writeln(twice(-32768));\n"
     "  writeln(low, ' ', high, ' ', big, ' ', k);\n  writeln(low + 1, ' ', high - big);\nend.\n",
     {},
     "-32768\n32767\n-65536\n-2147483647 2147483647 1000000000 -32768\n-2147483646 1147483647\n"},
    // A ";" ends the statement of a case branch: the else after it is the
    // case's, however many ifs the statement holds; "end else" has none.
    {"CaseElseAfterNestedIfs",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, x: integer; b: boolean;\nbegin\n  i := 7; b := false; x := 0;\n"
     "  case i of 7: if b then if b then x := 1; else x := 5; end;\n  writeln('a', x);\n"
     "  case i of 7: if b then if b then x := 1 else x := 6; else x := 7; end;\n  writeln('b', x);\n"
     "  b := true;\n  case i of 7: if b then if b then x := 1 else x := 6; else x := 7; end;\n  writeln('c', x);\n"
     "  i := 5; b := false;\n  case i of 5: if b then begin i := 1; end else writeln('else part'); end;\n"
     "  case i of 5: begin if b then x := 2; else x := 3; end; end;\n  writeln('d', x);\nend.\n",
     {},
     "a0\nb0\nc1\nelse part\nd3\n"},
    // "in" binds last: its left side is the whole sum, not the operand
    // before it.
    {"SetTestOfACalculation",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, w: integer; a: array[1..3] of integer;\nbegin\n  i := 2; w := 8; a[2] := 4;\n"
     "  writeln(i + 5 in [3], ' ', i + 1 in [3], ' ', i * 2 in [4], ' ', -i in [-2]);\n"
     "  writeln(a[i] - i div 2 in [3..5], ' ', i mod 2 in [1]);\n  i := 3;\n"
     "  writeln(not i in [15], ' ', not i in [-4], ' ', i + 1 in [1, 4..6]);\n  writeln((w and 7)\nin [0]);\n"
     "  while i - 1 in [1..5] do i := i - 1;\n  writeln(i);\nend.\n",
     {},
     "FALSE TRUE TRUE TRUE\nTRUE FALSE\nFALSE TRUE TRUE\nTRUE\n1\n"},
    // A constant beyond a word is a longint; a word variable keeps its low
    // word, as in Pascal.
    {"ConstantsBeyondAWord",
     Root::kKit,
     "program 'p';\nuses vexcon;\nconst big = 2054456255;\nvar i, j: integer; l: longint;\n"
     "procedure p(x: longint);\nbegin\n  writeln(x);\nend;\nbegin\n  j := 5;\n  writeln(30000 * 15);\n"
     "  i := 30000 * 15;\n  writeln(i, ' ', j);\n  l := big;\n  writeln(big, ' ', l);\n  p(2054456255);\n"
     "  p(30000 * 15);\nend.\n",
     {},
     "450000\n-8752 5\n2054456255 2054456255\n2054456255\n450000\n"},
    // A block of its own, empty or not, ends at its own end, not at the
    // construct's around it.
    {"BlocksInsideBlocks",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar i, n: integer;\nbegin\n  if false then begin begin end; writeln('wrong'); end;\n"
     "  n := 0;\n  for i := 1 to 3 do begin begin end; n := n + 1; begin writeln('in ', i); end; end;\n"
     "  while n > 0 do begin begin n := n - 1; end; if n = 1 then begin end else begin end; end;\n"
     "  writeln(n);\nend.\n",
     {},
     "in 1\nin 2\nin 3\n0\n"},
    // Every printable character stands in a literal as written: a quote
    // twice ('it''s') is one, and a double quote or a backslash reached
    // the assembler's string, which ended or escaped there.
    {"EveryPrintableCharacterInLiterals",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar s: string[30];\nbegin\n"
     "  writeln('it''s {x} (*y*) //z ;[]() #1 $ % & @ ^ ~ ` | \\ \" ! ? <>=+-*/.,:');\n"
     "  s := 'a\"b\\n''';\n  writeln(s, ' ', length(s), ' ', '''', '\\', '\"', '');\nend.\n",
     {},
     "it's {x} (*y*) //z ;[]() #1 $ % & @ ^ ~ ` | \\ \" ! ? <>=+-*/.,:\na\"b\\n' 6 '\\\"\n"},
    // The bound of an array of reals is an index.
    {"BoundOfARealArrayWritten",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar ra: array[1..5] of real;\nbegin\n  writeln(high(ra):4, low(ra):3, high(ra));\nend.\n",
     {},
     "   5  15\n"},
    // A word holds 0 to 65535 wherever it stands: an element of an array
    // of word, a field, a function result, word(...); written, divided,
    // compared and widened without sign (40000 was written -25536).
    {"WordsWithoutSign",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype r = record w: word; i: integer; end;\n"
     "var a: array[1..3] of word; q: r; l: longint; i: integer; v: word; ia: array[1..2] of integer;\n"
     "function f(x: word): word;\nbegin\n  f := x + 1;\nend;\n"
     "procedure pw(var b: array of word);\nbegin\n  writeln(b[0], ' ', b[0] div 4);\nend;\nbegin\n"
     "  a[1] := 40000; a[2] := 65535; q.w := 50000; ia[1] := -5; i := -4;\n  l := a[1]; writeln(l);\n"
     "  l := a[2] + 1; writeln(l);\n  writeln(q.w div 3, ' ', q.w > 40000, ' ', a[2] mod 1000, ' ', longint(q.w));\n"
     "  if a[1] > a[2] then writeln('wrong') else writeln('ok');\n  writeln(f(39999), ' ', longint(f(39999)) + 1);\n"
     "  writeln(ia[1], ' ', longint(ia[1]), ' ', ia[1] div 2, ' ', longint(word(i)));\n  v := a[2];\n"
     "  writeln(v, ' ', word(-1), ' ', longint(word(-2)));\n  pw(a);\nend.\n",
     {},
     "40000\n65536\n16666 TRUE 535 50000\nok\n40000 40001\n-5 -5 -2 65532\n65535 65535 65534\n40000 10000\n"},
    // A value held in d7 (here the divisor, computed first) outlives the
    // index of a record array's field that the other operand reads: the
    // index overwrote it and mod divided by zero.
    {"RegisterKeptAcrossAFieldIndex",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype trec0 = record f1: array[1..2] of integer; f2: longint; end;\n"
     "var r14: array[1..2] of trec0; g9: char;\nfunction f0: boolean;\nbegin\n"
     "  f0 := (succ((ord(pred(g9)) + 0)) <> 0) and (r14[2].f1[1] mod succ((ord(pred(g9)) + 0)) > 1);\nend;\n"
     "begin\n  g9 := 'd'; r14[2].f1[1] := 250;\n  writeln(f0);\nend.\n",
     {},
     "TRUE\n"},
    // A routine that calls itself only inside a case branch, after a branch
    // block: its locals live per call (they were one storage for every
    // call, and the callee's values showed after the call).
    {"RecursionInsideACase",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar t: longint;\nprocedure r(n: integer);\nvar l: longint; k: integer;\nbegin\n"
     "  case n mod 3 of\n    0: begin l := n * 100000; k := n; end;\n    1: begin l := n * 10; k := -n; end;\n"
     "  else\n    begin l := -n; k := 0; end;\n  end;\n  if n > 0 then\n    case n of\n      1, 2: r(n - 1);\n"
     "    else\n      r(n - 2);\n    end;\n  writeln(n, ' ', l, ' ', k);\n  t := t + l;\nend;\n"
     "begin\n  t := 0;\n  r(5);\n  writeln(t);\nend.\n",
     {},
     "0 0 0\n1 10 -1\n3 300000 3\n5 -5 0\n300005\n"},
    // A relation as the index of an array over boolean picks its element.
    {"RelationAsABooleanIndex",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a: array[boolean] of integer; b: array[boolean] of longint; l: longint;\n"
     "  i: integer; c: char;\nbegin\n  l := 3; i := -2; c := 'x';\n"
     "  a[l <= 0] := 1; a[i <= 0] := 2; b[c > 'a'] := 70000; b[not (i > 0)] := b[true] + 1;\n"
     "  writeln(a[false], ' ', a[true], ' ', b[false], ' ', b[true]);\n  a[l <= 0] := a[i < 0] + 5;\n"
     "  writeln(a[false], ' ', a[true], ' ', a[l > 0], ' ', a[(i < 0) and (l > 0)]);\nend.\n",
     {},
     "1 2 0 70001\n7 2 2 2\n"},
    // Pascal the compiler refused with an error that did not say why.
    {"CharsByTheirCodes",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar c: char; s: string[10];\nbegin\n  c := #65;\n  writeln(c, ord(#0), ' ', ord(#$41));\n"
     "  s := 'a' + #66#67 + 'd';\n  writeln(s, ' ', length(s), '#1');\nend.\n",
     {},
     "A0 65\naBCd 4#1\n"},
    {"RealsWithExponents",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar x: real;\nbegin\n  x := 1e-6;\n  if x < 1e-5 then writeln('small');\n"
     "  x := x * 2.5e3 + 1E2;\n  writeln(x:0:4);\nend.\n",
     {},
     "small\n100.0025\n"},
    {"ShiftsWrittenAsArrows",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar u: integer;\nbegin\n  u := 40;\n  u := u shr 1;\n  u := u >> 1;\n"
     "  writeln(u, ' ', u << 2, ' ', '>>');\nend.\n",
     {},
     "10 40 >>\n"},
    {"SubrangesAndBoundsOfConstants",
     Root::kKit,
     "program 'p';\nuses vexcon;\nconst n = 4;\ntype small = 1..10;\nvar a: array[0..n - 1] of -1..1; b: array[1..n * 2] of integer;\n"
     "  result: integer;\nfunction f: small;\nbegin\n  f := 3;\nend;\nbegin\n  a[n - 1] := -1;\n  b[8] := 5;\n"
     "  result := f;\n  writeln(a[3], ' ', b[8], ' ', result, ' ', high(a), ' ', high(b));\nend.\n",
     {},
     "-1 5 3 3 8\n"},
    {"NamedArrayOfRecords",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record x, y: integer; end;\n  pts = array[1..3] of pt;\n"
     "var a, b: pts; i: integer;\nbegin\n  for i := 1 to 3 do begin a[i].x := i * 10; a[i].y := i; b[i].x := -i; end;\n"
     "  writeln(a[1].x, ' ', a[3].y, ' ', b[2].x);\nend.\n",
     {},
     "10 3 -2\n"},
    // Nothing of a long declaration is cut: the last value of the list
    // lies past its 200th character.
    {"LongDeclaration",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a: array[1..16] of longint = (100000000, 100000001, 100000002, 100000003, "
     "100000004, 100000005, 100000006, 100000007, 100000008, 100000009, 100000010, 100000011, 100000012, "
     "100000013, 100000014, 100000015);\nbegin\n  writeln(a[16], ' ', a[1]);\nend.\n",
     {},
     "100000015 100000000\n"},
};

// Programs that compiled without an error and then computed something else
// than Pascal means; the values printed are Free Pascal's (fpc -Mtp).
const RunCase kWrongCode[] = {
    // Names of 68000 registers and of the kit's own storage are variables,
    // parameters, fields, routines and locals like any other: d3 was the
    // register, sp the stack pointer, a1 an address register.
    {"NamesOfRegisters",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record d1: integer; sp: longint; end;\n"
     "var d3, d3_, sr, ccr, usp, pc: integer; a7: longint; stack, calc_stack: integer; r: pt;\n"
     "  a1: array[1..3] of integer;\nfunction d0(d1: integer): integer;\nbegin\n  d0 := d1 * 10;\nend;\n"
     "procedure main(sp: integer);\nvar d2: integer;\nbegin\n  d2 := sp + 1;\n  writeln(d2);\nend;\nbegin\n"
     "  d3 := 5; d3_ := 6; sr := 7; ccr := 8; usp := 9; pc := 10; a7 := 70000; stack := 11; calc_stack := 12;\n"
     "  r.d1 := 13; r.sp := 14;\n  a1[d3 - 3] := 15;\n  main(d3);\n"
     "  writeln(d3, ' ', d3_, ' ', sr, ' ', ccr, ' ', usp, ' ', pc, ' ', a7, ' ', stack, ' ', calc_stack);\n"
     "  writeln(r.d1, ' ', r.sp, ' ', a1[2], ' ', d0(d3_));\n  writeln('d3 sp', $a7);\nend.\n",
     {{"d3", "5"}, {"d3_", "6"}, {"pc", "10"}, {"stack", "11"}},
     "6\n5 6 7 8 9 10 70000 11 12\n13 14 15 60\nd3 sp167\n"},
    // Past 32 KB an element is reached through a longword offset: a[16389]
    // wrote c[5], and k's loop wrote below k.
    {"ArraysPast32KB",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar c: array[0..16383] of integer; a: array[0..16999] of integer;\n"
     "  k: array[1..20000] of integer; b: array[0..20000] of integer;\n  i: integer; s: longint;\nbegin\n"
     "  c[5] := 3;\n  a[16389] := 7;\n  for i := 1 to 20000 do k[i] := i;\n  b[20000] := 9;\n  s := 0;\n"
     "  for i := 1 to 20000 do s := s + k[i];\n"
     "  writeln(c[5], ' ', a[16389], ' ', b[20000], ' ', s, ' ', k[20000]);\nend.\n",
     {{"s", "200010000"}},
     "3 7 9 200010000 20000\n"},
    // Records, chars, two dimensions through a var parameter, bounds below 0.
    {"ArraysOfEveryKindPast32KB",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype pt = record x: integer; y: longint; end;\n"
     "  grid = array[1..200, 1..100] of integer;\n"
     "var ps: array[0..5999] of pt; t: array[0..40000] of char; g: grid; n: array[-20000..100] of integer;\n"
     "  i, j: integer; s: longint;\nprocedure fill(var h: grid);\nvar i, j: integer;\nbegin\n"
     "  for i := 1 to 200 do for j := 1 to 100 do h[i, j] := i + j;\nend;\nbegin\n"
     "  ps[5000].x := 11; ps[5000].y := 70000; ps[3].x := 4;\n  t[40000] := 'q'; t[3] := 'r';\n  fill(g);\n"
     "  n[-20000] := 5; n[100] := 6;\n  s := 0;\n  for i := 1 to 200 do for j := 1 to 100 do s := s + g[i, j];\n"
     "  writeln(ps[5000].x, ' ', ps[5000].y, ' ', ps[3].x, ' ', ord(t[40000]), ' ', ord(t[3]), ' ', s, ' ',\n"
     "    g[200, 100], ' ', n[-20000], ' ', n[100]);\nend.\n",
     {{"s", "3020000"}},
     "11 70000 4 113 114 3020000 300 5 6\n"},
    // and and or stop once the left side decides where the right side
    // reads an element of a computed index, divides or calls; {$B+} asks
    // for every side. Before, the sort read a[-1], the division divided by
    // zero and every call was made.
    {"AndOrStopOnceDecided",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a: array[0..9] of integer; i, j, x, b, n, calls, tmp: integer;\n"
     "  ok, done: boolean; l: longint;\nfunction bump(k: integer): boolean;\nbegin\n  calls := calls + 1;\n"
     "  bump := k > 2;\nend;\nbegin\n  a[0] := 5; a[1] := 3; a[2] := 9; a[3] := 1; a[4] := 7;\n"
     "  for i := 1 to 4 do begin\n    tmp := a[i];\n    j := i;\n    repeat\n"
     "      if (j > 0) then\n        if a[j - 1] > tmp then begin a[j] := a[j - 1]; j := j - 1; end\n"
     "        else begin a[j] := tmp; j := 0; end\n      else a[j] := tmp;\n"
     "    until (j = 0) or (tmp >= a[j - 1]);\n  end;\n  for i := 0 to 4 do write(a[i], ' ');\n  writeln;\n"
     "  j := 4; x := 4;\n  while (j > 0) and (a[j - 1] > x) do j := j - 1;\n  writeln(j);\n  b := 0; n := 0;\n"
     "  if (b <> 0) and (x div b > 2) then n := 2;\n  if (b = 0) or (x mod b = 1) then n := n + 5;\n"
     "  writeln(n);\n  calls := 0;\n  ok := (x > 10) and bump(x);\n  done := (x > 1) or bump(x);\n"
     "  writeln(ord(ok), ' ', ord(done), ' ', calls);\n  ok := (x > 1) and bump(x) and (x < 9) or bump(1);\n"
     "  writeln(ord(ok), ' ', calls);\n  ok := (x > 10) and bump(x) or (x = 4) and bump(7);\n"
     "  writeln(ord(ok), ' ', calls);\n  l := 70000;\n  if (l > 0) and (a[l - 69999] = 3) then writeln('long ', l);\n"
     "  i := 0;\n  while (i < 10) and not (a[i] = 7) do i := i + 1;\n  writeln(i);\n"
     "  if not ((b <> 0) and (x div b > 2)) then writeln('not');\n"
     "  {$B+}\n  calls := 0;\n  ok := (x > 10) and bump(x);\n  {$B-}\n  done := (x > 1) or bump(x);\n"
     "  writeln(calls);\nend.\n",
     {{"n", "5"}, {"calls", "1"}},
     "5 5 5 9 9 \n0\n5\n0 1 0\n1 1\n1 2\n10\nnot\n1\n"},
    // Reals too: 1 / x of x = 0 stopped the program in the library.
    {"AndOrStopOnceDecidedWithReals",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "var x, y: real; a: array[1..3] of real; i, n: integer; ok: boolean; l: longint;\n"
     "function f(v: real): real;\nbegin\n  n := n + 1;\n  f := v * 2;\nend;\nbegin\n"
     "  x := 0; i := 0; n := 0;\n  if (x <> 0) and (1 / x > 2) then n := 1;\n  writeln(n);\n"
     "  if (i > 0) and (a[i] > 1.5) then n := 2;\n  writeln(n);\n  ok := (i = 0) or (a[i] > x);\n"
     "  writeln(ord(ok));\n  x := 2.5; a[1] := 3.5; i := 1;\n"
     "  if (x > 1) and (a[i] > x) then writeln('both');\n  ok := (x > 1) and (f(x) > 4.5);\n"
     "  writeln(ord(ok), ' ', n);\n  ok := (x > 10) and (f(x) > 4.5);\n  writeln(ord(ok), ' ', n);\n"
     "  l := 3;\n  if (l > 2) and (x / l < 1) then writeln('long real');\n  y := 0;\n"
     "  while (y < 3) and (a[i] / (y + 1) > 1) do y := y + 1;\n  writeln(y:0:1);\nend.\n",
     {{"n", "1"}},
     "0\n0\n1\nboth\n1 1\n0 1\nlong real\n3.0\n"},
    // A pointer declared to a type reads and writes its target in that
    // type's size: p^ of a ^longint read a word (0), a ^char's target was
    // written as its code.
    {"PointersToTypes",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "type pLongint = ^longint; pInt = ^integer; pChar = ^char; pReal = ^real; pw = ^word;\n"
     "var a: array[1..3] of longint; p: pLongint; q: pInt; b: array[1..2] of integer; i: integer;\n"
     "  c: char; pc: pChar; x: real; pr: pReal; w: word; pww: pw; v: pointer;\nbegin\n"
     "  a[1] := 7; a[2] := 70000;\n  p := @a[1];\n  writeln(p^);\n  p := @a[2];\n  writeln(p^ + 1);\n"
     "  p^ := 123456;\n  writeln(a[2]);\n  b[2] := -5;\n  q := @b[2];\n  writeln(q^);\n  q^ := q^ * 2;\n"
     "  writeln(b[2]);\n  i := 9; q := @i; inc(q^); writeln(i);\n  c := 'z'; pc := @c; writeln(pc^);\n"
     "  x := 2.5; pr := @x; writeln(pr^ * 2:0:1);\n  w := 40000; pww := @w; writeln(pww^);\n  v := @i;\n"
     "  writeln(ord(v = @i));\nend.\n",
     {{"i", "10"}, {"w", "40000"}},
     "7\n70001\n123456\n-5\n-10\n10\nz\n5.0\n40000\n1\n"},
    {"PointersToTypesAsValuesAndParameters",
     Root::kKit,
     "program 'p';\nuses vexcon;\n"
     "type pInt = ^integer; pLong = ^longint; pChar = ^char; pBool = ^boolean; myint = integer; pMy = ^myint;\n"
     "var i, j: integer; l: longint; c, d: char; pc: pChar; q: pInt; p: pLong; f: boolean; pb: pBool; m: pMy;\n"
     "  r: ^integer;\nprocedure twice(z: pInt);\nvar k: pInt;\nbegin\n  k := z;\n  k^ := k^ * 2;\nend;\n"
     "begin\n  i := 21; q := @i;\n  twice(q);\n  writeln(i);\n  l := 100000; p := @l;\n  j := 3;\n"
     "  l := p^ * 2 + q^ + j;\n  writeln(l);\n  c := 'k'; pc := @c;\n  d := pc^;\n  pc^ := 'm';\n"
     "  writeln(c, d);\n  if pc^ = 'm' then writeln('is m');\n  f := true; pb := @f;\n"
     "  if pb^ then writeln('true');\n  pb^ := false;\n  writeln(ord(f));\n"
     "  m := @j; m^ := m^ + 4; writeln(j);\n  r := @j; writeln(r^ + 1);\n  inc(q^);\n  writeln(i);\nend.\n",
     {{"i", "43"}, {"l", "200045"}},
     "42\n200045\nmk\nis m\ntrue\n0\n7\n8\n43\n"},
    // A char element, field or chr(...) of integers is written as the
    // character it is; they were written as their codes (120 for x).
    {"CharElementsWrittenAsChars",
     Root::kKit,
     "program 'p';\nuses vexcon;\ntype rc = record c: char; n: integer; s: array[1..3] of char; end;\n"
     "var a: array[1..3] of char; r: rc; i: integer; rs: array[0..2] of rc; c: char;\nbegin\n"
     "  a[1] := 'x'; a[2] := 'y';\n  writeln(a[1]);\n  i := 2;\n  writeln(a[i], a[1], '!');\n"
     "  r.c := 'q'; r.s[2] := 'w';\n  writeln(r.c, r.s[2]);\n  rs[1].c := 'k';\n  writeln(rs[1].c);\n"
     "  writeln(chr(65), chr(i + 64));\n  c := 'm';\n  writeln(c, succ(a[1]), pred(c));\n"
     "  writeln(a[1]:3, '|');\n  write(a[2]);\n  writeln;\n  writeln(ord(a[1]), ' ', ord(a[1]) + 1);\n"
     "end.\n",
     {{"i", "2"}},
     "x\nyx!\nqw\nk\nAB\nmyl\n  x|\ny\n120 121\n"},
    // A cast of an untyped pointer's target reads the size it names;
    // longint(p^) gave "move.l longint(p,a2", which did not assemble.
    {"CastsOfAPointersTarget",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar p: pointer; l: longint; i: integer; w: word; c: char;\nbegin\n"
     "  l := 70000;\n  p := @l;\n  writeln(longint(p^));\n  writeln(longint(p^) + 1);\n"
     "  i := -4; p := @i;\n  writeln(integer(p^));\n  c := 'A'; p := @c;\n  writeln(byte(p^));\nend.\n",
     {{"l", "70000"}},
     "70000\n70001\n-4\n65\n"},
    // A string's capacity is its type's (string alone 255), whatever its
    // first value: key got 3 and t's first value was lost.
    // Texts past 79 characters, passed, joined, compared and searched.
    {"LongStrings",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar a: string; b: string[100]; i, n: integer;\n"
     "procedure show(s: string);\nbegin\n  writeln(length(s), ':', s[1], s[length(s)]);\nend;\n"
     "function count(s: string; c: char): integer;\nvar k, m: integer;\nbegin\n  m := 0;\n"
     "  for k := 1 to length(s) do if s[k] = c then m := m + 1;\n  count := m;\nend;\nbegin\n"
     "  a := 'This literal is longer than seventy nine characters, which the kit refused before, now fine';\n"
     "  writeln(a);\n  show(a);\n  b := a + a;\n  writeln(length(b));\n  writeln(count(b, 'e'));\n"
     "  if a < b then writeln('a<b');\n  if a = 'x' then writeln('eq') else writeln('ne');\n  a := '';\n"
     "  for i := 1 to 26 do a := a + chr(96 + i);\n  writeln(a, ' ', length(a), ' ', pos('xyz', a));\n"
     "  n := 0;\n  for i := 1 to 300 do if length(a) < 255 then begin a := a + '.'; n := n + 1; end;\n"
     "  writeln(length(a), ' ', n);\nend.\n",
     {{"n", "229"}},
     "This literal is longer than seventy nine characters, which the kit refused before, now fine\n91:Te\n"
     "100\n13\na<b\nne\nabcdefghijklmnopqrstuvwxyz 26 24\n255 229\n"},
    {"StringCapacities",
     Root::kKit,
     "program 'p';\nuses vexcon;\nvar key: string = 'Vig';\nvar t: string[10] = 'xy';\n"
     "var full: string[3] = 'abcdef';\nvar title: string = 'Vexel';\n"
     "var u: string[5]; s: string; e: string[40]; i: integer; n: string;\nbegin\n  key := key + 'enere';\n"
     "  writeln(key, ' ', length(key));\n  writeln('[', t, '] ', length(t));\n  t := t + '1234567890';\n"
     "  writeln('[', t, '] ', length(t));\n  writeln(full, ' ', length(full));\n  writeln(title);\n"
     "  u := 'abc';\n  writeln(u, length(u));\n  writeln(length(s), '[', s, ']');\n"
     "  s := 'The quick brown fox jumps over the lazy dog';\n  s := s + ', ' + s + ', ' + s + ', ' + s;\n"
     "  writeln(length(s));\n  writeln(s);\n  for i := 1 to 3 do s := s + s;\n  writeln(length(s));\n"
     "  writeln(s[255], s[1]);\n  e := s;\n  writeln(e);\n  n := '';\n"
     "  for i := 1 to 200 do n := n + 'x';\n  writeln(length(n));\n  if n > e then writeln('greater');\n"
     "  str(12345, n);\n  writeln(n, length(n));\n  s[1] := 'Z';\n  n := copy(s, 1, 10);\n"
     "  writeln(n, pos('quick', s));\nend.\n",
     {{"key", "'Vigenere'"}, {"t", "'xy12345678'"}, {"full", "'abc'"}},
     "Vigenere 8\n[xy] 2\n[xy12345678] 10\nabc 3\nVexel\nabc3\n0[]\n178\nThe quick brown fox jumps over th"
     "e lazy dog, The quick brown fox jumps over the lazy dog, The quick brown fox jumps over the lazy dog"
     ", The quick brown fox jumps over the lazy dog\n255\ntT\nThe quick brown fox jumps over the lazy \n20"
     "0\ngreater\n123455\nZhe quick 5\n"},
};

INSTANTIATE_TEST_SUITE_P(Loops, StatementRun, ::testing::ValuesIn(kLoops), CaseName);
INSTANTIATE_TEST_SUITE_P(RandomProgramFaults, StatementRun, ::testing::ValuesIn(kRandomProgramFaults), CaseName);
INSTANTIATE_TEST_SUITE_P(PascalAsWritten, StatementRun, ::testing::ValuesIn(kPascalAsWritten), CaseName);
INSTANTIATE_TEST_SUITE_P(Procedures, StatementRun, ::testing::ValuesIn(kProcedures), CaseName);
INSTANTIATE_TEST_SUITE_P(Libraries, StatementRun, ::testing::ValuesIn(kLibraries), CaseName);
INSTANTIATE_TEST_SUITE_P(Directives, StatementRun, ::testing::ValuesIn(kDirectives), CaseName);
INSTANTIATE_TEST_SUITE_P(Constants, StatementRun, ::testing::ValuesIn(kConstants), CaseName);
INSTANTIATE_TEST_SUITE_P(Booleans, StatementRun, ::testing::ValuesIn(kBooleans), CaseName);
INSTANTIATE_TEST_SUITE_P(StandardFunctions, StatementRun, ::testing::ValuesIn(kStandardFunctions), CaseName);
INSTANTIATE_TEST_SUITE_P(Parameters, StatementRun, ::testing::ValuesIn(kParameters), CaseName);
INSTANTIATE_TEST_SUITE_P(Locals, StatementRun, ::testing::ValuesIn(kLocals), CaseName);
INSTANTIATE_TEST_SUITE_P(Types, StatementRun, ::testing::ValuesIn(kTypes), CaseName);
INSTANTIATE_TEST_SUITE_P(Jumps, StatementRun, ::testing::ValuesIn(kJumps), CaseName);
INSTANTIATE_TEST_SUITE_P(Write, StatementRun, ::testing::ValuesIn(kWrite), CaseName);
INSTANTIATE_TEST_SUITE_P(Functions, StatementRun, ::testing::ValuesIn(kFunctions), CaseName);
INSTANTIATE_TEST_SUITE_P(Chars, StatementRun, ::testing::ValuesIn(kChars), CaseName);
INSTANTIATE_TEST_SUITE_P(WrongCode, StatementRun, ::testing::ValuesIn(kWrongCode), CaseName);

// Statements the compiler refuses: it stops with the error's number as exit
// code and shows its message with the line (the statements stand on line 8).
struct RefusedCase {
  const char* name;
  const char* body;  // the main program's statements
  int error;
  const char* message;
};

void PrintTo(const RefusedCase& k, std::ostream* out) { *out << k.name; }

class StatementRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(StatementRefused, StopsWithItsErrorAndMessage) {
  const RefusedCase& k = GetParam();
  const std::string source = std::string("program 'p';\nuses vexcon;\nvar i: integer;\n") +
                             "procedure two(a, b: integer);\nbegin\nend;\nbegin\n" + k.body + "\nend.\n";
  int status = -1;
  const std::string output = CompileOnly(source, &status);
  EXPECT_EQ(k.error, status) << output;
  EXPECT_NE(std::string::npos, output.find("Error [8] " + std::to_string(k.error) + ": " + k.message)) << output;
}

const RefusedCase kRefused[] = {
    {"TooManyArguments", "two(1, 2, 3);", 24, "Too many arguments"},
    {"TooFewArguments", "two(1);", 25, "Too few arguments"},
    {"NoArgumentsForParameters", "two();", 25, "Too few arguments"},
    {"LibraryRoutineTooMany", "vexcon::WriteInt(1, 2);", 24, "Too many arguments"},
    {"LibraryNotInUses", "tios::Heap();", 45, "Library not included"},
    {"UnknownLibrarySymbol", "vexcon::WriteNothing(1);", 15, "Unknown library"},
    {"UnmatchedBracket", "two(a[1, 2);", 30, "Wrong racket"},
    {"UnknownProcedure", "three(1);", 23, "Unknown procedure"},
    {"UntilWithoutRepeat", "until i = 1;", 48, "UNTIL without REPEAT"},
    {"NestedTooDeeply",
     "repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat "
     "repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat repeat inc(i);",
     60, "Structures nested too deeply"},
};

INSTANTIATE_TEST_SUITE_P(Errors, StatementRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

// halt(n) ends the program with exit code n, which vexelrun reports.
TEST(Halt, EndsTheProgramWithItsCode) {
  const RunCase k{"HaltWithACode",
                  Root::kKit,
                  "program 'p';\nuses vexcon;\nvar n: integer;\n"
                  "procedure stop(code: integer);\nbegin\n  n := code;\n  halt(code * 2 + 1);\nend;\n"
                  "begin\n  n := 0;\n  stop(3);\n  n := 100;\nend.\n",
                  {},
                  ""};
  const Outcome o = CompileAndRun(k);
  ASSERT_EQ(0, o.compile_status) << o.compile_output;
  EXPECT_EQ(16, o.run_status) << o.run_output;
  EXPECT_NE(std::string::npos, o.run_output.find("the program ended itself with exit code 7")) << o.run_output;
  EXPECT_EQ("3", o.values.at("n")) << o.run_output;
}

// Pascal that the compiler does not compile is refused by name, never
// compiled into something else: whole sources, the error on line 4.
struct RefusedSource {
  const char* name;
  const char* lines;  // lines 3 on
  int error;
};

void PrintTo(const RefusedSource& k, std::ostream* out) { *out << k.name; }

class SourceRefused : public ::testing::TestWithParam<RefusedSource> {};

TEST_P(SourceRefused, StopsWithItsErrorOnItsLine) {
  const RefusedSource& k = GetParam();
  const std::string source = std::string("program 'p';\nuses vexcon;\n") + k.lines;
  int status = -1;
  const std::string output = CompileOnly(source, &status);
  EXPECT_EQ(k.error, status) << output;
  EXPECT_NE(std::string::npos, output.find("Error [4] " + std::to_string(k.error) + ": ")) << output;
}

const RefusedSource kRefusedSources[] = {
    {"InitialValueTooBig", "var i: integer;\n  x: integer = 70000;\nbegin\nend.\n", 74},
    {"InitialisedLocalArray",
     "var i: integer;\nprocedure p; var a: array[1..2] of integer = (1, 2); begin end; begin end.\n", 74},
    {"TooFewInitialValues", "var i: integer;\n  a: array[1..3] of integer = (1, 2);\nbegin\nend.\n", 74},
    {"RecordParameter",
     "var i: integer;\ntype pt = record x: integer; end; procedure p(var q: pt);\nbegin end; begin end.\n", 82},
    {"DynamicArray", "var i: integer;\n  a: array of integer;\nbegin\nend.\n", 65},
    {"Set", "var i: integer;\n  s: set of char;\nbegin\nend.\n", 66},
    {"LongWord", "var i: integer;\n  w: longword;\nbegin\nend.\n", 69},
    {"QWordField", "var r: record\n  q: qword;\nend;\nbegin\nend.\n", 69},
    {"Int64Parameter", "var i: integer;\nprocedure p(a: int64);\nbegin\nend;\nbegin\nend.\n", 69},
    {"Currency", "var i: integer;\n  d: currency;\nbegin\nend.\n", 70},
    {"SizeOfNoType", "var i: integer;\nconst k = sizeof(nosuch);\nbegin\nend.\n", 77},
    {"RoutinePointer", "var i: integer;\n  f: function: integer;\nbegin\nend.\n", 68},
    {"TypedPointer", "var i: integer;\n  p: ^rec;\nbegin\nend.\n", 75},
    // Other compilers' pointer types, undeclared, were integers and longints.
    {"OtherCompilersPointerType", "var i: integer;\n  p: PLongint;\nbegin\nend.\n", 9},
    {"ShortString", "var i: integer;\n  s: shortstring;\nbegin\nend.\n", 9},
    {"NestedProcedure",
     "var t: integer; procedure outer(n: integer); var k: integer;\n  procedure inner(m: integer);\n  begin\n"
     "    t := t + m\n  end;\nbegin\n  for k := 1 to n do inner(k)\nend;\nbegin outer(4); end.\n",
     89},
    {"RandomizeWithoutTios", "var i: integer;\nbegin randomize; end.\n", 45},
    {"WithOfANumber", "var i: integer;\nbegin with i do\n  i := 1;\nend.\n", 67},
    // The body may not change the element's index: its fields would reach
    // another element.
    {"WithIndexChangedInside",
     "var i: integer; ps: array[2] of record x: integer; end;\nbegin with ps[i] do begin x := 1; inc(i) end; end.\n",
     67},
    {"WithOfARecordArray",
     "var i: integer; ps: array[2] of record x: integer; end;\nbegin with ps do\n  x := 1;\nend.\n", 67},
    {"TryFinally", "var i: integer; begin\ntry i := 1; finally i := 2; end;\nend.\n", 72},
    {"IfdefNeverClosed", "var i: integer;\n{$ifdef vexelpas} begin end.", 76},
    {"ConstantOfAVariable", "var i: integer;\nconst n = i + 1;\nbegin\nend.\n", 77},
    {"VarArgumentALiteral", "var i: integer;\nprocedure p(var a: integer); begin a := 1; end; begin p(3); end.\n", 26},
    {"VarArgumentOfAnotherType", "var l: longint;\nprocedure p(var a: integer); begin a := 1; end; begin p(l); end.\n",
     26},
    {"ConstParameterAssigned", "var i: integer;\nprocedure p(const a: integer); begin a := 1; end; begin end.\n", 78},
    {"ArrayValueParameterAssigned",
     "var i: integer;\nprocedure p(a: array of integer); begin a[0] := 1; end; begin end.\n", 78},
    {"VarParameterAsCounter",
     "var i: integer;\nprocedure p(var a: integer); begin for a := 1 to 2 do i := a; end; begin end.\n", 79},
    {"StringLocalOfARecursiveProcedure",
     "var i: integer;\nprocedure p(n: integer); var s: string[4]; begin if n > 0 then p(n - 1); end; begin end.\n", 80},
    {"Forward", "var i: integer;\nprocedure p(n: integer); forward;\nbegin end.\n", 81},
    {"BreakOutsideALoop", "var i: integer;\nbegin break; end.\n", 83},
    {"BreakOutOfATrySection", "var i: integer;\nbegin while i < 3 do begin try i := 1; else break; end; end; end.\n",
     84},
    {"CaseWithoutOf", "var i: integer;\nbegin case i 1: i := 2; end; end.\n", 85},
    // Field widths that Pascal has no meaning for.
    {"DigitsForAnInteger", "var i: integer;\nbegin writeln(i:5:2); end.\n", 86},
    {"ThreeColonsInAField", "var r: real;\nbegin writeln(r:8:2:1); end.\n", 86},
    {"FieldWidthInBrackets", "var i: integer;\nbegin writeln((i:5)); end.\n", 86},
    {"FieldWithoutWidth", "var i: integer;\nbegin writeln(i:); end.\n", 86},
    {"EndifWithoutIfdef", "var i: integer;\n{$endif}\nbegin\nend.\n", 76},
    // A char takes a char: an integer goes in through chr, a text or a code
    // beyond 255 not at all.
    {"IntegerIntoAChar", "var i: integer; g: char;\nbegin g := i; end.\n", 17},
    {"NumberIntoAChar", "var i: integer; g: char;\nbegin g := 66; end.\n", 17},
    {"TextIntoAChar", "var i: integer; g: char;\nbegin g := 'ab'; end.\n", 17},
    {"CodeBeyondAChar", "var i: integer; g: char;\nbegin g := chr(256); end.\n", 17},
    {"CharCounterFromNumbers", "var i: integer; g: char;\nbegin for g := 1 to 5 do i := 1; end.\n", 17},
    // A by-value char parameter is one byte on the procedure stack, which
    // would leave it odd: no call passes one.
    {"NumberIntoAString", "var i: integer; s: string[4];\nbegin s := i; end.\n", 17},
    // A string parameter is the caller's text; its characters are read only.
    {"CharacterOfAStringParameterStored",
     "var i: integer;\nprocedure p(const x: string); begin x[1] := 'a'; end; begin p('abc'); end.\n", 78},
    {"LengthOfANumber", "var i: integer;\nbegin i := length(i); end.\n", 17},
    // A join takes texts and char variables only.
    {"NumberJoinedToAString", "var i: integer; s, t: string[4];\nbegin s := s + i; end.\n", 17},
    {"JoinInsideACalculation", "var i: integer; s, t: string[4];\nbegin i := s + t; end.\n", 17},
    // A text relation's sides are whole operands: a string in a sum is no
    // text compared.
    {"StringInASumCompared", "var i: integer; s, t: string[4];\nbegin if s + 1 = t then i := 1; end.\n", 17},
    // Where it is assigned, a string parameter's capacity is not known.
    {"StringParameterAssigned", "var i: integer;\nprocedure p(const s: string); begin s := 'a'; end;\nbegin end.\n",
     78},
    // A record takes a record of its own type only, and is no number.
    {"RecordsOfTwoTypes",
     "type pt = record x: integer; end; ot = record x: integer; end; var p: pt; o: ot;\nbegin p := o; end.\n", 17},
    {"InlineRecordsOfTwoDeclarations",
     "var p: record x: integer; end; o: record x: integer; end;\nbegin p := o; end.\n", 17},
    {"NumberIntoARecord", "type pt = record x: integer; end; var p: pt;\nbegin p := 5; end.\n", 17},
    {"FieldIntoARecord", "type pt = record x: integer; end; var p: pt;\nbegin p := p.x; end.\n", 17},
    {"RecordIntoANumber", "type pt = record x: integer; end; var p: pt; i: integer;\nbegin i := p; end.\n", 17},
    {"ElementIntoANumber",
     "type pt = record x: integer; end; var ps: array[1..2] of pt; i: integer;\nbegin i := ps[1] + 1; end.\n", 17},
    {"RecordWritten", "type pt = record x: integer; end; var p: pt;\nbegin writeln(p); end.\n", 17},
    {"WholeArrayOfRecords", "type pt = record x: integer; end; var ps, qs: array[1..2] of pt;\nbegin qs := ps; end.\n",
     17},
    // Indexes one after another count against the array's dimensions.
    {"IndexesBeyondTheDimensions", "var k: array[1..3] of integer; i: integer;\nbegin i := k[1][2]; end.\n", 5},
    {"IndexesFewerThanTheDimensions", "var m: array[1..2, 1..2] of integer; i: integer;\nbegin i := m[1]; end.\n", 5},
    // A char parameter takes a char, as a char variable does.
    {"NumberForACharParameter", "var i: integer;\nprocedure p(x: char); begin end; begin p(i); end.\n", 26},
    {"TextForACharParameter", "var i: integer;\nprocedure p(x: char); begin end; begin p('ab'); end.\n", 26},
};

INSTANTIATE_TEST_SUITE_P(Errors, SourceRefused, ::testing::ValuesIn(kRefusedSources),
                         [](const ::testing::TestParamInfo<RefusedSource>& info) {
                           return std::string(info.param.name);
                         });

// An error's line says what it is about: the name, the construct, what was
// expected, after the error's own message, on the line the fault is on.
struct ErrorLine {
  const char* name;
  const char* lines;  // lines 3 on
  int error;
  const char* text;  // the whole error line
};

void PrintTo(const ErrorLine& k, std::ostream* out) { *out << k.name; }

class ErrorLineShown : public ::testing::TestWithParam<ErrorLine> {};

TEST_P(ErrorLineShown, NamesWhatIsWrong) {
  const ErrorLine& k = GetParam();
  const std::string source = std::string("program 'p';\nuses vexcon;\n") + k.lines;
  int status = -1;
  const std::string output = CompileOnly(source, &status);
  EXPECT_EQ(k.error, status) << output;
  const std::size_t at = output.find(k.text);
  ASSERT_NE(std::string::npos, at) << output;
  const std::size_t end = at + std::strlen(k.text);
  EXPECT_TRUE(end < output.size() && (output[end] == '\n' || output[end] == '\r')) << output;
}

const ErrorLine kErrorLines[] = {
    {"UnknownName", "var total: integer;\nbegin\n  total := tota + 1;\nend.\n", 16,
     "Error [5] 16: Unknown variable: tota"},
    {"NothingAfterAssign", "var a: integer;\nbegin\n  a := ;\nend.\n", 16,
     "Error [5] 16: Unknown variable: a value is missing after :="},
    {"NothingAfterPlus", "var a, f: integer;\nbegin\n  f := a +;\nend.\n", 16,
     "Error [5] 16: Unknown variable: an operand is missing after +"},
    // The ";" is missing at the end of line 5, the statement runs into 6.
    {"MissingSemicolon", "var a, f: integer;\nbegin\n  a := 1\n  f := 2;\nend.\n", 16,
     "Error [5] 16: Unknown variable: a ';' is missing before the second :="},
    {"MissingThen", "var a: integer;\nbegin\n  if a > 1\n    a := 2;\nend.\n", 18,
     "Error [5] 18: 'if' without 'then': then expected after the condition"},
    {"UnsupportedFunction", "var x: real;\nbegin\n  x := exp(1.0);\nend.\n", 16,
     "Error [5] 16: Unknown variable: exp is not supported"},
    {"UnknownFunction", "var i: integer;\nbegin\n  i := twice(3);\nend.\n", 16,
     "Error [5] 16: Unknown variable: no function or array twice"},
    {"UnknownArgument", "var i: integer;\nbegin\n  writeln(tota);\nend.\n", 4, "Error [5] 4: Unknown variable: tota"},
    {"UnknownProcedure", "var i: integer;\nbegin\n  three(1);\nend.\n", 23, "Error [5] 23: Unknown procedure: three"},
    {"EqualsForAssign", "var a: integer;\nbegin\n  a = 1;\nend.\n", 10,
     "Error [5] 10: Unknown instruction: use := to give a a value"},
    {"Goto", "var i: integer;\nbegin\n  goto 10;\nend.\n", 10,
     "Error [5] 10: Unknown instruction: goto 10: label 10 is not declared"},
    {"BracketNeverClosed", "var i: integer;\nbegin\n  i := (1 + 2;\n  i := 3;\nend.\n", 6,
     "Error [5] 6: END not found: a '(' is not closed"},
    {"LibraryNotInUses", "var i: integer;\nbegin\n  tios::Heap();\nend.\n", 45,
     "Error [5] 45: Library not included: tios (add it to uses)"},
    {"TextTooLongForACharArray", "var a: packed array[1..5] of char;\nbegin\n  a := 'hello!';\nend.\n", 17,
     "Error [5] 17: Wrong datatyp: 'hello!' is longer than a"},
    {"StoreIntoAConstString",
     "var s: string[9];\nprocedure p(const s: string);\nbegin\n  s[1] := 'x';\nend;\nbegin\nend.\n", 78,
     "Error [6] 78: A const or array value parameter takes no assignment: s"},
    {"StringByValueWrittenInRecursion",
     "var s: string[9];\nprocedure p(s: string; n: integer);\nbegin\n  s[1] := 'x';\n  if n > 0 then p(s, n - 1);\nend;\n"
     "begin\nend.\n",
     17, "Error [6] 17: Wrong datatyp: a string parameter by value is written in a routine that calls itself"},
    {"RoutineNamedTry", "var i: integer;\nprocedure try;\nbegin\nend;\nbegin\nend.\n", 11,
     "Error [4] 11: Wrong procedureentry: try is a word the kit reserves (try ... else)"},
    {"VarStringOfAnotherCapacity",
     "var s: string[9];\nprocedure p(var t: string);\nbegin\n  t := 'abc';\nend;\nbegin\n  p(s);\nend.\n", 26,
     "Error [9] 26: Error in procedureargument: s must be a string of 255 characters (var t)"},
    {"StringFunctionAsANumber",
     "var s: string[9];\nfunction f: string;\nbegin\nend;\nbegin\n  if f + 1 > 0 then s := 'b';\nend.\n", 17,
     "Error [8] 17: Wrong datatyp: f gives a string, no number"},
    {"ArrayTooBig", "var a: array[1..20000] of longint;\nbegin\nend.\n", 29,
     "Error [3] 29: Wrong arraydefinition: an array holds at most 65535 bytes (this one 80000)"},
    {"SetOfAConstantRange", "const n = 5;\nvar s: set of 1..n;\nbegin\nend.\n", 66,
     "Error [4] 66: Sets are not supported"},
    {"InlineAsAStatement", "var i: integer;\nbegin\n  inline;\nend.\n", 10,
     "Error [5] 10: Unknown instruction: inline is not supported"},
    {"StoreIntoAStringParameter",
     "var s: string[9];\nprocedure p(const t: string);\nbegin\n  t[1] := 'x';\nend;\nbegin\nend.\n", 78,
     "Error [6] 78: A const or array value parameter takes no assignment: t"},
    {"CastOfAReal", "var x: real; i: integer;\nbegin\n  i := integer(x);\nend.\n", 17,
     "Error [5] 17: Wrong datatyp: a real takes trunc or round, not a cast: x"},
    {"UnknownLibrarySymbol", "var i: integer;\nbegin\n  vexcon::WriteNothing(1);\nend.\n", 15,
     "Error [5] 15: Unknown library: vexcon::writenothing"},
};

INSTANTIATE_TEST_SUITE_P(Errors, ErrorLineShown, ::testing::ValuesIn(kErrorLines),
                         [](const ::testing::TestParamInfo<ErrorLine>& info) { return std::string(info.param.name); });

// The examples compile and run from the kit as it is built, and print what
// they promise.
struct Example {
  const char* name;
  const char* printed;
};

void PrintTo(const Example& e, std::ostream* out) { *out << e.name; }

class ExampleRun : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleRun, CompilesAndRuns) {
  const Example& e = GetParam();
  const std::string source = ReadText(SourceDir() + "/examples/" + e.name + ".pas");
  ASSERT_FALSE(source.empty());
  const RunCase k{e.name, Root::kKit, source.c_str(), {}, ""};
  const Outcome o = CompileAndRun(k);
  ASSERT_EQ(0, o.compile_status) << o.compile_output;
  EXPECT_EQ(0, o.run_status) << o.run_output;
  EXPECT_NE(std::string::npos, o.run_output.find(e.printed)) << o.run_output;
}

const Example kExamples[] = {
    {"hello", "greeting: string = 'Hello, TI-92!'"},
    {"loop", "10 squared is 100\nThe sum is 385\n"},
    {"library", "3 + 0.5 = 3.5\n"},
    {"macros", "gcd(84, 36) = 12\n2 to the 10th = 1024\n************\n"},
    {"words",
     "9 words, 35 letters, 11 vowels\ndog turned round is god\nThe Quick Brown Fox Jumps Over The Lazy Dog\n"
     "fox is at 17, cat at 0\ndog comes before god\n"},
};

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

}  // namespace
