// Heads of the control statements. Each writes its test or set-up, opens its
// labels and, through OpenBody, records how its body ends; the block compiler
// closes the body with CloseConstruct.
#ifndef VEXEL_COMPILER_CONTROL_H
#define VEXEL_COMPILER_CONTROL_H

#include <string>
#include <string_view>

namespace vexelpas {

struct Compilation;

// if <condition> then
void CompileIf(Compilation& c, std::string_view statement);
// else
void CompileElse(Compilation& c);
// while <condition> do
void CompileWhile(Compilation& c, std::string_view statement);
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

// The close of a for loop whose descriptor label (opened by CompileFor) is
// the innermost one: steps the counter, loops back while it has not passed
// the limit, drops the limit from the procedure stack and the descriptor.
void CloseFor(Compilation& c, const std::string& descriptor);

}  // namespace vexelpas

#endif
