// Heads of the control statements. Each writes its test or set-up, opens its
// labels and, through OpenBody, records how its body ends; the block compiler
// closes the body with CloseConstruct.
#ifndef VEXEL_COMPILER_CONTROL_H
#define VEXEL_COMPILER_CONTROL_H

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
void CompileUntil(Compilation& c, std::string_view statement);
// for <variable> := <start> to|downto <limit> do
void CompileFor(Compilation& c, std::string_view statement);

}  // namespace vexelpas

#endif
