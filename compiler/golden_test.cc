// Whole programs under tests/golden compiled to their checked-in .asm files,
// byte for byte (CR LF included).
#include <gtest/gtest.h>

#include <cstdlib>

#include "compiler/driver_test_util.h"

namespace vexelpas {
namespace {

struct GoldenCase {
  const char* name;
  std::vector<std::string> options;
};

std::string GoldenDir() {
  const char* source = std::getenv("VEXEL_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/golden/";
}

TEST_F(DriverTest, GoldenPrograms) {
  const GoldenCase kCases[] = {
      {"full", {}},
      {"small", {"-lines", "-nfast"}},
  };
  // Sprite paths name the root; it need not exist for them.
  ::setenv("VEXELPAS", "C:\\VEXEL", 1);
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    const std::string name = k.name;
    std::filesystem::copy_file(GoldenDir() + name + ".pas", name + ".pas");
    std::vector<std::string> args = {name};
    args.insert(args.end(), k.options.begin(), k.options.end());
    ASSERT_EQ(0, Run(args)) << console_;
    const std::string expected = Read(GoldenDir() + name + ".asm");
    const std::string got = Read(name + ".asm");
    if (expected == got) continue;
    // Show the first line that differs.
    std::size_t line = 1, at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at]) {
      if (expected[at] == '\n') ++line;
      ++at;
    }
    auto line_around = [at](const std::string& text) {
      const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
      const std::size_t b = start == std::string::npos ? 0 : start + 1;
      return text.substr(b, text.find('\n', b) - b);
    };
    ADD_FAILURE() << "line " << line << "\nexpected: " << line_around(expected) << "\n     got: " << line_around(got);
  }
}

}  // namespace
}  // namespace vexelpas
