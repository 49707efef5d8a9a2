// The table of variables that vexelpas writes beside a program's assembly
// (NAME.vtab): the declared type of each storage label. A table that is
// not whole and well formed is refused as a whole, never half read.
#ifndef VEXEL_VEXELRUN_VARIABLE_TABLE_H
#define VEXEL_VEXELRUN_VARIABLE_TABLE_H

#include <map>
#include <string>
#include <string_view>

#include "vexelrun/pascal_type.h"

namespace vexelrun {

// The types of the table `text` by label; false (and `variables` empty)
// for a damaged table or one of another format.
bool ReadVariableTable(std::string_view text, std::map<std::string, PascalType>& variables);

}  // namespace vexelrun

#endif
