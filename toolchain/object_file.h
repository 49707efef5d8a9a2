// The object file that a68k writes and vlinker reads: a 68000 ELF32
// relocatable file of the GNU assembler, as its MRI mode writes it.
#ifndef VEXEL_TOOLCHAIN_OBJECT_FILE_H
#define VEXEL_TOOLCHAIN_OBJECT_FILE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace toolchain {

struct ObjectError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a symbol lies. The code is the text section with the data section
// after it (on an even offset): both go into the program file as they are.
enum class Place { kCode, kBss, kAbsolute, kUndefined };

struct ObjectSymbol {
  std::string name;  // as the assembler names it ("_main$", "paslib$EnableTry")
  Place place = Place::kUndefined;
  uint32_t value = 0;  // offset into the code or the BSS, or the value
  bool global = false;
  bool section = false;  // the symbol of a section, which relocations use
};

// The ELF relocation types of the 68000 that an assembler writes.
enum RelocationType : uint8_t {
  kReloc32 = 1,
  kReloc16 = 2,
  kReloc8 = 3,
  kRelocPc32 = 4,
  kRelocPc16 = 5,
  kRelocPc8 = 6,
};

struct ObjectRelocation {
  uint32_t offset = 0;  // into the code
  uint8_t type = 0;
  uint32_t symbol = 0;  // index into symbols
  int32_t addend = 0;
};

struct ObjectFile {
  std::string code;
  uint32_t bss_size = 0;
  std::vector<ObjectSymbol> symbols;
  std::vector<ObjectRelocation> relocations;

  // The symbol named so that is not a section's, or nullptr.
  const ObjectSymbol* Find(std::string_view name) const;
};

// Reads an object file; throws ObjectError for a file that is none, or one
// with sections the program file cannot hold.
ObjectFile ReadObject(std::string_view bytes);

}  // namespace toolchain

#endif
