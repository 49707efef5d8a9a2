#include "compiler/control.h"

#include <algorithm>
#include <optional>

#include "compiler/block.h"
#include "compiler/calls.h"
#include "compiler/compilation.h"
#include "compiler/expression.h"
#include "compiler/literals.h"
#include "compiler/operand.h"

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
  CompileCalculation(c, "-2(a6):=" + condition + ";", "00000000");
  c.writer.EmitLine("; Test if this '" + std::string(construct) + "' part is true");
  c.writer.EmitLine(Instr("tst.w", "-2(a6)"));
}

// The repeat's entry on the if stack: "rp" and the serial of its head label,
// which fits the stack's 19 characters where the whole label might not.
constexpr std::string_view kRepeatEntry = "rp";
constexpr std::string_view kRepeatBlockEntry = "repeat_block";

}  // namespace

void CompileIf(Compilation& c, std::string_view statement) {
  PushStackItem(c, kIfStack, "if");
  OpenBody(c, "if_action", "if_only_one");
  c.writer.EmitLine("; if part");
  if (LastWordAt(statement, "then") == std::string_view::npos) ReportError(c, 18);
  const std::string condition = Condition(statement, 2, "then");
  NewLabel(c, "");
  CompileCondition(c, condition, "if");
  c.writer.EmitLine(Instr("beq", TopLabel(c)));
}

void CompileElse(Compilation& c) {
  const std::string entry = c.stacks.PopItem(kIfStack);
  if (!Contains(entry, "if")) ReportError(c, 47);
  OpenBody(c, "else_action", "else_only_one");
  NewLabel(c, "else_part");
  c.writer.EmitLine(Instr("bra", TopLabel(c)));
  c.writer.EmitLine(Label(entry.size() > 3 ? entry.substr(3) : std::string()));
  c.writer.EmitLine("; \"else\" part");
  c.block.pending_if_label = 0;
}

void CompileWhile(Compilation& c, std::string_view statement) {
  OpenBody(c, "while_action", "while_only_one");
  c.writer.EmitLine("; while part");
  const std::string condition = Condition(statement, 5, "do");
  NewLabel(c, "begin_while");
  c.writer.EmitLine(Label(TopLabel(c)));
  NewLabel(c, "while");
  CompileCondition(c, condition, "while");
  c.writer.EmitLine(Instr("beq", TopLabel(c)));
}

void CompileRepeat(Compilation& c) {
  const uint16_t depth = c.block.block_depth;
  OpenBody(c, "_?_", "__repeat");
  const uint16_t serial = c.labels.serial;
  NewLabel(c, "repeat");
  PlaceLabel(c);
  PushStackItem(c, kIfStack, std::string(kRepeatEntry) + IntToStr(serial));
  if (c.block.block_depth != depth) {
    // "repeat begin ... end; until": the end of the block closes the
    // innermost construct, which must be the block itself and not what
    // encloses the loop. A label and an if-stack entry of its own make it
    // so; the close writes the label, unused, and leaves the repeat's entry
    // for its until.
    NewLabel(c, "repeat_block");
    PushStackItem(c, kIfStack, kRepeatBlockEntry);
  }
}

void CompileUntil(Compilation& c, std::string_view statement) {
  const std::string entry = c.stacks.PopItem(kIfStack);
  if (entry.size() <= kRepeatEntry.size() || entry.compare(0, kRepeatEntry.size(), kRepeatEntry) != 0)
    ReportError(c, 48);
  // The repeat's mark on the action stack kept the statements of its body
  // from closing an enclosing single-statement body; the loop ends here.
  const std::string action = c.stacks.PopItem(kActionStack);
  if (action != "__repeat" && !action.empty()) PushStackItem(c, kActionStack, action);

  std::string condition = Trim(statement.substr(std::min<std::size_t>(5, statement.size())));
  if (!condition.empty() && condition.back() == ';') condition.pop_back();
  c.writer.EmitLine("; until part");
  CompileCondition(c, Trim(condition), "until");
  // Back to the head while the condition is false.
  c.writer.EmitLine(Instr("beq", "__label_repeat_" + entry.substr(kRepeatEntry.size())));
  c.writer.EmitLine("");
  // An until ends the repeat statement as a whole, which may be the single
  // statement body of an enclosing construct.
  c.block.simple_statement = true;
}

