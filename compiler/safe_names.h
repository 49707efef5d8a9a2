// Pascal names that the assembler would read as something else.
//
// The compiled program's labels and operands are Pascal names as written,
// so a variable named d3, sp or pc would be the register, and one named
// stack or calc_stack the kit's own storage. Such a name is written with
// one "_" more at its end; since every name that is one of them followed
// by blanks of "_" gets one too (d3_ is written d3__), no two names meet.
// Other names are written as they are, and keep their bytes.
#ifndef VEXEL_COMPILER_SAFE_NAMES_H
#define VEXEL_COMPILER_SAFE_NAMES_H

#include <string>
#include <string_view>

namespace vexelpas {

// `name` (lower case, its trailing "_" taken off) is a register of the
// 68000 or a label the kit's output always has.
inline bool IsTakenOutputName(std::string_view name) {
  // Every name of every statement is tried: by its length first.
  switch (name.size()) {
    case 2:
      return ((name[0] == 'd' || name[0] == 'a') && name[1] >= '0' && name[1] <= '7') || name == "sp" || name == "pc" ||
             name == "sr";
    case 3:
      return name == "ccr" || name == "usp";
    case 4:
      return name == "main";
    case 5:
      return name == "stack";
    case 7:
      return name == "comment";
    case 10:
      return name == "calc_stack";
  }
  return false;
}

inline bool NeedsSafeName(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == '_') --end;
  return end != 0 && IsTakenOutputName(name.substr(0, end));
}

// The name as the output writes it.
inline std::string SafeName(std::string_view name) {
  return NeedsSafeName(name) ? std::string(name) + "_" : std::string(name);
}

// The Pascal name behind a label of the output (lower case).
inline std::string PascalNameOfLabel(std::string_view label) {
  if (label.size() > 1 && label.back() == '_' && NeedsSafeName(label))
    return std::string(label.substr(0, label.size() - 1));
  return std::string(label);
}

}  // namespace vexelpas

#endif
