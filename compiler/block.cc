#include "compiler/block.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "compiler/builtins.h"
#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/constants.h"
#include "compiler/control.h"
#include "compiler/declarations.h"
#include "compiler/expression.h"
#include "compiler/gotos.h"
#include "compiler/operand.h"
#include "compiler/tokens.h"
#include "compiler/units.h"

namespace vexelpas {
namespace {

enum class StatementKind {
  kProcedure,
  kIf,
  kBegin,
  kEnd,
  kVar,
  kLibraryCall,
  kAssignment,
  kAsm,
  kFor,
  kCall,
  kImport,
  kWhile,
  kRepeat,
  kUntil,
  kElse,
  kTry,
};

struct StatementKeyword {
  const char* keyword;
  StatementKind kind;
  // A simple statement: it ends the single-statement bodies that it is the
  // statement of.
  bool simple;
};

// On a tie (two keywords at one position) the earlier entry wins.
constexpr StatementKeyword kStatementKeywords[] = {
    {"procedure ", StatementKind::kProcedure, false},
    {"if ", StatementKind::kIf, false},
    {"for ", StatementKind::kFor, false},
    {":=", StatementKind::kAssignment, true},
    {"::", StatementKind::kLibraryCall, true},
    {"begin", StatementKind::kBegin, false},
    {"end", StatementKind::kEnd, false},
    {"var ", StatementKind::kVar, false},
    {"asm", StatementKind::kAsm, true},
    {");", StatementKind::kCall, true},
    {"import ", StatementKind::kImport, false},
    {"while", StatementKind::kWhile, false},
    {"repeat", StatementKind::kRepeat, false},
    {"until", StatementKind::kUntil, false},
    {"else", StatementKind::kElse, false},
    {"try", StatementKind::kTry, false},
};

void CloseSingleBodies(Compilation& c);

// What an unknown instruction is: the construct, or its first word.
std::string DescribeUnknownStatement(std::string_view statement) {
  std::string s = Trim(statement);
  if (!s.empty() && s.back() == ';') s.pop_back();
  std::size_t end = 0;
  while (end < s.size() && IsNameChar(s[end])) ++end;
  const std::string word = s.substr(0, end);
  if (word == "label") return "a label section belongs among the declarations, before begin";
  if (word == "inline") return "inline is not supported";
  if (word.empty()) return s;
  const std::string rest = Trim(s.substr(end));
  if (!rest.empty() && rest[0] == '=') return "use := to give " + word + " a value";
  if (!rest.empty() && rest[0] != '(' && rest[0] != '[' && rest[0] != '.' && rest[0] != '^')
    return word + " (an operator or ';' is missing after it?)";
  return "no procedure " + word;
}

// A statement without any keyword: Pascal the compiler does not take is
// named, everything else is an unknown instruction.
[[noreturn]] void RefuseStatement(Compilation& c, const std::string& statement) {
  struct Refused {
    const char* word;
    ErrorNumber error;
  };
  static constexpr Refused kRefused[] = {
      {"with", kErrWith}, {"finally", kErrTryFinally}, {"except", kErrTryFinally},   {"raise", kErrTryFinally},
      {"unit", kErrUnit}, {"interface", kErrUnit},     {"implementation", kErrUnit}, {"forward", kErrForward},
  };
  for (const Refused& r : kRefused)
    if (FindKeyword(statement, r.word) == 1) ReportError(c, r.error, r.word);
  ReportError(c, kErrUnknownInstruction, DescribeUnknownStatement(statement));
}

// Writes the false label of a finished if that waits for a possible else.
void PlacePendingIfLabel(Compilation& c) {
  c.writer.EmitLine(Label(c.if_stack.PopItem().label));
  c.block.if_label_pending = false;
}

void EmitAll(Compilation& c, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) c.writer.EmitLine(line);
}

// The text of a declaration's type after its ":", without the ";".
std::string TypeAfterColon(const std::string& text) {
  std::string type = Trim(After(text, ":"));
  if (!type.empty() && type.back() == ';') type.pop_back();
  return Trim(type);
}

// The labels the compiler writes for its own storage and jumps: texts
// (_apv_), locals of a name taken already (_lv), types of their own
// (_anon), jump targets (__label_) and the program's end.
bool IsKitLabel(std::string_view label) {
  auto numbered = [label](std::string_view prefix) {
    return label.substr(0, prefix.size()) == prefix && label.size() > prefix.size() && label[prefix.size()] >= '0' &&
           label[prefix.size()] <= '9';
  };
  return label.substr(0, 5) == "_apv_" || label.substr(0, 8) == "__label_" || label.substr(0, 6) == "__goto" ||
         label == "__end_vexel_pascal_program" || numbered("_lv") || numbered("_anon");
}

// The result of a function: a value the caller's slot holds, a word for the
// word-sized types and chars, a longword for the others.
void SetResultType(Compilation& c, ProcedureEntry& entry, const std::string& type_text) {
  struct ResultType {
    const char* word;
    uint8_t code;
    uint16_t bytes;
  };
  static constexpr ResultType kResultTypes[] = {
      {"integer", kTypeInteger, 2}, {"word", kTypeWord, 2}, {"byte", kTypeInteger, 2}, {"longint", kTypeLongint, 4},
      {"pointer", kTypePointer, 4}, {"real", kTypeReal, 4}, {"char", kTypeChar, 2},
  };
  entry.result_boolean = type_text == "boolean";
  auto take = [&entry](const std::string& type) {
    for (const ResultType& t : kResultTypes) {
      if (type == t.word || (entry.result_boolean && t.code == kTypeInteger)) {
        entry.result_type = t.code;
        entry.result_bytes = t.bytes;
        return true;
      }
    }
    return false;
  };
  if (take(type_text)) return;
  // A subrange, or a type section's name of one, is of its type word.
  if (take(SubrangeTypeWord(c, ExpandTypeText(c, type_text)))) return;
  if (const std::string text = Trim(ExpandTypeText(c, type_text)); text == "string" || text.rfind("string[", 0) == 0) {
    // The text lives in storage of the function's own; the caller's slot
    // gets its address.
    long capacity = kMaxStringCapacity;
    if (text != "string" &&
        (!ParseDecimal(Trim(Between(text, "[", "]")), &capacity) || capacity < 1 || capacity > kMaxStringCapacity))
      ReportError(c, kErrWrongType, "no result type " + type_text);
    HiddenText(c, TextResultName(entry.name.str()), static_cast<int>(capacity));
    entry.result_type = kTypeString;
    entry.result_bytes = 4;
    return;
  }
  // Refused types name themselves; anything else is no result type.
  RecordList scratch;
  ParseParamList(c, "(r: " + type_text + ");", scratch);
  ReportError(c, kErrWrongType, "no result type " + type_text);
}

// procedure <name>(<parameters>);  procedure <name>;
// function <name>(<parameters>): <type>;  function <name>: <type>;
void CompileRoutineHeading(Compilation& c, const std::string& full, const std::string& reduced, bool function) {
  if (c.block.main_started && c.block.inside_procedure) ReportError(c, kErrUnknownInstruction);
  // A heading among a routine's declarations: its end would end the outer
  // routine, whose statements then stopped with some other error.
  if (c.block.inside_procedure) ReportError(c, kErrNestedRoutine);
  if (c.tables.procedure_count >= kMaxProcedures) ReportError(c, kErrTooManyProcedures);
  ProcedureEntry& entry = c.tables.procedures[c.tables.procedure_count];
  entry.result_type = kTypeUnknown;
  entry.result_bytes = 0;
  const bool has_list = Contains(reduced, "(");
  std::string name = Trim(Before(reduced, has_list ? "(" : (function ? ":" : ";")));
  if (function) name = Trim(After(name, "function "));
  // The kit's try section takes the word: a routine of that name could be
  // declared but never called.
  if (name == "try") ReportError(c, kErrWrongProcedureEntry, "try is a word the kit reserves (try ... else)");
  if (IsKitLabel("_" + name))
    ReportError(c, kErrWrongProcedureEntry, name + " would be written _" + name + ", a label the kit writes itself");
  entry.name = name;
  // "_" + name becomes a label of the output: a second procedure of that
  // name would not assemble. (main and comment, whose labels the program
  // has already, reach here in a form of their own.)
  if (c.tables.FindProcedure(entry.name.str()) >= 0) ReportError(c, kErrWrongProcedureEntry);
  EmitAll(c, {StarLine(), std::string(function ? ";* Function " : ";* Procedure ") + name,
              ";* Pascalsource line number " + IntToStr(c.reader.line_number()), StarLine()});
  if (function) {
    const std::size_t close = reduced.rfind(')');
    const std::string list =
        has_list ? reduced.substr(reduced.find('('),
                                  close == std::string::npos ? std::string::npos : close - reduced.find('(') + 1)
                 : std::string("()");
    if (has_list && close == std::string::npos) ReportError(c, kErrMissingSemicolon);
    const std::string tail = has_list ? reduced.substr(close + 1) : After(reduced, name);
    if (!Contains(tail, ":")) ReportError(c, kErrWrongType);
    ParseParamList(c, list + ";", entry.parameters, /*parameters=*/true);
    SetResultType(c, entry, TypeAfterColon(tail));
  } else {
    ParseParamList(c, has_list ? std::string_view(full) : std::string_view("();"), entry.parameters,
                   /*parameters=*/true);
  }
  c.writer.EmitLine(Label("_" + name));
  c.block.parameter_bytes = entry.parameters[0].accumulated_size;
  int k = 0;
  for (; k < kMaxListRecords && !(entry.parameters[static_cast<std::size_t>(k)].name == kEndMark); ++k)
    c.tables.variables[static_cast<std::size_t>(kParameterBase + k)] = entry.parameters[static_cast<std::size_t>(k)];
  if (function) {
    // The result lives in the caller's slot, just above the arguments.
    VarRecord result;
    result.name = "result";
    result.type = entry.result_type;
    result.accumulated_size = entry.result_bytes;
    // A char is stored as the slot's low byte, which the caller reads as a
    // word.
    result.offset = static_cast<uint16_t>(c.block.parameter_bytes + (entry.result_type == kTypeChar ? 1 : 0));
    result.boolean = entry.result_boolean;
    c.tables.variables[static_cast<std::size_t>(kParameterBase + k)] = result;
    c.block.current_function = c.tables.procedure_count;
    ++k;
  }
  // A function's locals, and those of a routine that calls itself, live
  // per call below the frame pointer; the other procedures' locals are
  // static, as they always were.
  const bool recursive =
      std::find(c.recursive_procedures.begin(), c.recursive_procedures.end(), name) != c.recursive_procedures.end();
  c.block.frame_locals = function || recursive;
  c.block.recursive_routine = recursive;
  c.block.frame_bytes = 0;
  c.block.next_frame_record = static_cast<uint16_t>(kParameterBase + k);
  EmitAll(c, {kSaveAll, Instr("move.l", "a6,a5"), ""});
  if (function && entry.result_type == kTypeString) {
    // `result` names the text; the name alone is the function's as a
    // destination only.
    const std::string text = TextResultName(name);
    EmitAll(c, {Instr("lea", text + ",a0"), Instr("move.l", "a0," + IntToStr(c.block.parameter_bytes) + "(a5)"), ""});
    c.scoped_locals.emplace_back("result", text);
    if (!c.reader.rewrite_statement) c.reader.rewrite_statement = [&c](std::string& s) { RewriteWithConstants(c, s); };
  }
  c.block.inside_procedure = true;
  ++c.tables.procedure_count;
  if (function) ++c.tables.function_count;
}

// begin
void CompileBegin(Compilation& c) {
  if (c.block.block_depth == 0 && !c.block.inside_procedure) {
    EmitAll(c, {"", StarLine(), ";* MAIN -> here starts every program", ";* Here the program generates a stack",
                ";* which is used for calling the own procedures!",
                ";* Then it calls the REGISTER_PASCAL_PROGRAM procedure to initialize", ";* all handlers", StarLine(),
                Label("_main"), Instr("lea", "stack,a6"), Instr("lea", "__end_vexel_pascal_program(PC),a5"),
                Instr("jsr", "paslib::register_pascal_program"), Instr("lea", "1000(a6),a6"),
                Instr("lea", "calc_stack,a4"), Instr("move.l", "a7,-(a6)"), "", "; Your program starts here:"});
    c.block.main_started = true;
  }
  // The body of a routine with locals per call makes room for them, and
  // gives its initialised locals their values.
  if (c.block.block_depth == 0 && c.block.inside_procedure) {
    if (c.block.frame_bytes != 0) c.writer.EmitLine(Instr("lea", "-" + IntToStr(c.block.frame_bytes) + "(a6),a6"));
    for (const auto& [operand, value] : c.local_initials)
      c.writer.EmitLine(Instr(std::string("move.") + value[0], value.substr(1) + "," + operand));
    c.local_initials.clear();
  }
  // A block among statements has an end of its own, which must not close
  // the construct around it.
  if (c.block.block_depth != 0) PushStackItem(c, Action{Construct::kBlock});
  ++c.block.block_depth;
}

// end;  end
void CompileEnd(Compilation& c) {
  // The block action of the construct that this end closes is done with: it
  // is dropped rather than kept, so long programs cannot fill the action
  // stack with finished blocks.
  const Action action = c.action_stack.PopItem();
  if (action.construct == Construct::kBlock) {
    --c.block.block_depth;
    c.writer.EmitLine("");
    return;
  }
  // A construct with a block body can itself be the single statement of an
  // enclosing one ("if a then while b do begin ... end;"), which ends here
  // too.
  bool closes_enclosing = action.IsConstructBlock();
  // A try section's handler has no action of its own: the one popped
  // belongs to the construct around the try, which goes on (or, when the
  // try was its single statement, ends with it).
  if (TopOpenLabel(c).owner == Construct::kTry && action.construct != Construct::kNone) {
    PushStackItem(c, action);
    closes_enclosing = true;
  } else if (action.single || action.construct == Construct::kTry) {
    // "if a then end;", "repeat end; until", "try end;": the end stands in
    // the body of a control structure that has no block of its own; closing
    // the structure here in place of the block would lose its label or end
    // the program early.
    ReportError(c, kErrWrongEnd);
  }
  if (c.block.block_depth == 0) ReportError(c, kErrWrongEnd);
  --c.block.block_depth;
  CloseConstruct(c);
  if (closes_enclosing && c.block.block_depth != 0) CloseSingleBodies(c);
}

// The line that ends an assembly part: "end;" in any case, also indented
// with tabs and with blanks before its ";", as the rest of the program may
// be written.
bool IsAssemblyPartEnd(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::string_view text = line.substr(first, line.find_last_not_of(" \t") - first + 1);
  if (text.size() < 4 || text.back() != ';') return false;
  const std::string_view word = text.substr(0, text.find_last_not_of(" \t", text.size() - 2) + 1);
  return LowerCase(word) == "end";
}

// asm <lines of assembly text> end;
// The lines are taken straight from the file, letters in their case.
void CompileAssemblyPart(Compilation& c) {
  c.writer.EmitLine("; Assemblypart");
  std::string line;
  for (;;) {
    if (!c.reader.ReadRawLine(&line)) ReportError(c, kErrEndNotFound);
    line = Trim(line);
    if (IsAssemblyPartEnd(line)) break;
    c.writer.EmitLine(!line.empty() && line.back() == ':' ? line : Instr(line));
  }
  c.writer.EmitLine("; Assemblypart ends");
}

// try <statement> else <statements> end;
void CompileTry(Compilation& c) {
  EmitAll(c, {"; *** Try section starts here", Instr("jsr", "paslib::EnableTry"), ""});
  OpenTrySection(c);
  // A protected statement may be a try again; a source of nothing but "try"
  // must not run the compiler out of stack.
  constexpr int kMaxTryNesting = 25;
  if (c.block.try_nesting >= kMaxTryNesting) ReportError(c, kErrTooDeeplyNested);
  ++c.block.try_nesting;
  // The protected statement is not the end of a single-statement body
  // around the try: the try goes on with its handler.
  PushStackItem(c, Action{Construct::kTry});
  CompileStatement(c, c.reader.ReadStatement());
  c.action_stack.PopItem();
  --c.block.try_nesting;
  const std::string next = c.reader.ReadStatement();
  // Without its else the handler could never be closed, and the statement
  // read here would be lost.
  // A line break ends no statement text: "finally" runs into what follows.
  if (next.rfind("finally", 0) == 0 || next.rfind("except", 0) == 0) ReportError(c, kErrTryFinally);
  if (next != "else") ReportError(c, kErrTryWithoutElse);
  c.writer.EmitLine(Instr("tst.w", "paslib::exception_code"));
  NewLabel(c, "try", Construct::kTry);
  c.writer.EmitLine(Instr("beq", TopLabel(c)));
  ++c.block.block_depth;
}

// A text as the operand of dc.b: in double quotes, a double quote or a
// backslash written as its code between quoted parts, since the assembler
// reads a backslash as an escape and no quoting holds a double quote.
std::string QuotedData(std::string_view text) {
  std::string out;
  bool open = false;
  for (char ch : text) {
    if (ch == '"' || ch == '\\') {
      const std::string code = ch == '"' ? "34" : "92";
      out += open ? "\"," + code : out.empty() ? code : "," + code;
      open = false;
      continue;
    }
    if (!open) out += out.empty() ? "\"" : ",\"";
    open = true;
    out += ch;
  }
  if (out.empty()) return "\"\"";
  if (open) out += '"';
  return out;
}

// An array with first values: its elements in lines of sixteen.
void WriteInitialisedArray(Compilation& c, const VarRecord& v) {
  const char letter = TypeSizeLetter(v.type);
  const std::string directive = std::string(" dc.") + letter + " ";
  std::string rest = v.initial.str() + ",";
  std::string line;
  int count = 0;
  bool first = true;
  while (!rest.empty()) {
    line += (count == 0 ? "" : ",") + Before(rest, ",");
    rest = After(rest, ",");
    if (++count == 16 || rest.empty()) {
      c.writer.EmitLine((first ? v.name.str() : std::string()) + directive + line);
      first = false;
      line.clear();
      count = 0;
    }
  }
}

// A string's storage: its text and zero. One that a statement writes, or
// that has no first value, takes its whole capacity as every assignment
// leaves it: the text, its zero, blanks, and the zero at the capacity.
// Storage too long for one line goes on in lines of its own.
void WriteStringData(Compilation& c, const std::string& name, const DataEntry& entry, const std::string& body) {
  constexpr std::size_t kPiece = 64;
  constexpr std::size_t kOneLine = 200;
  std::vector<std::string> items;
  auto quoted = [&items](const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += kPiece) items.push_back(QuotedData(text.substr(at, kPiece)));
  };
  quoted(body);
  if (body.empty()) items.push_back("\"\"");
  items.push_back("0");
  if (body.size() < entry.capacity && (entry.written || !entry.first_value)) {
    if (body.empty()) items.erase(items.begin());
    quoted(RepeatChar(static_cast<int>(entry.capacity - body.size() - 1), ' '));
    items.push_back("0");
  }
  std::string whole = name + " dc.b ";
  for (std::size_t k = 0; k < items.size(); ++k) whole += (k == 0 ? "" : ",") + items[k];
  if (whole.size() <= kOneLine) return c.writer.EmitLine(whole);
  std::string line = name + " dc.b ";
  bool first_item = true;
  for (const std::string& item : items) {
    if (!first_item && line.size() + item.size() > kPiece + 16) {
      c.writer.EmitLine(line);
      line = " dc.b ";
      first_item = true;
    }
    line += (first_item ? "" : ",") + item;
    first_item = false;
  }
  c.writer.EmitLine(line);
}

