#include "compiler/peephole.h"

#include <gtest/gtest.h>

namespace vexelpas {
namespace {

struct PeepholeCase {
  const char* in;
  std::string out;
};

TEST(Peephole, RewritesLinePairsOfOperands) {
  const std::string kTail = std::string(20, ' ') + "; Optimized";
  const PeepholeCase kCases[] = {
      {"  move.l d0,d0", "; Optimized instruction: move.l d0,d0 moved out from source"},
      {"  add.l d0,d0", "; Optimized instruction: add.l d0,d0 moved out from source"},
      {"  move.w #0,d1", "  clr.w d1" + kTail},
      {"  move.l #$0,-2(a6)", "  clr.l -2(a6)" + kTail},
      // A 68000 has no clr or tst on an address register.
      {"  movea.l #0,a0", "  movea.l #0,a0"},
      {"  move.l #0,a7", "  move.l #0,a7"},
      {"  cmp.l #$0,a3", "  cmp.l #$0,a3"},
      {"  cmpa.w #0,sp", "  cmpa.w #0,sp"},
      {"  move.l #0,A0", "  move.l #0,A0"},
      // Nor on the status register, the condition codes or usp.
      {"  move.w #0,sr", "  move.w #0,sr"},
      {"  move.w #0,SR", "  move.w #0,SR"},
      {"  move.b #0,ccr", "  move.b #0,ccr"},
      {"  move.l #0,usp", "  move.l #0,usp"},
      {"  move.w #0,sr_", "  clr.w sr_" + kTail},
      {"  move.l #0,(a0)", "  clr.l (a0)" + kTail},
      {"  cmp.w #0,d0", "  tst.w d0" + kTail},
      {"  cmpi.l #$0,d3", "  tst.l d3" + kTail},
      {"  adda.w #0,a1", "; Leaved out adda.w #0,a1"},
      {"    rts   ", "  rts"},
      {"      add.w d1,d0", "  add.w d1,d0"},
      {"__label__3:", "__label__3:"},
      {"; if part", "; if part"},
      {"", ""},
      {"\tmove.w d0,d1", "\tmove.w d0,d1"},
      {"     ", "  "},
      {"  move.w #1,d0", "  move.w #1,d0"},
      {"  move.w #00,d0", "  move.w #00,d0"},
      {"  add.w #0,d0", "  add.w #0,d0"},
      {"  or.l #0,d1", "  or.l #0,d1"},
      {"  lea 0(a0,d0.w),a0", "  lea 0(a0,d0.w),a0"},
      {"  loop:", "  loop:"},
      {"  loop:  ", "  loop:"},
      {"  ; a,b", "; a,b"},
      {"  ; ab", "  ; ab"},
      // Extra blanks stay part of the source: "#0 " is no zero.
      {"  move.w #0 ,d0", "  move.w #0 ,d0"},
      // Without a size suffix there is no size to hand on.
      {"  moveq #0,d0", "  moveq #0,d0"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.in);
    EXPECT_EQ(k.out, OptimizeLine(k.in));
  }
}

}  // namespace
}  // namespace vexelpas
