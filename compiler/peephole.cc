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

// a0 to a7 and sp: a 68000 has no clr or tst on an address register.
// Assembly parts keep their case, so "A0" and "SP" count too.
bool IsAddressRegister(std::string_view operand) {
  if (operand.size() != 2) return false;
  const char first = static_cast<char>(operand[0] | 0x20);
  const char second = static_cast<char>(operand[1] | 0x20);
  return (first == 'a' && second >= '0' && second <= '7') || (first == 's' && second == 'p');
}

}  // namespace

std::string OptimizeLine(std::string_view line) {
  std::string out;
  OptimizeLine(line, &out);
  return out;
}

// Every written line passes through here, so the line is taken apart as
// views and copied once, into the caller's buffer.
void OptimizeLine(std::string_view line, std::string* out) {
  if (line.empty() || line[0] != ' ' || line.back() == ':') return Join(out, {line});
  const std::string_view l = TrimBlanks(line);
  const std::size_t blank = l.find(' ');
  const std::string_view mnemonic = blank == std::string_view::npos ? std::string_view() : l.substr(0, blank);
  const std::size_t comma = l.find(',');
  if (comma == std::string_view::npos) return Join(out, {kInstrIndent, l});
  // The split is textual: blanks after the mnemonic stay in the source, and a
  // comma inside parentheses counts as the separator.
  const std::size_t source_start = blank == std::string_view::npos ? 0 : blank + 1;
  const std::string_view source =
      source_start <= comma ? l.substr(source_start, comma - source_start) : std::string_view();
  const std::string_view destination = l.substr(comma + 1);
  if (source == destination) return Join(out, {"; Optimized instruction: ", l, " moved out from source"});
  if (source == "#0" || source == "#$0") {
    // A mnemonic without a size suffix (possible only in an assembly part,
    // "moveq #0,d0") has no size to hand on; such lines are only re-indented.
    const std::size_t dot = mnemonic.find('.');
    if (dot != std::string_view::npos && !IsAddressRegister(destination)) {
      const std::string_view size = mnemonic.substr(dot);
      constexpr std::string_view kTail = "                    ; Optimized";
      if (mnemonic.find("move") != std::string_view::npos)
        return Join(out, {kInstrIndent, "clr", size, " ", destination, kTail});
      if (mnemonic.find("cmp") != std::string_view::npos)
        return Join(out, {kInstrIndent, "tst", size, " ", destination, kTail});
    }
    if (mnemonic.find("adda") != std::string_view::npos) return Join(out, {"; Leaved out ", l});
  }
  if (l[0] == ';') return Join(out, {l});
  Join(out, {kInstrIndent, l});
}

}  // namespace vexelpas
