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
  for (const VarRecord& record : variables)
    if (record.name == name) return &record;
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
