// Numbered errors and warnings of the compiler.
//
// An error stops the compilation: ReportError throws CompileError, which only
// the program's main catches; it prints the message and ends with the error's
// number as exit code. A warning is printed and the compilation goes on.
#ifndef VEXEL_COMPILER_DIAGNOSTICS_H
#define VEXEL_COMPILER_DIAGNOSTICS_H

#include <cstdint>
#include <string>

namespace vexelpas {

struct Compilation;

// Errors 1 to 52 are the compiler's classic numbers; from 53 on they name
// capacities and unfinished constructs that have no fitting classic message.
enum ErrorNumber : int {
  kErrMissingSemicolon = 1,
  kErrUnknownInstruction = 10,
  kErrWrongProcedureEntry = 11,
  kErrWrongEnd = 12,
  kErrProgramNotFound = 13,
  kErrUsesNotFound = 14,
  kErrEndNotFound = 6,
  kErrTooManyGlobals = 53,
  kErrTooManyProcedures = 54,
  kErrTooManyStrings = 55,
  kErrTooManyNames = 56,
  kErrTooManyFields = 57,
  kErrTooManyMacros = 58,
  kErrTooManyLibraries = 59,
  kErrTooDeeplyNested = 60,
  kErrDataTextTooLong = 61,
  kErrTryWithoutElse = 62,
  kErrExpressionTooLong = 63,
  kErrDivisionByZero = 64,
  // Pascal the compiler does not compile: refused by name rather than
  // compiled into something else.
  kErrDynamicArray = 65,
  kErrSet = 66,
  kErrWith = 67,
  kErrRoutinePointer = 68,
  kErrWideInteger = 69,
  kErrWideReal = 70,
  kErrClass = 71,
  kErrTryFinally = 72,
  kErrUnit = 73,
  kErrInitialisedVariable = 74,
  kErrTypedPointer = 75,
  kErrDirective = 76,
  kErrNotConstant = 77,
  kErrReadOnlyParameter = 78,
  kErrParameterCounter = 79,
  kErrFrameLocal = 80,
  kErrForward = 81,
  kErrRecordParameter = 82,
  kErrNoLoop = 83,
  kErrJumpOutOfTry = 84,
  kErrCase = 85,
  kErrFieldWidth = 86,
};

constexpr int kLastError = 86;
constexpr int kLastWarning = 4;
constexpr int kWarnDirective = 4;

// Message of error n (1 to kLastError); empty for other numbers.
const char* ErrorMessage(int n);
// Message of warning n (1 to 3); empty for other numbers.
const char* WarningMessage(int n);

struct CompileError {
  int number;
  uint32_t line;
};

// The line the console shows for an error: "Error [12] 4: Unknown variable".
std::string ErrorText(const CompileError& error);

// Stops the compilation with error n at the reader's current source line.
[[noreturn]] void ReportError(Compilation& c, int n);

// Writes warning n with the current source line and returns.
void ReportWarning(Compilation& c, int n);

}  // namespace vexelpas

#endif
