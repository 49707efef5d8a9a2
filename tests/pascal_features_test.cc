// Pascal as people write it, proven by running: each program is compiled
// with vexelpas and run with vexelrun, and must print what the same program
// prints compiled with Free Pascal (`fpc -Mtp`, the uses line left out),
// whose output the cases hold.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using vexel_test::KitDir;

// Runs a shell command (paths of our own making only) and returns its exit
// status; what it writes goes to `output`.
int RunCommand(const std::string& command, std::string* output) {
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Compiled {
  int compile_status = -1;
  int run_status = -1;
  std::string compile_output;
  // What the program printed, without vexelrun's report.
  std::string printed;
};

Compiled CompileAndRun(const std::string& name, const std::string& source) {
  Compiled o;
  const fs::path dir = fs::temp_directory_path() / ("vexel_features_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "prog.pas", std::ios::binary) << source;
  const std::string bin = KitDir() + "/BIN/";
  const std::string cd = "cd '" + dir.string() + "' && VEXELPAS='" + KitDir() + "' ";
  o.compile_status = RunCommand(cd + "'" + bin + "vexelpas' prog", &o.compile_output);
  std::string run;
  if (o.compile_status == 0) o.run_status = RunCommand(cd + "'" + bin + "vexelrun' prog", &run);
  const std::size_t report = vexel_test::VexelrunReportHeading(run);
  o.printed = report == std::string::npos ? run : run.substr(0, report);
  fs::remove_all(dir);
  return o;
}

struct FeatureCase {
  const char* name;
  const char* source;
  // Free Pascal's output, whole.
  const char* printed;
  // A warning the compilation must show (empty: none looked for).
  const char* warning;
};

void PrintTo(const FeatureCase& k, std::ostream* out) { *out << k.name; }

class FeatureRun : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureRun, PrintsWhatFreePascalPrints) {
  const FeatureCase& k = GetParam();
  const Compiled o = CompileAndRun(k.name, k.source);
  ASSERT_EQ(0, o.compile_status) << o.compile_output;
  ASSERT_EQ(0, o.run_status) << o.printed;
  EXPECT_EQ(k.printed, o.printed);
  if (k.warning[0] != 0) {
    const std::size_t at = o.compile_output.find(k.warning);
    EXPECT_NE(std::string::npos, at) << o.compile_output;
    // Said once, however often the program meets it.
    if (at != std::string::npos) {
      EXPECT_EQ(std::string::npos, o.compile_output.find(k.warning, at + 1));
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<FeatureCase>& info) { return info.param.name; }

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

INSTANTIATE_TEST_SUITE_P(Headings, FeatureRun, ::testing::ValuesIn(kHeadings), CaseName);

}  // namespace
