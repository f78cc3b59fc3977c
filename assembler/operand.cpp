#include "operand.h"

namespace korax {

void ClassifyOperand(AssemblerState& state) {
  state.operandKind = OperandKind::Direct;
  state.operandValue = 0;
}

}  // namespace korax
