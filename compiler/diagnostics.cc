/*
 * Turns error and warning numbers into text and reports them. An error is thrown as a CompileError
 * holding its number, line and optional detail, and ErrorText later makes the printed line from
 * it; a warning is written to the console at once and compiling goes on. DescribeUnknownOperand
 * supplies a detail for a calculation that failed, splitting it into tokens to say what is missing
 * or unknown. Apart from the constant tables nothing is kept here: the line number comes from the
 * compilation's reader.
 */
#include "compiler/diagnostics.h"

#include <algorithm>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/text.h"

namespace vexelpas {
namespace {

// Error n is entry n - 1, so the order is the numbering, and a text put in the middle would
// renumber all that follow. The array has kLastError entries: raising that constant without adding
// a text leaves a null pointer at the end, which ErrorMessage would hand out. Some texts occur
// more than once, such as "Unknown variable" for 4, 8 and 16, and only the number tells those
// apart.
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
    "String or file name too long (at most 255 characters)",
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

// Numbered like the errors, entry n - 1 for warning n, and kLastWarning must grow with the list.
const char* const kWarnings[kLastWarning] = {
    "Using of a real will be changed into a longint/integer",
    "Unknown Warning",
    "Using of a float will be converted to a non-float",
    "Unknown compiler directive ignored",
    "single, double, extended and comp are the calculator's real: 24-bit mantissa, about 7 digits",
};

// Standard Pascal functions that the compiler does not compile.
constexpr std::string_view kUnsupportedFunctions[] = {
    "exp", "ln", "arctan", "tan", "pi", "hi", "lo", "swap", "str", "val", "inttostr",
};

// "+" and "-" count as binary here even where they stand as signs; MissingOperand makes the
// exception for them. "not" is left out because it takes a single operand. Words are compared in
// lower case only.
bool IsBinaryOperator(std::string_view token) {
  return token == "+" || token == "-" || token == "*" || token == "/" || token == "div" || token == "mod" ||
         token == "and" || token == "or" || token == "xor" || token == "shl" || token == "shr" || token == "=" ||
         token == "<" || token == ">" || token == "<=" || token == ">=" || token == "<>" || token == "in";
}

// The words and signs of a calculation; a quoted text is one token.
std::vector<std::string> Tokens(std::string_view t) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < t.size();) {
    const char ch = t[i];
    // A token has at least one character, so the loop moves on even for a sign that none of the
    // branches below knows.
    std::size_t end = i + 1;
    if (ch == ' ') {
      ++i;
      continue;
    }
    if (ch == '\'') {
      while (end < t.size() && t[end] != '\'') ++end;
      // Takes in the closing quote; for a literal that is never closed, the limit keeps the end
      // within the text.
      end = std::min(end + 1, t.size());
    } else if (IsNameChar(ch) || ch == '$') {
      while (end < t.size() && (IsNameChar(t[end]) || t[end] == '.')) ++end;
    } else if ((ch == '<' || ch == '>' || ch == ':') && end < t.size() && (t[end] == '=' || t[end] == '>')) {
      // Joins "<=", ">=", "<>" and ":=" into one token. DescribeUnknownOperand relies on ":="
      // arriving whole.
      ++end;
    }
    tokens.emplace_back(t.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// Where an operand is missing in `calculation`.
std::string MissingOperand(std::string_view calculation) {
  const std::vector<std::string> tokens = Tokens(calculation);
  if (tokens.empty()) return "a value is missing after :=";
  // Looks at each token with the one after it and reports the first pair, from the left, that
  // leaves no room for an operand. "a + * b" stops at "+" and "*", while "a * - b" passes because
  // the minus may be a sign.
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string& token = tokens[k];
    const bool last = k + 1 == tokens.size();
    const std::string next = last ? std::string() : tokens[k + 1];
    // After an opening bracket or a comma an operand must follow, just as after an operator, so
    // "f(a,)" is reported as missing one before ")".
    const bool opens = token == "(" || token == "[" || token == ",";
    if (IsBinaryOperator(token) && last) return "an operand is missing after " + token;
    if ((IsBinaryOperator(token) || opens) && (next == ")" || next == "]" || next == ","))
      return "an operand is missing before " + next;
    // A sign may stand first ("- 2", "(-x)"), "not" before any operand.
    const bool sign = next == "-" || next == "+";
    if (IsBinaryOperator(token) && IsBinaryOperator(next) && !sign)
      return "an operand is missing between " + token + " and " + next;
    if (opens && IsBinaryOperator(next) && !sign) return "an operand is missing before " + next;
  }
  // The loop checks only what follows a token, so an operator at the very start, as in "* 2",
  // needs its own test. The list can't be empty here, as that case returned at the top.
  if (IsBinaryOperator(tokens.front()) && tokens.front() != "-" && tokens.front() != "+")
    return "an operand is missing before " + tokens.front();
  return "an operand is missing";
}

}  // namespace

// The tests run from the most specific cause to the plainest, and the first that fits gives the
// text. An empty `name` means that no operand was found at all, and handling it first is what
// allows the later look at the first character.
std::string DescribeUnknownOperand(std::string_view calculation, std::string_view name) {
  if (name.empty()) return MissingOperand(calculation);
  // "a := 1 <line break> b := 2;" is one statement with two ":=".
  const std::vector<std::string> tokens = Tokens(calculation);
  if (name.find(':') != std::string_view::npos || std::find(tokens.begin(), tokens.end(), ":=") != tokens.end())
    return "a ';' is missing before the second :=";
  if (name.front() == '\'') return std::string(name) + " (a text fits a string variable only)";
  // Cuts the name at its first bracket, so "arctan(x)" is looked up as "arctan". Without a bracket
  // `open` is npos and the whole name is kept.
  const std::size_t open = name.find_first_of("([");
  const std::string_view called = TrimmedView(name.substr(0, open));
  for (std::string_view f : kUnsupportedFunctions)
    if (called == f) return std::string(f) + " is not supported";
  // The npos test must come first, since `open` is then no valid index. Only a round bracket
  // suggests a call: "foo(3)" gives "no function or array foo", but "foo[3]" gives just "foo".
  if (open != std::string_view::npos && name[open] == '(') return "no function or array " + std::string(called);
  if (name.find(' ') != std::string_view::npos) return std::string(name) + " (an operator is missing)";
  return std::string(called);
}

// A number outside 1 to kLastError gives an empty text, so the table is not read beyond its ends.
const char* ErrorMessage(int n) { return n >= 1 && n <= kLastError ? kErrors[n - 1] : ""; }

const char* WarningMessage(int n) { return n >= 1 && n <= kLastWarning ? kWarnings[n - 1] : ""; }

std::string ErrorText(const CompileError& error) {
  std::string text =
      "Error [" + IntToStr(error.line) + "] " + IntToStr(error.number) + ": " + ErrorMessage(error.number);
  if (!error.detail.empty()) text += ": " + error.detail;
  return text;
}

// Does not return: the throw leaves the whole chain of calls, and whatever was already entered in
// the tables stays there. The line is the one the reader has reached at that moment. The detail
// stays empty.
void ReportError(Compilation& c, ErrorNumber n) { throw CompileError{n, c.reader.line_number()}; }

void ReportError(Compilation& c, ErrorNumber n, std::string detail) {
  throw CompileError{n, c.reader.line_number(), std::move(detail)};
}

// For an error that belongs to another line than the reader's present one; the caller gives the
// line, so no compilation is needed.
void ReportErrorAt(uint32_t line, ErrorNumber n, std::string detail) { throw CompileError{n, line, std::move(detail)}; }

void ReportWarning(Compilation& c, WarningNumber n) {
  // The flag silences all warnings while it is set; this function reads it but does not set it.
  if (c.warnings_given) return;
  // The progress display has to be ended before anything else is written, so that the warning
  // starts on a line of its own.
  c.console.EndProgress();
  c.console.WriteLn();
  c.console.WriteLn(IntToStr(n) + ": [Line " + IntToStr(c.reader.line_number()) + " ]: " + WarningMessage(n));
}

}  // namespace vexelpas
