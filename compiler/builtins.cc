#include "compiler/builtins.h"

#include <vector>

#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/declarations.h"
#include "compiler/expression.h"
#include "compiler/literals.h"
#include "compiler/operand.h"
#include "compiler/tokens.h"
#include "compiler/units.h"

namespace vexelpas {
namespace {

void CheckCount(Compilation& c, const std::vector<std::string>& arguments, std::size_t least, std::size_t most) {
  if (arguments.size() > most) ReportError(c, kErrTooManyArguments);
  if (arguments.size() < least) ReportError(c, kErrTooFewArguments);
}

// The variable that a built-in writes to must not be a literal.
void CheckTarget(Compilation& c, std::string target) {
  if (IsNumber(c, target)) ReportError(c, kErrWrongType);
}

// inport and deref write to the variable's own storage directly.
void CheckDirectTarget(Compilation& c, const std::string& target) {
  CheckTarget(c, target);
  if (AddressedParameter(c, target) != nullptr) ReportError(c, kErrWrongArgument);
}

// inc(x) / inc(x, n), dec likewise: x := x + 1, x := x + (n).
void CompileStep(Compilation& c, const std::vector<std::string>& a, char op) {
  CheckCount(c, a, 1, 2);
  CheckTarget(c, a[0]);
  const std::string amount = a.size() == 1 ? "1" : "(" + a[1] + ")";
  // A char variable steps through chr: its code moves on.
  const VarRecord* variable = c.tables.FindVariable(Trim(a[0]));
  if (variable != nullptr && variable->type == kTypeChar) {
    CompileCalculation(c, a[0] + ":=chr(" + a[0] + op + amount + ");");
    return;
  }
  CompileCalculation(c, a[0] + ":=" + a[0] + op + amount + ";");
}

// The console that write and writeln go to: the PC's (vexcon) for a
// program that names it, else the calculator's screen (tios).
std::string Console(Compilation& c) {
  if (FindLibrary(c, "vexcon") >= 0) return "vexcon";
  if (FindLibrary(c, "tios") >= 0) return "tios";
  ReportError(c, kErrLibraryNotIncluded);
}

void Call(Compilation& c, const std::string& routine, const std::string& argument) {
  CompileLibraryCall(c, Console(c) + "::" + routine + "(" + argument + ");", /*as_function=*/false);
}

// A label of its own, from the serial every label takes.
std::string WriteLabel(Compilation& c) { return "__label_write_" + IntToStr(c.labels.serial++); }

// One argument of write: the value and, after colons, its field width and
// a real's digits after the point ("x:5", "r:0:2"). "::" names a library
// symbol; a colon inside brackets or a third one has no meaning here.
struct Field {
  std::string value;
  std::vector<std::string> widths;
};

Field SplitField(Compilation& c, const std::string& argument) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < argument.size(); i = StepOver(argument, i)) {
    const char ch = argument[i];
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch != ':' || (i + 1 < argument.size() && argument[i + 1] == ':') || (i > 0 && argument[i - 1] == ':')) continue;
    if (depth != 0 || parts.size() == 2) ReportError(c, kErrFieldWidth);
    parts.push_back(Trim(argument.substr(start, i - start)));
    start = i + 1;
  }
  if (parts.empty()) return Field{argument, {}};
  parts.push_back(Trim(argument.substr(start)));
  for (const std::string& part : parts)
    if (part.empty()) ReportError(c, kErrFieldWidth);
  return Field{parts[0], std::vector<std::string>(parts.begin() + 1, parts.end())};
}

// The console routine and its arguments: the plain one without a width,
// else its Field form with the width after the value.
void WriteValue(Compilation& c, const std::string& routine, const std::string& value, const Field& field) {
  if (field.widths.empty()) return Call(c, routine, value);
  if (field.widths.size() == 2) ReportError(c, kErrFieldWidth);  // digits after the point are a real's only
  Call(c, routine + "Field", value + "," + field.widths[0]);
}

// A call of the program's own function that gives a string.
bool IsTextCall(const Compilation& c, std::string_view argument) {
  const int f = CalledFunction(c, argument);
  return f >= 0 && c.tables.procedures[static_cast<std::size_t>(f)].result_type == kTypeString;
}

