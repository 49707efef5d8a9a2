#include "compiler/stacks.h"

namespace vexelpas {

void StackStore::ResetStacks() { stacks_.clear(); }

bool StackStore::CreateStack(uint16_t capacity, uint16_t item_size) {
  if (stacks_.size() >= kMaxStacks || item_size == 0) return false;
  Stack stack{capacity, item_size, {}};
  stack.items.reserve(capacity);
  stacks_.push_back(std::move(stack));
  return true;
}

bool StackStore::PushItem(std::string_view item, int stack) {
  if (stack < 0 || stack >= count()) return false;
  Stack& s = stacks_[static_cast<std::size_t>(stack)];
  if (s.items.size() >= s.capacity) return false;
  s.items.emplace_back(item.substr(0, s.item_size - 1u));
  return true;
}

std::string StackStore::PopItem(int stack) {
  if (stack < 0 || stack >= count()) return {};
  Stack& s = stacks_[static_cast<std::size_t>(stack)];
  if (s.items.empty()) return {};
  std::string item = std::move(s.items.back());
  s.items.pop_back();
  return item;
}

void StackStore::FreeLastStack() {
  if (!stacks_.empty()) stacks_.pop_back();
}

uint16_t StackStore::Depth(int stack) const {
  if (stack < 0 || stack >= count()) return 0;
  return static_cast<uint16_t>(stacks_[static_cast<std::size_t>(stack)].items.size());
}

}  // namespace vexelpas
