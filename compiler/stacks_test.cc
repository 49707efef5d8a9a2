#include "compiler/stacks.h"

#include <gtest/gtest.h>

#include "compiler/label_stack.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

TEST(Stacks, PushPopAndEmpty) {
  StackStore s;
  s.ResetStacks();
  ASSERT_TRUE(s.CreateStack(25, 50));
  EXPECT_EQ("", s.PopItem(0));  // a new stack pops the empty text
  s.PushItem("a", 0);
  s.PushItem("b", 0);
  EXPECT_EQ("b", s.PopItem(0));
  EXPECT_EQ("a", s.PopItem(0));
  EXPECT_EQ("", s.PopItem(0));
  EXPECT_EQ(0, s.Depth(0));
}

TEST(Stacks, CapacityAndItemSize) {
  StackStore s;
  s.ResetStacks();
  ASSERT_TRUE(s.CreateStack(25, 20));
  for (int i = 0; i < 25; ++i) EXPECT_TRUE(s.PushItem(std::to_string(i), 0));
  EXPECT_FALSE(s.PushItem("26th", 0));  // refused, nothing written
  for (int i = 24; i >= 0; --i) EXPECT_EQ(std::to_string(i), s.PopItem(0));
  s.PushItem(std::string(30, 'x'), 0);
  EXPECT_EQ(std::string(19, 'x'), s.PopItem(0));
  for (int i = 1; i < kMaxStacks; ++i) EXPECT_TRUE(s.CreateStack(1, 2));
  EXPECT_FALSE(s.CreateStack(1, 2));
  EXPECT_EQ(kMaxStacks, s.count());
  s.FreeLastStack();
  EXPECT_EQ(kMaxStacks - 1, s.count());
}

TEST(Stacks, FullActionStackStopsTheCompilation) {
  TestCompilation t;
  for (int i = 0; i < 25; ++i) PushStackItem(t.c, kActionStack, "if_only_one");
  EXPECT_EQ(kErrTooDeeplyNested, ErrorNumberOf([&] { PushStackItem(t.c, kActionStack, "if_only_one"); }));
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
  PlaceLabel(t.c);
  EXPECT_EQ((std::vector<std::string>{"", "__label_cmp_3:", "__label__1:"}), t.Lines());
}

TEST(LabelStack, TenOpenLabelsAndNoMore) {
  TestCompilation t;
  for (int i = 0; i < kMaxOpenLabels; ++i) NewLabel(t.c, "x");
  EXPECT_EQ("__label_x_10", TopLabel(t.c));
  EXPECT_EQ(19, ErrorNumberOf([&] { NewLabel(t.c, "x"); }));
}

}  // namespace
}  // namespace vexelpas
