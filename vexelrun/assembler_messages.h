// The GNU assembler's messages about a translated program, told in the
// program's own files, lines and names: shared by vexelrun and a68k.
#ifndef VEXEL_VEXELRUN_ASSEMBLER_MESSAGES_H
#define VEXEL_VEXELRUN_ASSEMBLER_MESSAGES_H

#include <string>

#include "vexelrun/translate.h"

namespace vexelrun {

// "prog.s:12: Error: message" lines as "HELLO.ASM:7: Error: message" and
// the program's line below, "lib$sym" as "lib::sym".
std::string AssemblerMessages(const std::string& output, const Translation& t);

}  // namespace vexelrun

#endif