void WriteDataSection(Compilation& c) {
  const Tables& t = c.tables;
  int k = 0;
  for (const VarRecord& v : t.variables) {
    if (v.name.empty()) break;
    const std::string name = v.name;
    switch (v.type) {
      case kTypeLongint:
      case kTypePointer:
      case kTypeReal:
        c.writer.EmitLine(name + " dc.l " + (v.initial.empty() ? std::string("0") : v.initial.str()));
        break;
      case kTypeWord:
      case kTypeInteger:
        c.writer.EmitLine(name + " dc.w " + (v.initial.empty() ? std::string("0") : v.initial.str()));
        break;
      case kTypeChar:
        c.writer.EmitLine(name + " dc.b " + (v.initial.empty() ? std::string("0") : v.initial.str()));
        break;
      case kTypeString: {
        const DataEntry entry = k < t.data_count ? t.data[static_cast<std::size_t>(k)] : DataEntry{"S", {}};
        const std::string& text = entry.text.str();
        const std::string body = text.empty() ? std::string() : text.substr(1);
        if (!text.empty() && text[0] == kDataFile) {
          c.writer.EmitLine(name + " INCBIN \"" + body + "\"");
        } else {
          WriteStringData(c, name, entry, body);
        }
        ++k;
        break;
      }
      default:
        if (IsArrayType(v.type) && !v.initial.empty()) WriteInitialisedArray(c, v);
        break;
    }
  }
  EmitAll(c, {"_comment dc.b \"" + c.program_name.str() + "\",0", "", Directive("BSS"), "stack ds.b 1000",
              "calc_stack ds.b 20"});
  for (const VarRecord& v : t.variables) {
    if (v.name.empty()) break;
    if (IsArrayType(v.type) && v.initial.empty()) c.writer.EmitLine(v.name.str() + " ds.b " + IntToStr(v.array_size));
  }
  for (const RecordEntry& r : t.records) {
    if (r.name.empty()) break;
    c.writer.EmitLine(r.name.str() + " ds.b " + IntToStr(r.total_size));
  }
  EmitAll(c, {Directive("END"), ""});
}

