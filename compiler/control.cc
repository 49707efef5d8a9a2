#include "compiler/control.h"

#include <algorithm>
#include <optional>

#include "compiler/block.h"
#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/constants.h"
#include "compiler/declarations.h"
#include "compiler/expression.h"
#include "compiler/literals.h"
#include "compiler/operand.h"
#include "compiler/tokens.h"

namespace vexelpas {
namespace {

// 0-based position of the last occurrence of `word` as a word of its own,
// or npos. The reader ends if, while and for statements right after their
// then or do, so the last one is the statement's own and an identifier such
// as "athens" or "done" in the condition is never cut.
std::size_t LastWordAt(std::string_view s, std::string_view word) {
  std::size_t found = std::string_view::npos;
  for (std::size_t at = s.find(word); at != std::string_view::npos; at = s.find(word, at + 1)) {
    const bool starts = at == 0 || !IsNameChar(s[at - 1]);
    const bool ends = at + word.size() == s.size() || !IsNameChar(s[at + word.size()]);
    if (starts && ends) found = at;
  }
  return found;
}

// The condition between a statement's keyword and its last then or do; the
// whole rest when that word is missing.
std::string Condition(std::string_view statement, std::size_t keyword_length, std::string_view closing) {
  const std::size_t end = LastWordAt(statement, closing);
  const std::size_t stop = end == std::string_view::npos ? statement.size() : end;
  return stop <= keyword_length ? std::string() : Trim(statement.substr(keyword_length, stop - keyword_length));
}

// The condition's value goes to the scratch word below the procedure
// stack's top; 0 is false.
void CompileCondition(Compilation& c, const std::string& condition, std::string_view construct) {
  CompileCalculation(c, "-2(a6):=" + condition + ";");
  c.writer.EmitLine({"; Test if this '", construct, "' part is true"});
  c.writer.EmitLine("  tst.w -2(a6)");
}

}  // namespace

void CompileIf(Compilation& c, std::string_view statement) {
  // Without its then the if ran on into the next statement: the error is
  // on the if's own line.
  if (LastWordAt(statement, "then") == std::string_view::npos)
    ReportErrorAt(c.reader.statement_line(), kErrIfWithoutThen, "then expected after the condition");
  PushStackItem(c, IfEntry{IfWait::kThenPart, {}});
  OpenBody(c, Construct::kIf);
  c.writer.EmitLine("; if part");
  const std::string condition = Condition(statement, 2, "then");
  NewLabel(c, "", Construct::kIf);
  CompileCondition(c, condition, "if");
  c.writer.EmitLine(Instr("beq", TopLabel(c)));
}

void CompileElse(Compilation& c) {
  const IfEntry entry = c.if_stack.PopItem();
  if (entry.wait != IfWait::kThenPart && entry.wait != IfWait::kElse) ReportError(c, kErrWrongElse);
  OpenBody(c, Construct::kElse);
  NewLabel(c, "else_part", Construct::kElse);
  c.writer.EmitLine(Instr("bra", TopLabel(c)));
  c.writer.EmitLine(Label(entry.label));
  c.writer.EmitLine("; \"else\" part");
  c.block.if_label_pending = false;
}

void CompileWith(Compilation& c, std::string_view statement) {
  if (LastWordAt(statement, "do") == std::string_view::npos) ReportError(c, kErrWith);
  const std::string list = Condition(statement, 4, "do");
  std::size_t pushed = 0;
  for (const std::string& whole : SplitArguments(c, list)) {
    const std::string designator = Trim(whole);
    const std::size_t bracket = designator.find('[');
    const std::string name = Trim(designator.substr(0, bracket));
    const int record = c.tables.FindRecord(name);
    // A record, or an element of a record array; nothing else has fields.
    if (record < 0 || (bracket == std::string::npos) == c.tables.records[static_cast<std::size_t>(record)].array)
      ReportError(c, kErrWith);
    c.withs.push_back({designator, record, pushed == 0});
    ++pushed;
  }
  if (pushed == 0) ReportError(c, kErrWith);
  // One construct for the whole list: its end takes all of them off.
  NewLabel(c, "with", Construct::kWith);
  OpenBody(c, Construct::kWith);
}

void CheckWithIndexKept(Compilation& c, std::string_view statement) {
  // The variable the statement changes: "i := ...", "inc(i)", "for i := ...".
  std::string_view rest = TrimmedView(statement);
  for (std::string_view lead : {"inc(", "dec(", "for "})
    if (rest.substr(0, lead.size()) == lead) rest = TrimmedView(rest.substr(lead.size()));
  std::size_t end = 0;
  while (end < rest.size() && IsNameChar(rest[end])) ++end;
  const std::string_view changed = rest.substr(0, end);
  if (changed.empty()) return;
  const std::string_view after = TrimmedView(rest.substr(end));
  if (after.substr(0, 2) != ":=" && after.substr(0, 1) != ")" && after.substr(0, 1) != ",") return;
  for (const Compilation::WithRecord& w : c.withs) {
    const std::size_t bracket = w.designator.find('[');
    if (bracket == std::string::npos) continue;
    const std::string_view index = std::string_view(w.designator).substr(bracket);
    for (std::size_t at = index.find(changed); at != std::string_view::npos; at = index.find(changed, at + 1)) {
      const bool starts = at == 0 || !IsNameChar(index[at - 1]);
      const bool ends = at + changed.size() >= index.size() || !IsNameChar(index[at + changed.size()]);
      if (starts && ends) ReportError(c, kErrWith);
    }
  }
}

std::string WithFieldsWritten(const Compilation& c, std::string_view statement) {
  std::string out;
  for (std::size_t i = 0; i < statement.size();) {
    const char ch = statement[i];
    if (!IsNameChar(ch) || (ch >= '0' && ch <= '9')) {
      out += statement.substr(i, StepOver(statement, i) - i);
      i = StepOver(statement, i);
      continue;
    }
    std::size_t end = i;
    while (end < statement.size() && IsNameChar(statement[end])) ++end;
    const std::string_view word = statement.substr(i, end - i);
    // A field already written in full, or a library's name, stays.
    const bool qualified =
        (i > 0 && (statement[i - 1] == '.' || statement[i - 1] == ':')) || statement.substr(end, 2) == "::";
    std::string replaced(word);
    for (std::size_t w = c.withs.size(); w-- > 0 && !qualified;) {
      const RecordEntry& entry = c.tables.records[static_cast<std::size_t>(c.withs[w].record)];
      bool field = false;
      for (int f = 0; f < entry.field_count && f < kMaxRecordFields; ++f)
        if (entry.fields[static_cast<std::size_t>(f)].name == word) field = true;
      if (field) {
        replaced = c.withs[w].designator + "." + std::string(word);
        break;
      }
    }
    out += replaced;
    i = end;
  }
  return out;
}

void CompileWhile(Compilation& c, std::string_view statement) {
  OpenBody(c, Construct::kWhile);
  c.writer.EmitLine("; while part");
  const std::string condition = Condition(statement, 5, "do");
  NewLabel(c, "begin_while", Construct::kWhile);
  const std::string head = TopLabel(c);
  c.writer.EmitLine(Label(head));
  NewLabel(c, "while", Construct::kWhile);
  c.loops.push_back({head, TopLabel(c), static_cast<uint16_t>(c.labels.open.size()), false, false});
  CompileCondition(c, condition, "while");
  c.writer.EmitLine(Instr("beq", TopLabel(c)));
}

void CompileRepeat(Compilation& c) {
  const uint16_t depth = c.block.block_depth;
  OpenBody(c, Construct::kRepeat);
  const uint16_t serial = c.labels.serial;
  NewLabel(c, "repeat");
  const std::string head = TopLabel(c);
  PlaceLabel(c);
  PushStackItem(c, IfEntry{IfWait::kUntil, head});
  c.loops.push_back({"__label_until_" + IntToStr(serial), "__label_repeat_end_" + IntToStr(serial),
                     static_cast<uint16_t>(c.labels.open.size()), false, false});
  if (c.block.block_depth != depth) {
    // "repeat begin ... end; until": the end of the block closes the
    // innermost construct, which must be the block itself and not what
    // encloses the loop. A label and an if-stack entry of its own make it
    // so; the close writes the label, unused, and leaves the repeat's entry
    // for its until.
    NewLabel(c, "repeat_block", Construct::kRepeat);
    PushStackItem(c, IfEntry{IfWait::kRepeatBlock, {}});
  }
}

void CompileUntil(Compilation& c, std::string_view statement) {
  const IfEntry entry = c.if_stack.PopItem();
  if (entry.wait != IfWait::kUntil) ReportError(c, kErrUntilWithoutRepeat);
  // The repeat's single-statement body on the action stack kept the
  // statements of its body from closing an enclosing single-statement body;
  // the loop ends here.
  const Action action = c.action_stack.PopItem();
  if (action != Action{Construct::kRepeat, /*single=*/true} && action.construct != Construct::kNone)
    PushStackItem(c, action);

  std::string condition = Trim(statement.substr(std::min<std::size_t>(5, statement.size())));
  if (!condition.empty() && condition.back() == ';') condition.pop_back();
  LoopEntry loop;
  if (!c.loops.empty()) {
    loop = c.loops.back();
    c.loops.pop_back();
  }
  if (loop.continued) c.writer.EmitLine(Label(loop.continue_label));
  c.writer.EmitLine("; until part");
  CompileCondition(c, Trim(condition), "until");
  // Back to the head while the condition is false.
  c.writer.EmitLine(Instr("beq", entry.label));
  if (loop.broken) c.writer.EmitLine(Label(loop.break_label));
  c.writer.EmitLine("");
  // An until ends the repeat statement as a whole, which may be the single
  // statement body of an enclosing construct.
  c.block.simple_statement = true;
}

namespace {

// The start value goes to the counter, the limit onto the procedure stack,
// both in the counter's size `size`.
void LoadForBounds(Compilation& c, const std::string& variable, const std::string& counter, char size,
                   std::string start, std::string limit) {
  const std::string move = std::string("move.") + size;
  // A literal that the counter cannot hold would make a loop that never
  // reaches its limit, or stops at a value never written.
  auto check_fits = [&c, size](const std::string& literal) {
    const std::optional<int32_t> value = ReadInteger(literal);
    if (size == 'w' && value && (*value < -32768 || *value > 65535)) ReportError(c, kErrWrongType);
  };
  // Start value, in the counter's own size. A calculation names the counter
  // itself, so that a parameter counter keeps its type.
  if (IsNumber(c, start) && !Contains(start, ".")) {
    check_fits(start);
    c.writer.EmitLine(Instr(move, "#" + start + "," + counter));
  } else {
    CompileCalculation(c, variable + ":=" + start + ";");
  }
  // The limit itself goes on the procedure stack, in the counter's size, so
  // the close compares like with like whatever the limit's value.
  if (IsNumber(c, limit)) {
    if (Contains(limit, ".")) {
      ReportWarning(c, kWarnRealToInteger);
      limit = Before(limit, ".");
    }
    if (limit.empty() || limit == "-") limit = "0";
    check_fits(limit);
    c.writer.EmitLine(Instr(move, "#" + limit + ",-(a6)"));
  } else {
    if (size == 'l') {
      c.writer.EmitLine(Instr("move.l", ComputeValue(c, limit, kTypeLongint) + ",-(a6)"));
    } else {
      CompileCalculation(c, "-(a6):=" + limit + ";");
    }
  }
}

// How the limit comes off the procedure stack: a char's is a word there
// (a byte would make a6 odd), whose low byte the compare takes.
std::string LimitMove(char size) { return std::string("move.") + (size == 'b' ? 'w' : size); }

}  // namespace

void CompileFor(Compilation& c, std::string_view statement) {
  OpenBody(c, Construct::kFor);
  const std::string text(statement);
  std::string variable = Trim(Between(text, " ", ":="));
  if (IsNumber(c, variable)) ReportError(c, kErrNumberAsCounter);
  const uint8_t type = VariableType(c, variable);
  if (type == kTypeReal || type == kTypeArrayOfReal) ReportError(c, kErrRealCounter);
  // The loop's closing code works on the counter's own storage.
  if (AddressedParameter(c, variable) != nullptr) ReportError(c, kErrParameterCounter);
  const char size = SizeLetter(c, variable);
  if (size != 'w' && size != 'l' && !(size == 'b' && type == kTypeChar)) ReportError(c, kErrWrongOperandType);
  // A word counter counts without sign, so its loop can reach 65535; so
  // does a char counter, up to 255.
  const bool is_unsigned = type == kTypeWord || type == kTypeChar;

  const std::string rest = After(text, ":=");
  const std::size_t downto = LastWordAt(rest, "downto");
  const std::size_t to = downto == std::string::npos ? LastWordAt(rest, "to") : downto;
  if (to == std::string::npos) ReportError(c, kErrInstructionEndsWrong);
  const int step = downto == std::string::npos ? 1 : -1;
  std::string start = Trim(rest.substr(0, to));
  const std::size_t limit_at = to + (step == 1 ? 2 : 6);
  const std::size_t do_at = LastWordAt(rest, "do");
  std::string limit = Trim(
      rest.substr(limit_at, do_at == std::string::npos || do_at < limit_at ? std::string::npos : do_at - limit_at));

  // A char counts from a char to a char.
  if (type == kTypeChar && (!IsCharValue(c, start) || !IsCharValue(c, limit))) ReportError(c, kErrWrongOperandType);

  c.writer.EmitLine("");
  c.writer.EmitLine("; For instruction ");
  const std::string counter = OperandAddress(c, variable);
  LoadForBounds(c, variable, counter, size, start, limit);
  const uint16_t loop = c.labels.serial;
  // A loop over an empty range ("for i := 1 to 0 do") runs its body not at
  // all: the first pass is tested like every later one.
  c.writer.EmitLine(Instr(LimitMove(size), "(a6),d5"));
  c.writer.EmitLine(Instr(std::string("cmp.") + size, counter + ",d5"));
  const char* empty = step == 1 ? (is_unsigned ? "bcs" : "blt") : (is_unsigned ? "bhi" : "bgt");
  c.writer.EmitLine(Instr(empty, "__label_for_end_" + IntToStr(loop)));
  NewLabel(c, "for");
  PlaceLabel(c);
  // The label is never placed: it carries what the loop's close needs.
  NewLabel(c,
           "for_" + counter + "_" + IntToStr(step) + "_" + IntToStr(loop) + "_" + (is_unsigned ? "u" : "") +
               std::string(1, size),
           Construct::kFor)
      .for_loop = {counter, step, loop, is_unsigned, size};
  c.loops.push_back({"__label_for_next_" + IntToStr(loop), "__label_for_end_" + IntToStr(loop),
                     static_cast<uint16_t>(c.labels.open.size()), false, false});
}

void CloseFor(Compilation& c, const ForLoop& loop) {
  const std::string& counter = loop.counter;
  const std::string size(1, loop.size);
  const bool is_unsigned = loop.is_unsigned;
  const int step = loop.step;
  const std::string head = "__label_for_" + IntToStr(loop.serial);
  const std::string done = "__label_for_end_" + IntToStr(loop.serial);
  if (!c.loops.empty()) {
    if (c.loops.back().continued) c.writer.EmitLine(Label(c.loops.back().continue_label));
    c.loops.pop_back();
  }
  // The counter moves on; stepping past the end of its type means it has
  // just run at the type's last value, which is the limit.
  if (is_unsigned) {
    c.writer.EmitLine(Instr((step == 1 ? "add." : "sub.") + size, "#1," + counter));
    c.writer.EmitLine(Instr("bcs", done));
  } else {
    c.writer.EmitLine(Instr("add." + size, "#" + IntToStr(step) + "," + counter));
    c.writer.EmitLine(Instr("bvs", done));
  }
  c.writer.EmitLine(Instr(LimitMove(loop.size), "(a6),d5"));
  c.writer.EmitLine(Instr("cmp." + size, counter + ",d5"));
  const char* again = step == 1 ? (is_unsigned ? "bcc" : "bge") : (is_unsigned ? "bls" : "ble");
  c.writer.EmitLine(Instr(again, head));
  c.writer.EmitLine(Label(done));
  c.writer.EmitLine(Instr("addq", std::string(size == "l" ? "#4" : "#2") + ",a6"));
  c.writer.EmitLine("; For instruction ends here");
  c.writer.EmitLine("");
  DropLabel(c);
}

namespace {

// The position of the ":" that ends a case branch's labels: the first one
// outside quotes that is no ":=".
std::size_t LabelsEnd(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); i = StepOver(s, i))
    if (s[i] == ':' && (i + 1 >= s.size() || s[i + 1] != '=')) return i;
  return std::string::npos;
}

