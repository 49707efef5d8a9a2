#include "compiler/calls.h"

#include <algorithm>
#include <cstdlib>

#include "compiler/builtins.h"
#include "compiler/compilation.h"
#include "compiler/declarations.h"
#include "compiler/expression.h"
#include "compiler/literals.h"
#include "compiler/operand.h"
#include "compiler/tokens.h"

namespace vexelpas {
namespace {

bool IsWordType(uint8_t type) { return type == kTypeWord || type == kTypeInteger; }
bool IsLongType(uint8_t type) { return type == kTypeLongint || type == kTypePointer; }
bool IsTextType(uint8_t type) { return type == kTypeString || type == kTypeArrayOfChar; }

// An argument that the expression compiler must work out: an operation,
// an element, a field, a dereference, an address, a library value.
bool IsComputed(Compilation& c, const std::string& argument) {
  return HasTopLevelOperator(c, argument, /*index_set=*/false) || Contains(argument, "[") || Contains(argument, "(") ||
         Contains(argument, "^") || Contains(argument, "@") ||
         (!argument.empty() && (argument[0] == '-' || argument[0] == '+' || argument[0] == '~')) ||
         // a function without parameters, called by its name alone
         CalledFunction(c, argument) >= 0;
}

void Push(Compilation& c, char size, const std::string& source) {
  c.writer.EmitLine(Instr(std::string("move.") + size, source + ",-(a6)"));
}

// A literal argument of a numeric parameter.
void PushNumber(Compilation& c, const std::string& literal, uint8_t parameter) {
  if (parameter == kTypeReal) {
    Push(c, 'l', "#" + FfpHex(c, literal));
    return;
  }
  if (Contains(literal, ".")) ReportError(c, kErrWrongArgument);
  if (IsLongType(parameter)) {
    Push(c, 'l', "#" + literal);
    return;
  }
  bool fits = false;
  if (literal[0] == '$') {
    fits = literal.size() <= 5;
  } else {
    const long long value = std::atoll(literal.c_str());
    fits = (value >= -32768 && value <= 32767) || (parameter == kTypeWord && value >= 0 && value <= 65535);
  }
  if (!fits) ReportError(c, kErrNoLibraryDefinition, literal + " does not fit the word parameter");
  Push(c, 'w', "#" + literal);
}

// An argument of a string parameter: the address of the text.
// The routine compiled now, or -1 in the main part.
int CurrentRoutine(const Compilation& c) {
  return c.block.inside_procedure ? static_cast<int>(c.tables.procedure_count) - 1 : -1;
}

void NoteCall(Compilation& c, int callee) { c.routine_calls.emplace_back(CurrentRoutine(c), callee); }

// Whether routine `from` calls `target` itself or through other routines.
bool Reaches(const Compilation& c, int from, int target) {
  std::vector<int> open = {from}, seen;
  while (!open.empty()) {
    const int r = open.back();
    open.pop_back();
    if (std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
    seen.push_back(r);
    for (const auto& [caller, callee] : c.routine_calls) {
      if (caller != r) continue;
      if (callee == target) return true;
      open.push_back(callee);
    }
  }
  return false;
}

// The characters the string `argument` holds: a string parameter's type's,
// a variable's capacity; 0 when not known.
int ArgumentCapacity(Compilation& c, const std::string& argument, const VarRecord& variable) {
  if (Contains(OperandAddress(c, argument), "(a5)")) return variable.text_by_var ? variable.text_capacity : 0;
  const DataEntry* entry = nullptr;
  for (int k = 0; k < c.tables.data_count; ++k)
    if (c.tables.data[static_cast<std::size_t>(k)].name == argument)
      entry = &c.tables.data[static_cast<std::size_t>(k)];
  return entry == nullptr || entry->name.str().rfind("_apv_", 0) == 0 ? 0 : entry->capacity;
}

// A "+" outside quotes and brackets.
bool IsJoin(std::string_view argument) {
  int depth = 0;
  for (std::size_t i = 0; i < argument.size(); i = StepOver(argument, i)) {
    if (argument[i] == '(' || argument[i] == '[') ++depth;
    if (argument[i] == ')' || argument[i] == ']') --depth;
    if (argument[i] == '+' && depth == 0) return true;
  }
  return false;
}

// A string parameter by value that the routine writes: the argument's
// text copied into storage of that parameter's own, whose address is
// passed. (The routine does not call itself, so one copy is all it needs.)
void PushTextCopy(Compilation& c, const std::string& argument, const VarRecord& parameter, int routine) {
  const std::string copy = "_sc" + IntToStr(routine) + "_" + parameter.name.str();
  if (copy.size() > decltype(VarRecord::name)::kCapacity) ReportError(c, kErrIllegalVariableDefinition, copy);
  HiddenText(c, copy, parameter.text_capacity);
  CompileCalculation(c, copy + ":=" + argument + ";");
  c.writer.EmitLine(Instr("lea", copy + ",a3"));
  Push(c, 'l', "a3");
}

// A text that is no variable (a join, a copy, a string function's value)
// for a parameter by value of a routine that calls itself or the function:
// made whole, then copied onto the system stack, where it stays until the
// call returns.
void PushTextBlock(Compilation& c, const std::string& argument, const VarRecord& parameter) {
  const int capacity = parameter.text_capacity;
  const int size = (capacity + 2) & ~1;
  const std::string scratch = HiddenText(c, "_wt_arg" + IntToStr(capacity), capacity);
  CompileCalculation(c, scratch + ":=" + argument + ";");
  const std::string copy = "__label_argument_" + IntToStr(c.labels.serial++);
  c.writer.EmitLines({Instr("lea", "-" + IntToStr(size) + "(a7),a7"), Instr("lea", scratch + ",a0"),
                      Instr("move.l", "a7,a1"), Instr("move.w", "#" + IntToStr(capacity) + ",d0"), Label(copy),
                      Instr("move.b", "(a0)+,(a1)+"), Instr("dbra", "d0," + copy)});
  Push(c, 'l', "a7");
  c.argument_blocks += static_cast<uint32_t>(size);
}

void PushText(Compilation& c, std::string argument, const VarRecord& parameter, int routine) {
  if (!argument.empty() && argument[0] == '@') argument.erase(0, 1);
  // A join by value ("s + ' '") is made whole in the parameter's storage
  // too, where the routine does not call itself.
  const std::string& callee = c.tables.procedures[static_cast<std::size_t>(routine)].name.str();
  const bool recursive =
      std::find(c.recursive_procedures.begin(), c.recursive_procedures.end(), callee) != c.recursive_procedures.end();
  const bool join = !parameter.text_by_var && IsJoin(argument);
  if (parameter.text_copied || (join && !recursive)) return PushTextCopy(c, argument, parameter, routine);
  if (const int f = CalledFunction(c, argument);
      f >= 0 && c.tables.procedures[static_cast<std::size_t>(f)].result_type == kTypeString && !parameter.text_by_var) {
    // The text may stay in the function's storage while the routine runs,
    // unless the routine calls the function again.
    if (routine == f || routine == CurrentRoutine(c) || Reaches(c, routine, f))
      return PushTextBlock(c, argument, parameter);
    CompileFunctionCall(c, f, argument, "a3");
    Push(c, 'l', "a3");
    return;
  }
  const VarRecord* variable = c.tables.FindVariable(argument);
  if (variable == nullptr && !parameter.text_by_var && (join || Contains(argument, "(")))
    return PushTextBlock(c, argument, parameter);
  // A routine that assigns a whole text to its var parameter writes as
  // many characters as the parameter's type holds: the argument must hold
  // them too, as Pascal's strict var strings have it.
  if (variable != nullptr && parameter.text_by_var && parameter.text_assigned &&
      ArgumentCapacity(c, argument, *variable) != parameter.text_capacity)
    ReportError(c, kErrWrongArgument,
                argument + " must be a string of " + IntToStr(parameter.text_capacity) + " characters (var " +
                    parameter.name.str() + ")");
  if (variable == nullptr || !IsTextType(variable->type)) ReportError(c, kErrWrongArgument);
  const std::string operand = OperandAddress(c, argument);
  if (Contains(operand, "(a5)")) {
    // A string parameter of the calling procedure holds the address already.
    Push(c, 'l', operand);
    return;
  }
  const bool pc_relative = variable->type == kTypeString && parameter.type == kTypeString;
  c.writer.EmitLine(Instr("lea", operand + (pc_relative ? "(PC)" : "") + ",a3"));
  Push(c, 'l', "a3");
}

// Integers, longints and pointers, reals, chars: a var parameter takes
// only a variable stored as its own type, and a real is stored as no
// longint is.
char StorageClass(uint8_t type) { return type == kTypeReal || type == kTypeArrayOfReal ? 'r' : TypeSizeLetter(type); }

// The argument of a parameter that takes its address: a variable, element
// or field of the parameter's type, or an array.
void PushAddress(Compilation& c, const std::string& argument, const VarRecord& parameter) {
  const std::string name = Trim(Before(argument, "["));
  const VarRecord* variable = c.tables.FindVariable(name);
  const VarRecord* passed_on = AddressedParameter(c, name);
  if (IsArrayType(parameter.type)) {
    // The whole array: the element types must agree, and a fixed array
    // parameter takes an array of its size.
    if (variable == nullptr || Contains(argument, "[") || variable->type != parameter.type)
      ReportError(c, kErrWrongArgument);
    if (!parameter.open_array && (variable->open_array || variable->array_size != parameter.array_size))
      ReportError(c, kErrWrongArgument);
    if (passed_on != nullptr) {
      Push(c, 'l', PointerOperand(*passed_on));
    } else {
      c.writer.EmitLine(Instr("lea", OperandAddress(c, name) + ",a3"));
      Push(c, 'l', "a3");
    }
    if (!parameter.open_array) return;
    if (variable->open_array) {
      Push(c, 'w', IntToStr(variable->offset) + "(a5)");
    } else {
      const char letter = TypeSizeLetter(variable->type);
      const int element = letter == 'l' ? 4 : letter == 'w' ? 2 : 1;
      Push(c, 'w', "#" + IntToStr(variable->array_size / element - 1));
    }
    return;
  }
  // A record's field (r.n, rs[i].n, r.marks[k]) lives in the record
  // table, not among the variables; it was refused with error 26.
  const bool field = FieldDot(argument) != std::string::npos &&
                     c.tables.FindRecord(Trim(argument.substr(0, argument.find_first_of("[.")))) >= 0;
  std::string number = argument;
  if (IsNumber(c, number) || argument.empty() || !IsNameChar(argument[0]) || (variable == nullptr && !field) ||
      HasTopLevelOperator(c, argument, /*index_set=*/true) || CalledFunction(c, argument) >= 0)
    ReportError(c, kErrWrongArgument);
  if (StorageClass(VariableType(c, argument)) != StorageClass(parameter.type)) ReportError(c, kErrWrongArgument);
  if (passed_on != nullptr && !Contains(argument, "[")) {
    Push(c, 'l', PointerOperand(*passed_on));
    return;
  }
  MoveOperand(c, "@" + argument, Direction::kLoad, "a3");
  Push(c, 'l', "a3");
}

// A char by value: its code as a word (the callee reads the low byte). It
// takes a char, as a char variable does: an integer goes in through chr.
void PushChar(Compilation& c, const std::string& argument) {
  if (!IsCharValue(c, argument)) ReportError(c, kErrWrongArgument);
  if (IsCharLiteral(argument)) {
    Push(c, 'w', "#" + IntToStr(static_cast<unsigned char>(argument[1])));
    return;
  }
  CompileCalculation(c, "-(a6):=" + argument + ";");
}

void PushArgument(Compilation& c, std::string argument, const VarRecord& parameter, int routine) {
  if (parameter.by_address) {
    PushAddress(c, Trim(argument), parameter);
    return;
  }
  const uint8_t p = parameter.type;
  if (p == kTypeChar) return PushChar(c, Trim(argument));
  // true and false are 1 and 0 where no variable takes the name; they were
  // refused with error 26.
  if (const std::string word = Trim(argument);
      (word == "true" || word == "false") && c.tables.FindVariable(word) == nullptr)
    argument = word == "true" ? "1" : "0";
  const bool literal = TakeStringLiteral(c, argument);
  if (IsTextType(p)) {
    PushText(c, argument, parameter, routine);
    return;
  }
  if (literal || !(IsWordType(p) || IsLongType(p) || p == kTypeReal)) ReportError(c, kErrWrongArgument);
  if (IsNumber(c, argument)) {
    PushNumber(c, argument, p);
    return;
  }
  const bool computed = IsComputed(c, argument) || AddressedParameter(c, argument) != nullptr;
  const VarRecord* variable = computed ? nullptr : c.tables.FindVariable(argument);
  if (!computed && variable == nullptr) ReportError(c, kErrWrongArgument);
  if (variable != nullptr && IsTextType(variable->type)) ReportError(c, kErrWrongArgument);
  if (variable != nullptr) {
    const std::string operand = OperandAddress(c, argument);
    const uint8_t v = variable->type;
    if (IsWordType(v) && IsWordType(p)) return Push(c, 'w', operand);
    if (IsLongType(v) && IsLongType(p)) return Push(c, 'l', operand);
    if (v == kTypeReal && p == kTypeReal) return Push(c, 'l', operand);
    if (IsLongType(v) && IsWordType(p)) {
      // The low word of the longint, as the parameter's two bytes.
      c.writer.EmitLine(Instr("move.l", operand + ",d0"));
      return Push(c, 'w', "d0");
    }
  }
  // Everything else is converted by a calculation in the parameter's type.
  if (IsWordType(p)) {
    CompileCalculation(c, "-(a6):=" + argument + ";");
    return;
  }
  Push(c, 'l', ComputeValue(c, argument, p));
}

}  // namespace

std::string ArgumentText(std::string_view statement) {
  const std::size_t open = statement.find('(');
  const std::size_t close = statement.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  return std::string(statement.substr(open + 1, close - open - 1));
}

std::vector<std::string> SplitArguments(Compilation& c, std::string_view text) {
  std::vector<std::string> arguments;
  if (Trim(text).empty()) return arguments;
  std::string closers;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); i = StepOver(text, i)) {
    const char ch = text[i];
    if (ch == '(' || ch == '[') {
      closers.push_back(ch == '(' ? ')' : ']');
    } else if (ch == ')' || ch == ']') {
      if (closers.empty() || closers.back() != ch) ReportError(c, kErrWrongBracket);
      closers.pop_back();
    } else if (ch == ',' && closers.empty()) {
      arguments.push_back(Trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (!closers.empty()) ReportError(c, kErrWrongBracket);
  arguments.push_back(Trim(text.substr(start)));
  return arguments;
}

bool TakeStringLiteral(Compilation& c, std::string& argument) {
  if (argument.size() < 2 || argument.front() != '\'' || argument.back() != '\'') return false;
  // One literal from end to end, not two of a relation ('a' < 'b').
  for (std::size_t k = 1; k + 1 < argument.size(); ++k) {
    if (argument[k] != '\'') continue;
    if (argument[k + 1] != '\'') return false;
    ++k;
  }
  // A quote is written twice inside a literal ('it''s'): the text holds it once.
  std::string text;
  for (std::size_t k = 1; k + 1 < argument.size(); ++k) {
    text += argument[k];
    if (argument[k] == '\'') ++k;
  }
  argument = AddStringConstant(c, text);
  return true;
}

std::string ComputeValue(Compilation& c, std::string_view expression, uint8_t type, RegisterSet reserved) {
  uint8_t scratch_type = kTypeInteger;
  std::string name = "_apv_word";
  if (IsLongType(type)) {
    scratch_type = kTypeLongint;
    name = "_apv_long";
  } else if (type == kTypeReal) {
    scratch_type = kTypeReal;
    name = "_apv_real";
  }
  if (c.tables.FindVariable(name) == nullptr) {
    VarRecord record;
    record.name = name;
    record.type = scratch_type;
    record.accumulated_size = scratch_type == kTypeInteger ? 2 : 4;
    AddGlobalVariable(c, record);
  }
  CompileCalculation(c, name + ":=" + std::string(expression) + ";", reserved);
  return name;
}

namespace {

// Pushes the arguments; gives the bytes of texts left on the system stack
// for the call (PushTextBlock), which the caller takes off after it.
uint32_t PushArguments(Compilation& c, const ProcedureEntry& entry, std::string_view text) {
  const RecordList& parameters = entry.parameters;
  const std::vector<std::string> arguments =
      Contains(text, "(") ? SplitArguments(c, ArgumentText(text)) : std::vector<std::string>();
  std::size_t count = 0;
  while (count < parameters.size() && !(parameters[count].name == kEndMark)) ++count;
  // A call that passes fewer arguments than the procedure takes would let
  // it read and remove bytes that were never pushed.
  if (arguments.size() > count) ReportError(c, kErrTooManyArguments);
  if (arguments.size() < count) ReportError(c, kErrTooFewArguments);
  const int routine = static_cast<int>(&entry - c.tables.procedures.data());
  const uint32_t outer = c.argument_blocks;
  c.argument_blocks = 0;
  for (std::size_t k = 0; k < count; ++k) PushArgument(c, arguments[k], parameters[k], routine);
  NoteCall(c, routine);
  const uint32_t blocks = c.argument_blocks;
  c.argument_blocks = outer;
  return blocks;
}

// The caller keeps the slot of a function's value above its arguments.
std::string ResultSlot(const ProcedureEntry& entry) { return "#" + IntToStr(entry.result_bytes) + ",a6"; }

}  // namespace

int CalledFunction(const Compilation& c, std::string_view text) {
  // Asked for every operand: most programs have no function at all.
  if (c.tables.function_count == 0) return -1;
  const std::size_t open = text.find('(');
  const std::string_view name = TrimmedView(text.substr(0, open));
  if (name.empty()) return -1;
  for (char ch : name)
    if (!IsNameChar(ch)) return -1;
  if (open != std::string_view::npos && TrimmedView(text).back() != ')') return -1;
  const int index = c.tables.FindProcedure(name);
  if (index < 0 || !c.tables.procedures[static_cast<std::size_t>(index)].IsFunction()) return -1;
  return c.tables.FindVariable(name) != nullptr ? -1 : index;
}

uint8_t CompileFunctionCall(Compilation& c, int index, std::string_view text, const std::string& into) {
  const ProcedureEntry& entry = c.tables.procedures[static_cast<std::size_t>(index)];
  // A string function's value is its text's address, for texts alone.
  if (entry.result_type == kTypeString && into != "a0" && into != "a3")
    ReportError(c, kErrWrongOperandType, entry.name.str() + " gives a string, no number");
  c.writer.EmitLine("; Calling an own function");
  // a6 is not saved: the value waits at its top after the registers are
  // back, and is moved from there to wherever it is wanted.
  const std::string saved = "d0-d7/a0-a5";
  c.writer.EmitLine(Instr("movem.l", saved + ",-(a7)"));
  c.writer.EmitLine(Instr("subq.l", ResultSlot(entry)));
  // The arguments are calculations of their own; the registers of the
  // calculation around the call are saved meanwhile.
  const CalculationState outer = c.calc;
  c.calc = CalculationState{};
  const uint32_t blocks = PushArguments(c, entry, text);
  c.calc = outer;
  c.writer.EmitLine(Instr("bsr", "_" + entry.name.str()));
  if (blocks != 0) c.writer.EmitLine(Instr("lea", IntToStr(blocks) + "(a7),a7"));
  c.writer.EmitLine(Instr("movem.l", "(a7)+," + saved));
  c.writer.EmitLine(Instr(entry.result_bytes == 4 ? "move.l" : "move.w", "(a6)+," + into));
  // Only a char's low byte was stored.
  if (entry.result_type == kTypeChar) c.writer.EmitLine(Instr("and.w", "#$ff," + into));
  return entry.result_type;
}

void CompileOwnCall(Compilation& c, std::string_view statement) {
  if (CompileBuiltin(c, statement)) return;
  c.writer.EmitLine("");
  c.writer.EmitLine("; Calling an own procedure");
  c.writer.EmitLine("; Arguments are pushed to the stack");
  const std::string name = Trim(Before(statement, "("));
  const int index = c.tables.FindProcedure(name);
  if (index < 0) ReportError(c, kErrProcedureNotFound, name);
  const ProcedureEntry& entry = c.tables.procedures[static_cast<std::size_t>(index)];
  // A function called as a statement: its value is dropped.
  if (entry.IsFunction()) c.writer.EmitLine(Instr("subq.l", ResultSlot(entry)));
  const uint32_t blocks = PushArguments(c, entry, statement);
  c.writer.EmitLine(Instr("bsr", "_" + name));
  if (blocks != 0) c.writer.EmitLine(Instr("lea", IntToStr(blocks) + "(a7),a7"));
  if (entry.IsFunction()) c.writer.EmitLine(Instr("addq.l", ResultSlot(entry)));
  c.writer.EmitLine("; Return of the procedure");
  c.writer.EmitLine("");
}

}  // namespace vexelpas
