/*
 * Turns a call written lib::name(arguments) into 68000 assembly, guided by a text definition that
 * tells where each argument and the result live. CompileLibraryCall first has LookUpLibrarySymbol
 * read the entry into a SymbolDescription, then saves registers, hands the arguments from last to
 * first to LoadArgument, emits the jsr and undoes the pushes. ArgumentContext travels along and
 * counts the pushed bytes, so the stack is cut back by what was put on it. Output goes line by
 * line through c.writer, so the order of the C++ calls is the order of the instructions.
 */
#include "compiler/units.h"

#include <optional>
#include <vector>

#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/expression.h"
#include "compiler/literals.h"
#include "compiler/operand.h"
#include "platform/dos.h"

namespace vexelpas {
namespace {

// Arguments that a call considers at most.
constexpr int kMaxCallArguments = 9;
// The end mark and the result take the two slots after the last argument.
constexpr int kMaxDescribedArguments = kSymbolSlots - 2;

std::string TypeLetter(const std::string& type_word) {
  const std::string word = LowerCase(type_word);
  if (word == "word" || word == "byte") return "w";
  if (word == "longint" || word == "pointer") return "l";
  if (word == "string") return "s";
  if (word == "real") return "r";
  if (word == "whitespaces") return "t";
  return "";
}

bool IsRegisterName(std::string_view s) {
  return s.size() == 2 && (s[0] == 'd' || s[0] == 'a') && s[1] >= '0' && s[1] <= (s[0] == 'd' ? '7' : '6');
}

// "movem.l" register list of d0-d7/a0-a6 without `left_out`.
std::string RegistersBut(std::string_view left_out) {
  std::string list;
  for (char bank : {'d', 'a'}) {
    const char last = bank == 'd' ? '7' : '6';
    char from = 0;
    // Runs one step past the last register, so that a range still open at the end of the bank is
    // closed. With d3 left out, d3 closes d0-d2 and the step to '8' closes d4-d7; the a bank then
    // adds a0-a6.
    for (char r = '0'; r <= last + 1; ++r) {
      const bool kept = r <= last && !(left_out.size() == 2 && left_out[0] == bank && left_out[1] == r);
      if (kept && from == 0) from = r;
      if (!kept && from != 0) {
        if (!list.empty()) list += "/";
        list += std::string(1, bank) + from;
        if (r - 1 != from) list += std::string("-") + bank + static_cast<char>(r - 1);
        from = 0;
      }
    }
  }
  return list;
}

bool IsWordType(uint8_t type) { return type == kTypeWord || type == kTypeInteger; }
bool IsLongType(uint8_t type) { return type == kTypeLongint || type == kTypePointer; }

// The type a computed argument of a variable list is pushed in: real when a
// real variable or literal takes part, longint when a longint or pointer
// variable or a literal beyond 16 bits does, integer otherwise.
uint8_t ExpressionType(Compilation& c, std::string_view text) {
  uint8_t type = kTypeInteger;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsNameChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (IsNameChar(text[end]) || text[end] == '.')) ++end;
    const std::string word(text.substr(i, end - i));
    // A library symbol's type is its definition's business.
    const bool library = text.compare(end, 2, "::") == 0 || (i >= 2 && text.compare(i - 2, 2, "::") == 0);
    i = end;
    if (library) continue;
    const bool digit = word[0] >= '0' && word[0] <= '9';
    if (digit && Contains(word, ".")) return kTypeReal;
    if (digit) {
      const std::optional<int32_t> value = ReadInteger(word);
      // Both the signed and the unsigned 16-bit range count as a word: 65535 stays integer, 65536
      // makes the type longint.
      if (value && (*value < -32768 || *value > 65535)) type = kTypeLongint;
      continue;
    }
    const VarRecord* variable = c.tables.FindVariable(Before(word, "."));
    if (variable == nullptr) continue;
    // Real outranks the others, so it ends the scan; longint is only noted, since a real may still
    // follow.
    if (variable->type == kTypeReal || variable->type == kTypeArrayOfReal) return kTypeReal;
    if (IsLongType(variable->type) || variable->type == kTypeArrayOfLongint) type = kTypeLongint;
  }
  return type;
}

struct ArgumentContext {
  Compilation& c;
  bool as_function;
  CalculationState outer;  // the enclosing expression's state, in function mode
  int bytes = 0;           // pushed on the system stack
};

