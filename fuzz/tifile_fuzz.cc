// Reading a calculator file (.92t, .92p, .92g ...): it comes from anywhere
// on the disk, so any bytes must give variables or a message, and a text
// lines or a message, never a read outside the file.
#include <cstdint>
#include <vector>

#include "link/tifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const calclink::TiFile file = calclink::ReadTiFile(bytes, "f.92t");
  if (file.ok == file.vars.empty() || file.ok == !file.error.empty()) __builtin_trap();
  for (const calclink::CalcVariable& v : file.vars) {
    std::vector<std::string> lines;
    std::string error;
    const bool ok = calclink::TextVariableLines(v.bytes, 50, 20, &lines, &error);
    if (ok == !error.empty() && !ok) __builtin_trap();
    if (ok && (lines.size() > 50 || lines.empty())) __builtin_trap();
    for (const auto& line : lines)
      if (line.size() > 20) __builtin_trap();
  }
  return 0;
}
