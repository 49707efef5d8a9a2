// A program file as vexelrun and the kernel read it: the host file, the
// variable's tables, then the simulated kernel's loading. Whatever the
// bytes, the readers refuse or succeed without reading or writing past
// what they were given, and a file they accept loads only inside itself.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "toolchain/kernel_file.h"
#include "vexelrun/kernel_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  toolchain::SingleVariable program;
  // The host file, or the variable itself when it is none.
  const std::string variable = toolchain::ReadSingleVariableFile(bytes, program, error) ? program.variable : bytes;
  toolchain::KernelFile k;
  if (!toolchain::ReadKernelVariable(variable, k, error)) return 0;
  vexelrun::KernelImage image;
  const auto resolve = [](const std::string&, std::uint32_t number, std::uint32_t& address, std::string&) {
    address = 0x20000 + 4 * number;
    return true;
  };
  if (!vexelrun::PlaceKernelProgram(variable, k, vexelrun::kKernelProgramBase, resolve, image, error)) return 0;
  if (image.bytes.size() < variable.size() || image.entry < image.base || image.entry >= image.base + variable.size()) {
    std::abort();
  }
  // What the writer makes of the tables it read must read back the same.
  // (Lists whose references overlap load, but no writer makes them.)
  std::string written;
  try {
    written = toolchain::WriteKernelVariable(k);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  toolchain::KernelFile again;
  if (written.size() - 2 > toolchain::kMaxVariable) return 0;
  if (!toolchain::ReadKernelVariable(written, again, error)) std::abort();
  if (again.relocations != k.relocations || again.bss_references != k.bss_references || again.exports != k.exports ||
      again.libraries.size() != k.libraries.size()) {
    std::abort();
  }
  return 0;
}