// Calculations of arguments are outermost ones of their own, with every
// register saved around them so that arguments already loaded into
// registers survive.
template <typename Body>
void Protected(ArgumentContext& x, Body body) {
  // The body must leave its value in memory, at (a4) or in a hidden variable, because the restore
  // overwrites the registers. The fresh state is not undone here; CompileLibraryCall puts the
  // outer one back after the last argument.
  x.c.writer.EmitLine(kSaveAll);
  if (x.as_function) x.c.calc = CalculationState{};
  body();
  x.c.writer.EmitLine(kRestoreAll);
}

bool IsInsideProcedureParameter(const std::string& operand) { return Contains(operand, "(a5)"); }

// A string argument: its address.
void LoadText(ArgumentContext& x, const std::string& argument, const std::string& destination) {
  Compilation& c = x.c;
  const VarRecord* variable = c.tables.FindVariable(argument);
  if (variable == nullptr || (variable->type != kTypeString && variable->type != kTypeArrayOfChar))
    ReportError(c, kErrWrongOperandType);
  const std::string operand = OperandAddress(c, argument);
  const std::string address = argument + (variable->type == kTypeString ? "(PC)" : "");
  if (c.block.inside_procedure) {
    // A parameter's slot already holds the address of the text, so its content is moved; lea would
    // give the address of the slot.
    if (IsInsideProcedureParameter(operand)) {
      c.writer.EmitLine(Instr("move.l", operand + "," + destination));
    } else {
      c.writer.EmitLine(Instr("lea", address + ",a3"));
      c.writer.EmitLine(Instr("move.l", "a3," + destination));
    }
  } else if (destination == "-(a7)") {
    c.writer.EmitLine(Instr("pea", address));
  } else {
    c.writer.EmitLine(Instr("lea", address + "," + destination));
  }
  if (destination == "-(a7)") x.bytes += 4;
}

// Sorts an argument into literal, computed expression or plain variable, then emits one final move
// from `source` to the destination. String addresses and list literals leave early, as their
// helpers emit the load themselves. `argument` is a copy because TakeStringLiteral may replace a
// quoted text by the name of its hidden constant.
void LoadArgument(ArgumentContext& x, std::string argument, const std::string& letter, const std::string& place) {
  Compilation& c = x.c;
  const bool on_stack = letter == "t" || place == "stack";
  const std::string destination = on_stack ? "-(a7)" : place;
  // Has to come before the tests below, which index argument[0]. The second argument of sum(1,)
  // ends here.
  if (argument.empty()) ReportError(c, kErrUnknownVariable, "an argument is missing");
  TakeStringLiteral(c, argument);
  if (letter == "s") return LoadText(x, argument, destination);
  // Catches type words that TypeLetter did not know, and a "v" entry that follows ordinary
  // arguments.
  if (letter != "w" && letter != "l" && letter != "r" && letter != "t") ReportError(c, kErrWrongOperandType);

  const bool number = IsNumber(c, argument);
  const bool computed =
      !number && (HasTopLevelOperator(c, argument, /*index_set=*/true) || AddressedParameter(c, argument) != nullptr ||
                  Contains(argument, "(") || Contains(argument, "[") || Contains(argument, "@") ||
                  Contains(argument, "^") || Contains(argument, "::") || Contains(argument, ".") ||
                  argument[0] == '-' || argument[0] == '+' || argument[0] == '~' ||
                  // a function without parameters, called by its name alone
                  CalledFunction(c, argument) >= 0);
  const VarRecord* variable = number || computed ? nullptr : c.tables.FindVariable(argument);
  // A whole record is known, but is no value a routine takes.
  if (!number && !computed && variable == nullptr)
    ReportError(c, c.tables.FindRecord(argument) >= 0 ? kErrWrongOperandType : kErrUnknownVariable, argument);

  char size = letter == "w" ? 'w' : 'l';
  std::string source;
  if (letter == "t") {
    if (number) {
      size = LoadLiteral(c, argument, destination);
      x.bytes += size == 'l' ? 4 : 2;
      return;
    }
    if (variable != nullptr && (variable->type == kTypeString || variable->type == kTypeArrayOfChar))
      return LoadText(x, argument, destination);
    if (computed) {
      const uint8_t type = ExpressionType(c, argument);
      // An integer expression is worked out into the word at (a4); longint and real ones come back
      // as an operand of four bytes. The size thus follows the expression's type, not the slot.
      if (type == kTypeInteger) {
        Protected(x, [&] { CompileCalculation(c, "(a4):=" + argument + ";", RegisterSet{7}); });
        size = 'w';
        source = "(a4)";
      } else {
        Protected(x, [&] { source = ComputeValue(c, argument, type); });
        size = 'l';
      }
    } else {
      size = SizeLetter(c, argument);
      source = OperandAddress(c, argument);
    }
  } else if (number) {
    // A word slot takes what 16 bits hold, as an own procedure's does.
    const std::optional<int32_t> value = ReadInteger(argument);
    if (size == 'w' && value && (*value < -32768 || *value > 65535))
      ReportError(c, kErrNoLibraryDefinition, argument + " does not fit the word parameter");
    source = "#" + (letter == "r" ? FfpHex(c, argument) : argument);
  } else if (variable != nullptr &&
             ((size == 'w' && IsWordType(variable->type)) || (letter == "l" && IsLongType(variable->type)) ||
              (letter == "r" && variable->type == kTypeReal))) {
    // Only a variable whose type fits the slot can be moved directly. A word variable moved as a
    // long would drag in the two bytes after it, so it goes through a calculation below.
    source = OperandAddress(c, argument);
  } else if (size == 'w') {
    Protected(x, [&] { CompileCalculation(c, "(a4):=" + argument + ";", RegisterSet{7}); });
    source = "(a4)";
  } else {
    // Longint and real values are worked out in their own type, which also
    // converts an integer operand to a real one.
    Protected(x, [&] { source = ComputeValue(c, argument, letter == "r" ? kTypeReal : kTypeLongint); });
  }
  c.writer.EmitLine(Instr(std::string("move.") + size, source + "," + destination));
  if (on_stack) x.bytes += size == 'l' ? 4 : 2;
}

}  // namespace

