// A set of the data registers d0 to d7: the registers a calculation has in
// use, and those a caller keeps out of a calculation it asks for.
#ifndef VEXEL_COMPILER_REGISTER_SET_H
#define VEXEL_COMPILER_REGISTER_SET_H

#include <cstdint>
#include <initializer_list>

namespace vexelpas {

class RegisterSet {
 public:
  static constexpr int kCount = 8;

  // Every register free.
  constexpr RegisterSet() = default;
  // The registers numbered in `taken` (0 for d0 to 7 for d7) taken.
  constexpr RegisterSet(std::initializer_list<int> taken) {
    for (int reg : taken) Take(reg);
  }

  constexpr bool IsTaken(int reg) const { return (bits_ >> reg & 1) != 0; }
  constexpr void Take(int reg) { bits_ = static_cast<uint8_t>(bits_ | 1 << reg); }
  constexpr void Free(int reg) { bits_ = static_cast<uint8_t>(bits_ & ~(1 << reg)); }
  // Takes every register that `other` holds taken as well.
  constexpr void TakeAll(RegisterSet other) { bits_ = static_cast<uint8_t>(bits_ | other.bits_); }
  // The lowest numbered free register, or -1 when all eight are taken.
  constexpr int FirstFree() const {
    for (int reg = 0; reg < kCount; ++reg)
      if (!IsTaken(reg)) return reg;
    return -1;
  }

  constexpr bool operator==(const RegisterSet&) const = default;

 private:
  uint8_t bits_ = 0;
};

}  // namespace vexelpas

#endif