long CaseLabel(Compilation& c, const std::string& text) {
  std::string v = EvaluateConstant(c, text);
  if (v.size() > 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
  if (v.size() == 3 && v.front() == '\'' && v.back() == '\'') v = IntToStr(static_cast<unsigned char>(v[1]));
  long n = 0;
  if (!ParseDecimal(v, &n)) ReportError(c, kErrCase);
  return n;
}

// Opens a branch: its close jumps to the case's end and places the next
// branch's label.
void OpenBranch(Compilation& c, const std::string& body) {
  if (!Trim(body).empty()) c.reader.PutBackStatement(Trim(body));
  OpenBody(c, Construct::kCaseBranch);
}

}  // namespace

void CompileCase(Compilation& c, std::string_view statement) {
  const std::string s(statement);
  // The selector ends at "of", a word of its own; a line break may have run
  // the first label into it ("of1:").
  std::size_t of = std::string::npos;
  for (std::size_t at = s.find(" of"); at != std::string::npos; at = s.find(" of", at + 1)) {
    const std::size_t after = at + 3;
    if (after >= s.size() || !IsNameChar(s[after]) || (s[after] >= '0' && s[after] <= '9')) {
      of = at;
      break;
    }
  }
  if (of == std::string::npos) ReportError(c, kErrCase);
  std::string selector = Trim(s.substr(4, of - 4));
  if (selector.size() == 3 && selector[0] == '\'' && selector[2] == '\'')
    selector = IntToStr(static_cast<unsigned char>(selector[1]));
  const std::string rest = Trim(s.substr(of + 3));
  const uint8_t type = CalculationType(c, selector);
  if (type == kTypeReal) ReportError(c, kErrWrongOperandType);
  c.writer.EmitLine("; case part");
  const std::string scratch = type == kTypeLongint ? "_apv_case_long" : "_apv_case";
  if (c.tables.FindVariable(scratch) == nullptr) {
    VarRecord record;
    record.name = scratch;
    record.type = type == kTypeLongint ? kTypeLongint : kTypeInteger;
    record.accumulated_size = type == kTypeLongint ? 4 : 2;
    AddGlobalVariable(c, record);
  }
  CompileCalculation(c, scratch + ":=" + selector + ";");
  // The branches' statements must not close a single-statement body around
  // the case: the case ends at its own end.
  PushStackItem(c, Action{Construct::kCase});
  NewLabel(c, "caseend", Construct::kCase);
  c.cases.push_back({TopLabel(c), scratch, type == kTypeLongint ? 'l' : 'w'});
  if (!rest.empty()) c.reader.PutBackStatement(rest);
}

