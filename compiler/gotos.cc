/*
 * Turns label sections, gotos and statement labels into branches, and refuses jumps that would
 * break the nesting of statements. Declared labels live in one of two lists, picked by whether a
 * routine is being compiled, so a label must be declared before a goto or a statement can name it.
 * A goto to a label already set is checked and written at once. One to a label still ahead is
 * stored with the label and checked when the label is placed. Closing the scope reports gotos
 * still waiting and empties the list.
 */
#include "compiler/gotos.h"

#include <algorithm>

#include "compiler/compilation.h"
#include "compiler/text.h"

namespace vexelpas {
namespace {

// The program's list stays untouched while a routine is compiled, so CompileGoto can still search
// it to word its error.
std::vector<GotoLabel>& ScopeLabels(Compilation& c) {
  return c.block.inside_procedure ? c.gotos.routine : c.gotos.program;
}

// The index comes from the current routine count, so that count must not change between a goto and
// its label, or the two would be written with different names.
std::string Scope(const Compilation& c) {
  return c.block.inside_procedure ? "p" + IntToStr(c.tables.procedure_count - 1) : std::string("m");
}

std::string LabelName(const Compilation& c, const std::string& name) { return "__goto_" + Scope(c) + "_" + name; }

// The byte count is part of the name, so gotos that leave the same number of bytes share one stub.
std::string StubName(const Compilation& c, const std::string& name, uint16_t bytes) {
  return "__gotoup" + IntToStr(bytes) + "_" + Scope(c) + "_" + name;
}

// Sums the limit bytes of the open for loops, 4 for a long counter and 2 otherwise: a word loop
// inside a long loop gives 6.
GotoPlace CurrentPlace(const Compilation& c) {
  GotoPlace place;
  for (const OpenLabel& l : c.labels.open) {
    place.open_labels.push_back(l.name);
    if (l.owner == Construct::kFor)
      place.for_bytes = static_cast<uint16_t>(place.for_bytes + (l.for_loop.size == 'l' ? 4 : 2));
  }
  // These are serial numbers rather than a depth, so two try sections that follow each other at
  // the same depth still compare as different.
  place.tries = c.gotos.open_tries;
  place.line = c.reader.line_number();
  return place;
}

// Digits, or a name.
bool IsLabelName(const std::string& s) {
  if (s.empty()) return false;
  const bool digits = std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  if (digits) return s.size() <= 4;
  return (s[0] < '0' || s[0] > '9') && std::all_of(s.begin(), s.end(), [](char ch) { return IsNameChar(ch); });
}

// The pointer leads into the vector and is valid only until the list grows or is cleared.
GotoLabel* FindLabel(std::vector<GotoLabel>& labels, const std::string& name) {
  for (GotoLabel& l : labels)
    if (l.name == name) return &l;
  return nullptr;
}

[[noreturn]] void RefuseGoto(Compilation& c, const std::string& detail) {
  ReportError(c, kErrUnknownInstruction, detail);
}

// A goto from `from` to the label set at `to`: it may leave structured
// statements, but neither enter one nor cross a try section's border.
void CheckJump(Compilation& c, const std::string& name, const GotoPlace& from, const GotoPlace& to) {
  const std::string where = "goto " + name + " in line " + IntToStr(from.line);
  if (from.tries != to.tries) RefuseGoto(c, where + " would enter or leave a try section");
  // A jump is allowed when the target's open labels are a prefix of the goto's: from [A, B] to [A]
  // leaves B, while [A, C] would enter C. The size test must come first, because std::equal reads
  // as many entries from the goto's list as the target has.
  const bool leaves = to.open_labels.size() <= from.open_labels.size() &&
                      std::equal(to.open_labels.begin(), to.open_labels.end(), from.open_labels.begin());
  if (!leaves)
    RefuseGoto(
        c, where + " would jump into a structured statement (label " + name + " in line " + IntToStr(to.line) + ")");
}

void EmitJump(Compilation& c, uint16_t bytes, const std::string& target) {
  if (bytes != 0) c.writer.EmitLine(Instr("lea", IntToStr(bytes) + "(a6),a6"));
  c.writer.EmitLine(Instr("bra", target));
}

}  // namespace

bool CompileLabelSection(Compilation& c, const std::string& statement) {
  if (FindKeyword(statement, "label") != 1 || c.block.block_depth != 0) return false;
  std::string list = Trim(statement.substr(5));
  if (!list.empty() && list.back() == ';') list.pop_back();
  std::vector<GotoLabel>& labels = ScopeLabels(c);
  // The added comma ends the last name like the others, so the loop needs no special case for it.
  list += ",";
  while (!Trim(list).empty()) {
    const std::string name = Trim(Before(list, ","));
    list = After(list, ",");
    if (!IsLabelName(name)) RefuseGoto(c, "no label " + name + " (a label is a name or up to 4 digits)");
    if (FindLabel(labels, name) != nullptr) RefuseGoto(c, "label " + name + " is declared twice");
    labels.push_back({name, false, {}, {}});
  }
  return true;
}

bool CompileGoto(Compilation& c, const std::string& statement) {
  if (FindKeyword(statement, "goto") != 1) return false;
  std::string name = Trim(statement.substr(4));
  if (!name.empty() && name.back() == ';') name.pop_back();
  name = Trim(name);
  GotoLabel* label = FindLabel(ScopeLabels(c), name);
  if (label == nullptr) {
    // Both cases stop with an error; this only chooses the wording.
    const bool elsewhere = (c.block.inside_procedure && FindLabel(c.gotos.program, name) != nullptr) ||
                           std::find(c.gotos.ended.begin(), c.gotos.ended.end(), name) != c.gotos.ended.end();
    RefuseGoto(
        c, "goto " + name + ": " +
               (elsewhere ? "label " + name + " belongs to another routine" : "label " + name + " is not declared"));
  }
  const GotoPlace from = CurrentPlace(c);
  if (label->set) {
    // The check must precede the subtraction: once the target's open labels are a prefix of the
    // goto's, its byte count cannot be larger. From 6 bytes to a label at 4, the jump drops 2.
    CheckJump(c, name, from, label->place);
    EmitJump(c, static_cast<uint16_t>(from.for_bytes - label->place.for_bytes), LabelName(c, name));
    return true;
  }
  // The label's own depth is still unknown, so the stub is named after all the bytes open here,
  // and the label later works out the difference.
  label->forward.push_back(from);
  c.writer.EmitLine(Instr("bra", StubName(c, name, from.for_bytes)));
  return true;
}

bool PlaceStatementLabel(Compilation& c, const std::string& statement, std::string* rest) {
  std::size_t end = 0;
  while (end < statement.size() && IsNameChar(statement[end])) ++end;
  std::size_t colon = end;
  while (colon < statement.size() && statement[colon] == ' ') ++colon;
  if (end == 0 || colon >= statement.size() || statement[colon] != ':') return false;
  // An assignment such as "x := 1" also has a colon after a name and must not be taken for a
  // label.
  if (colon + 1 < statement.size() && statement[colon + 1] == '=') return false;
  const std::string name = statement.substr(0, end);
  GotoLabel* label = FindLabel(ScopeLabels(c), name);
  if (label == nullptr) return false;
  if (label->set) RefuseGoto(c, "label " + name + " is set twice (first in line " + IntToStr(label->place.line) + ")");
  // Directly among the branches, "10:" has the same form as a branch's constant, so a declared
  // label is refused there.
  if (!c.cases.empty() && c.action_stack.TopItem() == Action{Construct::kCase})
    RefuseGoto(c, "label " + name + " among a case statement's branches");
  label->set = true;
  label->place = CurrentPlace(c);
  std::vector<uint16_t> stubs;
  for (const GotoPlace& from : label->forward) {
    CheckJump(c, name, from, label->place);
    // Each waiting goto is checked, but equal byte counts are kept once, since a stub may be
    // defined only once.
    if (std::find(stubs.begin(), stubs.end(), from.for_bytes) == stubs.end()) stubs.push_back(from.for_bytes);
  }
  const uint16_t here = label->place.for_bytes;
  const bool far = std::any_of(stubs.begin(), stubs.end(), [here](uint16_t b) { return b != here; });
  // Code running into the label from above must skip the stubs, or it would drop bytes it never
  // left. With the label at 4 bytes and gotos from 6 and 4, this branch comes first, then the stub
  // for 6 with its drop of 2, then the stub name for 4 directly before the label itself.
  if (far) c.writer.EmitLine(Instr("bra", LabelName(c, name)));
  for (uint16_t bytes : stubs) {
    if (bytes == here) continue;
    c.writer.EmitLine(Label(StubName(c, name, bytes)));
    EmitJump(c, static_cast<uint16_t>(bytes - here), LabelName(c, name));
  }
  if (std::find(stubs.begin(), stubs.end(), here) != stubs.end()) c.writer.EmitLine(Label(StubName(c, name, here)));
  c.writer.EmitLine(Label(LabelName(c, name)));
  // An empty list is what tells EndLabelScope that no goto is left waiting.
  label->forward.clear();
  *rest = Trim(statement.substr(colon + 1));
  return true;
}

// Must run while inside_procedure still describes the scope being closed, since that selects the
// list. The error names the line of the first waiting goto, not the scope's end.
void EndLabelScope(Compilation& c) {
  std::vector<GotoLabel>& labels = ScopeLabels(c);
  for (const GotoLabel& l : labels) {
    if (!l.forward.empty())
      ReportErrorAt(l.forward.front().line, kErrUnknownInstruction,
                    "goto " + l.name + ": label " + l.name + " is never set");
    if (c.block.inside_procedure) c.gotos.ended.push_back(l.name);
  }
  labels.clear();
}

// The serial never falls when a section closes, which keeps a later section distinct from an
// earlier one.
void OpenTrySection(Compilation& c) { c.gotos.open_tries.push_back(++c.gotos.try_serial); }

void CloseTrySection(Compilation& c) {
  if (!c.gotos.open_tries.empty()) c.gotos.open_tries.pop_back();
}

}  // namespace vexelpas
