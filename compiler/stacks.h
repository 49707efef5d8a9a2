// The stacks of nested statements.
//
// The action stack says what the next "end", or the end of a
// single-statement body, closes; the if stack holds the if and repeat
// statements that wait for a later statement (an else, an until). Each holds
// 25 items and refuses the 26th, so that a program nested deeper stops with
// an error instead of losing what an "end" must close.
#ifndef VEXEL_COMPILER_STACKS_H
#define VEXEL_COMPILER_STACKS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vexelpas {

// The constructs of nested statements: the action stack and the label stack
// tell by these which construct an entry belongs to.
enum class Construct : uint8_t {
  kNone,  // no construct: the top of an empty stack, a label that closes nothing
  kIf,
  kElse,
  kWhile,
  kRepeat,
  kFor,
  kCase,  // a case statement, around its branches
  kCaseBranch,
  kTry,
  kWith,   // a with statement's body, inside which its record's fields are names
  kBlock,  // a begin block of its own among statements, which closes nothing
};

// An entry of the action stack.
struct Action {
  Construct construct = Construct::kNone;
  // The construct's body is one statement, not a begin block. The entry of
  // a case around its branches and of a try around its protected statement
  // is neither: it only keeps those statements from closing what encloses
  // the construct.
  bool single = false;

  // A single-statement body that the end of its statement closes: every
  // one but a repeat's, which its until closes.
  bool ClosesAfterStatement() const { return single && construct != Construct::kRepeat; }
  // A begin block whose end closes its construct, which may in turn be the
  // single statement of an enclosing one. A repeat's block is followed by
  // its until instead.
  bool IsConstructBlock() const;

  bool operator==(const Action&) const = default;
};

// What an entry of the if stack waits for.
enum class IfWait : uint8_t {
  kNothing,      // the top of an empty stack
  kThenPart,     // an if whose then-part is open
  kElse,         // a finished if whose false label waits for a possible else
  kUntil,        // a repeat loop
  kRepeatBlock,  // the begin block of a repeat's body
};

struct IfEntry {
  IfWait wait = IfWait::kNothing;
  // kElse: the if's false label; kUntil: the loop's head, where the until
  // jumps back to.
  std::string label;
};

inline constexpr std::size_t kStackCapacity = 25;

// A stack of at most kStackCapacity items. Popping an empty stack is part of
// normal use: it gives Item{}, which stands for nothing.
template <typename Item>
class BoundedStack {
 public:
  // Pushes `item`; a full stack takes nothing and the result is false.
  bool PushItem(Item item) {
    if (items_.size() >= kStackCapacity) return false;
    items_.push_back(std::move(item));
    return true;
  }
  // The top item, removed; Item{} when the stack is empty.
  Item PopItem() {
    if (items_.empty()) return Item{};
    Item item = std::move(items_.back());
    items_.pop_back();
    return item;
  }
  // The top item, left in place; Item{} when the stack is empty.
  Item TopItem() const { return items_.empty() ? Item{} : items_.back(); }
  // The item `k` places below the top (0: the top); Item{} below the bottom.
  Item ItemBelowTop(std::size_t k) const { return k < items_.size() ? items_[items_.size() - 1 - k] : Item{}; }
  uint16_t Depth() const { return static_cast<uint16_t>(items_.size()); }

 private:
  std::vector<Item> items_;
};

}  // namespace vexelpas

#endif
