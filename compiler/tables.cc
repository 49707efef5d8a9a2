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
  // Inside a procedure its parameters hide globals of the same name.
  for (int k = kParameterBase; k < kVariableRecords; ++k)
    if (variables[static_cast<std::size_t>(k)].name == name) return &variables[static_cast<std::size_t>(k)];
  for (int k = 0; k < kParameterBase; ++k)
    if (variables[static_cast<std::size_t>(k)].name == name) return &variables[static_cast<std::size_t>(k)];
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