// True when `action`, or a single-statement body it stands in, is a case
// branch: an else after a ";" there is the case's, however deep the ifs
// that the statement ended.
bool EndsInCaseBranch(const Compilation& c, const Action& action) {
  if (action.construct == Construct::kCaseBranch) return true;
  for (std::size_t k = 0; k < c.action_stack.Depth(); ++k) {
    const Action below = c.action_stack.ItemBelowTop(k);
    if (!below.ClosesAfterStatement()) return false;
    if (below.construct == Construct::kCaseBranch) return true;
  }
  return false;
}

// After a simple statement: every single-statement body that it completes
// is closed, innermost first.
void CloseSingleBodies(Compilation& c) {
  for (;;) {
    const Action action = c.action_stack.PopItem();
    if (action.ClosesAfterStatement()) {
      // An if that has just ended may still get its else, which then
      // belongs to this body too ("while b do if a then x; else y;") -
      // unless the body is a case branch and a ";" ended the if: that else
      // is the case's.
      if (c.block.if_label_pending) {
        const std::string next = c.reader.ReadStatement();
        c.reader.PutBackStatement(next);
        if (next == "else" && (c.reader.last_else_joined() || !EndsInCaseBranch(c, action))) {
          PushStackItem(c, action);
          return;
        }
      }
      CloseConstruct(c);
      continue;
    }
    if (action.construct != Construct::kNone) PushStackItem(c, action);
    return;
  }
}

