// Reading a text out of a group file: the file comes from a transfer or
// from anywhere on the disk, so any bytes must give lines or a message,
// never a read outside the file.
#include <cstdint>
#include <vector>

#include "link/transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  calclink::GroupText text = calclink::GroupTextFromBytes(bytes, "VEXELIDE.TMP", 50, 20);
  if (text.ok == text.lines.empty()) __builtin_trap();
  if (text.lines.size() > 50) __builtin_trap();
  for (const auto& line : text.lines)
    if (line.size() > 20) __builtin_trap();
  return 0;
}
