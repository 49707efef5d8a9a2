// The table of variables beside a program's assembly, as vexelrun reads
// it: a damaged table is refused whole, and what is taken can be shown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "vexelrun/report.h"
#include "vexelrun/variable_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, vexelrun::PascalType> variables;
  if (!vexelrun::ReadVariableTable(text, variables)) {
    if (!variables.empty()) std::abort();
    return 0;
  }
  // A value of any of the types, from a few bytes and from none.
  const std::string bytes(64, '\x41');
  for (const auto& [label, type] : variables) {
    vexelrun::DataLabel storage;
    storage.name = label;
    storage.directive = "dc.b";
    storage.size = static_cast<uint32_t>(bytes.size());
    const vexelrun::PascalType shown = vexelrun::FittingType(type, storage);
    (void)vexelrun::FormatVariable(shown, storage, bytes);
    (void)vexelrun::FormatVariable(shown, storage, std::string_view());
  }
  return 0;
}
