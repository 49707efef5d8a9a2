#include "compiler/tables.h"

namespace vexelpas {

bool IsArrayType(uint8_t type) {
  return type == kTypeArrayOfWord || type == kTypeArrayOfLongint || type == kTypeArrayOfChar ||
         type == kTypeArrayOfReal;
}

Tables::Tables()
    : variables(kVariableRecords), procedures(kMaxProcedures), data(kMaxDataEntries), records(kMaxRecordEntries) {}

const VarRecord* Tables::FindVariable(std::string_view name) const {
  if (name.empty()) return nullptr;
  // Inside a procedure its parameters hide globals of the same name. Both
  // parts are filled from their start without gaps, so each search ends at
  // the part's first free record; every operand of every statement is looked
  // up here.
  // The first character decides most comparisons without a library call.
  auto same = [name](const VarRecord& v) {
    return v.name.size() == name.size() && v.name[0] == name[0] && v.name == name;
  };
  for (std::size_t k = kParameterBase; k < kVariableRecords && !variables[k].name.empty(); ++k)
    if (same(variables[k])) return &variables[k];
  for (std::size_t k = 0; k < next_global; ++k)
    if (same(variables[k])) return &variables[k];
  return nullptr;
}

int Tables::FindProcedure(std::string_view name) const {
  for (int i = 0; i < procedure_count; ++i)
    if (procedures[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

int Tables::FindRecord(std::string_view name) const {
  for (int i = 0; i < kMaxRecordEntries && !records[static_cast<std::size_t>(i)].name.empty(); ++i)
    if (records[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

}  // namespace vexelpas
