// Bounded stacks of fixed-size text items.
//
// The compiler keeps what the next "end" closes (the action stack) and the
// labels of unfinished if, else and repeat statements (the if stack) on two
// such stacks. An item of a stack with item size n holds a text of at most
// n - 1 characters; a longer text is cut when it is pushed.
#ifndef VEXEL_COMPILER_STACKS_H
#define VEXEL_COMPILER_STACKS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexelpas {

constexpr int kMaxStacks = 5;
constexpr int kActionStack = 0;
constexpr int kIfStack = 1;

class StackStore {
 public:
  // Forgets every stack.
  void ResetStacks();
  // Adds the next stack; false (and no stack) when the table is full.
  bool CreateStack(uint16_t capacity, uint16_t item_size);
  // Pushes a copy of `item`. A full stack (or one that does not exist) takes
  // nothing and the result is false; nothing is written outside a stack.
  bool PushItem(std::string_view item, int stack);
  // The top item, removed; the empty text when the stack is empty.
  std::string PopItem(int stack);
  // Releases the most recently created stack.
  void FreeLastStack();

  int count() const { return static_cast<int>(stacks_.size()); }
  uint16_t Depth(int stack) const;

 private:
  struct Stack {
    uint16_t capacity;
    uint16_t item_size;
    std::vector<std::string> items;
  };
  std::vector<Stack> stacks_;
};

}  // namespace vexelpas

#endif
