// The expression compiler on arbitrary text: every input ends in generated
// lines or a numbered error, never in a crash or a write past a text.
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/compilation.h"
#include "compiler/expression.h"

namespace {

void Declare(vexelpas::Compilation& c, const char* name, uint8_t type, const char* formula = "") {
  vexelpas::VarRecord& v = c.tables.variables[c.tables.next_global++];
  v.name = name;
  v.type = type;
  v.index_formula = formula;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The destination comes first: "x:=..." for x real, anything else i.
  std::FILE* console_file = std::tmpfile();
  if (console_file == nullptr) return 0;
  {
    vexelpas::VectorSink sink;
    crt::Console console(console_file, false);
    vexelpas::Compilation c(sink, console);
    Declare(c, "i", vexelpas::kTypeInteger);
    Declare(c, "l", vexelpas::kTypeLongint);
    Declare(c, "x", vexelpas::kTypeReal);
    Declare(c, "p", vexelpas::kTypePointer);
    Declare(c, "a", vexelpas::kTypeArrayOfWord, "1*(%var-1);");
    Declare(c, "m", vexelpas::kTypeArrayOfReal, "3*(%var-1)+1*(%var-1);");
    Declare(c, "s", vexelpas::kTypeArrayOfChar, "1*(%var+0);");
    c.tables.records[0].name = "r";
    c.tables.records[0].element_size = 6;
    c.tables.records[0].fields[0].name = "f";
    c.tables.records[0].fields[0].type = vexelpas::kTypeInteger;
    c.tables.records[0].field_count = 1;
    try {
      vexelpas::CompileCalculation(c, (text.find(":=") == std::string::npos ? "i:=" : "") + text + ";");
    } catch (const vexelpas::CompileError&) {
    }
  }
  std::fclose(console_file);
  return 0;
}
