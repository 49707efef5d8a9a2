// Numbered errors and warnings of the compiler.
//
// An error stops the compilation: ReportError throws CompileError, which only
// the program's main catches; it prints the message and ends with the error's
// number as exit code. A warning is printed and the compilation goes on.
#ifndef VEXEL_COMPILER_DIAGNOSTICS_H
#define VEXEL_COMPILER_DIAGNOSTICS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;

// Errors 1 to 52 are the compiler's classic numbers; from 53 on they name
// capacities and unfinished constructs that have no fitting classic message.
enum ErrorNumber : int {
  // The compiler's classic numbers.
  kErrMissingSemicolon = 1,
  kErrBeginWithoutEnd = 2,
  kErrUnknownProcedure = 3,
  kErrUnknownVariable = 4,
  kErrInstructionEndsWrong = 5,
  kErrEndNotFound = 6,
  kErrWrongProcedure = 7,
  kErrBadVariableName = 8,
  kErrWrongType = 9,
  kErrUnknownInstruction = 10,
  kErrWrongProcedureEntry = 11,
  kErrWrongEnd = 12,
  kErrProgramNotFound = 13,
  kErrUsesNotFound = 14,
  kErrUnknownLibrary = 15,
  kErrUnknownElement = 16,
  kErrWrongOperandType = 17,
  kErrIfWithoutThen = 18,
  kErrIfComparesTwoNumbers = 19,
  kErrStringNotInitialised = 20,
  kErrNumberAsCounter = 21,
  kErrIllegalVariableDefinition = 22,
  kErrProcedureNotFound = 23,
  kErrTooManyArguments = 24,
  kErrTooFewArguments = 25,
  kErrWrongArgument = 26,
  kErrNoLibraryDefinition = 27,
  kErrNoLibraryResult = 28,
  kErrWrongArrayDefinition = 29,
  kErrWrongBracket = 30,
  kErrIllegalLibraryUse = 31,
  kErrIllegalInstruction = 32,
  kErrIllegalImport = 33,
  kErrMacroFileNotFound = 34,
  kErrIllegalPointerUse = 35,
  kErrLibraryPointer = 36,
  kErrNumberSystem = 37,
  kErrPointerAndMemoryAccess = 38,
  kErrProgramNameNotString = 39,
  kErrNoRegisters = 40,
  kErrBracketNotFound = 41,
  kErrUnknownRecord = 42,
  kErrInternal = 43,
  kErrIllegalWhile = 44,
  kErrLibraryNotIncluded = 45,
  kErrIllegalReal = 46,
  kErrWrongElse = 47,
  kErrUntilWithoutRepeat = 48,
  kErrRealCounter = 49,
  kErrWrongOperators = 50,
  kErrArrayBoundsReversed = 51,
  kErrIndexNotTerminated = 52,
  // Capacities and unfinished constructs.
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
  kErrStrayBrace = 87,
  kErrOpenLiteral = 88,
  kErrNestedRoutine = 89,
};

constexpr int kLastError = 89;
constexpr int kLastWarning = 5;

enum WarningNumber : int {
  kWarnRealToInteger = 1,
  kWarnUnknown = 2,
  kWarnFloatConverted = 3,
  kWarnDirective = 4,
  kWarnRealAlias = 5,
};

// Message of error n (1 to kLastError); empty for other numbers.
const char* ErrorMessage(int n);
// Message of warning n (1 to kLastWarning); empty for other numbers.
const char* WarningMessage(int n);

struct CompileError {
  int number;
  uint32_t line;
  // What the error is about: the name, the construct, what was expected.
  std::string detail = {};
};

// The line the console shows for an error: "Error [12] 4: Unknown variable",
// with its detail after the message ("Error [5] 16: Unknown variable:
// tota"). Whatever reads these lines takes the line number and the error's
// number, which stay where they always were.
std::string ErrorText(const CompileError& error);

// What an error 16 says about an operand `name` of the calculation
// `calculation` (its right side as written) that is no variable: the name,
// the standard function that is not supported, the operand missing next to
// an operator, or the ";" missing before a second ":=".
std::string DescribeUnknownOperand(std::string_view calculation, std::string_view name);

// Stops the compilation with error n at the reader's current source line.
[[noreturn]] void ReportError(Compilation& c, ErrorNumber n);
// The same, saying what the error is about.
[[noreturn]] void ReportError(Compilation& c, ErrorNumber n, std::string detail);
// The same, at a line of its own: the line where the statement began.
[[noreturn]] void ReportErrorAt(uint32_t line, ErrorNumber n, std::string detail);

// Writes warning n with the current source line and returns.
void ReportWarning(Compilation& c, WarningNumber n);

}  // namespace vexelpas

#endif