// A text joined with "+" ("'x: ' + s").
bool IsTextJoin(const Compilation& c, std::string_view argument) {
  int depth = 0;
  bool joined = false, text = false, chars = true;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= argument.size(); i = i < argument.size() ? StepOver(argument, i) : i + 1) {
    const char ch = i < argument.size() ? argument[i] : '+';
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch != '+' || depth != 0) continue;
    const std::string_view part = TrimmedView(argument.substr(start, i - start));
    const VarRecord* v = c.tables.FindVariable(part);
    if ((part.size() > 3 && part.front() == '\'') || (v != nullptr && v->type == kTypeString) || IsTextCall(c, part))
      text = true;
    // Chars joined are a text too ('a' + #9 + 'b'), as in Pascal.
    chars = chars && !part.empty() && (part.front() == '\'' || part.rfind("chr(", 0) == 0);
    joined = joined || i < argument.size();
    start = i + 1;
  }
  return joined && (text || chars);
}

// write and writeln: each argument through the console library, by its
// type; a boolean as TRUE or FALSE.
// A value that write takes for a char. Anything that is no value at all is
// left to the calculation, which names what is wrong with it.
bool WritesAsChar(Compilation& c, const std::string& argument) {
  try {
    return IsCharValue(c, argument);
  } catch (const CompileError&) {
    return false;
  }
}

void CompileWrite(Compilation& c, const std::vector<std::string>& arguments, bool line) {
  Console(c);
  for (const std::string& whole : arguments) {
    if (whole.empty()) ReportError(c, kErrUnknownVariable, "an argument is missing");
    const Field field = SplitField(c, whole);
    const std::string& argument = field.value;
    // A join, or a string function's text, is made whole first: a field
    // width is the whole text's.
    if (IsTextJoin(c, argument) || IsTextCall(c, argument)) {
      const std::string text = HiddenText(c, "_wt_text", kMaxStringCapacity);
      CompileCalculation(c, text + ":=" + argument + ";");
      WriteValue(c, "WriteStr", text, field);
      continue;
    }
    if (argument.front() == '\'' && argument.back() == '\'' && argument.size() >= 2) {
      WriteValue(c, "WriteStr", argument, field);
      continue;
    }
    const VarRecord* variable = c.tables.FindVariable(argument);
    if (variable != nullptr && (variable->type == kTypeString || variable->type == kTypeArrayOfChar)) {
      WriteValue(c, "WriteStr", argument, field);
      continue;
    }
    // A string's character (s[i]) is written as the character it is.
    const std::size_t open = argument.find('[');
    const VarRecord* text = open == std::string::npos ? nullptr : c.tables.FindVariable(Trim(argument.substr(0, open)));
    const bool text_character =
        text != nullptr && text->type == kTypeString &&
        IndexText(c, std::string_view(argument).substr(open + 1), '[').size() + open + 1 == argument.size();
    // The target of a pointer declared to a type is a value of that type.
    const VarRecord* pointer = argument.size() > 1 && argument.back() == '^'
                                   ? c.tables.FindVariable(Trim(argument.substr(0, argument.size() - 1)))
                                   : nullptr;
    const uint8_t target = pointer != nullptr ? pointer->target : uint8_t{kTypeUnknown};
    // Every char is written as the character it is: an element, a field and
    // chr(...) of integers as well.
    if ((variable != nullptr && variable->type == kTypeChar) || text_character || target == kTypeChar ||
        WritesAsChar(c, argument)) {
      WriteValue(c, "WriteChar", argument, field);
      continue;
    }
    if (IsBooleanExpression(c, argument)) {
      const std::string is_false = WriteLabel(c), done = WriteLabel(c);
      CompileCalculation(c, "-2(a6):=" + argument + ";");
      c.writer.EmitLine(Instr("tst.w", "-2(a6)"));
      c.writer.EmitLine(Instr("beq", is_false));
      WriteValue(c, "WriteStr", "'TRUE'", field);
      c.writer.EmitLine(Instr("bra", done));
      c.writer.EmitLine(Label(is_false));
      WriteValue(c, "WriteStr", "'FALSE'", field);
      c.writer.EmitLine(Label(done));
      continue;
    }
    // A real literal is the real that Pascal writes: alone, a calculation
    // would take it for an integer.
    const bool real_literal = Contains(argument, ".") && IsNumberText(c, argument);
    const uint8_t type = real_literal ? uint8_t{kTypeReal} : CalculationType(c, argument);
    if (type == kTypeReal) {
      if (field.widths.size() == 2) {
        Call(c, "WriteRealFixed", argument + "," + field.widths[0] + "," + field.widths[1]);
      } else {
        WriteValue(c, "WriteReal", argument, field);
      }
    } else if (type == kTypeLongint) {
      WriteValue(c, "WriteLong", argument, field);
    } else if (target == kTypeWord || IsWordValue(c, argument)) {
      WriteValue(c, "WriteWord", argument, field);
    } else {
      WriteValue(c, "WriteInt", argument, field);
    }
  }
  if (line) Call(c, "WriteLn", "");
}

}  // namespace