// The statements that are told apart before the keywords are looked for:
// those of a case's branch level, jumps, case statements, and const and
// type sections. False when `full` is none of them.
bool CompileStatementBeforeKeywords(Compilation& c, const std::string& full) {
  if (!c.cases.empty() && CompileCaseLevel(c, full)) {
    if (c.block.simple_statement) CloseSingleBodies(c);
    return true;
  }
  if (CompileLabelSection(c, full)) return true;
  if (full[0] == 'g' && CompileGoto(c, full)) {
    CloseSingleBodies(c);
    return true;
  }
  if (std::string rest; PlaceStatementLabel(c, full, &rest)) {
    CompileStatement(c, rest.empty() ? std::string(";") : rest);
    return true;
  }
  if ((full[0] == 'b' || full[0] == 'c' || full[0] == 'e') && CompileJump(c, full)) {
    CloseSingleBodies(c);
    return true;
  }
  if (FindKeyword(full, "case") == 1) {
    CompileCase(c, full);
    return true;
  }
  // A constant's value may hold any keyword: the section is taken before
  // the keywords are looked for.
  if (FindKeyword(full, "const") == 1 && full.size() > 6 && IsNameChar(Trim(full.substr(5))[0])) {
    CompileConstSection(c, full.substr(5));
    return true;
  }
  if (FindKeyword(full, "type") == 1 && full.size() > 5 && IsNameChar(Trim(full.substr(4))[0])) {
    CompileTypeSection(c, full.substr(4));
    return true;
  }
  // A function's var parameter ("function pop(var v: integer): boolean;")
  // must not make its heading a var section.
  if (FindKeyword(full, "function ") == 1) {
    CompileRoutineHeading(c, full, full, /*function=*/true);
    return true;
  }
  return false;
}

