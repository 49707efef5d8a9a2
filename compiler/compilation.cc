/*
 * Sets up the state that one compilation shares, with checked pushes on its stacks and the lookup
 * in its library list.
 */
#include "compiler/compilation.h"

namespace vexelpas {

Compilation::Compilation(LineSink& sink, crt::Console& console_) : writer(sink), reader(writer), console(console_) {
  // The callback keeps this object's address, so a Compilation has to stay where it was built.
  reader.on_unknown_directive = [this]() { ReportWarning(*this, kWarnDirective); };
}

int FindLibrary(const Compilation& c, std::string_view library) {
  // library_count is a slot number and not a count, hence the <=.
  for (int i = 0; i <= c.library_count && i < kLibrarySlots; ++i)
    if (!c.libraries[static_cast<std::size_t>(i)].empty() && c.libraries[static_cast<std::size_t>(i)] == library)
      return i;
  return -1;
}

void PushStackItem(Compilation& c, Action action) {
  if (!c.action_stack.PushItem(action)) ReportError(c, kErrTooDeeplyNested);
}

void PushStackItem(Compilation& c, IfEntry entry) {
  if (!c.if_stack.PushItem(std::move(entry))) ReportError(c, kErrTooDeeplyNested);
}

}  // namespace vexelpas
