#include "compiler/diagnostics.h"

#include "compiler/compilation.h"
#include "compiler/text.h"

namespace vexelpas {
namespace {

const char* const kErrors[kLastError] = {
    "); or ; missing",
    "BEGIN without END",
    "Unknown procedure",
    "Unknown variable",
    "Instruction terminates wrong",
    "END not found",
    "Wrong procedure",
    "Unknown variable",
    "Wrong datatyp",
    "Unknown instruction",
    "Wrong procedureentry",
    "Wrong END",
    "'program' not found",
    "'uses' not found",
    "Unknown library",
    "Unknown variable",
    "Wrong datatyp",
    "'if' without 'then'",
    "'if' compares two numbers",
    "String not initialised",
    "No numbers as counter!",
    "Illegal variabledefinition",
    "Unknown procedure",
    "Too many arguments",
    "Too few arguments",
    "Error in procedureargument",
    "No librarydefinitionfile",
    "No result in a library",
    "Wrong arraydefinition",
    "Wrong racket",
    "Illegal usage of a library",
    "Illegal instruction",
    "Illegal importdefinition",
    "Macrofile not found",
    "Illegal pointerusing",
    "No pointers to library!",
    "Error in numerical system",
    "No pointers and memoryaccesses at the same time!",
    "Programname have to be a string",
    "No registers availabel",
    "Needed racket not found",
    "Unknown record",
    "Internal error, report it ZOV Projects",
    "Illegal while instruction",
    "Library not included",
    "Illegal definition of a real number",
    "Wrong else",
    "UNTIL without REPEAT",
    "FOR can't work with real counters",
    "Wrong using of operators",
    "Arrayindex 1 is greater than arrayindex 2",
    "Indexdefinition not terminated",
    // Capacities and unfinished constructs.
    "Too many global variables (at most 200)",
    "Too many procedures (at most 50)",
    "Too many strings and files (at most 500)",
    "Too many names in one declaration (at most 9)",
    "Too many fields in a record (at most 16)",
    "Too many procedures in the macro file (at most 50)",
    "Too many libraries in the uses clause (at most 9)",
    "Structures nested too deeply",
    "String or file name too long (at most 79 characters)",
    "'try' without 'else'",
    "Expression too long (at most 255 characters)",
    "Division by zero in a constant expression",
    // Pascal that is not compiled.
    "Dynamic arrays are not supported (give the bounds)",
    "Sets are not supported",
    "'with' takes records and elements whose index stays",
    "Pointers to procedures and functions are not supported",
    "int64 and unsigned 32-bit integers are not supported",
    "double, single and extended are not supported (use real)",
    "Classes and objects are not supported",
    "'finally' and 'except' are not supported (try ... else)",
    "Units are not supported (a program begins with 'program')",
    "This initial value is not supported",
    "Typed pointers are not supported (use pointer)",
    "$else or $endif without $ifdef, or $ifdef without $endif",
    "Constant expected",
    "A const or array value parameter takes no assignment",
    "A var or array parameter can't be a for counter",
    "No string or record locals in a routine that calls itself",
    "Forward declarations are not supported",
    "Records can't be parameters",
    "break or continue outside a loop",
    "break, continue or exit can't leave a try section",
    "Wrong case statement",
    "This field width is not supported (e:w, or r:w:d of a real)",
    "A } that closes no comment",
    "A string literal is not closed on its line",
    "Nested procedures and functions are not supported",
};

const char* const kWarnings[kLastWarning] = {
    "Using of a real will be changed into a longint/integer",
    "Unknown Warning",
    "Using of a float will be converted to a non-float",
    "Unknown compiler directive ignored",
};

}  // namespace

const char* ErrorMessage(int n) { return n >= 1 && n <= kLastError ? kErrors[n - 1] : ""; }

const char* WarningMessage(int n) { return n >= 1 && n <= kLastWarning ? kWarnings[n - 1] : ""; }

std::string ErrorText(const CompileError& error) {
  return "Error [" + IntToStr(error.line) + "] " + IntToStr(error.number) + ": " + ErrorMessage(error.number);
}

void ReportError(Compilation& c, ErrorNumber n) { throw CompileError{n, c.reader.line_number()}; }

void ReportWarning(Compilation& c, WarningNumber n) {
  c.console.EndProgress();
  c.console.WriteLn();
  c.console.WriteLn(IntToStr(n) + ": [Line " + IntToStr(c.reader.line_number()) + " ]: " + WarningMessage(n));
}

}  // namespace vexelpas
