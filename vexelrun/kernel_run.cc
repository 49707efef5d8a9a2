/*
 * Places a kernel variable in memory as a block of bytes ready to run, and supplies the names and
 * stub text that tie it to the run time. PlaceKernelProgram checks that the file has a usable
 * entry, then leaves the work to PlaceKernelFile, which patches a copy of the variable and asks
 * the caller's resolver for the address of each import. RunTimeName and KernelStartStub touch no
 * image: they deal in symbol names and assembler text alone.
 */
#include "vexelrun/kernel_run.h"

#include <cstdio>

#include "toolchain/libraries.h"

namespace vexelrun {

namespace {

// Big-endian, as the 68000 stores a long. The cast keeps a byte from 0x80 up from being
// sign-extended over the bytes read before it. The caller must see that four bytes exist from
// `at`.
uint32_t Long(const std::string& bytes, uint32_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; i++) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Adds to the long instead of replacing it, so an offset already stored there survives: 0x120 with
// 0x40000 added becomes 0x40120.
void AddToLong(std::string& bytes, uint32_t at, uint32_t add) {
  const uint32_t value = Long(bytes, at) + add;
  for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i) & 0xff);
}

}  // namespace

// The image is filled in step by step, so after a false return it holds partly patched bytes and
// must not be run; `error` is then whatever the resolver wrote.
bool PlaceKernelFile(std::string_view variable, const toolchain::KernelFile& k, uint32_t base,
                     const ImportResolver& resolve, KernelImage& image, std::string& error) {
  image.base = base;
  image.bytes = std::string(variable);
  // Rounds up to a multiple of four, 10 bytes to 12 for example, so that the BSS begins at a long
  // boundary relative to `base`. Its address has to be taken before the zeros are appended.
  image.bytes.resize((image.bytes.size() + 3) & ~size_t{3}, '\0');
  image.bss = base + static_cast<uint32_t>(image.bytes.size());
  image.bytes.append(k.bss_size, '\0');
  image.entry = k.exports.empty() ? 0 : base + k.exports[0];
  for (uint32_t at : k.relocations) AddToLong(image.bytes, at, base);
  for (uint32_t at : k.bss_references) AddToLong(image.bytes, at, image.bss);
  for (const toolchain::ImportedLibrary& library : k.libraries) {
    for (const toolchain::Import& import : library.imports) {
      uint32_t address = 0;
      if (!resolve(library.name, import.number, address, error)) return false;
      for (uint32_t at : import.references) AddToLong(image.bytes, at, address);
    }
  }
  return true;
}

bool PlaceKernelProgram(std::string_view variable, const toolchain::KernelFile& k, uint32_t base,
                        const ImportResolver& resolve, KernelImage& image, std::string& error) {
  if (k.library) {
    error = "it is a library, not a program";
    return false;
  }
  // The first export serves as the entry, so it must lie past the header and inside the variable
  // itself, not in the BSS.
  if (k.exports.empty() || k.exports[0] < toolchain::kCodeOffset || k.exports[0] >= variable.size()) {
    error = "it has no _main";
    return false;
  }
  return PlaceKernelFile(variable, k, base, resolve, image, error);
}

std::string RunTimeName(const std::string& library, uint32_t number) {
  // The kernel's entries that the run time offers under their own names
  // (runtime/kernel_tios_entries.S); its other entries it has not.
  static const char* const kKernelRoutines[] = {"strlen",   "strcmp",   "strncmp",  "strncpy",  "strcat",   "strchr",
                                                "labs",     "memset",   "memcmp",   "memcpy",   "memmove",  "abs",
                                                "rand",     "srand",    "_du32u32", "_ds32s32", "_du16u16", "_ds16u16",
                                                "_mu32u32", "_ms32s32", "_mu16u16", "_ms16u16", "globals"};
  if (library == "tios") {
    const auto& entries = toolchain::KernelTiosEntries();
    if (number >= entries.size()) return "";
    for (const char* name : kKernelRoutines) {
      if (entries[number] == name) return "tios$" + entries[number];
    }
    return "";
  }
  // A number past a library's exports finds no match and ends as the empty name, as an unknown
  // library does.
  for (const toolchain::LibraryInfo& l : toolchain::KitLibraries()) {
    if (library != l.name || number >= l.exports.size()) continue;
    return (library == "vexio" ? std::string("tios") : library) + "$" + l.exports[number];
  }
  return "";
}

std::string KernelStartStub(uint32_t entry, const std::vector<std::pair<uint32_t, uint32_t>>& tries) {
  auto hex = [](uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return std::string(text);
  };
  std::string s = "\t.text\n\t.globl _main$\n_main$:\n\tjmp " + hex(entry) + "\n";
  s += "\t.data\n\t.even\n\t.globl __vexel_tries$\n__vexel_tries$:\n\t.long " + std::to_string(tries.size()) + "\n";
  // One line for each pair, after the count: {0x40120, 0x40130} becomes ".long 0x40120, 0x40130".
  // With no tries the table is just a count of 0.
  for (const auto& [resume_after, test] : tries) s += "\t.long " + hex(resume_after) + ", " + hex(test) + "\n";
  return s;
}

}  // namespace vexelrun
