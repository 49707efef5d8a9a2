// Heads of the control statements. Each writes its test or set-up, opens its
// labels and, through OpenBody, records how its body ends; the block compiler
// closes the body with CloseConstruct.
#ifndef VEXEL_COMPILER_CONTROL_H
#define VEXEL_COMPILER_CONTROL_H

#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;
struct ForLoop;

// if <condition> then
void CompileIf(Compilation& c, std::string_view statement);
// else
void CompileElse(Compilation& c);
// while <condition> do
void CompileWhile(Compilation& c, std::string_view statement);
// with p, ps[i] do <body>: inside the body the records' fields are names of
// their own.
void CompileWith(Compilation& c, std::string_view statement);
// `statement` with every name that is a field of a record of the with
// statements around it written in full ("x" as "ps[i].x"), the innermost
// record first.
std::string WithFieldsWritten(const Compilation& c, std::string_view statement);
// Error 67 when `statement` changes a variable that the index of a with
// statement's element holds ("with ps[i] do i := 2"): the fields written in
// full would reach another element, where Pascal keeps the one it began with.
void CheckWithIndexKept(Compilation& c, std::string_view statement);
// repeat
void CompileRepeat(Compilation& c);
// until <condition>;
// Jumps back to the repeat's head while the condition is false. Ends the
// repeat statement, so it also closes the single-statement bodies that the
// repeat completes.
void CompileUntil(Compilation& c, std::string_view statement);
// for <variable> := <start> to|downto <limit> do
// The body runs at least once: the loop is tested at its end.
void CompileFor(Compilation& c, std::string_view statement);

// case <selector> of  (and the rest of the statement, a first branch)
void CompileCase(Compilation& c, std::string_view statement);
// A statement at the level of the innermost case's branches: a branch
// "<labels>: <statement>", its else (or otherwise) or its end. False when
// the statement is not at that level.
bool CompileCaseLevel(Compilation& c, const std::string& statement);
// The close of a case branch whose label is the innermost one.
void CloseCaseBranch(Compilation& c);

// break; continue; exit; exit(<value>);  False for other statements.
bool CompileJump(Compilation& c, const std::string& statement);

// The close of a for loop whose label (opened by CompileFor) is the
// innermost one: steps the counter, loops back while it has not passed the
// limit, drops the limit from the procedure stack and the label.
void CloseFor(Compilation& c, const ForLoop& loop);

}  // namespace vexelpas

#endif
