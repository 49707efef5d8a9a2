// A compilation over in-memory source and output, for the compiler's tests.
#ifndef VEXEL_COMPILER_TEST_UTIL_H
#define VEXEL_COMPILER_TEST_UTIL_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/block.h"
#include "compiler/compilation.h"
#include "tests/assemble_check.h"

namespace vexelpas {

struct TestCompilation {
  explicit TestCompilation(std::string_view source = "") {
    c.reader.Restart(std::make_unique<StringSource>(source));
    c.writer.optimize = false;
  }
  // A program compiled to its end must assemble, whatever the test looked
  // at; one the test left unfinished or stopped with an error is no
  // program.
  ~TestCompilation() {
    std::fclose(console_file);
    if (!c.block.end_of_program || std::uncaught_exceptions() > 0) return;
    const vexel_test::ScratchFolder folder;
    std::string text;
    for (const std::string& line : Lines()) text += line + "\r\n";
    vexel_test::WriteText(folder.path() / "p.asm", text);
    EXPECT_EQ("", vexel_test::AssemblyProblems(folder.path(), "p")) << text;
  }

  // Everything written so far, the pending line pushed out.
  std::vector<std::string> Lines() {
    c.writer.EmitLine(kNoOutput);
    return sink.lines;
  }

  // Compiles statement after statement until the program's end or the end of
  // the input.
  void CompileAll() {
    while (!c.block.end_of_program) {
      const std::string statement = c.reader.ReadStatement();
      if (statement == kEndOfInput) return;
      CompileStatement(c, statement);
    }
  }

  std::string ConsoleText() {
    std::fflush(console_file);
    std::rewind(console_file);
    std::string text;
    int ch;
    while ((ch = std::getc(console_file)) != EOF) text.push_back(static_cast<char>(ch));
    return text;
  }

  VectorSink sink;
  std::FILE* console_file = std::tmpfile();
  crt::Console console{console_file, false};
  Compilation c{sink, console};
};

// The number of the error that `run` stops with, or 0 when it returns.
inline int ErrorNumberOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const CompileError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace vexelpas

#endif
