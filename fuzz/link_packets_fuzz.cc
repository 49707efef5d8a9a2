// The link's packet layer on whatever the virtual cable brings: the input is
// the simulated calculator's script, so the bytes it sends need not form
// packets and it may listen or fall silent at any moment. The environment's
// "Receive TEXT file" action runs on the other end: the group into
// VEXELIDE.TMP, then its first text read back with the editor's limits.
//
// Script: a byte below 80h sends the next (byte + 1) bytes of the input; a
// byte from 80h on receives (byte - 7Fh) bytes from the PC.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "link/link.h"
#include "link/transfer.h"
#include "link/virtual_cable.h"

namespace {

// The editor's store: lines and their length.
constexpr std::size_t kEditorLines = 4001;
constexpr std::size_t kEditorColumns = 80;
// The user gives up waiting for the first byte after this many looks at
// the keyboard, as a fake Esc.
constexpr int kPatience = 100;

std::vector<calclink::CalcOp> Script(const std::uint8_t* data, std::size_t size) {
  std::vector<calclink::CalcOp> script;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t op = data[i++];
    if (op >= 0x80) {
      script.push_back({calclink::CalcOp::kReceive, {}, static_cast<std::size_t>(op - 0x7F)});
      continue;
    }
    const std::size_t n = std::min<std::size_t>(op + 1u, size - i);
    script.push_back({calclink::CalcOp::kSend, std::vector<std::uint8_t>(data + i, data + i + n)});
    i += n;
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch::Get().Clear();
  calclink::VirtualCable cable(Script(data, size));
  calclink::Link link(cable, cable.ms_counter());
  calclink::NoOutput out;
  int looks = 0;
  const calclink::CancelCheck cancel = [&looks] { return ++looks > kPatience; };
  const calclink::ReceiveResult received = calclink::ReceiveGroup(link, calclink::kGroupFileName, out, cancel);
  // Whatever happened, the PC lets go of both wires.
  if (cable.pc_lines() != lpt::kReleaseBoth) std::abort();
  if (!received.ok) return 0;
  // A group the link took as whole must read back as one, its texts ended.
  const calclink::GroupText text = calclink::GroupTextLines(calclink::kGroupFileName, kEditorLines, kEditorColumns);
  for (const char* damage :
       {"not a group file", "truncated", "beyond the end", "Cannot", "has no end", "too short for a text"}) {
    if (text.error.find(damage) != std::string::npos) std::abort();
  }
  return 0;
}