void CompileFor(Compilation& c, std::string_view statement) {
  OpenBody(c, "for_action", "for_only_one");
  const std::string text(statement);
  std::string variable = Trim(Between(text, " ", ":="));
  if (IsNumber(c, variable)) ReportError(c, 21);
  const uint8_t type = VariableType(c, variable);
  if (type == kTypeReal || type == kTypeArrayOfReal) ReportError(c, 49);
  // The loop's closing code works on the counter's own storage.
  if (AddressedParameter(c, variable) != nullptr) ReportError(c, kErrParameterCounter);
  const char size = SizeLetter(c, variable);
  if (size != 'w' && size != 'l') ReportError(c, 17);
  // A word counter counts without sign, so its loop can reach 65535.
  const bool is_unsigned = type == kTypeWord;

  const std::string rest = After(text, ":=");
  const std::size_t downto = LastWordAt(rest, "downto");
  const std::size_t to = downto == std::string::npos ? LastWordAt(rest, "to") : downto;
  if (to == std::string::npos) ReportError(c, 5);
  const int step = downto == std::string::npos ? 1 : -1;
  std::string start = Trim(rest.substr(0, to));
  const std::size_t limit_at = to + (step == 1 ? 2 : 6);
  const std::size_t do_at = LastWordAt(rest, "do");
  std::string limit = Trim(rest.substr(limit_at, do_at == std::string::npos || do_at < limit_at
                                                     ? std::string::npos
                                                     : do_at - limit_at));

  c.writer.EmitLine("");
  c.writer.EmitLine("; For instruction ");
  const std::string counter = OperandAddress(c, variable);
  const std::string move = std::string("move.") + size;
  // A literal that the counter cannot hold would make a loop that never
  // reaches its limit, or stops at a value never written.
  auto check_fits = [&c, size](const std::string& literal) {
    const std::optional<int32_t> value = ReadInteger(literal);
    if (size == 'w' && value && (*value < -32768 || *value > 65535)) ReportError(c, 9);
  };
  // Start value, in the counter's own size. A calculation names the counter
  // itself, so that a parameter counter keeps its type.
  if (IsNumber(c, start) && !Contains(start, ".")) {
    check_fits(start);
    c.writer.EmitLine(Instr(move, "#" + start + "," + counter));
  } else {
    CompileCalculation(c, variable + ":=" + start + ";", "00000000");
  }
  // The limit itself goes on the procedure stack, in the counter's size, so
  // the close compares like with like whatever the limit's value.
  if (IsNumber(c, limit)) {
    if (Contains(limit, ".")) {
      ReportWarning(c, 1);
      limit = Before(limit, ".");
    }
    if (limit.empty() || limit == "-") limit = "0";
    check_fits(limit);
    c.writer.EmitLine(Instr(move, "#" + limit + ",-(a6)"));
  } else {
    if (size == 'l') {
      c.writer.EmitLine(Instr("move.l", ComputeValue(c, limit, kTypeLongint) + ",-(a6)"));
    } else {
      CompileCalculation(c, "-(a6):=" + limit + ";", "00000000");
    }
  }
  const uint16_t loop = c.labels.serial;
  // A loop over an empty range ("for i := 1 to 0 do") runs its body not at
  // all: the first pass is tested like every later one.
  c.writer.EmitLine(Instr(move, "(a6),d5"));
  c.writer.EmitLine(Instr(std::string("cmp.") + size, counter + ",d5"));
  const char* empty = step == 1 ? (is_unsigned ? "bcs" : "blt") : (is_unsigned ? "bhi" : "bgt");
  c.writer.EmitLine(Instr(empty, "__label_for_end_" + IntToStr(loop)));
  NewLabel(c, "for");
  PlaceLabel(c);
  NewLabel(c, "for_" + counter + "_" + IntToStr(step) + "_" + IntToStr(loop) + "_" + (is_unsigned ? "u" : "") +
                  std::string(1, size));
}

// The descriptor "__label_for_<counter>_<step>_<loop>_<size>_<serial>" is
// taken apart from the right, so a counter whose operand holds "_" stays
// whole.
void CloseFor(Compilation& c, const std::string& descriptor) {
  std::string fields = After(descriptor, "_label_for_");
  auto take_last = [&fields]() {
    const std::size_t at = fields.rfind('_');
    std::string field = at == std::string::npos ? fields : fields.substr(at + 1);
    fields = at == std::string::npos ? std::string() : fields.substr(0, at);
    return field;
  };
  take_last();  // the descriptor's own serial
  std::string size = take_last();
  const std::string loop = take_last();
  const std::string step = take_last();
  const std::string& counter = fields;
  const bool is_unsigned = !size.empty() && size[0] == 'u';
  if (is_unsigned) size.erase(0, 1);
  const std::string head = "__label_for_" + loop;
  const std::string done = "__label_for_end_" + loop;
  // The counter moves on; stepping past the end of its type means it has
  // just run at the type's last value, which is the limit.
  if (is_unsigned) {
    c.writer.EmitLine(Instr((step == "1" ? "add." : "sub.") + size, "#1," + counter));
    c.writer.EmitLine(Instr("bcs", done));
  } else {
    c.writer.EmitLine(Instr("add." + size, "#" + step + "," + counter));
    c.writer.EmitLine(Instr("bvs", done));
  }
  c.writer.EmitLine(Instr("move." + size, "(a6),d5"));
  c.writer.EmitLine(Instr("cmp." + size, counter + ",d5"));
  const char* again = step == "1" ? (is_unsigned ? "bcc" : "bge") : (is_unsigned ? "bls" : "ble");
  c.writer.EmitLine(Instr(again, head));
  c.writer.EmitLine(Label(done));
  c.writer.EmitLine(Instr("addq", std::string(size == "l" ? "#4" : "#2") + ",a6"));
  c.writer.EmitLine("; For instruction ends here");
  c.writer.EmitLine("");
  DropLabel(c);
}

}  // namespace vexelpas
