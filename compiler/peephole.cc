#include "compiler/peephole.h"

#include <initializer_list>

#include "compiler/asm_writer.h"

namespace vexelpas {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void Join(std::string* out, std::initializer_list<std::string_view> parts) {
  out->clear();
  for (std::string_view part : parts)
    if (!part.empty()) out->append(part);
}

// a0 to a7 and sp: a 68000 has no clr or tst on an address register, nor
// on the status register, its condition codes or the user stack pointer
// (clr.w sr does not assemble). Assembly parts keep their case, so "A0"
// and "SR" count too.
bool KeepsItsMove(std::string_view operand) {
  if (operand.size() < 2 || operand.size() > 3) return false;
  char lower[3] = {};
  for (std::size_t i = 0; i < operand.size(); ++i) lower[i] = static_cast<char>(operand[i] | 0x20);
  const std::string_view name(lower, operand.size());
  return (name.size() == 2 && name[0] == 'a' && name[1] >= '0' && name[1] <= '7') || name == "sp" || name == "sr" ||
         name == "ccr" || name == "usp";
}

}  // namespace

std::string OptimizeLine(std::string_view line) {
  std::string out;
  OptimizeLine(line, &out);
  return out;
}

void OptimizeLine(std::string_view line, std::string* out) {
  const std::string_view optimized = OptimizedLine(line, out);
  if (optimized.data() != out->data()) out->assign(optimized);
}

// Every written line passes through here, so the line is taken apart as
// views, and only a line that changes is copied, into the caller's buffer.
std::string_view OptimizedLine(std::string_view line, std::string* scratch) {
  if (line.empty() || line[0] != ' ' || line.back() == ':') return line;
  const std::string_view l = TrimBlanks(line);
  // Already indented as the output wants it.
  const bool indented =
      line.size() == l.size() + kInstrIndent.size() && line.substr(0, kInstrIndent.size()) == kInstrIndent;
  const std::size_t blank = l.find(' ');
  const std::string_view mnemonic = blank == std::string_view::npos ? std::string_view() : l.substr(0, blank);
  const std::size_t comma = l.find(',');
  auto reindented = [&]() {
    if (indented) return line;
    Join(scratch, {kInstrIndent, l});
    return std::string_view(*scratch);
  };
  if (comma == std::string_view::npos) return reindented();
  // The split is textual: blanks after the mnemonic stay in the source, and a
  // comma inside parentheses counts as the separator.
  const std::size_t source_start = blank == std::string_view::npos ? 0 : blank + 1;
  const std::string_view source =
      source_start <= comma ? l.substr(source_start, comma - source_start) : std::string_view();
  const std::string_view destination = l.substr(comma + 1);
  auto joined = [&](std::initializer_list<std::string_view> parts) {
    Join(scratch, parts);
    return std::string_view(*scratch);
  };
  if (source == destination) return joined({"; Optimized instruction: ", l, " moved out from source"});
  if (source == "#0" || source == "#$0") {
    // A mnemonic without a size suffix (possible only in an assembly part,
    // "moveq #0,d0") has no size to hand on; such lines are only re-indented.
    const std::size_t dot = mnemonic.find('.');
    if (dot != std::string_view::npos && !KeepsItsMove(destination)) {
      const std::string_view size = mnemonic.substr(dot);
      constexpr std::string_view kTail = "                    ; Optimized";
      if (mnemonic.find("move") != std::string_view::npos)
        return joined({kInstrIndent, "clr", size, " ", destination, kTail});
      if (mnemonic.find("cmp") != std::string_view::npos)
        return joined({kInstrIndent, "tst", size, " ", destination, kTail});
    }
    if (mnemonic.find("adda") != std::string_view::npos) return joined({"; Leaved out ", l});
  }
  if (l[0] == ';') return l;
  return reindented();
}

}  // namespace vexelpas
