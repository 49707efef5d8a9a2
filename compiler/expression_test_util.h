// The compilation that the expression compiler's tests work on, and the
// shape of a calculation's lines.
#ifndef VEXEL_COMPILER_EXPRESSION_TEST_UTIL_H
#define VEXEL_COMPILER_EXPRESSION_TEST_UTIL_H

#include <string>
#include <vector>

#include "compiler/expression.h"
#include "compiler/test_util.h"

namespace vexelpas {

using Lines = std::vector<std::string>;

// A compilation with globals i, j, k (integer), u (word), l, m, n (longint),
// p (pointer), x, y, z (real), a (array[0..9] of integer), ra
// (array[1..3] of real), ca (array[1..4] of char), mat (array[1..3,1..4] of
// integer), a parameter lx at offset -4 and the records r (f integer at 4,
// v array at 6, g longint at 10) and rs (three of them, 14 bytes each).
struct CalculationFixture {
  CalculationFixture() {
    Declare("i", kTypeInteger);
    Declare("j", kTypeInteger);
    Declare("k", kTypeInteger);
    Declare("u", kTypeWord);
    Declare("l", kTypeLongint);
    Declare("m", kTypeLongint);
    Declare("n", kTypeLongint);
    Declare("p", kTypePointer);
    Declare("x", kTypeReal);
    Declare("y", kTypeReal);
    Declare("z", kTypeReal);
    Declare("dx", kTypeInteger);
    Declare("s", kTypeString);
    Declare("a", kTypeArrayOfWord, "1*(%var+0);");
    Declare("ra", kTypeArrayOfReal, "1*(%var-1);");
    Declare("ca", kTypeArrayOfChar, "1*(%var-1);");
    Declare("mat", kTypeArrayOfWord, "4*(%var-1)+1*(%var-1);");
    VarRecord& lx = t.c.tables.variables[kParameterBase];
    lx.name = "lx";
    lx.type = kTypeInteger;
    lx.offset = static_cast<uint16_t>(-4);
    Record(0, "r", 14);
    Record(1, "rs", 14);
  }
  void Declare(const char* name, uint8_t type, const char* formula = "") {
    VarRecord& v = t.c.tables.variables[t.c.tables.next_global++];
    v.name = name;
    v.type = type;
    v.index_formula = formula;
  }
  void Record(int index, const char* name, uint16_t size) {
    RecordEntry& entry = t.c.tables.records[static_cast<std::size_t>(index)];
    entry.name = name;
    entry.element_size = size;
    const struct {
      const char* name;
      uint8_t type;
      uint16_t offset;
    } kFields[] = {{"f", kTypeInteger, 4}, {"v", kTypeArrayOfWord, 6}, {"g", kTypeLongint, 10}};
    for (const auto& f : kFields) {
      VarRecord& field = entry.fields[static_cast<std::size_t>(entry.field_count++)];
      field.name = f.name;
      field.type = f.type;
      field.accumulated_size = f.offset;
    }
  }
  // The lines of one calculation, without the writer's first empty line.
  Lines Compile(const std::string& statement, RegisterSet reserved = {}) {
    CompileCalculation(t.c, statement, reserved);
    Lines lines = t.Lines();
    return Lines(lines.begin() + 1, lines.end());
  }
  int Error(const std::string& statement) {
    return ErrorNumberOf([&] { CompileCalculation(t.c, statement); });
  }
  TestCompilation t;
};

// The lines of an outermost calculation: its opening, the code, the store.
inline Lines Calculation(const Lines& body, const Lines& store) {
  Lines lines = {"", "; Beginning of a calculation"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("; Save result");
  lines.insert(lines.end(), store.begin(), store.end());
  lines.push_back("");
  return lines;
}

}  // namespace vexelpas

#endif
