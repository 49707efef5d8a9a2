// The label stack: every jump target of the generated program.
//
// A label reads "__label_" + name + "_" + serial; the serial rises by one for
// every label opened, whoever opens it, so names are unique within a file.
// A label opened by a control statement knows its construct: closing the
// innermost construct means closing the one its innermost label belongs to.
#ifndef VEXEL_COMPILER_LABEL_STACK_H
#define VEXEL_COMPILER_LABEL_STACK_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/stacks.h"

namespace vexelpas {

struct Compilation;

// Each open construct holds a few labels (a loop its start and end, an if
// chain one for each else), so the bound follows the nesting allowed by the
// action and if stacks.
constexpr std::size_t kMaxOpenLabels = 4 * kStackCapacity;

// What the close of a for loop needs to know of its head.
struct ForLoop {
  std::string counter;  // the counter's operand
  int step = 1;         // 1 for to, -1 for downto
  uint16_t serial = 0;  // the number in the loop's labels
  bool is_unsigned = false;
  char size = 'w';
};

struct OpenLabel {
  std::string name;
  Construct owner = Construct::kNone;
  ForLoop for_loop;  // when the owner is a for loop
};

struct LabelStack {
  // Innermost last.
  std::vector<OpenLabel> open;
  // Number of the next label; 1 when a compilation starts.
  uint16_t serial = 1;

  void Reset() {
    open.clear();
    serial = 1;
  }
};

// Opens "__label_<name>_<serial>", belonging to `owner`; error 60 when
// kMaxOpenLabels labels are open already. The result is valid until the next
// label opens.
OpenLabel& NewLabel(Compilation& c, std::string_view name, Construct owner = Construct::kNone);
// The innermost open label, or the empty text.
std::string TopLabel(const Compilation& c);
// The innermost open label whole; one without name or owner when none is
// open.
OpenLabel TopOpenLabel(const Compilation& c);
// Writes the innermost label as "<label>:" and closes it; nothing when none
// is open.
void PlaceLabel(Compilation& c);
// Closes the innermost label without writing it.
void DropLabel(Compilation& c);

}  // namespace vexelpas

#endif
