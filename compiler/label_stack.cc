/*
 * Keeps the open jump targets as a stack, so the label opened last is the first to be written or
 * dropped.
 */
#include "compiler/label_stack.h"

#include "compiler/compilation.h"

namespace vexelpas {

OpenLabel& NewLabel(Compilation& c, std::string_view name, Construct owner) {
  LabelStack& labels = c.labels;
  if (labels.open.size() >= kMaxOpenLabels) ReportError(c, kErrTooDeeplyNested);
  labels.open.push_back({"__label_" + std::string(name) + "_" + IntToStr(labels.serial), owner, {}});
  ++labels.serial;
  return labels.open.back();
}

std::string TopLabel(const Compilation& c) { return c.labels.open.empty() ? std::string() : c.labels.open.back().name; }

// Returns a copy, so the loop data stays usable after the label is closed.
OpenLabel TopOpenLabel(const Compilation& c) { return c.labels.open.empty() ? OpenLabel{} : c.labels.open.back(); }

void PlaceLabel(Compilation& c) {
  if (c.labels.open.empty()) return;
  // Written before the pop, which destroys the name.
  c.writer.EmitLine(Label(c.labels.open.back().name));
  c.labels.open.pop_back();
}

void DropLabel(Compilation& c) {
  if (!c.labels.open.empty()) c.labels.open.pop_back();
}

}  // namespace vexelpas