// The keyword found first, and its position in `*at`; null when the
// statement holds none. One pass over the statement, every keyword tried at
// each position in the table's order.
// The characters that some statement keyword begins with.
constexpr std::array<bool, 256> KeywordStarts() {
  std::array<bool, 256> starts{};
  for (const StatementKeyword& k : kStatementKeywords) starts[static_cast<unsigned char>(k.keyword[0])] = true;
  return starts;
}
constexpr std::array<bool, 256> kKeywordStarts = KeywordStarts();

const StatementKeyword* FindStatementKeyword(const std::string& full, std::size_t* at) {
  // Words inside a string literal are its text ("show('the end');").
  for (std::size_t i = 0; i < full.size(); i = StepOver(full, i)) {
    if (!kKeywordStarts[static_cast<unsigned char>(full[i])]) continue;
    for (const StatementKeyword& k : kStatementKeywords) {
      if (k.keyword[0] == full[i] && IsKeywordAt(full, i, k.keyword)) {
        *at = i;
        return &k;
      }
    }
  }
  return nullptr;
}

// A call of a routine without parameters written without "()" holds no
// keyword of the table.
void CompileStatementWithoutKeyword(Compilation& c, const std::string& full) {
  if (FindKeyword(full, "with") == 1) {
    CompileWith(c, full);
    return;
  }
  const std::string name = Trim(full.substr(0, full.size() - (!full.empty() && full.back() == ';' ? 1 : 0)));
  // The empty statement (";;", "then ;", "do ;") does nothing, but it is a
  // body all the same.
  if (name.empty()) {
    CloseSingleBodies(c);
    return;
  }
  // A routine's inline directive asks for a speed the kit does not give:
  // the routine is called as any other.
  if (name == "inline" && c.block.inside_procedure && c.block.block_depth == 0) return;
  const bool builtin = name == "halt" || name == "writeln" || name == "write" || name == "randomize";
  if (!builtin && (c.tables.FindProcedure(name) < 0 || c.tables.FindVariable(name) != nullptr))
    RefuseStatement(c, full);
  CompileOwnCall(c, name + "();");
  CloseSingleBodies(c);
}

