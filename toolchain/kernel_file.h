// The TI-92 kernel's program and library files: the variable the kernel
// loads (header, code, tables) and the single-variable file around it that
// goes over the link.
//
// Every offset counts from the variable's 2-byte size word; every word is
// big-endian. The tables follow the code: exports, BSS, relocations, then
// (on an even offset) imports and the libraries' names, and last an empty
// calculator-language program whose tag byte gives the variable its type.
#ifndef VEXEL_TOOLCHAIN_KERNEL_FILE_H
#define VEXEL_TOOLCHAIN_KERNEL_FILE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolchain {

// Offset of the code in the variable: after the size word and the header.
constexpr uint32_t kCodeOffset = 26;
// Where a list of references starts counting.
constexpr uint32_t kListStart = 20;
// The largest variable the calculator holds (its size word).
constexpr uint32_t kMaxVariable = 0xffff;

// A list of references (even offsets, each past the one before by at least
// 4, the first at least 24): one byte 01h-7Fh advances 2(b+1); a byte
// 80h + 10h(k-1) + n with k more bytes of two nibbles (1 <= k <= 4: 3, 5,
// 7 or 9 nibbles in all, the byte's own first) advances 2(n+2) per nibble;
// a word C000h-FFFEh advances 2(w - BF7Fh); FFFFh advances 80FCh without a
// reference; 00h ends the list. Each advance but FFFFh marks a reference.
std::string EncodeReferences(std::vector<uint32_t> offsets);

struct Import {
  uint32_t number = 0;
  std::vector<uint32_t> references;  // offsets of longs that get the routine's address added
};

struct ImportedLibrary {
  std::string name;
  std::vector<Import> imports;  // by rising number, each number once
};

struct KernelFile {
  bool library = false;           // "EXE DLL " rather than "EXE APPL"
  std::string code;               // placed at kCodeOffset
  std::vector<uint32_t> exports;  // offsets; a program's one is _main
  uint32_t name_offset = 0;       // the comment (program) or the library's name; 0 if none
  uint32_t bss_size = 0;
  std::vector<uint32_t> bss_references;
  std::vector<uint32_t> relocations;
  std::vector<ImportedLibrary> libraries;
};

// The variable's bytes, its size word first. The caller checks that no
// more than kMaxVariable follow the size word. Throws std::invalid_argument
// for references that no list can hold (odd, or overlapping).
std::string WriteKernelVariable(const KernelFile& file);

// The host file of one variable for the TI-92: `signature` "**TI92**",
// folder "main", the variable `name` (at most 8 characters) of `type`,
// then its bytes and their 16-bit sum.
std::string WriteSingleVariableFile(std::string_view signature, std::string_view name, uint8_t type,
                                    std::string_view variable);

// A kernel variable read back, as the kernel reads it before a run: its
// tables into `file` (the code with the pad byte an odd length gets).
// False, with `error` set, for bytes that are no such variable.
bool ReadKernelVariable(std::string_view variable, KernelFile& file, std::string& error);

struct SingleVariable {
  std::string name;
  uint8_t type = 0;
  std::string variable;   // its bytes, the size word first
  bool for_plus = false;  // the file of the TI-92 Plus or the Voyage 200 ("**TI92P*")
};

// The one variable of a single-variable file of the TI-92 (or of the TI-92
// Plus and the Voyage 200); false, with `error` set, for a file that is
// none or whose sum does not match.
bool ReadSingleVariableFile(std::string_view file, SingleVariable& out, std::string& error);

// The 12 bytes that end a kernel variable: an empty calculator-language
// program, its last byte the program type's tag.
inline constexpr unsigned char kEmptyProgram[12] = {0xE9, 0x12, 0xE4, 0x00, 0xE8, 0x19,
                                                    0xE4, 0xE5, 0x00, 0x00, 0x40, 0xDC};
constexpr uint8_t kProgramType = 0x12;

}  // namespace toolchain

#endif