bool CompileCaseLevel(Compilation& c, const std::string& statement) {
  if (c.cases.empty()) return false;
  if (c.action_stack.TopItem() != Action{Construct::kCase}) return false;
  const CaseEntry entry = c.cases.back();
  if (statement == "end;" || statement == "end") {
    c.cases.pop_back();
    c.action_stack.PopItem();
    PlaceLabel(c);  // the end label
    c.writer.EmitLine("; case ends here");
    c.writer.EmitLine("");
    // The case as a whole may be the single statement of an enclosing body.
    c.block.simple_statement = true;
    return true;
  }
  NewLabel(c, "casenext", Construct::kCaseBranch);
  if (statement == "else" || FindKeyword(statement, "otherwise") == 1) {
    // Any number of statements, as in a block that the case's end closes;
    // a begin block is the else part's body as it always was.
    const std::string body = Trim(statement == "else" ? std::string() : statement.substr(9));
    if (!body.empty()) c.reader.PutBackStatement(body);
    const std::string first = c.reader.ReadStatement();
    c.reader.PutBackStatement(first);
    if (first == "begin") {
      OpenBranch(c, std::string());
      return true;
    }
    PushStackItem(c, Action{Construct::kCaseBranch, /*single=*/false});
    ++c.block.block_depth;
    c.cases.back().else_block = true;
    return true;
  }
  const std::size_t colon = LabelsEnd(statement);
  if (colon == std::string::npos) ReportError(c, kErrCase);
  const std::string next = TopLabel(c);
  NewLabel(c, "casebody");
  const std::string body = TopLabel(c);
  const std::string size(1, entry.size);
  c.writer.EmitLine(Instr("move." + size, entry.selector + ",d0"));
  std::string labels = statement.substr(0, colon) + ",";
  while (Contains(labels, ",")) {
    const std::string item = Trim(Before(labels, ","));
    labels = After(labels, ",");
    if (item.empty()) ReportError(c, kErrCase);
    if (Contains(item, "..")) {
      const long low = CaseLabel(c, Before(item, ".."));
      const long high = CaseLabel(c, After(item, ".."));
      if (low > high) ReportError(c, kErrArrayBoundsReversed);
      // selector - low, as an unsigned number, at most high - low.
      c.writer.EmitLine(Instr("move." + size, "d0,d1"));
      c.writer.EmitLine(Instr("sub." + size, "#" + IntToStr(low) + ",d1"));
      c.writer.EmitLine(Instr("cmp." + size, "#" + IntToStr(high - low) + ",d1"));
      c.writer.EmitLine(Instr("bls", body));
    } else {
      c.writer.EmitLine(Instr("cmp." + size, "#" + IntToStr(CaseLabel(c, item)) + ",d0"));
      c.writer.EmitLine(Instr("beq", body));
    }
  }
  c.writer.EmitLine(Instr("bra", next));
  PlaceLabel(c);  // the body
  OpenBranch(c, statement.substr(colon + 1));
  return true;
}

