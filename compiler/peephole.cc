#include "compiler/peephole.h"

namespace vexelpas {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Join(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {}) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size() + d.size());
  out.append(a).append(b).append(c).append(d);
  return out;
}

}  // namespace

// Every written line passes through here, so the line is taken apart as
// views and copied once, into the result.
std::string OptimizeLine(std::string_view line) {
  if (line.empty() || line[0] != ' ') return std::string(line);
  if (line.back() == ':') return std::string(line);
  const std::string_view l = TrimBlanks(line);
  const std::size_t blank = l.find(' ');
  const std::string_view mnemonic = blank == std::string_view::npos ? std::string_view() : l.substr(0, blank);
  const std::size_t comma = l.find(',');
  if (comma == std::string_view::npos) return Join("  ", l);
  // The split is textual: blanks after the mnemonic stay in the source, and a
  // comma inside parentheses counts as the separator.
  const std::size_t source_start = blank == std::string_view::npos ? 0 : blank + 1;
  const std::string_view source =
      source_start <= comma ? l.substr(source_start, comma - source_start) : std::string_view();
  const std::string_view destination = l.substr(comma + 1);
  if (source == destination) return Join("; Optimized instruction: ", l, " moved out from source");
  if (source == "#0" || source == "#$0") {
    // A mnemonic without a size suffix (possible only in an assembly part,
    // "moveq #0,d0") has no size to hand on; such lines are only re-indented.
    const std::size_t dot = mnemonic.find('.');
    if (dot != std::string_view::npos) {
      const std::string_view size = mnemonic.substr(dot);
      constexpr std::string_view kTail = "                    ; Optimized";
      if (mnemonic.find("move") != std::string_view::npos) return Join(Join("  clr", size, " "), destination, kTail);
      if (mnemonic.find("cmp") != std::string_view::npos) return Join(Join("  tst", size, " "), destination, kTail);
    }
    if (mnemonic.find("adda") != std::string_view::npos) return Join("; Leaved out ", l);
  }
  if (l[0] == ';') return std::string(l);
  return Join("  ", l);
}

}  // namespace vexelpas
