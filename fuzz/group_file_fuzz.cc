// The group file's conversion into the edited text: any bytes as
// VEXELIDE.TMP, read with the editor's limits. A text that is taken must
// keep within them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch.h"
#include "ide/transfer.h"

namespace {

constexpr std::size_t kEditorLines = 4001;
constexpr std::size_t kEditorColumns = 80;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch::Get();
  fuzz::WriteFile(calclink::kGroupFileName, std::string_view(reinterpret_cast<const char*>(data), size));
  const calclink::GroupText text =
      calclink::GroupTextLines(calclink::kGroupFileName, kEditorLines, kEditorColumns);
  if (!text.ok) return 0;
  if (text.lines.empty() || text.lines.size() > kEditorLines) std::abort();
  for (const std::string& line : text.lines) {
    if (line.size() > kEditorColumns || line.find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