// At block depth 0 the end closes the procedure or function being compiled,
// or the program, whose data section follows.
void EndRoutineOrProgram(Compilation& c) {
  EndLabelScope(c);
  if (!c.block.inside_procedure) c.block.end_of_program = true;
  if (c.block.inside_procedure) {
    if (c.block.exit_used) {
      c.writer.EmitLine(Label("__exit_" + c.tables.procedures[c.tables.procedure_count - 1u].name.str()));
      c.block.exit_used = false;
    }
    c.writer.EmitLine(kRestoreAll);
    if (c.block.parameter_bytes != 0) c.writer.EmitLine(Instr("lea", IntToStr(c.block.parameter_bytes) + "(a6),a6"));
    for (int k = kParameterBase; k < kVariableRecords; ++k)
      c.tables.variables[static_cast<std::size_t>(k)].name.clear();
    c.block.current_function = -1;
    c.block.frame_locals = false;
    c.block.frame_bytes = 0;
    c.scoped_locals.clear();
    c.shadowing.clear();
    c.routine_heading = false;
  } else {
    EmitAll(c, {Label("__end_vexel_pascal_program"), "; Unregister the pascalprogram from the library and",
                "; deinstall all handlers and memory", Instr("jsr", "paslib::handle_exceptions"),
                Instr("move.l", "(a6)+,a7")});
  }
  c.block.inside_procedure = false;
  EmitAll(c, {Instr("rts"), ""});
  if (c.block.end_of_program) WriteDataSection(c);
}

