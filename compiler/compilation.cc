#include "compiler/compilation.h"

namespace vexelpas {

Compilation::Compilation(LineSink& sink, crt::Console& console_) : writer(sink), reader(writer), console(console_) {
  stacks.ResetStacks();
  stacks.CreateStack(25, 50);  // action stack
  stacks.CreateStack(25, 20);  // if stack
  reader.on_unknown_directive = [this]() { ReportWarning(*this, kWarnDirective); };
}

int FindLibrary(const Compilation& c, std::string_view library) {
  for (int i = 0; i <= c.library_count && i < kLibrarySlots; ++i)
    if (!c.libraries[static_cast<std::size_t>(i)].empty() && c.libraries[static_cast<std::size_t>(i)] == library)
      return i;
  return -1;
}

void PushStackItem(Compilation& c, int stack, std::string_view item) {
  if (!c.stacks.PushItem(item, stack)) ReportError(c, kErrTooDeeplyNested);
}

}  // namespace vexelpas
