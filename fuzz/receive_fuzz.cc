// Receiving from a calculator that sends arbitrary bytes: the packet layer
// must end with a result, stay inside its buffer and release the wires.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "link/transfer.h"
#include "link/virtual_cable.h"

namespace {

// In the process's scratch folder, which goes when the process ends.
const std::string& GroupFile() {
  static const std::string file = fuzz::Scratch::Get().path() + "/VEXELIDE.TMP";
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The calculator sends the input, listening for the PC's 4-byte packets
  // after every 32 bytes, as an exchange would.
  std::vector<calclink::CalcOp> script;
  for (std::size_t at = 0; at < size; at += 32) {
    std::size_t n = size - at < 32 ? size - at : 32;
    script.push_back({calclink::CalcOp::kSend, std::vector<std::uint8_t>(data + at, data + at + n)});
    script.push_back({calclink::CalcOp::kReceive, {}, 4});
  }
  calclink::VirtualCable cable(script);
  calclink::Link link(cable, cable.ms_counter());
  calclink::NoOutput out;
  int checks = 0;
  calclink::ReceiveResult r = calclink::ReceiveGroup(link, GroupFile(), out, [&checks] { return ++checks > 2; });
  if (r.ok == !r.message.empty()) __builtin_trap();
  if (cable.pc_lines() != 3) __builtin_trap();
  return 0;
}