// The close of a while loop, `exit` being its exit label (the innermost
// one, its head's below): back to the head, then the exit.
void CloseWhile(Compilation& c, const std::string& exit) {
  if (!c.loops.empty()) c.loops.pop_back();
  DropLabel(c);
  c.writer.EmitLine(Instr("bra", TopLabel(c)));
  DropLabel(c);
  c.writer.EmitLine("; End of while instruction");
  c.writer.EmitLine(Label(exit));
}

}  // namespace

void OpenBody(Compilation& c, Construct construct) {
  const std::string s = c.reader.ReadStatement();
  if (s == "begin") {
    PushStackItem(c, Action{construct, /*single=*/false});
    ++c.block.block_depth;
  } else {
    PushStackItem(c, Action{construct, /*single=*/true});
    c.reader.PutBackStatement(s);
  }
}

void CloseConstruct(Compilation& c) {
  // An if that has just ended inside the body being closed can take no else
  // any more; its false label belongs before this construct's closing code
  // ("while b do if a then x := 1;" must not leave the loop when a is false).
  if (c.block.if_label_pending) PlacePendingIfLabel(c);
  const OpenLabel label = TopOpenLabel(c);
  switch (label.owner) {
    case Construct::kFor:
      CloseFor(c, label.for_loop);
      return;
    case Construct::kCaseBranch:
      CloseCaseBranch(c);
      return;
    case Construct::kWhile:
      CloseWhile(c, label.name);
      return;
    case Construct::kWith:
      // No code: the body's names are written in full as they are read.
      while (!c.withs.empty()) {
        const bool first = c.withs.back().first;
        c.withs.pop_back();
        if (first) break;
      }
      DropLabel(c);
      return;
    case Construct::kTry:
      EmitAll(c, {";*** End of the try section", Label(label.name), Instr("jsr", "paslib::DisableTry"), ""});
      CloseTrySection(c);
      DropLabel(c);
      break;
    case Construct::kElse:
      // The else took its if's entry from the if stack already; popping
      // again would take the entry of an enclosing if or repeat.
      PlaceLabel(c);
      c.writer.EmitLine("");
      break;
    default:
      if (c.if_stack.PopItem().wait == IfWait::kThenPart) {
        // The then-part has ended: its false label waits on the if stack, to
        // be placed by the next statement unless that is an else.
        c.block.if_label_pending = true;
        PushStackItem(c, IfEntry{IfWait::kElse, TopLabel(c)});
        DropLabel(c);
      } else {
        PlaceLabel(c);
        c.writer.EmitLine("");
      }
      break;
  }
  if (c.block.block_depth == 0) EndRoutineOrProgram(c);
}

