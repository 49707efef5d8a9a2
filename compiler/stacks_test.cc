/*
 * Checks the bounded stacks and the label stack at their edges: taking from an empty one, filling
 * one up, and the compile error that a push beyond the limit raises. Entries come back last in,
 * first out. The expected label names depend on the order of the calls, since one serial runs
 * through all labels of a compilation.
 */
#include "compiler/stacks.h"

#include <gtest/gtest.h>

#include "compiler/label_stack.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

TEST(Stacks, PushPopAndEmpty) {
  BoundedStack<IfEntry> s;
  EXPECT_EQ(IfWait::kNothing, s.PopItem().wait);  // a new stack pops nothing
  s.PushItem({IfWait::kUntil, "a"});
  s.PushItem({IfWait::kElse, "b"});
  EXPECT_EQ("b", s.TopItem().label);
  EXPECT_EQ("b", s.PopItem().label);
  EXPECT_EQ("a", s.PopItem().label);
  EXPECT_EQ(IfWait::kNothing, s.PopItem().wait);
  EXPECT_EQ(0, s.Depth());
}

TEST(Stacks, Capacity) {
  BoundedStack<IfEntry> s;
  for (int i = 0; i < 25; ++i) EXPECT_TRUE(s.PushItem({IfWait::kElse, std::to_string(i)}));
  EXPECT_FALSE(s.PushItem({IfWait::kElse, "26th"}));  // refused, nothing taken
  // Counting down from 24 shows that the refused item neither joined the stack nor displaced an
  // entry.
  for (int i = 24; i >= 0; --i) EXPECT_EQ(std::to_string(i), s.PopItem().label);
}

TEST(Stacks, FullStacksStopTheCompilation) {
  TestCompilation t;
  for (int i = 0; i < 25; ++i) PushStackItem(t.c, Action{Construct::kIf, /*single=*/true});
  EXPECT_EQ(kErrTooDeeplyNested, ErrorNumberOf([&] { PushStackItem(t.c, Action{Construct::kIf, true}); }));
  // The if stack still takes its own 25 entries while the action stack is full.
  for (int i = 0; i < 25; ++i) PushStackItem(t.c, IfEntry{IfWait::kThenPart, {}});
  EXPECT_EQ(kErrTooDeeplyNested, ErrorNumberOf([&] { PushStackItem(t.c, IfEntry{IfWait::kThenPart, {}}); }));
}

TEST(LabelStack, NumbersPlacesAndDrops) {
  TestCompilation t;
  EXPECT_EQ("", TopLabel(t.c));
  PlaceLabel(t.c);  // nothing open: nothing written
  DropLabel(t.c);
  NewLabel(t.c, "");
  EXPECT_EQ("__label__1", TopLabel(t.c));
  NewLabel(t.c, "while");
  EXPECT_EQ("__label_while_2", TopLabel(t.c));
  DropLabel(t.c);  // the serial is used up all the same
  NewLabel(t.c, "cmp");
  EXPECT_EQ("__label_cmp_3", TopLabel(t.c));
  PlaceLabel(t.c);
  // Writes label 1: the call before took label 3 off, and label 2 was dropped unwritten.
  PlaceLabel(t.c);
  EXPECT_EQ((std::vector<std::string>{"", "__label_cmp_3:", "__label__1:"}), t.Lines());
}

TEST(LabelStack, AHundredOpenLabelsAndNoMore) {
  TestCompilation t;
  for (std::size_t i = 0; i < kMaxOpenLabels; ++i) NewLabel(t.c, "x");
  EXPECT_EQ("__label_x_100", TopLabel(t.c));
  EXPECT_EQ(60, ErrorNumberOf([&] { NewLabel(t.c, "x"); }));
}

}  // namespace
}  // namespace vexelpas
