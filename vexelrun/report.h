// The values of a program's global variables after its run, as text.
#ifndef VEXEL_VEXELRUN_REPORT_H
#define VEXEL_VEXELRUN_REPORT_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vexelrun/pascal_type.h"
#include "vexelrun/translate.h"

namespace vexelrun {

// The value of one variable from its bytes (big-endian, as the 68000 keeps
// them). The type is the declared one; without a declaration the storage
// line decides (dc.w: integer, dc.l: longint, dc.b: string, else bytes).
// Reals show their decimal value and their bit pattern: "1.5 ($c0000041)".
// A dimension of more than 32 elements shows its first 8 and last 2 and
// the count between ("... 8183 more of 8193 ..."), unless `whole`.
std::string FormatValue(const PascalType& type, const DataLabel& label, std::string_view bytes, bool whole = false);

// Bytes of a program's output for a terminal: the control characters it
// would act on (all but CR, LF, Tab and BS) shown as ^[, ^G, ^? and so on.
std::string VisibleControls(std::string_view bytes);

// The line before the report: what follows it are `count` lines, one per
// variable, and nothing of the program's own output, which all came
// before. "--- vexelrun report of hello.asm: 3 variables ---".
std::string ReportHeading(std::string_view program, size_t count);

// "name: type = value", the type as declared.
std::string FormatVariable(const PascalType& type, const DataLabel& label, std::string_view bytes, bool whole = false);

// The declared type when the storage line has its size, else kUnknown:
// storage of another size is not what the source was taken to say, and its
// bytes are shown rather than values read from a wrong layout.
PascalType FittingType(const PascalType& declared, const DataLabel& label);

// The type a storage line stands for when the source is not at hand.
PascalType TypeOfStorage(const DataLabel& label);

}  // namespace vexelrun

#endif
