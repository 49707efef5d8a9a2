// Runs vexelpas in a scratch folder, as a user would in the kit's WORK folder.
#ifndef VEXEL_COMPILER_DRIVER_TEST_UTIL_H
#define VEXEL_COMPILER_DRIVER_TEST_UTIL_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "tests/assemble_check.h"

namespace vexelpas {

// Gives a test its own folder under /tmp as the current directory, and a kit root below it in
// VEXELPAS. Directory and variable belong to the whole process, so two tests of this class cannot
// run at the same time in threads of one process.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexelpas_test_XXXXXX";
    // mkdtemp replaces the X's in place, so pattern has to be a writable array.
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    dir_ = pattern;
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories(dir_ + "/kit/MACROS");
    ::setenv("VEXELPAS", (dir_ + "/kit").c_str(), 1);
  }
  void TearDown() override {
    // Back first: otherwise the process would stand in a folder that no longer exists.
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    ::unsetenv("VEXELPAS");
  }

  // Runs with `args` and keeps the console text in console_. A program that
  // compiles must assemble too.
  int Run(const std::vector<std::string>& args) {
    const int code = RunOnly(args);
    for (const std::string& arg : args) {
      // The first argument that does not begin like an option is taken as the source's name: {"p",
      // "-nfats"} checks p.asm.
      if (arg.empty() || arg[0] == '-' || arg[0] == '/') continue;
      const std::string name = std::filesystem::path(arg).replace_extension().string();
      if (code == 0 && std::filesystem::exists(name + ".asm")) {
        EXPECT_EQ("", vexel_test::AssemblyProblems(std::filesystem::current_path(), name)) << name;
      }
      break;
    }
    return code;
  }
  int RunOnly(const std::vector<std::string>& args) {
    std::FILE* file = std::tmpfile();
    crt::Console console(file, false);
    const int code = RunVexelpas(args, console);
    std::fflush(file);
    std::rewind(file);
    // One run's text replaces the one before, so checks see the last run alone.
    console_.clear();
    int ch;
    while ((ch = std::getc(file)) != EOF) console_.push_back(static_cast<char>(ch));
    std::fclose(file);
    return code;
  }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The lines of an output file, without their CR LF.
  static std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string text = Read(path), line;
    std::size_t start = 0;
    // Text after the last CR LF is left out: "a\r\nb" gives just a.
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(text.substr(start, at - start));
    return lines;
  }
  // Matches the end of a console line: what stands before the text in that line is not compared.
  bool ConsoleHas(const std::string& line) const { return console_.find(line + "\n") != std::string::npos; }

  std::string dir_;
  std::filesystem::path old_dir_;
  std::string console_;
};

}  // namespace vexelpas

#endif
