// The calculation state that the expression compiler keeps between the
// operand, arithmetic and statement stages, and that library calls save and
// restore around a real argument. Owned by the expression compiler, which
// adds what it needs.
#ifndef VEXEL_COMPILER_CALC_STATE_H
#define VEXEL_COMPILER_CALC_STATE_H

#include <array>

#include "compiler/register_set.h"

namespace vexelpas {

// The calculation size between statements: no calculation runs, so the
// next one is an outermost one.
inline constexpr char kNoCalculation = '\0';

struct CalculationState {
  // The size letter of the outermost destination ('w', 'l'), or
  // kNoCalculation.
  char calculation_size = kNoCalculation;
  // Taken while in use or reserved.
  RegisterSet data_registers;
  // Of those, d6 and d7 when an element's or field's index was computed into
  // them: an index's reservation stays taken for the rest of the
  // calculation, but the index itself is dead once its address is formed.
  RegisterSet spent_index_registers;
  bool float_flag = false;
  bool destination_dereferenced = false;
  // Size letter of the latest operand access ("w", "l", "b").
  char last_access_size = 'w';
  // The value that the calculation stores must be a real (a real variable
  // or element, or a real argument of a library routine).
  bool real_destination = false;
  // Per data register: it holds a real, not an integer. A float calculation
  // converts an integer only where it meets a real or a real destination.
  std::array<bool, 8> real_register{};
  // A char of the kinds that calculations took late (a char variable,
  // parameter, function or literal, a char destination) takes part: a char
  // element or field is loaded zero-extended. Calculations without them keep
  // the sign extension they always had.
  bool unsigned_chars = false;

  // The size letter that operations are computed in; words for one
  // compiled between statements, on its own.
  char OperationSize() const { return calculation_size == kNoCalculation ? 'w' : calculation_size; }
};

}  // namespace vexelpas

#endif