std::string LookUpLibrarySymbol(Compilation& c, std::string_view library, std::string_view symbol,
                                SymbolDescription& description) {
  if (FindLibrary(c, library) < 0) ReportError(c, kErrLibraryNotIncluded, std::string(library) + " (add it to uses)");
  const std::string path = c.root + "include\\" + std::string(library) + ".FPS";
  if (!dos::FileExists(path)) {
    const std::string root = dos::GetEnv("VEXELPAS");
    ReportError(c, kErrNoLibraryDefinition,
                dos::HostPath(path) + (root.empty() ? " (VEXELPAS is not set)" : " (VEXELPAS=" + root + ")"));
  }
  FileSource file(path);
  const std::string wanted = UpperCase(Trim(symbol));
  std::string text;
  for (;;) {
    if (file.AtEnd()) ReportError(c, kErrUnknownLibrary, std::string(library) + "::" + std::string(Trim(symbol)));
    std::string line = Trim(file.ReadLine());
    // The mark is taken off for the comparison and put back in the answer: limit finds #Limit, and
    // the caller knows a constant by the "#".
    const bool constant = !line.empty() && line[0] == '#';
    if (constant) line.erase(0, 1);
    if (UpperCase(line) == wanted) {
      text = (constant ? "#" : "") + line;
      break;
    }
  }
  description = SymbolDescription{};
  std::size_t k = 0;
  ShortString<20> result_name;
  ShortString<8> result_letter;
  bool has_result = false;
  for (;;) {
    if (file.AtEnd()) ReportError(c, kErrUnknownLibrary);  // the entry never ends
    const std::string line = Trim(file.ReadLine());
    if (line == "_END") break;
    // The word before the colon matters only for result and variable; for an argument it is a mere
    // label, and the place and type after it count.
    const std::string kind = LowerCase(Trim(Before(line, ":")));
    const std::string name = Trim(Before(After(line, ":"), ","));
    const std::string letter = TypeLetter(Trim(After(line, ",")));
    // Held back until the entry ends, because its slot depends on the number of arguments. It may
    // thus stand anywhere among them, and of several the last counts.
    if (kind == "result") {
      result_name = name;
      result_letter = letter;
      has_result = true;
      continue;
    }
    // Up to 18 arguments in slots 0 to 17 leave slot 18 for the end mark and 19 for the result.
    if (k >= kMaxDescribedArguments) ReportError(c, kErrUnknownLibrary);
    description.names[k] = name;
    if (kind == "variable") {
      // The variable's own size stays beside its "v".
      description.types[k] = "v";
      description.result_types[k] = letter;
      ++k;
      if (file.AtEnd() || Trim(file.ReadLine()) != "_END") ReportError(c, kErrUnknownLibrary);
      break;
    }
    description.types[k] = letter;
    ++k;
  }
  description.names[k] = kEndMark;
  if (has_result) {
    // In this slot "r" means that a result is present, not that it is real; its type is in
    // result_types. With two arguments the end mark sits in slot 2 and the result in slot 3.
    description.types[k + 1] = "r";
    description.names[k + 1] = result_name;
    description.result_types[k + 1] = result_letter;
  }
  return text;
}

