// The lines that operand access writes for each kind of operand, and the
// queries on operand texts.
#include "compiler/operand.h"

#include <gtest/gtest.h>

#include <functional>

#include "compiler/expression_test_util.h"
#include "compiler/test_util.h"
#include "compiler/units.h"

namespace vexelpas {
namespace {

TEST(Operand, TypicalOperands) {
  const struct {
    const char* operand;
    Direction direction;
    char size;
    Lines lines;
  } kCases[] = {
      {"i", Direction::kLoad, 'w', {"  move.w i,d0"}},
      {"l", Direction::kLoad, 'l', {"  move.l l,d0"}},
      {"lx", Direction::kStore, 'w', {"  move.w d0,-4(a5)"}},
      {"5", Direction::kLoad, 'w', {" move.w #5,d0"}},
      {"70000", Direction::kLoad, 'w', {" move.l #70000,d0"}},
      {"5", Direction::kLoad, 'l', {" move.w #5,d0", "  ext.l d0"}},
      {"@i", Direction::kLoad, 'w', {"  lea i,a3", "  move.l a3,d0"}},
      {"p^", Direction::kLoad, 'w', {"  move.l p,a2", "  move.w (a2),d0"}},
      {"r.f", Direction::kLoad, 'w', {"  lea r,a1", "  adda.w #4,a1", "  move.w (a1),d0"}},
      {"r.v[3]",
       Direction::kLoad,
       'w',
       {"  lea r,a1", "  adda.w #6,a1", "; Save result", " move.w #3,d7", "", "  adda.w d7,a1", "  move.w (a1),d0"}},
      {"rs[2].f",
       Direction::kLoad,
       'w',
       {"  lea rs,a1", "; Optimized calculation: 14 * 2", "; Save result", " move.w #28,d7", "", "  adda.w d7,a1",
        "  adda.w #4,a1", "  move.w (a1),d0"}},
      {"a[i]",
       Direction::kLoad,
       'w',
       {"; Building arrayindex!", "  lea a,a0", "  movem.l d0/a0,-(a7)", "  move.w i,d0", " move.w #0,d1",
        "  add.w d0,d1", " move.w #1,d0", "  move.w d1,d2", "  muls.w d0,d2", "; Save result", "  move.w d2,d6", "",
        "  movem.l (a7)+,d0/a0", "  lsl.w #1,d6", "  lea 0(a0,d6.w),a0", "  move.w (a0),d0"}},
      {"ca[1]",
       Direction::kLoad,
       'w',
       {"; Building arrayindex!", "  lea ca,a0", "  movem.l d0/a0,-(a7)", "; Optimized calculation: 1 - 1",
        "; Optimized calculation: 1 * 0", "; Save result", " move.w #0,d6", "", "  movem.l (a7)+,d0/a0",
        "  lea 0(a0,d6.w),a0", "  move.b (a0),d0", "  ext.w d0"}},
      {"dx", Direction::kLoad, 'w', {"  move.w dx,d0"}},
      {"d3", Direction::kLoad, 'w', {"  move.w d3,d0"}},
      {"d3", Direction::kLoad, 'l', {"  move.l d3,d0"}},
      {"a1", Direction::kLoad, 'w', {"  move.l a1,d0"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.operand);
    CalculationFixture f;
    f.t.c.calc.calculation_size = k.size;
    MoveOperand(f.t.c, k.operand, k.direction, "d0");
    Lines expected = {""};
    expected.insert(expected.end(), k.lines.begin(), k.lines.end());
    EXPECT_EQ(expected, f.t.Lines());
  }
}

TEST(Operand, StoresAndTheirSizes) {
  const struct {
    const char* statement;
    Lines store;
  } kCases[] = {
      {"l:=5;", {" move.l #5,l"}},
      {"i:=5;", {" move.w #5,i"}},
      {"p^:=5;", {"  move.l p,a2", "  move.w #5,(a2)"}},
      {"p^:=70000;", {"  move.l p,a2", "  move.l #70000,(a2)"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    CalculationFixture f;
    EXPECT_EQ(Calculation({}, k.store), f.Compile(k.statement));
  }
}

TEST(Operand, QueriesAndRefusals) {
  CalculationFixture f;
  Compilation& c = f.t.c;
  EXPECT_EQ(kTypeWord, VariableType(c, "d3"));
  EXPECT_EQ(kTypeLongint, VariableType(c, "a1"));
  EXPECT_EQ(kTypeWord, VariableType(c, "-2(a6)"));
  EXPECT_EQ(kTypeInteger, VariableType(c, "r.f"));
  EXPECT_EQ(kTypeArrayOfReal, VariableType(c, "ra[i]"));
  EXPECT_EQ(kTypePointer, VariableType(c, "p^"));
  EXPECT_EQ('l', SizeLetter(c, "a1"));
  EXPECT_EQ('w', SizeLetter(c, "(a4)"));
  EXPECT_EQ('b', SizeLetter(c, "ca[2]"));
  EXPECT_EQ('l', SizeLetter(c, "r.g"));
  EXPECT_EQ("-4(a5)", OperandAddress(c, "lx"));
  EXPECT_EQ("i", OperandAddress(c, "i"));
  EXPECT_EQ("a[i]", OperandAddress(c, "a[i]"));
  EXPECT_EQ("d3", OperandAddress(c, "d3[x]"));
  EXPECT_EQ("Llib::f", OperandKind("lib::f(1)"));
  EXPECT_EQ("L", OperandKind("lib::v"));
  EXPECT_EQ("Aa", OperandKind("a[i]"));
  EXPECT_EQ(" x", OperandKind("x"));
  EXPECT_EQ("a[i]]", IndexText(c, "a[i]]", '[').substr(0, 5));
  EXPECT_EQ("i]", IndexText(c, "i]+1", '['));
  const struct {
    const char* what;
    std::function<void()> run;
    int error;
  } kRefusals[] = {
      {"r.5 as a type", [&] { VariableType(c, "r.5"); }, 16},
      {"r.5 as a size", [&] { SizeLetter(c, "r.5"); }, 42},
      {"unknown field", [&] { SizeLetter(c, "r.q"); }, 42},
      {"string size", [&] { SizeLetter(c, "s"); }, 17},
      {"@i stored", [&] { MoveOperand(c, "@i", Direction::kStore, "d0"); }, 35},
      {"@a[i] stored", [&] { MoveOperand(c, "@a[i]", Direction::kStore, "d0"); }, 36},
      {"@p^", [&] { MoveOperand(c, "@p^", Direction::kLoad, "d0"); }, 38},
      {"constant stored", [&] { MoveOperand(c, "5", Direction::kStore, "d0"); }, 35},
      {"@lib::v", [&] { MoveOperand(c, "@lib::v", Direction::kLoad, "d0"); }, 33},
      {"not an array", [&] { MoveOperand(c, "i[1]", Direction::kLoad, "d0"); }, 16},
      {"library call stored", [&] { MoveOperand(c, "lib::f(1)", Direction::kStore, "d0"); }, 31},
  };
  for (const auto& k : kRefusals) EXPECT_EQ(k.error, ErrorNumberOf(k.run)) << k.what;
}

TEST(Operand, LibrarySymbolSizes) {
  // A variable keeps its declared type's letter beside its "v"; a constant
  // is a long immediate.
  const struct {
    const char* kept;
    bool constant;
    char letter;
  } kCases[] = {{"w", false, 'w'}, {"b", false, 'w'}, {"l", false, 'l'}, {"p", false, 'l'},
                {"r", false, 'l'}, {"", false, 'w'},  {"", true, 'l'},   {"w", true, 'l'}};
  for (const auto& k : kCases) {
    SymbolDescription description;
    description.types[0] = "v";
    description.result_types[0] = k.kept;
    EXPECT_EQ(k.letter, LibrarySymbolSize(description, k.constant)) << k.kept << k.constant;
  }
}

}  // namespace
}  // namespace vexelpas
