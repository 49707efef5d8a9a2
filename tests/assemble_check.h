// A compiled program assembled as vexelrun assembles it, for the tests that
// only compile: a compiler that ends with exit code 0 must have written
// assembly that assembles, whatever the test looks at besides.
#ifndef VEXEL_TESTS_ASSEMBLE_CHECK_H
#define VEXEL_TESTS_ASSEMBLE_CHECK_H

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/test_support.h"

namespace vexel_test {

// The file named in quotes on an include or INCBIN line, or empty.
inline std::string QuotedOperand(const std::string& line) {
  const std::size_t open = line.find_first_of("\"'");
  if (open == std::string::npos) return {};
  const std::size_t close = line.find(line[open], open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// The program's text with the include and INCBIN lines whose files neither
// its folder nor the kit holds left out: a test's own root describes its
// libraries without their assembly headers, and names pictures it never
// made. An INCBIN keeps its label with a byte of its own.
inline std::string WithFilesAtHand(const std::filesystem::path& folder, const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool include = lower.find(" include ") != std::string::npos && lower.find(';') == std::string::npos;
    const std::size_t incbin = lower.find(" incbin ");
    if (include || incbin != std::string::npos) {
      std::string file = QuotedOperand(line);
      for (char& ch : file)
        if (ch == '\\') ch = '/';
      const std::string base = std::filesystem::path(file).filename().string();
      const bool at_hand = !file.empty() && (std::filesystem::exists(folder / file) ||
                                             std::filesystem::exists(KitDir() + "/include/" + base));
      if (!at_hand) line = include ? std::string() : line.substr(0, incbin) + " dc.b 0";
    }
    out += line + "\n";
  }
  return out;
}

// Empty when `name`.asm in `folder` assembles: its translation
// (`vexelrun --translate`) through m68k-linux-gnu-as -m68000 --mri; else
// the messages. Without a vexelrun in the kit (a build of the compiler
// alone) nothing is checked, and the test says so once.
inline std::string AssemblyProblems(const std::filesystem::path& folder, const std::string& name) {
  const std::string vexelrun = KitDir() + "/BIN/vexelrun";
  if (!std::filesystem::exists(vexelrun)) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "note: no vexelrun in %s: compiled programs are not assembled\n", KitDir().c_str());
    told = true;
    return {};
  }
  const std::string checked = name + "__assembled";
  WriteText(folder / (checked + ".asm"), WithFilesAtHand(folder, ReadText(folder / (name + ".asm"))));
  const std::string cd = "cd '" + folder.string() + "' && ";
  const std::string command = cd + "VEXELPAS='" + KitDir() + "/' '" + vexelrun + "' --translate " + checked + " > " +
                              checked + ".s 2> " + checked + ".err && m68k-linux-gnu-as -m68000 --mri -o " + checked +
                              ".o " + checked + ".s 2>> " + checked + ".err";
  const int status = std::system(command.c_str());
  std::string problems = status == 0 ? std::string() : "does not assemble:\n" + ReadText(folder / (checked + ".err"));
  if (status != 0 && problems.size() < 20) problems += "(exit status " + std::to_string(status) + ")";
  for (const char* ext : {".asm", ".s", ".err", ".o"}) {
    std::error_code ignored;
    std::filesystem::remove(folder / (checked + ext), ignored);
  }
  return problems;
}

}  // namespace vexel_test

#endif