std::string CompileLibraryCall(Compilation& c, std::string_view statement, bool as_function,
                               std::string_view destination) {
  const std::string library = LowerCase(Trim(Before(statement, "::")));
  const std::string after = After(statement, "::");
  const std::string symbol = Trim(Contains(after, "(") ? Before(after, "(") : Before(after, ";"));
  SymbolDescription d;
  const std::string text = LookUpLibrarySymbol(c, library, symbol, d);
  // Constants and variables are read, not called.
  if (!text.empty() && text[0] == '#') ReportError(c, kErrIllegalLibraryUse);
  if (d.types[0] == "v") ReportError(c, kErrIllegalLibraryUse);

  // `end` counts the described arguments and stays uncapped, for it also locates the result;
  // `slots` is capped at nine for loading.
  int end = 0;
  while (end < kSymbolSlots - 1 && !(d.names[static_cast<std::size_t>(end)] == kEndMark)) ++end;
  const int slots = end < kMaxCallArguments ? end : kMaxCallArguments;
  const bool variable_list = slots > 0 && d.types[static_cast<std::size_t>(slots - 1)] == "t";

  // Inside an expression the registers of the calculation around the call
  // keep their values: the result goes to `destination` when one is named,
  // every other register is saved; without a destination everything is
  // saved and the result waits at (a4), the calculation stack's top.
  const std::string into(destination);
  const bool keep_registers = as_function && IsRegisterName(into);
  const bool through_calc_stack = as_function && into.empty();
  const std::string saved_registers = keep_registers ? RegistersBut(into) : std::string();
  if (!as_function || through_calc_stack) c.writer.EmitLine(kSaveAll);
  if (keep_registers) c.writer.EmitLine(Instr("movem.l", saved_registers + ",-(a7)"));

  const std::vector<std::string> arguments = SplitArguments(c, ArgumentText(statement));
  const int count = static_cast<int>(arguments.size());
  const int fixed = variable_list ? slots - 1 : slots;
  if (count < fixed) ReportError(c, kErrTooFewArguments);
  if (!variable_list && count > slots) ReportError(c, kErrTooManyArguments);

  ArgumentContext x{c, as_function, c.calc};
  // Backward, so that the first argument ends nearest the top of the stack. Indexes from `fixed`
  // on share the list's slot: with two slots, argument 0 uses slot 0 and arguments 1, 2 and 3 use
  // slot 1.
  for (int i = count - 1; i >= 0; --i) {
    const std::size_t slot = static_cast<std::size_t>(i >= fixed ? slots - 1 : i);
    LoadArgument(x, arguments[static_cast<std::size_t>(i)], d.types[slot].str(), d.names[slot].str());
  }
  // Protected may have reset the state for its own calculations; the enclosing expression carries
  // on with the one saved before the loop.
  if (as_function) c.calc = x.outer;

  c.writer.EmitLine(Instr("jsr", library + "::" + text));
  // Has to come before the restore, because the saved registers lie beneath the arguments on the
  // stack. Two word arguments make it 4(a7).
  if (x.bytes != 0) c.writer.EmitLine(Instr("lea", IntToStr(x.bytes) + "(a7),a7"));

  const std::size_t result = static_cast<std::size_t>(end) + 1;
  std::string described;
  if (result < kSymbolSlots && d.types[result] == "r")
    described = d.result_types[result].str() + " " + d.names[result].str();
  // Skipped when the routine already left the value in the wanted register. Only the definition's
  // spelling is lowered, so `destination` must come in lower case. The returned text still names
  // the routine's register, whose old value the restore brings back; the result itself is then in
  // `destination`.
  if (as_function && !into.empty() && !described.empty() && LowerCase(d.names[result].str()) != into) {
    const char size = described[0] == 'w' ? 'w' : 'l';
    c.writer.EmitLine(Instr(std::string("move.") + size, d.names[result].str() + "," + into));
  }
  if (through_calc_stack && !described.empty()) {
    const char size = described[0] == 'w' ? 'w' : 'l';
    // Stored before the restore, which would overwrite the register the result came in. The
    // routine has to leave a4 as it was.
    c.writer.EmitLine(Instr(std::string("move.") + size, d.names[result].str() + ",(a4)"));
    described = described.substr(0, 1) + " (a4)";
  }
  if (keep_registers) c.writer.EmitLine(Instr("movem.l", "(a7)+," + saved_registers));
  if (!as_function || through_calc_stack) c.writer.EmitLine(kRestoreAll);
  return described;
}

}  // namespace vexelpas