void CloseCaseBranch(Compilation& c) {
  const std::string next = TopLabel(c);
  DropLabel(c);
  c.writer.EmitLine(Instr("bra", c.cases.empty() ? TopLabel(c) : c.cases.back().end_label));
  c.writer.EmitLine(Label(next));
  // The end that closed the else part is the case's own as well.
  if (!c.cases.empty() && c.cases.back().else_block) {
    c.cases.back().else_block = false;
    c.reader.PutBackStatement("end");
  }
}

bool CompileJump(Compilation& c, const std::string& statement) {
  std::string s = statement;
  if (!s.empty() && s.back() == ';') s.pop_back();
  s = Trim(s);
  const bool is_break = s == "break";
  const bool is_continue = s == "continue";
  const bool is_exit = s == "exit" || (FindKeyword(s, "exit") == 1 && Trim(s.substr(4)).rfind('(', 0) == 0);
  if (!is_break && !is_continue && !is_exit) return false;
  // A jump out of a try section would leave the section armed.
  const std::size_t floor = is_exit ? 0 : (c.loops.empty() ? 0 : c.loops.back().label_depth);
  for (std::size_t k = floor; k < c.labels.open.size(); ++k)
    if (c.labels.open[k].owner == Construct::kTry) ReportError(c, kErrJumpOutOfTry);
  if (c.block.try_nesting != 0) ReportError(c, kErrJumpOutOfTry);
  if (is_exit) {
    const std::string value = Trim(s.substr(4));
    if (!value.empty()) {
      // exit(value) in a function: its result, then the end.
      if (c.block.current_function < 0) ReportError(c, kErrTooManyArguments);
      CompileCalculation(c, "result:=" + value.substr(1, value.size() - 2) + ";");
    }
    if (!c.block.inside_procedure) {
      c.writer.EmitLine(Instr("lea", "stack+996,a6"));
      c.writer.EmitLine(Instr("bra", "__end_vexel_pascal_program"));
      return true;
    }
    c.block.exit_used = true;
    const int routine = c.tables.procedure_count - 1;
    c.writer.EmitLine(Instr("bra", "__exit_" + c.tables.procedures[static_cast<std::size_t>(routine)].name.str()));
    return true;
  }
  if (c.loops.empty()) ReportError(c, kErrNoLoop);
  LoopEntry& loop = c.loops.back();
  if (is_break) {
    loop.broken = true;
    c.writer.EmitLine(Instr("bra", loop.break_label));
  } else {
    loop.continued = true;
    c.writer.EmitLine(Instr("bra", loop.continue_label));
  }
  return true;
}

}  // namespace vexelpas
