// Line patterns for the statement compiler's tests.
#ifndef VEXEL_COMPILER_STATEMENT_TEST_UTIL_H
#define VEXEL_COMPILER_STATEMENT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexelpas {

// A line of a pattern that stands for any number of lines: the code of a
// calculation, which is the expression compiler's.
inline const std::string kAny = "...";

// True when `lines` hold the pattern: its lines in order, each run between
// kAny marks contiguous, the first run at the start only when the pattern
// does not begin with kAny (it never has to end the text).
inline bool Matches(const std::vector<std::string>& lines, const std::vector<std::string>& pattern, std::size_t at = 0,
                    std::size_t p = 0) {
  if (p == pattern.size()) return true;
  if (pattern[p] == kAny) {
    for (std::size_t from = at; from <= lines.size(); ++from)
      if (Matches(lines, pattern, from, p + 1)) return true;
    return false;
  }
  return at < lines.size() && lines[at] == pattern[p] && Matches(lines, pattern, at + 1, p + 1);
}

inline ::testing::AssertionResult HasLines(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& pattern) {
  if (Matches(lines, pattern)) return ::testing::AssertionSuccess();
  std::string text = "\nwritten:\n";
  for (const std::string& l : lines) text += "  |" + l + "\n";
  text += "pattern:\n";
  for (const std::string& l : pattern) text += "  |" + l + "\n";
  return ::testing::AssertionFailure() << text;
}

}  // namespace vexelpas

#endif
