// The label stack: every jump target of the generated program.
//
// A label reads "__label_" + name + "_" + serial; the serial rises by one for
// every label opened, whoever opens it, so names are unique within a file.
#ifndef VEXEL_COMPILER_LABEL_STACK_H
#define VEXEL_COMPILER_LABEL_STACK_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexelpas {

struct Compilation;

constexpr int kMaxOpenLabels = 10;

struct LabelStack {
  // Innermost last.
  std::vector<std::string> open;
  // Number of the next label; 1 when a compilation starts.
  uint16_t serial = 1;

  void Reset() {
    open.clear();
    serial = 1;
  }
};

// Opens "__label_<name>_<serial>"; error 19 when 10 labels are open already.
void NewLabel(Compilation& c, std::string_view name);
// The innermost open label, or the empty text.
std::string TopLabel(const Compilation& c);
// Writes the innermost label as "<label>:" and closes it; nothing when none
// is open.
void PlaceLabel(Compilation& c);
// Closes the innermost label without writing it.
void DropLabel(Compilation& c);

}  // namespace vexelpas

#endif
