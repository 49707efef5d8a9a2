// The libraries a program may name: the kernel's `tios`, with its numbers,
// and the kit's own libraries, each a kernel library file whose routines
// are numbered in the order of its list. A library file may only ever gain
// routines at the end of its list: programs linked before keep their
// numbers (the kernel refuses only numbers past the end).
#ifndef VEXEL_TOOLCHAIN_LIBRARIES_H
#define VEXEL_TOOLCHAIN_LIBRARIES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolchain {

struct LibraryInfo {
  const char* name;                  // the library file's name on the calculator
  const char* purpose;               // for --help and the README
  std::vector<std::string> exports;  // by number
};

// The kit's own libraries, in a fixed order.
const std::vector<LibraryInfo>& KitLibraries();

// The entries of the kernel's `tios`, by number; entries that hold an
// address (kb_globals, globals) are imported like the routines.
const std::vector<std::string>& KernelTiosEntries();

// What a library name in a program ("lib::sym") stands for.
struct Resolved {
  enum Kind { kRoutine, kConstant } kind = kRoutine;
  std::string library;  // the library file that holds the routine
  uint32_t number = 0;  // its number there, or the constant's value
};

// `library`::`symbol` as the kernel's import, or a constant, or nothing
// when no library holds it. Today's `tios::` routines of the kit (the
// screen, the keys, the clock, the console) live in the kit's library
// `vexio`: a program naming them under `tios` imports them from there. A
// `tios` name that is the kernel's imports the kernel's entry, and
// "tios::0010" (or any library's four hexadecimal digits) a number.
std::optional<Resolved> ResolveLibrarySymbol(std::string_view library, std::string_view symbol);

}  // namespace toolchain

#endif