void CompileStatement(Compilation& c, std::string_view statement) {
  if (!c.withs.empty()) CheckWithIndexKept(c, statement);
  const std::string full = c.withs.empty() ? std::string(statement) : WithFieldsWritten(c, statement);
  if (c.block.if_label_pending && full != "else") PlacePendingIfLabel(c);
  c.block.simple_statement = false;
  if (CompileStatementBeforeKeywords(c, full)) return;
  std::size_t at = 0;
  const StatementKeyword* keyword = FindStatementKeyword(full, &at);
  if (keyword == nullptr) {
    CompileStatementWithoutKeyword(c, full);
    return;
  }
  // The statement without its keyword, wanted by few statements only.
  auto reduced = [&]() { return full.substr(0, at) + full.substr(at + std::strlen(keyword->keyword)); };
  switch (keyword->kind) {
    case StatementKind::kProcedure:
      CompileRoutineHeading(c, full, reduced(), /*function=*/false);
      break;
    case StatementKind::kIf:
      CompileIf(c, full);
      break;
    case StatementKind::kFor:
      CompileFor(c, full);
      break;
    case StatementKind::kWhile:
      CompileWhile(c, full);
      break;
    case StatementKind::kUntil:
      CompileUntil(c, full);
      break;
    case StatementKind::kRepeat:
      CompileRepeat(c);
      break;
    case StatementKind::kElse:
      CompileElse(c);
      break;
    case StatementKind::kBegin:
      CompileBegin(c);
      break;
    case StatementKind::kEnd:
      CompileEnd(c);
      break;
    case StatementKind::kVar:
      CompileVarSection(c, reduced());
      break;
    case StatementKind::kLibraryCall:
      CompileLibraryCall(c, full, /*as_function=*/false);
      break;
    case StatementKind::kAssignment:
      CompileCalculation(c, full);
      break;
    case StatementKind::kAsm:
      CompileAssemblyPart(c);
      break;
    case StatementKind::kCall:
      CompileOwnCall(c, full);
      break;
    case StatementKind::kImport:
      break;  // pass 1 compiled the imported procedures
    case StatementKind::kTry:
      CompileTry(c);
      break;
  }
  if (keyword->simple) c.block.simple_statement = true;
  if (c.block.simple_statement) CloseSingleBodies(c);
}

}  // namespace vexelpas
