/*
 * Tells the bodies whose end closes a construct from those, such as repeat, try or plain blocks,
 * where it doesn't.
 */
#include "compiler/stacks.h"

namespace vexelpas {

bool Action::IsConstructBlock() const {
  if (single) return false;
  switch (construct) {
    case Construct::kIf:
    case Construct::kElse:
    case Construct::kWhile:
    case Construct::kFor:
    case Construct::kCaseBranch:
    case Construct::kWith:
      return true;
    default:
      return false;
  }
}

}  // namespace vexelpas
