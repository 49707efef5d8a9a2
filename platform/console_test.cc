#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs `write` on a console over a memory stream and returns what it wrote.
template <typename F>
std::string Capture(bool terminal, F write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&buffer, &size);
  {
    crt::Console console(out, terminal);
    write(console);
  }
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(Console, AttributesBecomeAnsiColours) {
  const struct {
    int attribute;
    const char* sgr;
  } kCases[] = {
      {0x07, "\x1b[0m"},                                  // light grey on black: the terminal's own
      {0x04, "\x1b[0;31;40m"},                            // PC red is ANSI red
      {0x01, "\x1b[0;34;40m"},                            // PC blue is ANSI blue
      {0x0b, "\x1b[0;96;40m"},                            // light cyan is bright cyan
      {0x0c, "\x1b[0;91;40m"},  {0x1e, "\x1b[0;93;44m"},  // yellow on blue
      {0xf0, "\x1b[0;30;107m"},                           // bright white background
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(c.sgr, crt::AnsiForAttribute(c.attribute));
  }
}

TEST(Console, PipedOutputIsPlainText) {
  const auto work = [](crt::Console& con) {
    con.TextColor(crt::kLightRed);
    con.Write("Error");
    con.ClrEol();
    con.WriteLn();
    con.Progress("Processed lines: 1");
    con.Progress("Processed lines: 2");
    con.EndProgress();
    con.WriteLn();
  };
  EXPECT_EQ("Error\nProcessed lines: 2\n", Capture(false, work));
  EXPECT_EQ("\x1b[0;91;40mError\x1b[K\n\rProcessed lines: 1\rProcessed lines: 2\n", Capture(true, work));
}

}  // namespace
