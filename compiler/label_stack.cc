#include "compiler/label_stack.h"

#include "compiler/compilation.h"

namespace vexelpas {

void NewLabel(Compilation& c, std::string_view name) {
  LabelStack& labels = c.labels;
  if (labels.open.size() >= kMaxOpenLabels) ReportError(c, kErrIfComparesTwoNumbers);
  labels.open.push_back("__label_" + std::string(name) + "_" + IntToStr(labels.serial));
  ++labels.serial;
}

std::string TopLabel(const Compilation& c) { return c.labels.open.empty() ? std::string() : c.labels.open.back(); }

void PlaceLabel(Compilation& c) {
  if (c.labels.open.empty()) return;
  c.writer.EmitLine(Label(c.labels.open.back()));
  c.labels.open.pop_back();
}

void DropLabel(Compilation& c) {
  if (!c.labels.open.empty()) c.labels.open.pop_back();
}

}  // namespace vexelpas
