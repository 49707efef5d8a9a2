// Labels and goto within one routine (or the main program).
//
// A label is written "__goto_<scope>_<name>", the scope "m" for the main
// program and "p<index>" for a routine, so the same label in two routines
// makes two labels of the output. A forward goto that leaves for loops
// cannot know at its own place how many limit bytes to drop from the
// procedure stack: it jumps to "__gotoup<bytes>_<scope>_<name>", a stub the
// label writes before itself that drops them.
#ifndef VEXEL_COMPILER_GOTOS_H
#define VEXEL_COMPILER_GOTOS_H

#include <string>

namespace vexelpas {

struct Compilation;

// label 10, done;  False when `statement` is no label section.
bool CompileLabelSection(Compilation& c, const std::string& statement);
// goto 10;  False when `statement` is no goto.
bool CompileGoto(Compilation& c, const std::string& statement);
// "10: statement": places the label and gives the statement after it in
// `*rest`. False when `statement` does not begin with a declared label.
bool PlaceStatementLabel(Compilation& c, const std::string& statement, std::string* rest);
// At the end of a routine or of the program: every goto found its label.
void EndLabelScope(Compilation& c);
// A try section opens and closes: a goto may neither enter nor leave one.
void OpenTrySection(Compilation& c);
void CloseTrySection(Compilation& c);

}  // namespace vexelpas

#endif
