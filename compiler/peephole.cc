#include "compiler/peephole.h"

#include "compiler/text.h"

namespace vexelpas {

std::string OptimizeLine(std::string_view line) {
  if (line.empty() || line[0] != ' ') return std::string(line);
  if (line.back() == ':') return std::string(line);
  const std::string l = Trim(line);
  const std::size_t blank = l.find(' ');
  const std::string mnemonic = blank == std::string::npos ? std::string() : l.substr(0, blank);
  const std::size_t comma = l.find(',');
  if (comma == std::string::npos) return "  " + l;
  // The split is textual: blanks after the mnemonic stay in the source, and a
  // comma inside parentheses counts as the separator.
  const std::size_t source_start = blank == std::string::npos ? 0 : blank + 1;
  const std::string source = source_start <= comma ? l.substr(source_start, comma - source_start) : std::string();
  const std::string destination = l.substr(comma + 1);
  if (source == destination) return "; Optimized instruction: " + l + " moved out from source";
  if (source == "#0" || source == "#$0") {
    // A mnemonic without a size suffix (possible only in an assembly part,
    // "moveq #0,d0") has no size to hand on; such lines are only re-indented.
    const std::size_t dot = mnemonic.find('.');
    if (dot != std::string::npos) {
      const std::string size = mnemonic.substr(dot);
      const std::string tail = std::string(20, ' ') + "; Optimized";
      if (Contains(mnemonic, "move")) return "  clr" + size + " " + destination + tail;
      if (Contains(mnemonic, "cmp")) return "  tst" + size + " " + destination + tail;
    }
    if (Contains(mnemonic, "adda")) return "; Leaved out " + l;
  }
  if (l[0] == ';') return l;
  return "  " + l;
}

}  // namespace vexelpas