bool CompileBuiltin(Compilation& c, std::string_view statement) {
  const std::string name = Trim(Before(statement, "("));
  if (name == "write" || name == "writeln") {
    if (c.tables.FindProcedure(name) >= 0) return false;
    CompileWrite(c, SplitArguments(c, ArgumentText(statement)), name == "writeln");
    return true;
  }
  if (name == "randomize" && c.tables.FindProcedure(name) < 0) {
    // The generator starts from the clock's milliseconds.
    if (FindLibrary(c, "tios") < 0) ReportError(c, kErrLibraryNotIncluded);
    c.writer.EmitLine(kSaveAll);
    c.writer.EmitLine(Instr("jsr", "tios::Milliseconds"));
    c.writer.EmitLine(Instr("move.w", "d0," + RandomState(c)));
    c.writer.EmitLine(kRestoreAll);
    return true;
  }
  if (name == "str" && c.tables.FindProcedure(name) < 0) {
    const std::vector<std::string> a = SplitArguments(c, ArgumentText(statement));
    CheckCount(c, a, 2, 2);
    CompileStr(c, Trim(a[0]), Trim(a[1]));
    return true;
  }
  if (name != "inc" && name != "dec" && name != "outport" && name != "inport" && name != "deref" && name != "halt")
    return false;
  const std::vector<std::string> a = SplitArguments(c, ArgumentText(statement));
  if (name == "inc") {
    CompileStep(c, a, '+');
  } else if (name == "dec") {
    CompileStep(c, a, '-');
  } else if (name == "outport") {
    CheckCount(c, a, 2, 2);
    CompileCalculation(c, "a0:=" + a[0] + ";");
    CompileCalculation(c, "d0:=" + a[1] + ";", RegisterSet{0});
    c.writer.EmitLine("; Writing to a port");
    c.writer.EmitLine(Instr("move.w", "d0,(a0)"));
  } else if (name == "inport") {
    CheckCount(c, a, 2, 2);
    CheckDirectTarget(c, a[1]);
    CompileCalculation(c, "a0:=" + a[0] + ";");
    c.writer.EmitLine("; Reading from a port");
    c.writer.EmitLine(Instr(std::string("move.") + SizeLetter(c, a[1]), "(a0)," + OperandAddress(c, a[1])));
  } else if (name == "deref") {
    CheckCount(c, a, 2, 2);
    CheckDirectTarget(c, a[1]);
    c.writer.EmitLine("; Converting handle to a pointer");
    std::string handle = a[0];
    if (IsNumber(c, handle)) {
      LoadLiteral(c, handle, "d0");
    } else {
      c.writer.EmitLine(Instr(std::string("move.") + SizeLetter(c, handle), OperandAddress(c, handle) + ",d0"));
    }
    c.writer.EmitLine(Instr("lsl.w", "#1,d0"));
    c.writer.EmitLine(Instr("move.l", "tios::Heap,a0"));
    c.writer.EmitLine(Instr("lea", "0(a0,d0.w),a0"));
    c.writer.EmitLine(Instr("move.l", "a0," + OperandAddress(c, a[1])));
  } else {
    CheckCount(c, a, 0, 1);
    // halt(n): the program ends with exit code n.
    if (a.size() == 1) {
      std::string code = a[0];
      if (!IsNumber(c, code))
        code = ComputeValue(c, a[0], kTypeInteger);
      else
        code = "#" + code;
      c.writer.EmitLine(Instr("move.w", code + ",paslib::halt_code"));
    }
    // The end code takes the system stack pointer from the procedure
    // stack's first slot, which is the top only outside every procedure and
    // for loop; so the procedure stack is put back there first.
    c.writer.EmitLine(Instr("lea", "stack+996,a6"));
    c.writer.EmitLine(Instr("bra", "__end_vexel_pascal_program"));
  }
  return true;
}

}  // namespace vexelpas
